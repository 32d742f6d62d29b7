#include "processor/TactwrightAudioProcessor.h"

#include <benchmark/benchmark.h>

extern std::atomic<long long> benchmarkAllocationCount;

namespace
{
// Hosts instantiate the plug-in whenever they scan it, so construction (library fill included)
// must stay cheap. Destruction, with its deliberate 10 ms grace for the audio thread, is not timed.
void constructProcessor (benchmark::State& state)
{
    const auto allocationsBefore = benchmarkAllocationCount.load();
    for (auto _ : state)
    {
        auto processor = std::make_unique<TactwrightAudioProcessor>();
        benchmark::DoNotOptimize (processor->getTemplateLibrary().hasTemplate ("ClassicSeq4"));
        state.PauseTiming();
        processor.reset();
        state.ResumeTiming();
    }
    state.counters["allocations"] = benchmark::Counter (static_cast<double> (benchmarkAllocationCount.load() - allocationsBefore),
                                                        benchmark::Counter::kAvgIterations);
}

// The part of construction spent reading the 71 embedded factory MIDI files.
void fillLibraryWithFactoryGrooves (benchmark::State& state)
{
    for (auto _ : state)
    {
        TemplateLibrary library { juce::File() }; // the embedded grooves alone, no preset tree
        library.loadBuiltInTemplates();
        library.loadReferenceGroovesFromResources (48000.0, 120.0);
        benchmark::DoNotOptimize (library.hasTemplate ("ClassicSeq4"));
    }
}
} // namespace

BENCHMARK (constructProcessor)->Unit (benchmark::kMillisecond);
BENCHMARK (fillLibraryWithFactoryGrooves)->Unit (benchmark::kMillisecond);
