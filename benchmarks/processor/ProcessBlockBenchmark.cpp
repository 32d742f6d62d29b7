#include "groove/AudioThreadLock.h"
#include "processor/TactwrightAudioProcessor.h"

#include <benchmark/benchmark.h>

extern std::atomic<long long> benchmarkAllocationCount;

namespace
{
class SteadyPlayHead : public juce::AudioPlayHead
{
public:
    double ppq = 0.0;

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (120.0);
        info.setPpqPosition (ppq);
        info.setIsPlaying (true);
        return info;
    }
};

// processBlock on the default groove, reporting heap allocations and groove-lock waits per call.
void processBlockDefaultGroove (benchmark::State& state)
{
    const int blockSize = static_cast<int> (state.range (0));
    TactwrightAudioProcessor processor;
    processor.setRateAndBufferSizeDetails (48000.0, blockSize);
    processor.prepareToPlay (48000.0, blockSize);
    SteadyPlayHead playHead;
    processor.setPlayHead (&playHead);

    juce::AudioBuffer<float> audio (2, blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (4096);
    const double quartersPerBlock = blockSize / 24000.0;

    const auto allocationsBefore = benchmarkAllocationCount.load();
    const auto waitsBefore = AudioThreadScopedLock::waitCounter().load();
    for (auto _ : state)
    {
        midi.clear();
        processor.processBlock (audio, midi);
        benchmark::DoNotOptimize (midi.getNumEvents());
        playHead.ppq += quartersPerBlock;
    }

    const auto calls = static_cast<double> (state.iterations());
    state.counters["allocs_per_call"] = static_cast<double> (benchmarkAllocationCount.load() - allocationsBefore) / calls;
    state.counters["lock_waits_per_call"] = static_cast<double> (AudioThreadScopedLock::waitCounter().load() - waitsBefore) / calls;
    processor.setPlayHead (nullptr);
}
} // namespace

BENCHMARK (processBlockDefaultGroove)->Arg (512)->Arg (64);
