#include "processor/TactwrightAudioProcessor.h"
#include "support/MidiCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

namespace
{
struct Harness
{
    explicit Harness (double sampleRate = 48000.0, int blockSize = 512)
        : audio (2, blockSize), blockSize (blockSize)
    {
        processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);
        processor.setPlayHead (&playHead);
        midi.ensureSize (8192);
    }

    ~Harness() { processor.setPlayHead (nullptr); }

    // Stops the transport for one block and plays on from the same position.
    void restart()
    {
        playHead.playing = false;
        process();
        playHead.playing = true;
    }

    std::vector<CapturedEvent> process (const juce::MidiBuffer& incoming = {})
    {
        midi.clear();
        midi.addEvents (incoming, 0, blockSize, 0);
        processor.processBlock (audio, midi);
        auto events = captureEvents (midi);
        return events;
    }

    TactwrightAudioProcessor processor;
    ScriptedPlayHead playHead;
    juce::AudioBuffer<float> audio;
    juce::MidiBuffer midi;
    int blockSize;
};

juce::MidiBuffer incomingNote()
{
    juce::MidiBuffer buffer;
    buffer.addEvent (juce::MidiMessage::noteOn (2, 64, static_cast<juce::uint8> (90)), 5);
    return buffer;
}
} // namespace

TEST (ProcessorPlayback, PlaysTheDefaultGrooveAtTheHostPosition)
{
    Harness h;
    h.playHead.ppq = 0.0;
    const auto events = h.process();
    ASSERT_EQ (events.size(), 1u); // its note-off falls 5400 samples on, in a later block
    EXPECT_EQ (events[0].status, 0x90);
    EXPECT_EQ (events[0].sample, 0);
    EXPECT_EQ (events[0].velocity, 101);
    EXPECT_EQ (h.processor.getCurrentBPM(), 120.0);

    // Quarter note 1.25 = sixteenth 5: a note at the block start (the earlier note is ended first).
    h.playHead.ppq = 1.25;
    EXPECT_EQ (noteOns (h.process()).size(), 1u);
    EXPECT_DOUBLE_EQ (h.processor.getCurrentPositionSixteenths(), 5.0);
}

TEST (ProcessorPlayback, StoppedOrMissingTransportClearsTheBuffer)
{
    Harness h;
    h.playHead.playing = false;
    EXPECT_TRUE (h.process (incomingNote()).empty());

    h.playHead.hasPosition = false;
    EXPECT_TRUE (h.process (incomingNote()).empty());
    EXPECT_EQ (h.processor.getCurrentBPM(), 120.0);

    h.playHead.hasPosition = true;
    h.playHead.playing = true;
    h.playHead.ppq = 3.0;
    h.process();
    h.processor.setPlayHead (nullptr); // no play head: not playing, at position 0
    const auto stopped = h.process (incomingNote());
    EXPECT_TRUE (noteOns (stopped).empty()) << "only the note-off of the note that was sounding";
    for (const auto& event : stopped)
        EXPECT_EQ (event.status, 0x80);
    EXPECT_EQ (h.processor.getCurrentPositionSixteenths(), 0.0);
    EXPECT_FALSE (h.processor.isHostPlaying());
}

TEST (ProcessorPlayback, IncomingMidiIsDroppedWhilePlaying)
{
    Harness h;
    h.playHead.ppq = 0.0;
    const auto events = h.process (incomingNote());
    for (const auto& e : events)
        EXPECT_EQ (e.note, 36);
    EXPECT_EQ (events.size(), 1u);
}

TEST (ProcessorPlayback, BadHostTempoIsTreatedAs120)
{
    for (const double tempo : { 0.0, -120.0, std::numeric_limits<double>::quiet_NaN() })
    {
        Harness h;
        h.playHead.bpm = tempo;
        h.playHead.ppq = 0.25; // one sixteenth in: at 120 BPM the next note is 6000 samples away
        Harness reference;
        reference.playHead.ppq = 0.25;
        for (int block = 0; block < 20; ++block)
        {
            const auto events = h.process();
            expectWellFormedEvents (events, 512);
            const auto expected = reference.process();
            ASSERT_EQ (events.size(), expected.size()) << tempo << " block " << block;
            for (size_t i = 0; i < events.size(); ++i)
                EXPECT_EQ (events[i].sample, expected[i].sample);
            h.playHead.ppq = *h.playHead.ppq + 512.0 / 24000.0;
            reference.playHead.ppq = *reference.playHead.ppq + 512.0 / 24000.0;
        }
        EXPECT_EQ (h.processor.getCurrentBPM(), 120.0);
    }
}

