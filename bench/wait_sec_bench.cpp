// How closely WaitSec keeps to the time it is asked for (0.5 s should block 500 ms).
// Usage: bench_wait_sec [--summary] [Google Benchmark options]
// --summary prints one SUMMARY line per asked time instead of the console table (bench/run).

#include "core/Environment.h"

#include "Summary.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

static void BM_WaitSec(benchmark::State& state) {
    const float seconds = static_cast<float>(state.range(0)) / 1000.0f;
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        vrm::WaitSec(seconds);
        const auto elapsed = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin);
        state.SetIterationTime(elapsed.count() / 1000.0);
        state.counters["overshoot_ms"] = elapsed.count() - static_cast<double>(state.range(0));
    }
}
BENCHMARK(BM_WaitSec)->Arg(500)->Arg(1000)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

namespace {

// The mean blocked time against the asked time (the floor: WaitSec can only overshoot).
class SummaryReporter : public benchmark::BenchmarkReporter {
public:
    bool ReportContext(const Context&) override { return true; }
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration) continue;
            if (run.error_occurred) {
                std::fprintf(stderr, "%s: %s\n", run.benchmark_name().c_str(), run.error_message.c_str());
                failed = true;
                continue;
            }
            const double asked = std::stod(run.run_name.args);
            const double blocked = run.GetAdjustedRealTime();  // per iteration, in milliseconds (the unit set above)
            summaryLine("WaitSec(" + fixed(asked / 1000.0, 1) + " s), mean blocked time vs asked", fixed(blocked, 1) + " ms",
                        fixed(blocked / asked, 3));
        }
    }
    bool failed = false;
};

}  // namespace

int main(int argc, char** argv) {
    // Taken out before Google Benchmark sees the arguments: it rejects options it does not know.
    bool summary = false;
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (i > 0 && std::strcmp(argv[i], "--summary") == 0) summary = true;
        else args.push_back(argv[i]);
    }
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
    if (!summary) {
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        return 0;
    }
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return reporter.failed ? 1 : 0;
}
