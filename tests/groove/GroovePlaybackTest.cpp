#include "groove/GrooveTemplate.h"
#include "support/BlockFixtures.h"
#include "support/MidiCapture.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
struct Render
{
    std::vector<CapturedEvent> events;
    bool played = false;
};

Render render (const GrooveTemplate& groove, double positionSixteenths, int numSamples = 512,
               double tempo = 120.0, double sampleRate = 48000.0, int activeSteps = 0)
{
    PlaybackScratch scratch;
    scratch.prepare();
    juce::MidiBuffer midi;
    Render result;
    result.played = groove.generateBlockMidi (midi, numSamples, tempo, sampleRate, positionSixteenths, activeSteps, scratch);
    result.events = captureEvents (midi);
    expectWellFormedEvents (result.events, std::max (1, numSamples));
    return result;
}
} // namespace

TEST (GroovePlayback, DefaultGrooveAtTheLoopStart)
{
    GrooveTemplate groove;
    const auto result = render (groove, 0.0);
    ASSERT_EQ (result.events.size(), 1u); // the note-off is due 5400 samples later, after this block
    EXPECT_EQ (result.events[0].status, 0x90);
    EXPECT_EQ (result.events[0].sample, 0);
    EXPECT_EQ (result.events[0].velocity, 101);
}

TEST (GroovePlayback, NotesLandOnTheirSampleInsideLongerBlocks)
{
    GrooveTemplate groove;
    // 2.5 sixteenths in: steps 3 and 4 fall at 3000 and 9000 samples into a 12000-sample block.
    const auto result = render (groove, 2.5, 12000);
    const auto ons = noteOns (result.events);
    ASSERT_EQ (ons.size(), 2u);
    EXPECT_EQ (ons[0].sample, 3000);
    EXPECT_EQ (ons[1].sample, 9000);
    EXPECT_EQ (result.events[1].sample, 3000 + 5399); // 90 % of a 6000-sample step, truncated
}

TEST (GroovePlayback, NoteOffsAfterTheirBlockAreCarriedToTheBlockWhereTheyFall)
{
    GrooveTemplate groove;
    groove.addGroupedBlock (blockOverSteps4To7 (2)); // two long notes (gate 100 %: 12000 samples each)

    PlaybackScratch scratch;
    scratch.prepare();
    std::vector<CapturedEvent> timeline;
    juce::MidiBuffer midi;
    for (int start = 0; start < 64 * 6000; start += 750) // one whole loop
    {
        ASSERT_TRUE (groove.generateBlockMidi (midi, 750, 120.0, 48000.0, start / 6000.0, 0, scratch));
        auto events = captureEvents (midi);
        expectWellFormedEvents (events, 750);
        for (auto& e : events)
            timeline.push_back ({ e.sample + start, e.status, e.note, e.velocity });
    }
    expectNotesPairUp (timeline);

    // Step 0's note and the block's first subdivision, with their full lengths.
    ASSERT_GE (timeline.size(), 2u);
    EXPECT_EQ (timeline[1].sample, 5399);
    std::vector<std::pair<int, int>> blockNotes;
    for (const auto& e : timeline)
        if (e.sample >= 24000 && e.sample <= 48000)
            blockNotes.emplace_back (e.sample, e.status);
    // Each subdivision lasts its 12000 samples; where one ends as the next begins, the off comes first.
    EXPECT_EQ (blockNotes, (std::vector<std::pair<int, int>> { { 24000, 0x90 }, { 36000, 0x80 }, { 36000, 0x90 }, { 48000, 0x80 }, { 48000, 0x90 } }));
}

TEST (GroovePlayback, EarlyFirstStepSoundsAtTheEndOfThePreviousRepetition)
{
    GrooveTemplate groove;
    for (int step = 1; step < 64; ++step)
        groove.setStepVelocity (step, 0.0f);
    groove.setStepTiming (0, -0.25f);

    EXPECT_TRUE (noteOns (render (groove, 0.0).events).empty());
    // The loop is 64 sixteenths; the note sits at 63.75, i.e. 4500 samples after 63.0.
    const auto ons = noteOns (render (groove, 63.0, 6000).events);
    ASSERT_EQ (ons.size(), 1u);
    EXPECT_EQ (ons[0].sample, 4500);
}

TEST (GroovePlayback, VelocityThresholdAndBytes)
{
    struct Case { float velocity; int expectedByte; };
    const Case cases[] = { { 0.005f, 0 }, { 0.01f, 1 }, { 0.5f, 63 }, { 1.0f, 127 } };
    for (const auto& c : cases)
    {
        GrooveTemplate groove;
        groove.setStepVelocity (0, c.velocity);
        const auto ons = noteOns (render (groove, 0.0).events);
        if (c.expectedByte == 0)
            EXPECT_TRUE (ons.empty()) << c.velocity;
        else
        {
            ASSERT_EQ (ons.size(), 1u) << c.velocity;
            EXPECT_EQ (ons[0].velocity, c.expectedByte) << c.velocity;
        }
    }
}

