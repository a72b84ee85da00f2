#pragma once
// The benchmarks' --summary output: lines of tab-separated fields that bench/run gathers into one
// table, "SUMMARY, what, figure, ratio, goal, met" ("-" where a field does not apply).

#include <cstdio>
#include <string>

inline std::string fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// Milliseconds below a second, so that a fast figure does not read "0.00 s".
inline std::string duration(double seconds) {
    if (seconds >= 1) return fixed(seconds, 2) + " s";
    return fixed(seconds * 1000, seconds < 0.01 ? 2 : 1) + " ms";
}

inline void summaryLine(const std::string& what, const std::string& figure, const std::string& ratio = "-",
                        const std::string& goal = "-", const std::string& met = "-") {
    std::printf("SUMMARY\t%s\t%s\t%s\t%s\t%s\n", what.c_str(), figure.c_str(), ratio.c_str(), goal.c_str(), met.c_str());
}

inline std::string yesNo(bool met) { return met ? "yes" : "no"; }

// "68× faster" reads better in a table than 0.015; the word turns when ours is behind its peer.
inline std::string times(double peer, double ours, const char* better, const char* worse) {
    const bool ahead = peer >= ours;
    const double factor = ahead ? peer / ours : ours / peer;
    return fixed(factor, factor < 10 ? 1 : 0) + "× " + (ahead ? better : worse);
}
