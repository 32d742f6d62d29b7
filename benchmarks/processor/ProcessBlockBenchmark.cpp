#include "groove/AudioThreadLock.h"
#include "processor/TactwrightAudioProcessor.h"

#include <benchmark/benchmark.h>

#include <functional>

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

// Plays blocks of the given size, reporting heap allocations and groove-lock waits per call.
// `beforeBlock`, when given, runs before each block as a host's automation would.
void measureProcessBlock (benchmark::State& state, TactwrightAudioProcessor& processor, int blockSize,
                          const std::function<void (long long)>& beforeBlock = {})
{
    processor.setRateAndBufferSizeDetails (48000.0, blockSize);
    processor.prepareToPlay (48000.0, blockSize);
    SteadyPlayHead playHead;
    processor.setPlayHead (&playHead);

    juce::AudioBuffer<float> audio (2, blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (16384);
    const double quartersPerBlock = blockSize / 24000.0;

    const auto allocationsBefore = benchmarkAllocationCount.load();
    const auto waitsBefore = AudioThreadScopedLock::waitCounter().load();
    long long block = 0;
    for (auto _ : state)
    {
        if (beforeBlock)
            beforeBlock (block++);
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

// processBlock on the default groove.
void processBlockDefaultGroove (benchmark::State& state)
{
    TactwrightAudioProcessor processor;
    measureProcessBlock (state, processor, static_cast<int> (state.range (0)));
}

// Four grouped blocks of 128 subdivisions each, covering the whole groove.
void processBlockFourDenseBlocks (benchmark::State& state)
{
    TactwrightAudioProcessor processor;
    for (int first = 0; first < 64; first += 16)
    {
        std::vector<int> steps;
        for (int step = first; step < first + 16; ++step)
            steps.push_back (step);
        const int id = processor.handleBlockRequest (CreateBlockMessage (steps));
        processor.updateGroupedBlockFromEditor (id, 128, 0.3f, 0.1f, 60.0f, 40.0f, 1);
    }
    if (processor.getGroupedBlocks().size() != 4)
        state.SkipWithError ("blocks were not created");
    measureProcessBlock (state, processor, static_cast<int> (state.range (0)));
}

// Swing set before every block as host automation sets it (range(1) = 1: a new value each block,
// which playback applies itself; 0: the same value, already in the groove), on a groove with
// velocities to spread and Magnetism on too.
void processBlockSwingAutomated (benchmark::State& state)
{
    TactwrightAudioProcessor processor;
    for (int step = 0; step < 64; ++step)
        processor.editStep (step, step % 4 == 0 ? 1.0f : 0.6f, 0.0f);
    processor.setSwing (0.3f);
    processor.setBeatMagnetism (0.2f);
    // setValue: the parameter as the wrapper's automation leaves it, without the listener that
    // would bake it on this (the message) thread.
    juce::AudioProcessorParameter& swing = processor.getFeelParameters().parameter (FeelParameters::swing);
    const float steady = swing.getValue();
    const bool automated = state.range (1) != 0;
    measureProcessBlock (state, processor, static_cast<int> (state.range (0)), [&] (long long block)
    {
        swing.setValue (automated ? steady + 0.001f * (float) (1 + block % 50) : steady);
    });
}

// Groove-the-input mode, 64-sample blocks with 16 notes coming in each, and the mode switched as
// host automation switches it (on the audio thread, between blocks) every `range(0)` blocks.
void processBlockGroovingInput (benchmark::State& state)
{
    constexpr int blockSize = 64;
    const int switchEvery = static_cast<int> (state.range (0));
    TactwrightAudioProcessor processor;
    processor.setRateAndBufferSizeDetails (48000.0, blockSize);
    processor.prepareToPlay (48000.0, blockSize);
    juce::AudioProcessorParameter& mode = processor.getInputGrooveParameters().modeParameter();
    mode.setValueNotifyingHost (1.0f);
    SteadyPlayHead playHead;
    processor.setPlayHead (&playHead);

    juce::MidiBuffer incoming;
    for (int i = 0; i < 16; ++i)
    {
        incoming.addEvent (juce::MidiMessage::noteOn (1, 40 + i, (juce::uint8) 100), i * 4);
        incoming.addEvent (juce::MidiMessage::noteOff (1, 40 + i), i * 4 + 3);
    }
    juce::AudioBuffer<float> audio (2, blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (65536);

    const auto allocationsBefore = benchmarkAllocationCount.load();
    long long block = 0;
    for (auto _ : state)
    {
        if (switchEvery > 0 && ++block % switchEvery == 0)
            mode.setValue (mode.getValue() > 0.5f ? 0.0f : 1.0f);
        midi.clear();
        midi.addEvents (incoming, 0, blockSize, 0);
        processor.processBlock (audio, midi);
        benchmark::DoNotOptimize (midi.getNumEvents());
        playHead.ppq += blockSize / 24000.0;
    }
    state.counters["allocs_per_call"] = static_cast<double> (benchmarkAllocationCount.load() - allocationsBefore)
                                        / static_cast<double> (state.iterations());
    processor.setPlayHead (nullptr);
}
} // namespace

BENCHMARK (processBlockDefaultGroove)->Arg (512)->Arg (64);
BENCHMARK (processBlockGroovingInput)->Arg (0)->Arg (1)->Arg (16);
BENCHMARK (processBlockFourDenseBlocks)->Arg (64)->Arg (512);
BENCHMARK (processBlockSwingAutomated)->ArgNames ({ "block", "automated" })->Args ({ 64, 0 })->Args ({ 64, 1 })->Args ({ 512, 0 })->Args ({ 512, 1 });
