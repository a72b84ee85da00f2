#pragma once
// The process's peak resident memory so far, as the benchmarks report it.

#include <sys/resource.h>

#include <cstdio>
#include <cstring>

inline long maxRssKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The same peak as the kernel keeps it for this process alone: VmHWM of /proc/self/status,
// kB (0 when it cannot be read).
inline long vmHwmKb() {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status) return 0;
    long kb = 0;
    char line[256];
    while (std::fgets(line, sizeof line, status))
        if (std::strncmp(line, "VmHWM:", 6) == 0) {
            std::sscanf(line + 6, "%ld", &kb);
            break;
        }
    std::fclose(status);
    return kb;
}
