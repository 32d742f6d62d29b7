// Groove-the-input mode driven as a host drives it: incoming MIDI in, grooved MIDI out.

#include "support/GroovedInputHost.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr int sixteenth = GroovedInputHost::samplesPerSixteenth;
constexpr int lookAhead = sixteenth; // one step of the sixteenth grid at 120 BPM
// The host feeds the input one look-ahead early (as DAWs compensating latency do), so what comes
// out lands where the groove puts each note on the timeline, with no delay left over.

// Straight sixteenths on pitch 42, each half a step long, from bar 2 for a bar.
std::vector<TimedMessage> straightSixteenths (int velocity = 100)
{
    std::vector<TimedMessage> input;
    for (int step = 16; step < 32; ++step)
    {
        input.push_back (noteAt (step * sixteenth, 42, velocity));
        input.push_back (noteOffAt (step * sixteenth + sixteenth / 2, 42));
    }
    return input;
}
} // namespace

TEST (InputGrooveMode, MovesStraightSixteenthsTowardASwingGroove)
{
    struct Case
    {
        double timing;
        int offbeatShift; // samples, on top of the look-ahead
    };
    for (const auto& c : { Case { 0.0, 0 }, Case { 50.0, 900 }, Case { 100.0, 1800 } })
    {
        GroovedInputHost host;
        host.useSwingGroove (0.3f);
        host.setMode (true);
        host.setAmounts (100.0, c.timing, 0.0);
        const auto out = host.play (straightSixteenths(), 40 * sixteenth, 512);

        const auto ons = noteOnsIn (out);
        ASSERT_EQ (ons.size(), 16u) << c.timing;
        for (size_t i = 0; i < ons.size(); ++i)
        {
            const std::int64_t expected = (16 + (int) i) * sixteenth + (i % 2 == 1 ? c.offbeatShift : 0);
            EXPECT_EQ (ons[i].sample, expected) << "timing " << c.timing << "%, note " << i;
            EXPECT_EQ (ons[i].message.getNoteNumber(), 42);
            EXPECT_EQ (ons[i].message.getChannel(), 1);
            EXPECT_EQ (ons[i].message.getVelocity(), 100) << "velocity amount 0 keeps it";
        }
        // Lengths kept: every note-off half a step after its note-on.
        for (size_t i = 0; i + 1 < out.size(); i += 2)
        {
            ASSERT_TRUE (out[i].message.isNoteOn());
            ASSERT_TRUE (out[i + 1].message.isNoteOff());
            EXPECT_EQ (out[i + 1].sample - out[i].sample, sixteenth / 2);
        }
        expectEachPitchAlternates (out);
    }
}

TEST (InputGrooveMode, AnEarlyNoteUsesTheLookAheadAndWhatNeedsMoreIsClamped)
{
    GroovedInputHost host;
    host.useSwingGroove (0.0f);
    host.setMode (true);
    host.setAmounts (100.0, 100.0, 0.0);
    ASSERT_EQ (host.processor.getLookAheadSamples(), lookAhead);

    // 0.3 of a step early: pulled onto its line, 1800 samples later.
    const int early = 20 * sixteenth - 1800;
    auto out = host.play ({ noteAt (early, 50), noteOffAt (early + 1000, 50) }, 24 * sixteenth, 256);
    ASSERT_EQ (noteOnsIn (out).size(), 1u);
    EXPECT_EQ (noteOnsIn (out)[0].sample, 20 * sixteenth);
    EXPECT_EQ (out.back().sample, 20 * sixteenth + 1000);

    // The look-ahead was set at 120 BPM; played at 60 BPM a step lasts 12000 samples. A note 0.45
    // of a step late on an offbeat pulled 0.3 of a step early would move 9000 samples earlier than
    // it came in: as early as the look-ahead allows is its arrival time, one look-ahead early.
    GroovedInputHost slow;
    slow.useSwingGroove (-0.3f);
    slow.setMode (true);
    slow.setAmounts (100.0, 100.0, 0.0);
    const int late = 11 * 12000 + 5400;
    out = slow.play ({ noteAt (late, 50), noteOffAt (late + 100, 50) }, 16 * 12000, 512,
                     [] (std::int64_t start, ScriptedPlayHead& head)
                     {
                         head.bpm = 60.0;
                         head.ppq = (double) start / 48000.0;
                     });
    ASSERT_EQ (noteOnsIn (out).size(), 1u);
    EXPECT_EQ (noteOnsIn (out)[0].sample, late - lookAhead);
    EXPECT_EQ (out.back().sample, late - lookAhead + 100);
    EXPECT_EQ (slow.processor.getLookAheadSamples(), lookAhead) << "no new latency while playing";
}