TEST (GroovePlayback, ActiveStepCountSetsTheLoopLength)
{
    GrooveTemplate groove;
    groove.setActiveStepCount (12);
    for (int step = 0; step < 64; ++step)
        groove.setStepVelocity (step, step == 0 ? 1.0f : 0.0f);

    // Half a bar per block: step 0 sounds at 0 and again 12 sixteenths later, 4 into the second block.
    auto ons = noteOns (render (groove, 0.0, 48000).events);
    ASSERT_EQ (ons.size(), 1u);
    EXPECT_EQ (ons[0].sample, 0);
    ons = noteOns (render (groove, 8.0, 48000).events);
    ASSERT_EQ (ons.size(), 1u);
    EXPECT_EQ (ons[0].sample, 24000);

    // An explicit count overrides the stored one.
    EXPECT_TRUE (noteOns (render (groove, 8.0, 48000, 120.0, 48000.0, 16).events).empty());
}

TEST (GroovePlayback, AShortLoopPlaysEachStepOnceAtItsEarliestRepetition)
{
    GrooveTemplate groove;
    groove.setActiveStepCount (2);
    // Two steps loop every 2 sixteenths; a 4-sixteenth block would fit four notes, but each step sounds once.
    const auto ons = noteOns (render (groove, 0.0, 24000).events);
    ASSERT_EQ (ons.size(), 2u);
    EXPECT_EQ (ons[0].sample, 0);
    EXPECT_EQ (ons[1].sample, 6000);
}

TEST (GroovePlayback, GroupedBlockReplacesItsStepsWithSubdivisions)
{
    GrooveTemplate groove;
    groove.addGroupedBlock (blockOverSteps4To7 (8));

    // Steps 4..7 span sixteenths 4..8 (samples 24000..48000): eight notes 3000 samples apart.
    const auto ons = noteOns (render (groove, 4.0, 24000).events);
    ASSERT_EQ (ons.size(), 8u);
    for (size_t k = 0; k < ons.size(); ++k)
    {
        EXPECT_EQ (ons[k].sample, static_cast<int> (k) * 3000);
        EXPECT_EQ (ons[k].velocity, 88);
    }
}

TEST (GroovePlayback, UnplayableOrAbsurdInputNeverProducesBadEvents)
{
    GrooveTemplate groove;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();

    struct Case { double position; int samples; double tempo; double rate; };
    const Case cases[] = { { 0.0, 512, 0.0, 48000.0 }, { 0.0, 512, -60.0, 48000.0 }, { 0.0, 512, nan, 48000.0 },
                           { 0.0, 512, 120.0, 0.0 }, { 0.0, 512, 120.0, -1.0 }, { 0.0, 512, 120.0, inf },
                           { nan, 512, 120.0, 48000.0 }, { 0.0, 0, 120.0, 48000.0 }, { 0.0, -5, 120.0, 48000.0 },
                           { 1.0e12, 512, 120.0, 48000.0 }, { -1.0e6, 512, 120.0, 48000.0 },
                           { 0.0, 512, 1.0e-9, 48000.0 }, { 0.0, 512, 1.0e9, 48000.0 }, { 0.0, 4096, 120.0, 1.0e12 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.position) + " " + juce::String (c.samples) + " " + juce::String (c.tempo) + " "
                      + juce::String (c.rate));
        render (groove, c.position, c.samples, c.tempo, c.rate);
    }

    // A very fast tempo squeezes all 64 steps into one block, 0.72 samples apart: every sample that
    // holds a step sounds once (steps sharing a sample are one note), samples 0 to 45.
    const auto fast = render (groove, 0.0, 512, 1.0e6, 48000.0);
    const auto fastOns = noteOns (fast.events);
    ASSERT_EQ (fastOns.size(), 46u);
    for (size_t i = 0; i < fastOns.size(); ++i)
        EXPECT_EQ (fastOns[i].sample, (int) i);
}

TEST (GroovePlayback, PlayingReplacesIncomingEvents)
{
    GrooveTemplate groove;
    juce::MidiBuffer midi;
    const juce::uint8 incoming[] = { 0x90, 60, 100 };
    midi.addEvent (incoming, 3, 10);
    PlaybackScratch scratch;
    scratch.prepare();
    ASSERT_TRUE (groove.generateBlockMidi (midi, 512, 120.0, 48000.0, 0.5, 0, scratch));
    EXPECT_TRUE (midi.isEmpty()); // no step starts in this block, and the incoming note is gone
}

