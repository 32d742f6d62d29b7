// Pulsekin beside an empty JUCE MIDI effect with the same wrapper settings, both loaded from their
// built VST3 bundles through JUCE's VST3 hosting, as a host loads them, in the same run. The
// counters give each one's cost and Pulsekin's ratio to the empty effect; per block, also to the
// empty effect reading the host's position.

#include "groove/AudioThreadLock.h"
#include "hosting/HostedPlugin.h"

#include <benchmark/benchmark.h>

extern std::atomic<long long> benchmarkAllocationCount;

namespace
{
const juce::File pulsekinBundle { PULSEKIN_VST3_BUNDLE_PATH };
const juce::File referenceBundle { PULSEKIN_REFERENCE_BUNDLE_PATH };

std::unique_ptr<juce::AudioPluginInstance> load (const juce::File& bundle, int blockSize, benchmark::State& state)
{
    juce::String error;
    auto instance = loadVst3Plugin (bundle, 48000.0, blockSize, error);
    if (instance == nullptr)
        state.SkipWithError (error.toRawUTF8());
    return instance;
}

double secondsSince (juce::int64 startTicks)
{
    return juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - startTicks);
}

// What a host scanning the bundle does: load it, create an instance for its description, destroy it.
void hostedScan (benchmark::State& state)
{
    double pulsekinSeconds = 0.0, emptySeconds = 0.0;
    for (auto _ : state)
        for (const auto* bundle : { &pulsekinBundle, &referenceBundle })
        {
            const auto start = juce::Time::getHighResolutionTicks();
            juce::VST3PluginFormat format;
            juce::OwnedArray<juce::PluginDescription> found;
            format.findAllTypesForFile (found, bundle->getFullPathName());
            (bundle == &pulsekinBundle ? pulsekinSeconds : emptySeconds) += secondsSince (start);
            if (found.isEmpty())
                state.SkipWithError ("nothing found in a bundle");
        }

    state.counters["pulsekin_ms_each"] = pulsekinSeconds / static_cast<double> (state.iterations()) * 1.0e3;
    state.counters["empty_ms_each"] = emptySeconds / static_cast<double> (state.iterations()) * 1.0e3;
    state.counters["ratio_to_empty"] = pulsekinSeconds / emptySeconds;
}

// Creating and preparing N instances of each from their scanned descriptions, in turns (a host
// opening a project that holds N). Destruction is not timed.
void hostedCreateAndPrepare (benchmark::State& state)
{
    const int count = static_cast<int> (state.range (0));
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> pulsekinTypes, referenceTypes;
    format.findAllTypesForFile (pulsekinTypes, pulsekinBundle.getFullPathName());
    format.findAllTypesForFile (referenceTypes, referenceBundle.getFullPathName());
    if (pulsekinTypes.isEmpty() || referenceTypes.isEmpty())
        return state.SkipWithError ("nothing found in a bundle");

    double pulsekinSeconds = 0.0, emptySeconds = 0.0;
    for (auto _ : state)
    {
        std::vector<std::unique_ptr<juce::AudioPluginInstance>> instances;
        for (const auto* description : { pulsekinTypes[0], referenceTypes[0] })
        {
            const auto start = juce::Time::getHighResolutionTicks();
            for (int i = 0; i < count; ++i)
            {
                juce::String error;
                auto instance = format.createInstanceFromDescription (*description, 48000.0, 512, error);
                if (instance == nullptr)
                    return state.SkipWithError (error.toRawUTF8());
                instance->enableAllBuses();
                instance->setRateAndBufferSizeDetails (48000.0, 512);
                instance->prepareToPlay (48000.0, 512);
                instances.push_back (std::move (instance));
            }
            (description == pulsekinTypes[0] ? pulsekinSeconds : emptySeconds) += secondsSince (start);
        }
        state.PauseTiming();
        instances.clear();
        state.ResumeTiming();
    }

    const double made = static_cast<double> (state.iterations()) * count;
    state.counters["pulsekin_ms_each"] = pulsekinSeconds / made * 1.0e3;
    state.counters["empty_ms_each"] = emptySeconds / made * 1.0e3;
    state.counters["ratio_to_empty"] = pulsekinSeconds / emptySeconds;
}

void setMode (juce::AudioPluginInstance& effect, float value)
{
    for (auto* parameter : effect.getParameters())
        if (parameter->getName (64) == "Mode")
            parameter->setValueNotifyingHost (value);
}

// The three effects compared, each with its own transport moved on by its own blocks, so every
// one sees the same positions and pays the same harness work in its timed batch.
struct Contenders
{
    std::unique_ptr<juce::AudioPluginInstance> effects[3]; // Pulsekin, empty, empty reading the position
    HostTransport transports[3];
};

enum Contender
{
    pulsekinEffect,
    emptyEffect,
    positionReaderEffect
};