TEST (InputGrooveMode, VelocityMovesTowardTheStepsByItsAmount)
{
    // The groove's steps play at 0.5 (63.5 of 127); notes come in at 100.
    struct Case
    {
        double amount;
        int expected;
    };
    for (const auto& c : { Case { 0.0, 100 }, Case { 50.0, 82 }, Case { 100.0, 64 } })
    {
        GroovedInputHost host;
        host.useSwingGroove (0.0f, 0.5f);
        host.setMode (true);
        host.setAmounts (100.0, 100.0, c.amount);
        const auto ons = noteOnsIn (host.play (straightSixteenths (100), 34 * sixteenth, 512));
        ASSERT_EQ (ons.size(), 16u);
        for (const auto& on : ons)
            EXPECT_EQ (on.message.getVelocity(), c.expected) << c.amount << "%";
    }
}

TEST (InputGrooveMode, ARepeatedPitchNeverOverlapsItself)
{
    GroovedInputHost host;
    host.useSwingGroove (0.3f);
    host.setMode (true);
    host.setAmounts (100.0, 100.0, 0.0);

    // Offbeat 17 is pushed 0.3 late and lasts 0.9 of a step: it would still sound when step 18
    // starts on time. Then two overlapping notes of one pitch as they come in (on, on, off, off).
    const auto out = host.play ({ noteAt (17 * sixteenth, 60), noteAt (18 * sixteenth, 60),
                                  noteOffAt (17 * sixteenth + 5400, 60), noteOffAt (18 * sixteenth + 3000, 60),
                                  noteAt (24 * sixteenth, 61), noteAt (24 * sixteenth + 1000, 61),
                                  noteOffAt (24 * sixteenth + 2000, 61), noteOffAt (24 * sixteenth + 3000, 61) },
                                32 * sixteenth, 512);
    expectEachPitchAlternates (out);

    // The pushed note ends where the next one starts; the next keeps its own end.
    std::vector<std::int64_t> pitch60;
    for (const auto& event : out)
        if (event.message.getNoteNumber() == 60)
            pitch60.push_back (event.sample);
    const std::vector<std::int64_t> expected { 17 * sixteenth + 1800, 18 * sixteenth, 18 * sixteenth, 18 * sixteenth + 3000 };
    EXPECT_EQ (pitch60, expected);
    EXPECT_EQ (noteOnsIn (out).size(), 4u) << "every note is heard";
}

TEST (InputGrooveMode, ControllersPitchBendAndSysExPassUnchangedInOrder)
{
    GroovedInputHost host;
    host.useSwingGroove (0.3f);
    host.setMode (true);
    const std::uint8_t sysex[] = { 0x7e, 0x7f, 0x06, 0x01 };
    const std::vector<TimedMessage> others { { 12100, juce::MidiMessage::controllerEvent (3, 64, 127) },
                                             { 12100, juce::MidiMessage::pitchWheel (3, 12000) },
                                             { 12101, juce::MidiMessage::programChange (2, 5) },
                                             { 19000, juce::MidiMessage::createSysExMessage (sysex, 4) },
                                             { 19000, juce::MidiMessage::channelPressureChange (1, 30) },
                                             { 21000, juce::MidiMessage::controllerEvent (3, 64, 0) } };
    const auto out = host.play (others, 6 * sixteenth, 333);
    ASSERT_EQ (out.size(), others.size());
    for (size_t i = 0; i < out.size(); ++i)
    {
        EXPECT_EQ (out[i].sample, others[i].sample) << i;
        EXPECT_TRUE (out[i].message.getRawDataSize() == others[i].message.getRawDataSize()
                     && std::memcmp (out[i].message.getRawData(), others[i].message.getRawData(), (size_t) out[i].message.getRawDataSize()) == 0)
            << i << ": " << out[i].message.getDescription();
    }
}