TEST (ProcessorPlayback, AbsurdHostValuesNeverProduceBadEvents)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case { double rate; double bpm; double ppq; int block; };
    const Case cases[] = { { 0.0, 120.0, 0.0, 512 }, { -44100.0, 120.0, 0.0, 512 }, { 48000.0, 1.0e7, 0.0, 512 },
                           { 48000.0, 1.0e-6, 0.0, 512 }, { 48000.0, 120.0, nan, 512 }, { 48000.0, 120.0, -1.0e9, 64 },
                           { 48000.0, 120.0, 1.0e15, 64 }, { 1.0e9, 120.0, 0.0, 1 } };
    for (const auto& c : cases)
    {
        Harness h (c.rate, c.block);
        h.playHead.bpm = c.bpm;
        h.playHead.ppq = c.ppq;
        for (int block = 0; block < 4; ++block)
            expectWellFormedEvents (h.process(), c.block);
    }
}

TEST (ProcessorPlayback, EditsReachTheNextBlock)
{
    Harness h;
    h.processor.editStep (0, 0.5f, 0.0f);
    auto ons = noteOns (h.process());
    ASSERT_EQ (ons.size(), 1u);
    EXPECT_EQ (ons[0].velocity, 63);
    EXPECT_TRUE (h.processor.getHasCustomGroove());

    h.processor.undo();
    h.restart(); // the same position again: a host repeating it while playing would be standing still
    ons = noteOns (h.process());
    ASSERT_EQ (ons.size(), 1u);
    EXPECT_EQ (ons[0].velocity, 101);

    h.processor.setSwing (1.0f);
    h.playHead.ppq = 0.25;
    EXPECT_TRUE (noteOns (h.process()).empty()); // step 1 now sounds a quarter step late
    h.playHead.ppq = 0.25 + 0.25 * 0.25;
    EXPECT_EQ (noteOns (h.process()).size(), 1u);
}

namespace
{
// What a run of blocks plays, with absolute sample times; the host position of each block is
// computed from its first sample, as hosts do.
struct Timeline
{
    explicit Timeline (int blockSize) : h (48000.0, blockSize) {}

    void play (int numBlocks, double startSample)
    {
        for (int b = 0; b < numBlocks; ++b)
        {
            h.playHead.ppq = (startSample + static_cast<double> (b) * h.blockSize) / 24000.0;
            append (h.process());
        }
    }

    void stop()
    {
        h.playHead.playing = false;
        append (h.process());
        h.playHead.playing = true;
    }

    void append (const std::vector<CapturedEvent>& block)
    {
        expectWellFormedEvents (block, h.blockSize);
        for (const auto& e : block)
            events.push_back ({ e.sample + static_cast<int> (elapsed), e.status, e.note, e.velocity });
        elapsed += h.blockSize;
    }

    Harness h;
    std::vector<CapturedEvent> events;
    juce::int64 elapsed = 0;
};

// Late and early steps, a grouped block of long shaped notes and a short loop of 40 steps.
void shapeGroove (TactwrightAudioProcessor& processor)
{
    processor.editStep (1, 0.9f, 0.3f);
    processor.editStep (6, 0.5f, -0.2f);
    processor.editStep (13, 1.0f, 0.49f);
    auto* engine = processor.getLiveGrooveEditor();
    const int id = engine->createGroupedBlock ({ 8, 9, 10, 11 });
    ASSERT_GE (id, 0);
    engine->updateGroupedBlock (id, 3, 0.4f, 0.1f, 80.0f, 20.0f, 1);
    engine->setActiveStepCount (40);
}
} // namespace

TEST (ProcessorPlayback, NoteLengthsDoNotDependOnTheBufferSize)
{
    std::vector<CapturedEvent> reference;
    for (const int blockSize : { 4096, 1000, 64, 1 })
    {
        SCOPED_TRACE (blockSize);
        Timeline run (blockSize);
        shapeGroove (run.h.processor);
        run.play (static_cast<int> (96000 / blockSize) + 1, 0.0); // two bars
        std::vector<CapturedEvent> firstTwoBars;
        for (const auto& e : run.events)
            if (e.sample < 96000 - 12000) // what every size plays in full
                firstTwoBars.push_back (e);
        run.stop();
        expectNotesPairUp (run.events);

        if (reference.empty())
        {
            reference = firstTwoBars;
            ASSERT_GT (reference.size(), 20u);
            continue;
        }
        ASSERT_EQ (firstTwoBars.size(), reference.size());
        for (size_t i = 0; i < reference.size(); ++i)
        {
            EXPECT_EQ (firstTwoBars[i].sample, reference[i].sample) << "event " << i;
            EXPECT_EQ (firstTwoBars[i].status, reference[i].status) << "event " << i;
            EXPECT_EQ (firstTwoBars[i].velocity, reference[i].velocity) << "event " << i;
        }
    }

    // Step 0 lasts 90 % of its 6000 samples; step 1 starts 0.3 of a step late and would still
    // sound when step 2 starts: it ends there, its note-off first.
    ASSERT_GE (reference.size(), 5u);
    const auto at = [&reference] (size_t i) { return std::pair (reference[i].sample, reference[i].status); };
    EXPECT_EQ (at (1), std::pair (5399, 0x80));
    EXPECT_EQ (at (2), std::pair (6000 + 1800, 0x90));
    EXPECT_EQ (at (3), std::pair (12000, 0x80));
    EXPECT_EQ (at (4), std::pair (12000, 0x90));
}