// Where a wrapper's buffers land on the heap changes its copying cost by several percent (cache
// set and 4K aliasing), so the effects are loaded twice in opposite orders and both sets count.
bool loadContenders (Contenders& contenders, bool pulsekinFirst, int blockSize, benchmark::State& state,
                     bool groovingInput, const juce::MemoryBlock& pulsekinState)
{
    const Contender order[2][3] = { { pulsekinEffect, emptyEffect, positionReaderEffect },
                                    { positionReaderEffect, emptyEffect, pulsekinEffect } };
    for (const auto which : order[pulsekinFirst ? 0 : 1])
        if ((contenders.effects[which] = load (which == pulsekinEffect ? pulsekinBundle : referenceBundle, blockSize, state)) == nullptr)
            return false;

    setMode (*contenders.effects[positionReaderEffect], 1.0f);
    if (pulsekinState.getSize() > 0)
        setHostedComponentState (*contenders.effects[pulsekinEffect], pulsekinState);
    if (groovingInput)
        setMode (*contenders.effects[pulsekinEffect], 1.0f);
    for (int i = 0; i < 3; ++i)
        contenders.effects[i]->setPlayHead (&contenders.transports[i]);
    return true;
}

// One block at a time through each wrapper while the transport plays, each handed the same
// incoming MIDI: the part of `performance` (a loop `loopSamples` long) that falls in the block, or,
// with no loop length, all of `performance` in every block. Counted: Pulsekin's heap allocations,
// groove lock waits and events out per block.
void compareHostedBlocks (benchmark::State& state, const juce::MidiBuffer& performance, bool groovingInput, int loopSamples = 0,
                          const juce::MemoryBlock& pulsekinState = {})
{
    const int blockSize = static_cast<int> (state.range (0));
    Contenders placements[2];
    for (int i = 0; i < 2; ++i)
        if (! loadContenders (placements[i], i == 0, blockSize, state, groovingInput, pulsekinState))
            return;

    juce::AudioBuffer<float> audio (2, blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (65536);

    // Every effect gets the same blocks of the performance, so they run a batch each from the same place.
    long long performanceSample = 0;
    const auto fill = [&] (long long at)
    {
        midi.clear();
        if (loopSamples <= 0)
            return midi.addEvents (performance, 0, blockSize, 0);
        const int from = (int) (at % loopSamples);
        midi.addEvents (performance, from, juce::jmin (blockSize, loopSamples - from), -from);
        if (from + blockSize > loopSamples)
            midi.addEvents (performance, 0, from + blockSize - loopSamples, loopSamples - from);
    };

    constexpr int batch = 256;
    long long eventsIn = 0, eventsOut[3] = {};
    const auto runBatch = [&] (Contenders& contenders, Contender which)
    {
        auto& effect = *contenders.effects[which];
        auto& transport = contenders.transports[which];
        const auto start = juce::Time::getHighResolutionTicks();
        for (int i = 0; i < batch; ++i)
        {
            fill (performanceSample + (long long) i * blockSize);
            eventsIn += midi.getNumEvents();
            effect.processBlock (audio, midi);
            eventsOut[which] += midi.getNumEvents();
            transport.advance (blockSize);
        }
        return secondsSince (start);
    };

    double seconds[3] = {};
    long long allocations = 0, referenceAllocations = 0, waits = 0;
    for (auto _ : state)
    {
        for (auto& contenders : placements)
        {
            const auto allocationsBefore = benchmarkAllocationCount.load();
            const auto waitsBefore = AudioThreadScopedLock::waitCounter().load();
            seconds[pulsekinEffect] += runBatch (contenders, pulsekinEffect);
            allocations += benchmarkAllocationCount.load() - allocationsBefore;
            waits += AudioThreadScopedLock::waitCounter().load() - waitsBefore;

            const auto referenceAllocationsBefore = benchmarkAllocationCount.load();
            seconds[emptyEffect] += runBatch (contenders, emptyEffect);
            referenceAllocations += benchmarkAllocationCount.load() - referenceAllocationsBefore;
            seconds[positionReaderEffect] += runBatch (contenders, positionReaderEffect);
        }
        performanceSample += (long long) batch * blockSize;
    }

    const double blocks = static_cast<double> (state.iterations()) * batch * 2;
    state.counters["pulsekin_ns_per_block"] = seconds[pulsekinEffect] / blocks * 1.0e9;
    state.counters["empty_ns_per_block"] = seconds[emptyEffect] / blocks * 1.0e9;
    state.counters["ratio_to_empty"] = seconds[pulsekinEffect] / seconds[emptyEffect];
    // Beside the empty effect that also reads the host's position every block: what Pulsekin
    // costs beyond what following the transport costs any effect.
    state.counters["position_reader_ns_per_block"] = seconds[positionReaderEffect] / blocks * 1.0e9;
    state.counters["ratio_to_position_reader"] = seconds[pulsekinEffect] / seconds[positionReaderEffect];
    // Every side goes through JUCE's VST3 hosting and wrapper, which allocate on their own: the
    // difference is Pulsekin's.
    state.counters["allocs_per_block"] = static_cast<double> (allocations) / blocks;
    state.counters["empty_allocs_per_block"] = static_cast<double> (referenceAllocations) / blocks;
    state.counters["lock_waits_per_block"] = static_cast<double> (waits) / blocks;
    state.counters["events_in_per_block"] = static_cast<double> (eventsIn) / (blocks * 3);
    state.counters["events_out_per_block"] = static_cast<double> (eventsOut[pulsekinEffect]) / blocks;
    for (auto& contenders : placements)
        for (auto& effect : contenders.effects)
            effect->setPlayHead (nullptr);
}

// The default groove, no incoming MIDI (at most one note falls in a block of 512 samples or fewer).
void hostedProcessBlock (benchmark::State& state)
{
    compareHostedBlocks (state, {}, false);
}

// The same with a groove whose steps are all silent: Pulsekin's own work per block without the
// wrapper's work on the notes it emits (which the empty effect never has).
void hostedProcessBlockSilentGroove (benchmark::State& state)
{
    juce::XmlElement silent ("TactwrightState");
    silent.setAttribute ("timingParadigm", 3);
    silent.setAttribute ("activeSteps", 64);
    silent.setAttribute ("stepsPerBar", 16);
    silent.setAttribute ("numBars", 4);
    silent.setAttribute ("totalSteps", 64);
    silent.setAttribute ("numSteps", 64);
    for (int step = 0; step < 64; ++step)
    {
        silent.setAttribute ("stepVelocity_" + juce::String (step), 0.0);
        silent.setAttribute ("stepTiming_" + juce::String (step), 0.0);
    }
    silent.setAttribute ("hasCustomGroove", true);
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (silent, block);
    compareHostedBlocks (state, {}, false, 0, block);
}

// Sixteen notes coming in within one block, each ending in it, on sixteen pitches.
juce::MidiBuffer sixteenIncomingNotes (int blockSize)
{
    juce::MidiBuffer notes;
    for (int i = 0; i < 16; ++i)
    {
        const int at = i * (blockSize - 1) / 16;
        notes.addEvent (juce::MidiMessage::noteOn (1, 40 + i, (juce::uint8) 100), at);
        notes.addEvent (juce::MidiMessage::noteOff (1, 40 + i), juce::jmin (blockSize - 1, at + 3));
    }
    return notes;
}

// Pathological, kept as a stress measure: 16 notes coming in within every block (12 000 notes a
// second at 64 samples), beside the empty effect passing them.
void hostedGrooveInputPathologicalBurst (benchmark::State& state)
{
    compareHostedBlocks (state, sixteenIncomingNotes (static_cast<int> (state.range (0))), true);
}

// A dense but real drum performance, two bars at 120 BPM (48 kHz) played round: sixteenth hats
// with an open hat at each bar's end, kick, snare on 2 and 4 with ghost notes, a controller sweep
// every thirty-second, every hit a little off its line as played (about 25 events a beat).
juce::MidiBuffer drumPerformance()
{
    constexpr int sixteenth = 6000;
    juce::MidiBuffer performance;
    juce::Random humanise (1234);
    const auto hit = [&] (int step, int note, int velocity, int length)
    {
        const int at = juce::jmax (0, step * sixteenth + humanise.nextInt ({ -300, 300 }));
        performance.addEvent (juce::MidiMessage::noteOn (10, note, (juce::uint8) velocity), at);
        performance.addEvent (juce::MidiMessage::noteOff (10, note), (at + length) % (32 * sixteenth)); // round the loop
    };
    for (int step = 0; step < 32; ++step)
    {
        hit (step, step % 16 == 14 ? 46 : 42, 60 + (step % 4 == 0 ? 40 : step % 2 == 0 ? 20 : 0), 2000);
        if (step % 8 == 0 || step % 16 == 10 || step % 16 == 11)
            hit (step, 36, 110, 3000);
        if (step % 8 == 4)
            hit (step, 38, 115, 3000);
        if (step % 8 == 3 || step % 8 == 6 || step % 16 == 15)
            hit (step, 38, 35, 1500);
    }
    for (int i = 0; i < 64; ++i)
        performance.addEvent (juce::MidiMessage::controllerEvent (10, 1, (i * 2) % 128), i * sixteenth / 2 + 17);
    return performance;
}

// Groove the input on the drum performance, beside the empty effect passing the same input.
void hostedGrooveInputDrumPerformance (benchmark::State& state)
{
    compareHostedBlocks (state, drumPerformance(), true, 32 * 6000);
}
} // namespace

BENCHMARK (hostedScan)->Unit (benchmark::kMillisecond);
BENCHMARK (hostedCreateAndPrepare)->Arg (1)->Arg (16)->Unit (benchmark::kMillisecond);
BENCHMARK (hostedGrooveInputDrumPerformance)->Arg (64)->Arg (512)->Unit (benchmark::kMicrosecond);
BENCHMARK (hostedGrooveInputPathologicalBurst)->Arg (64)->Unit (benchmark::kMicrosecond);
BENCHMARK (hostedProcessBlock)->Arg (32)->Arg (64)->Arg (512)->Unit (benchmark::kMicrosecond);
BENCHMARK (hostedProcessBlockSilentGroove)->Arg (64)->Arg (512)->Unit (benchmark::kMicrosecond);