// Consecutive blocks of changing sizes over several loops, from a position before the loop start,
// against each step's times worked out one by one: every note lands exactly once, on its sample,
// whatever the block boundaries, the loop wrap, the offsets (up to a whole step either way) and the
// active steps. Playback only looks at the grid lines near each block, so this guards that window.
TEST (GroovePlayback, EveryNoteOfALongRunLandsOnceOnItsSample)
{
    juce::Random random (11);
    for (int trial = 0; trial < 12; ++trial)
    {
        GrooveTemplate groove;
        const int active = trial % 3 == 0 ? 64 : 3 + random.nextInt (60);
        groove.setActiveStepCount (active);
        for (int step = 0; step < 64; ++step)
            groove.setStep (step, random.nextFloat() < 0.2f ? 0.0f : 0.05f + 0.9f * random.nextFloat(),
                            trial == 0 ? (step % 2 == 0 ? -1.0f : 1.0f) : 1.98f * random.nextFloat() - 0.99f);

        const double samplesPerSixteenth = 6000.0;
        const double start = -3.0 - random.nextInt (5) * 0.37; // sixteenths, before the loop starts
        const double loopLength = active;
        const juce::int64 totalSamples = static_cast<juce::int64> ((3.0 * loopLength + 2.0) * samplesPerSixteenth);

        std::vector<juce::int64> expected;
        for (int repetition = -1; repetition <= 4; ++repetition)
            for (int step = 0; step < active; ++step)
            {
                if (! (groove.getStepVelocity (step) >= 0.01f))
                    continue;
                const double time = repetition * loopLength + (groove.getStepTiming (step) + step);
                const double offset = (time - start) * samplesPerSixteenth;
                if (offset >= 0.0 && offset < static_cast<double> (totalSamples))
                    expected.push_back (static_cast<juce::int64> (std::llround (offset)));
            }
        std::sort (expected.begin(), expected.end());

        PlaybackScratch scratch;
        scratch.prepare();
        std::vector<juce::int64> played;
        juce::int64 done = 0;
        while (done < totalSamples)
        {
            const int size = static_cast<int> (std::min<juce::int64> (totalSamples - done, 16 + random.nextInt (3000)));
            juce::MidiBuffer midi;
            groove.generateBlockMidi (midi, size, 120.0, 48000.0, start + done / samplesPerSixteenth, 0, scratch);
            for (const auto& on : noteOns (captureEvents (midi)))
                played.push_back (done + on.sample);
            done += size;
        }

        SCOPED_TRACE ("trial " + juce::String (trial) + ", " + juce::String (active) + " active steps");
        ASSERT_EQ (played.size(), expected.size());
        for (size_t k = 0; k < played.size(); ++k)
            EXPECT_NEAR (static_cast<double> (played[k]), static_cast<double> (expected[k]), 1.0) << "note " << k;
    }
}

TEST (GroovePlayback, TheDrumNoteNeverSoundsOverItself)
{
    // Step 1 pushed 0.375 late, step 3 0.25 early, step 4 0.25 late (timings a float holds exactly): each note before them would still sound
    // when they start (90 % of a step), so it ends where the next begins, its note-off first on
    // that sample; the others keep their full length. Whether the note-off falls in its own block or is carried
    // makes no difference.
    GrooveTemplate groove;
    groove.setStepTiming (1, 0.375f);
    groove.setStepTiming (3, -0.25f);
    groove.setStepTiming (4, 0.25f);
    for (const int blockSize : { 512, 5000, 48000 })
    {
        PlaybackScratch scratch;
        scratch.prepare();
        std::vector<CapturedEvent> timeline;
        juce::MidiBuffer midi;
        for (int start = 0; start < 8 * 6000; start += blockSize)
        {
            ASSERT_TRUE (groove.generateBlockMidi (midi, blockSize, 120.0, 48000.0, start / 6000.0, 0, scratch));
            for (const auto& e : captureEvents (midi))
                if (e.sample + start < 6 * 6000)
                    timeline.push_back ({ e.sample + start, e.status, e.note, e.velocity });
        }
        const std::vector<std::pair<int, int>> expected { { 0, 0x90 },     { 5399, 0x80 },  { 8250, 0x90 },  { 12000, 0x80 },
                                                          { 12000, 0x90 }, { 16500, 0x80 }, { 16500, 0x90 }, { 21899, 0x80 },
                                                          { 25500, 0x90 }, { 30000, 0x80 }, { 30000, 0x90 }, { 35399, 0x80 } };
        std::vector<std::pair<int, int>> heard;
        for (const auto& e : timeline)
            heard.emplace_back (e.sample, e.status);
        EXPECT_EQ (heard, expected) << blockSize;
    }
}