// Short buffers skip the groove between notes: a sparse groove whose notes lean as far as they
// can toward the silence around them, wrapping over its active steps, must play the same at every
// buffer size as in blocks that each hold several notes.
TEST (ProcessorPlayback, SilenceBetweenSparseStepsIsSkippedWithoutLosingANote)
{
    std::vector<CapturedEvent> reference;
    for (const int blockSize : { 4096, 1000, 64, 7, 1 })
    {
        SCOPED_TRACE (blockSize);
        Timeline run (blockSize);
        auto& processor = run.h.processor;
        for (int step = 0; step < 64; ++step)
            processor.editStep (step, 0.0f, 0.0f);
        const std::pair<int, float> audible[] = { { 0, 0.0f }, { 5, -0.49f }, { 9, 0.49f }, { 10, -0.49f }, { 23, 0.49f } };
        for (const auto& [step, timing] : audible)
            processor.editStep (step, 0.8f, timing);
        processor.getLiveGrooveEditor()->setActiveStepCount (24); // wraps after step 23, which leans into the wrap
        run.play (static_cast<int> (360000 / blockSize) + 1, 0.0); // two and a half passes of the 24 steps
        std::vector<CapturedEvent> heard;
        for (const auto& e : run.events)
            if (e.sample < 360000 - 12000)
                heard.push_back (e);
        run.stop();
        expectNotesPairUp (run.events);

        if (reference.empty())
        {
            reference = heard;
            ASSERT_EQ (noteOns (reference).size(), 5u + 5u + 4u) << "two passes and the third up to step 10";
            continue;
        }
        ASSERT_EQ (heard.size(), reference.size());
        for (size_t i = 0; i < reference.size(); ++i)
        {
            EXPECT_EQ (heard[i].sample, reference[i].sample) << "event " << i;
            EXPECT_EQ (heard[i].status, reference[i].status) << "event " << i;
        }
    }
}

TEST (ProcessorPlayback, StopSeekAndLoopEndTheSoundingNoteAGrooveChangeLetsItFinish)
{
    Timeline run (512);
    shapeGroove (run.h.processor);

    // Each jump lands while a note sounds (its note-off still carried): the note ends on the first
    // sample after the jump, before anything the new position starts.
    const auto expectEndsAt = [&run] (juce::int64 jump, const char* what)
    {
        const auto first = std::find_if (run.events.begin(), run.events.end(), [jump] (const CapturedEvent& e) { return e.sample >= jump; });
        ASSERT_NE (first, run.events.end()) << what;
        EXPECT_EQ (first->sample, jump) << what;
        EXPECT_EQ (first->status, 0x80) << what;
    };

    run.play (3, 0.0); // step 0 sounds from sample 0
    auto jump = run.elapsed;
    run.stop();
    expectEndsAt (jump, "stop");

    run.play (3, 0.0);
    jump = run.elapsed;
    run.play (2, 30000.0); // a seek forward, onto step 5
    expectEndsAt (jump, "seek");

    jump = run.elapsed;
    run.play (2, 6000.0 - 1024.0); // a loop back
    expectEndsAt (jump, "loop");

    // A groove edited or automated under a sounding note does not cut it (that would click on
    // every change): it ends where the new groove's next note begins.
    run.play (1, 7700.0); // step 1 starts 0.3 late, at 7800
    run.h.processor.loadTemplate ("Straight");
    jump = run.elapsed;
    run.play (8, 7700.0 + 512.0);
    const auto next = std::find_if (run.events.begin(), run.events.end(), [jump] (const CapturedEvent& e) { return e.sample >= jump; });
    ASSERT_NE (next, run.events.end());
    EXPECT_EQ (next->status, 0x80);
    EXPECT_EQ (next->sample, jump + (12000 - (7700 + 512))) << "Straight's step 2, at 12000";
    ASSERT_NE (next + 1, run.events.end());
    EXPECT_EQ ((next + 1)->status, 0x90);
    EXPECT_EQ ((next + 1)->sample, next->sample);

    run.play (1, 120000.0); // a seek that lands in silence between notes
    run.stop();
    expectNotesPairUp (run.events);
}
