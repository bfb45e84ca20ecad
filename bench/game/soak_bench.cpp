// An hour of game time in the game scene under the seeded monkey (taps, joystick and look
// drags, vehicle entries and exits, fire; no dial-pad codes), printing the object count and the
// memory in use every simulated minute. The goal: memory grows by less than 5 % after the first
// minute.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "tests/game/monkey.h"

namespace {

constexpr int kFramesPerMinute = 60 * 60;
constexpr int kMinutes = 60;

// Bytes the heap has handed out and not had back, large (mapped) blocks included.
double HeapBytes() {
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd);
}

// Resident set size in bytes (from /proc/self/statm).
double ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    long long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * 4096.0;
}

void Soak(benchmark::State& state) {
    engine::Log::SetConsoleLevel(engine::LogLevel::Error);
    for (auto _ : state) {
        // No dialled vehicles: they stack without bound by design and would hide a leak.
        game::monkey::Monkey monkey(/*sceneIndex=*/1, /*seed=*/2024, /*dials=*/false);
        if (!monkey.loaded()) {
            state.SkipWithError("the game scene did not load");
            return;
        }
        std::printf("minute  objects  counted  heap MiB  resident MiB\n");
        double heapAtOne = 0.0;
        for (int minute = 1; minute <= kMinutes;) {
            if (!monkey.Act()) {
                state.SkipWithError(monkey.fault().c_str());
                return;
            }
            monkey.log().Clear();  // the check reads every line each frame
            if (monkey.counts().frames < minute * kFramesPerMinute) {
                continue;
            }
            const double heap = HeapBytes();
            const size_t objects = monkey.scene().objects().size();
            std::printf("%6d  %7zu  %7zu  %8.1f  %12.1f\n", minute, objects,
                        monkey.CountedObjects(), heap / 1048576.0, ResidentBytes() / 1048576.0);
            std::fflush(stdout);
            if (minute == 1 || minute == 10 || minute == 60) {
                const std::string at = std::to_string(minute) + "min";
                state.counters["objects_" + at] = static_cast<double>(objects);
                state.counters["heap_MiB_" + at] = heap / 1048576.0;
            }
            heapAtOne = minute == 1 ? heap : heapAtOne;
            if (minute == kMinutes) {
                state.counters["heap_growth_pct"] = 100.0 * (heap - heapAtOne) / heapAtOne;
            }
            ++minute;
        }
        state.counters["events"] = monkey.counts().events();
    }
}
BENCHMARK(Soak)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
