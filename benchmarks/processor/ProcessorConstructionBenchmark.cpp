#include "processor/TactwrightAudioProcessor.h"
#include "reference_effect/EmptyMidiEffect.h"

#include <benchmark/benchmark.h>

extern std::atomic<long long> benchmarkAllocationCount;

namespace
{
template <typename Processor>
double createAndPrepare (int count, std::vector<std::unique_ptr<juce::AudioProcessor>>& into)
{
    const auto start = juce::Time::getHighResolutionTicks();
    for (int i = 0; i < count; ++i)
    {
        auto processor = std::make_unique<Processor>();
        processor->setRateAndBufferSizeDetails (48000.0, 512);
        processor->prepareToPlay (48000.0, 512);
        into.push_back (std::move (processor));
    }
    return juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - start);
}

// Hosts create instances whenever they scan the plug-in or open a project, many at a time. Each
// iteration creates and prepares N instances of Pulsekin and N of the empty effect, in turns; the
// counters give the cost per instance of each and their ratio. Destruction (with its deliberate
// grace for the audio thread) is not timed. The first iteration of the run also pays for the
// grooves every instance shares.
void createAndPrepareInstances (benchmark::State& state)
{
    const int count = static_cast<int> (state.range (0));
    double pulsekinSeconds = 0.0, emptySeconds = 0.0;
    long long pulsekinAllocations = 0;

    for (auto _ : state)
    {
        std::vector<std::unique_ptr<juce::AudioProcessor>> instances;
        instances.reserve (static_cast<size_t> (count) * 2);

        const auto allocationsBefore = benchmarkAllocationCount.load();
        pulsekinSeconds += createAndPrepare<TactwrightAudioProcessor> (count, instances);
        pulsekinAllocations += benchmarkAllocationCount.load() - allocationsBefore;
        emptySeconds += createAndPrepare<EmptyMidiEffect> (count, instances);

        state.PauseTiming();
        instances.clear();
        state.ResumeTiming();
    }

    const double made = static_cast<double> (state.iterations()) * count;
    state.counters["pulsekin_us_each"] = pulsekinSeconds / made * 1.0e6;
    state.counters["empty_us_each"] = emptySeconds / made * 1.0e6;
    state.counters["ratio_to_empty"] = pulsekinSeconds / emptySeconds;
    state.counters["allocations_each"] = static_cast<double> (pulsekinAllocations) / made;
}

// The first lookup of a name the factory does not have reads the preset tree: once per process.
void firstPresetLookup (benchmark::State& state)
{
    for (auto _ : state)
    {
        TactwrightAudioProcessor processor;
        benchmark::DoNotOptimize (processor.getTemplateLibrary().hasTemplate ("no such groove"));
    }
}

// What every process pays once for the shared grooves, were they built per instance.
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

BENCHMARK (createAndPrepareInstances)->Arg (1)->Arg (16)->Unit (benchmark::kMicrosecond);
BENCHMARK (firstPresetLookup)->Unit (benchmark::kMicrosecond);
BENCHMARK (fillLibraryWithFactoryGrooves)->Unit (benchmark::kMillisecond);
