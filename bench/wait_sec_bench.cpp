// How closely WaitSec keeps to the time it is asked for (0.5 s should block 500 ms).

#include "startup/Environment.h"

#include <benchmark/benchmark.h>

#include <chrono>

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

BENCHMARK_MAIN();
