#include <benchmark/benchmark.h>

#include "content/sounds.h"

namespace content {
namespace {

// Renders the whole sound bank, as the game does once at load; the counters give its size.
void BM_RenderSoundBank(benchmark::State& state) {
    size_t bytes = 0;
    size_t clips = 0;
    for (auto _ : state) {
        Sounds::Clips bank = Sounds::RenderAll();
        clips = bank.size();
        bytes = 0;
        for (const Sounds::Clip& clip : bank) {
            bytes += clip->samples().size() * sizeof(float);
        }
        benchmark::DoNotOptimize(bank);
    }
    state.counters["clips"] = static_cast<double>(clips);
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_RenderSoundBank)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace content