TEST (InputGrooveMode, EveryBufferSizeGivesTheSameOutput)
{
    // Several pitches and channels, off-grid notes, overlaps and controllers over two bars.
    std::vector<TimedMessage> input;
    for (int i = 0; i < 40; ++i)
    {
        const std::int64_t at = 3000 + i * 4711;
        input.push_back (noteAt (at, 40 + i % 5, 30 + i * 2, 1 + i % 3));
        input.push_back ({ at + 17, juce::MidiMessage::controllerEvent (1, 1, i) });
        input.push_back (noteOffAt (at + 2500 + (i % 4) * 3000, 40 + i % 5, 1 + i % 3));
    }
    std::stable_sort (input.begin(), input.end(), [] (const auto& a, const auto& b) { return a.sample < b.sample; });

    auto run = [&] (int blockSize)
    {
        GroovedInputHost host (blockSize);
        host.useSwingGroove (0.25f, 0.6f);
        host.setMode (true);
        host.setAmounts (70.0, 80.0, 50.0);
        return host.play (input, 40 * sixteenth, blockSize);
    };
    const auto reference = run (512);
    expectEachPitchAlternates (reference);
    EXPECT_EQ (noteOnsIn (reference).size(), 40u);
    for (const int blockSize : { 1, 64, 1000, 4096 })
    {
        const auto out = run (blockSize);
        ASSERT_EQ (out.size(), reference.size()) << blockSize;
        for (size_t i = 0; i < out.size(); ++i)
            EXPECT_TRUE (out[i].sample == reference[i].sample && out[i].message.getDescription() == reference[i].message.getDescription())
                << blockSize << " #" << i << ": " << out[i].sample << " " << out[i].message.getDescription() << " vs "
                << reference[i].sample << " " << reference[i].message.getDescription();
    }
}

TEST (InputGrooveMode, StopSeekAndLoopEndWhatIsPending)
{
    // A long note that has sounded, and a note-on still waiting (pushed late), when the host
    // stops, seeks or loops back at sample 21 * sixteenth; the host sends no note-offs of its own.
    // Note 71 is written on offbeat 21, so it arrives (one look-ahead early) before the jump.
    const std::vector<TimedMessage> input { noteAt (18 * sixteenth, 70), noteAt (21 * sixteenth + 100, 71),
                                            noteOffAt (21 * sixteenth + 5000, 71), noteOffAt (25 * sixteenth, 70) };
    struct Case
    {
        const char* name;
        GroovedInputHost::Script script;
    };
    const std::int64_t jump = 21 * sixteenth;
    for (const auto& c : { Case { "stop", [=] (std::int64_t start, ScriptedPlayHead& head) { head.playing = start < jump; } },
                           Case { "seek", [=] (std::int64_t start, ScriptedPlayHead& head) { if (start >= jump) head.ppq = 40.0 + (double) (start - jump) / 24000.0; } },
                           Case { "loop", [=] (std::int64_t start, ScriptedPlayHead& head) { if (start >= jump) head.ppq = (double) (start - jump) / 24000.0; } } })
    {
        GroovedInputHost host;
        host.useSwingGroove (0.3f);
        host.setMode (true);
        host.setAmounts (100.0, 100.0, 0.0);
        const auto out = host.play (input, 28 * sixteenth, 500, c.script);

        expectEachPitchAlternates (out);
        // Note 70 sounded (from step 18): it ends in the block where the jump is seen. Note 71
        // (step 21, pushed to 21.3) never got out: it is not heard later either.
        ASSERT_EQ (out.size(), 2u) << c.name;
        EXPECT_EQ (out[0].sample, 18 * sixteenth);
        EXPECT_EQ (out[0].message.getNoteNumber(), 70);
        EXPECT_TRUE (out[1].message.isNoteOff());
        EXPECT_EQ (out[1].sample, 126000) << c.name << ": the first block at or after the jump (500-sample blocks)";
    }
}

TEST (InputGrooveMode, LatencyFollowsTheModeAtOnceAndTheTempoOnlyWhileStopped)
{
    GroovedInputHost host;
    EXPECT_EQ (host.processor.getLatencySamples(), 0) << "Generate";
    host.setMode (true);
    EXPECT_EQ (host.processor.getLatencySamples(), lookAhead);
    EXPECT_EQ (host.processor.getLookAheadSamples(), lookAhead);

    // Playing at 90 BPM: nothing changes until the transport stops.
    host.play ({}, 4096, 512, [] (std::int64_t start, ScriptedPlayHead& head) { head.bpm = 90.0; head.ppq = start / 32000.0; });
    host.processor.updateInputGrooveLatency();
    EXPECT_EQ (host.processor.getLatencySamples(), lookAhead);
    host.play ({}, 512, 512, [] (std::int64_t, ScriptedPlayHead& head) { head.bpm = 90.0; head.playing = false; });
    host.processor.updateInputGrooveLatency();
    EXPECT_EQ (host.processor.getLatencySamples(), 8000) << "a sixteenth at 90 BPM";

    host.processor.setTimingParadigm (2); // eighths: a step is twice as long
    host.processor.updateInputGrooveLatency();
    EXPECT_EQ (host.processor.getLatencySamples(), 16000);

    host.setMode (false);
    EXPECT_EQ (host.processor.getLatencySamples(), 0);
}

TEST (InputGrooveMode, GenerateDropsTheInputAndSwitchingModesLeavesNothingSounding)
{
    GroovedInputHost host;
    host.useSwingGroove (0.0f);
    auto ons = noteOnsIn (host.play (straightSixteenths(), 32 * sixteenth, 512));
    ASSERT_FALSE (ons.empty());
    for (const auto& on : ons)
        EXPECT_EQ (on.message.getNoteNumber(), 36) << "Generate plays the groove's own note only";

    // Switch in the middle of a held input note and of a drum note, both ways.
    std::vector<TimedMessage> input { noteAt (2 * sixteenth + 100, 64), noteOffAt (9 * sixteenth, 64) };
    const auto out = host.play (input, 12 * sixteenth, 512, [&] (std::int64_t start, ScriptedPlayHead&)
    {
        if (start == 512 * 10)
            host.setMode (true);
        if (start == 512 * 60)
            host.setMode (false);
    });
    expectEachPitchAlternates (out);
    bool heardInput = false;
    for (const auto& event : out)
        heardInput = heardInput || (event.message.isNoteOn() && event.message.getNoteNumber() == 64);
    EXPECT_TRUE (heardInput);
}

TEST (InputGrooveMode, ModeAndAmountsAreSavedWithTheProjectAndOldProjectsGenerate)
{
    juce::MemoryBlock saved;
    {
        GroovedInputHost host;
        host.setMode (true);
        host.setAmounts (25.0, 60.0, 12.5);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1200); // ready to save, as after a host's start-up
        host.processor.getStateInformation (saved);
        ASSERT_GT (saved.getSize(), 0u);
    }
    GroovedInputHost restored;
    restored.processor.setStateInformation (saved.getData(), (int) saved.getSize());
    auto& parameters = restored.processor.getInputGrooveParameters();
    EXPECT_TRUE (restored.processor.isGroovingInput());
    EXPECT_FLOAT_EQ (parameters.quantizeParameter().get(), 25.0f);
    EXPECT_FLOAT_EQ (parameters.timingParameter().get(), 60.0f);
    EXPECT_FLOAT_EQ (parameters.velocityParameter().get(), 12.5f);
    EXPECT_EQ (restored.processor.getLatencySamples(), lookAhead);

    // A project saved before the mode existed: the same state without its four attributes.
    auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    ASSERT_NE (xml, nullptr);
    for (const auto* key : { "playbackMode", "inputQuantize", "inputTiming", "inputVelocity" })
        xml->removeAttribute (key);
    juce::MemoryBlock old;
    juce::AudioProcessor::copyXmlToBinary (*xml, old);
    restored.processor.setStateInformation (old.getData(), (int) old.getSize());
    EXPECT_FALSE (restored.processor.isGroovingInput());
    EXPECT_FLOAT_EQ (parameters.quantizeParameter().get(), 100.0f);
    EXPECT_EQ (restored.processor.getLatencySamples(), 0);
}

TEST (InputGrooveMode, ModeAndAmountsShowAsHostsShowThem)
{
    TactwrightAudioProcessor processor;
    auto& parameters = processor.getInputGrooveParameters();
    EXPECT_EQ (parameters.modeParameter().getCurrentValueAsText(), "Generate");
    EXPECT_EQ (parameters.timingParameter().getCurrentValueAsText(), "100%");
}
