/*
 * Pins down GrooveTemplate's basic contract: the division table behind step counts and names, the
 * straight default, setters that clamp or drop bad values and indices, resizing that keeps
 * existing steps, refusal of overlapping grouped blocks, clone versus assignment, and conversion
 * of a sample offset into a timing. Most tests start from the default of 16 steps by 4 bars, which
 * gives 64 steps at velocity 0.8, timing 0 and duration 0.5. Each test then compares results
 * against those defaults.
 */
#include "groove/GrooveTemplate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// Non-finite inputs for the setter tests below.
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();

// The size check is an ASSERT, so on a mismatch the helper returns before indexing past the
// vector; the calling test goes on.
void expectUniform (const std::vector<float>& values, size_t size, float value)
{
    ASSERT_EQ (values.size(), size);
    for (size_t i = 0; i < size; ++i)
        EXPECT_FLOAT_EQ (values[i], value) << "index " << i;
}
} // namespace

// Ids 0, 29 and -5 fall outside the table and get 16 steps and "1/16 Notes"; id 28 also has 16
// steps, which is why a later test sees 64 total steps for it.
TEST (TimingDivision, StepsAndNamesFollowTheTableWithSixteenthsAsFallback)
{
    struct Case { int id; int steps; const char* name; };
    const Case cases[] = { { 1, 4, "1/4 Notes" }, { 3, 16, "1/16 Notes" }, { 8, 24, "1/16 Triplets" },
                           { 12, 20, "1/16 Quintuplets (5)" }, { 15, 28, "1/16 Septuplets (7)" },
                           { 24, 23, "23 per Bar" }, { 27, 12, "3:2 Polyrhythm" }, { 28, 16, "4:3 Polyrhythm" },
                           { 0, 16, "1/16 Notes" }, { 29, 16, "1/16 Notes" }, { -5, 16, "1/16 Notes" } };
    for (const auto& c : cases)
    {
        EXPECT_EQ (Pulsekin::stepsPerBarFor (c.id), c.steps) << c.id;
        EXPECT_EQ (Pulsekin::displayNameFor (c.id), juce::String (c.name)) << c.id;
    }
}

// A new template already has baselines equal to its values, so modulation can run without saving
// first.
TEST (GrooveTemplate, NewTemplateIsTheStraightDefault)
{
    GrooveTemplate groove;
    EXPECT_EQ (groove.getNumSteps(), 16);
    EXPECT_EQ (groove.getNumBars(), 4);
    EXPECT_EQ (groove.getActiveStepCount(), 64);
    EXPECT_EQ (groove.getCategory(), "Basic Patterns");
    EXPECT_EQ (groove.getTimingDivision(), Pulsekin::TimingDivision::Sixteenths);
    EXPECT_TRUE (groove.isValid());
    EXPECT_TRUE (groove.isPatternValid());
    expectUniform (groove.getStepVelocities(), 64, 0.8f);
    expectUniform (groove.getStepTimings(), 64, 0.0f);
    expectUniform (groove.getStepDurations(), 64, 0.5f);
    expectUniform (groove.getUnmodulatedTimings(), 64, 0.0f);
    expectUniform (groove.getUnmodulatedVelocities(), 64, 0.8f);
    EXPECT_TRUE (groove.getHasUnmodulatedTimings());
}

TEST (GrooveTemplate, SettersClampAndIgnoreWhatTheyCannotStore)
{
    GrooveTemplate groove;
    groove.setStepTiming (3, 0.7f);
    EXPECT_FLOAT_EQ (groove.getStepTiming (3), 0.45f);
    groove.setStepTimingResizing (3, 0.7f);
    EXPECT_FLOAT_EQ (groove.getStepTiming (3), 0.49f);
    groove.setStepVelocity (3, 1.3f);
    EXPECT_FLOAT_EQ (groove.getStepVelocity (3), 1.0f);
    groove.setStepDuration (3, 0.01f);
    EXPECT_FLOAT_EQ (groove.getStepDuration (3), 0.1f);

    // Infinities clamp; NaN is never stored.
    groove.setStepVelocity (4, infinity);
    EXPECT_FLOAT_EQ (groove.getStepVelocity (4), 1.0f);
    groove.setStepTiming (4, -infinity);
    EXPECT_FLOAT_EQ (groove.getStepTiming (4), -0.45f);
    groove.setStepVelocity (5, notANumber);
    groove.setStepTiming (5, notANumber);
    // One NaN argument drops the whole call: step 5's timing stays 0 despite the valid 0.1.
    groove.setStep (5, notANumber, 0.1f);
    groove.setStepDuration (5, notANumber);
    EXPECT_FLOAT_EQ (groove.getStepVelocity (5), 0.8f);
    EXPECT_FLOAT_EQ (groove.getStepTiming (5), 0.0f);
    EXPECT_FLOAT_EQ (groove.getStepDuration (5), 0.5f);
    groove.setSwingAmount (notANumber);
    groove.setVelocityDepth (infinity);
    EXPECT_FLOAT_EQ (groove.getSwingAmount(), 0.0f);
    // Unlike step velocity, an infinite depth is not clamped to 1 but ignored, leaving the 0.8
    // default.
    EXPECT_FLOAT_EQ (groove.getVelocityDepth(), 0.8f);

    // Out-of-range indices change nothing and read back the defaults.
    const auto before = groove.getStepVelocities();
    // -1 is below range and 64 is one past the last of the 64 steps; writes are ignored and reads
    // return the defaults 0.8, 0 and 0.5.
    for (const int index : { -1, 64, 100000 })
    {
        groove.setStepVelocity (index, 0.1f);
        groove.setStep (index, 0.1f, 0.1f);
        EXPECT_FLOAT_EQ (groove.getStepVelocity (index), 0.8f);
        EXPECT_FLOAT_EQ (groove.getStepTiming (index), 0.0f);
        EXPECT_FLOAT_EQ (groove.getStepDuration (index), 0.5f);
    }
    EXPECT_EQ (groove.getStepVelocities(), before);

    // An empty category becomes "User Creations", not the "Basic Patterns" a new template starts
    // with.
    groove.setName ({});
    EXPECT_EQ (groove.getName(), "Untitled");
    groove.setCategory ({});
    EXPECT_EQ (groove.getCategory(), "User Creations");
}

// With swing 0.4, odd step 5 takes 0.1 as its modulated timing and stores 0 as baseline, since
// swing alone adds 0.1 there; even step 4 gets no swing, so its baseline keeps the full 0.1.
TEST (GrooveTemplate, SetStepRemovesTheSwingShareFromTheBaselineOfOddSteps)
{
    GrooveTemplate groove;
    groove.setSwingAmount (0.4f);
    groove.setStep (5, 0.9f, 0.1f);
    groove.setStep (4, 0.9f, 0.1f);
    EXPECT_FLOAT_EQ (groove.getStepTiming (5), 0.1f);
    EXPECT_NEAR (groove.getUnmodulatedTimings()[5], 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ (groove.getUnmodulatedTimings()[4], 0.1f);
}

// Division 8 has 24 steps per bar; over 4 bars that is 96, and the active count follows. Step 10
// keeps its 0.3, and steps 64 to 95 get the defaults.
TEST (GrooveTemplate, DivisionChangeResizesAndKeepsExistingSteps)
{
    GrooveTemplate groove;
    groove.setStepVelocity (10, 0.3f);
    groove.setTimingDivision (8);
    EXPECT_EQ (groove.getNumSteps(), 24);
    EXPECT_EQ (groove.getTotalSteps(), 96);
    EXPECT_EQ (groove.getActiveStepCount(), 96);
    EXPECT_FLOAT_EQ (groove.getStepVelocity (10), 0.3f);
    EXPECT_FLOAT_EQ (groove.getStepVelocity (80), 0.8f);
    EXPECT_FLOAT_EQ (groove.getStepTiming (80), 0.0f);
    EXPECT_FLOAT_EQ (groove.getStepDuration (95), 0.5f);
    EXPECT_EQ (groove.getStepVelocities().size(), 96u);

    GrooveTemplate same;
    for (const int division : { 28, 0 })
    {
        same.setTimingDivision (division);
        EXPECT_EQ (same.getTotalSteps(), 64);
    }
}

// Two bars leave 32 steps, so the vectors shrink and the pattern stops counting as valid while the
// template itself still does. Bars clamp to at most 8, steps per bar to 1..256, and the active
// count to 1..64 here.
TEST (GrooveTemplate, DimensionsAndActiveCountAreClamped)
{
    GrooveTemplate groove;
    groove.setNumBars (2);
    EXPECT_EQ (groove.getTotalSteps(), 32);
    EXPECT_EQ (groove.getStepVelocities().size(), 32u);
    EXPECT_FALSE (groove.isPatternValid());
    EXPECT_TRUE (groove.isValid());

    groove.setNumBars (12);
    EXPECT_EQ (groove.getNumBars(), 8);
    groove.setNumSteps (0);
    EXPECT_EQ (groove.getNumSteps(), 1);
    groove.setNumSteps (1000);
    EXPECT_EQ (groove.getNumSteps(), 256);

    GrooveTemplate active;
    active.setActiveStepCount (0);
    EXPECT_EQ (active.getActiveStepCount(), 1);
    active.setActiveStepCount (500);
    EXPECT_EQ (active.getActiveStepCount(), 64);
}

// Sizes already match, so values survive; only the baselines are emptied and the pattern marked
// invalid.
TEST (GrooveTemplate, ResetForImportEmptiesBaselinesAndInvalidates)
{
    GrooveTemplate groove;
    groove.resetForImport();
    expectUniform (groove.getStepVelocities(), 64, 0.8f); // sizes already match: values kept
    EXPECT_TRUE (groove.getUnmodulatedTimings().empty());
    EXPECT_TRUE (groove.getUnmodulatedVelocities().empty());
    EXPECT_FALSE (groove.isPatternValid());
}

// End steps are inclusive: 7..9 shares step 7 with 4..7 and is dropped, while 8..9 touches it
// without overlap and is kept.
TEST (GrooveTemplate, OverlappingBlocksAreDroppedAndUpdatesFindBlocksById)
{
    GrooveTemplate groove;
    GroupedBlock first;
    first.startStep = 4;
    first.endStep = 7;
    first.id = 1;
    GroupedBlock overlapping = first;
    overlapping.startStep = 7;
    overlapping.endStep = 9;
    overlapping.id = 2;
    GroupedBlock adjacent = overlapping;
    adjacent.startStep = 8;
    adjacent.id = 3;

    groove.addGroupedBlock (first);
    groove.addGroupedBlock (overlapping);
    groove.addGroupedBlock (adjacent);
    auto blocks = groove.getGroupedBlocks();
    ASSERT_EQ (blocks.size(), 2u);
    EXPECT_EQ (blocks[0].id, 1);
    EXPECT_EQ (blocks[1].id, 3);

    groove.updateGroupedBlock (3, 5, 0.5f, 0.25f, 50.0f, -20.0f, 2);
    // Id 99 matches no block, so nothing changes; block 1 keeps its untouched count of 8.
    groove.updateGroupedBlock (99, 7, 0.1f, 0.1f);
    blocks = groove.getGroupedBlocks();
    EXPECT_EQ (blocks[1].subdivisions, 5);
    EXPECT_FLOAT_EQ (blocks[1].gate, 50.0f);
    EXPECT_EQ (blocks[1].envelopeType, 2);
    EXPECT_EQ (blocks[0].subdivisions, 8);

    groove.removeGroupedBlock (1);
    ASSERT_EQ (groove.getGroupedBlocks().size(), 1u);
    EXPECT_EQ (groove.getGroupedBlocks()[0].id, 3);
    groove.clearGroupedBlocks();
    EXPECT_TRUE (groove.getGroupedBlocks().empty());
}

// clone copies the steps, the step count (32 per bar for division 4) and the name, but resets the
// active count, magnetism and division to constructor values. Assignment copies the first two yet
// keeps the target's own division.
TEST (GrooveTemplate, CloneKeepsConstructorDefaultsWhereAssignmentCopies)
{
    GrooveTemplate source;
    source.setTimingDivision (4);
    source.setActiveStepCount (20);
    source.setBeatMagnetism (0.5f);
    source.setStepVelocity (2, 0.25f);
    source.setName ("Source");

    const auto cloned = source.clone();
    EXPECT_EQ (cloned->getActiveStepCount(), 64);
    EXPECT_FLOAT_EQ (cloned->getBeatMagnetism(), 0.0f);
    EXPECT_EQ (cloned->getTimingDivision(), Pulsekin::TimingDivision::Sixteenths);
    EXPECT_FLOAT_EQ (cloned->getStepVelocity (2), 0.25f);
    EXPECT_EQ (cloned->getNumSteps(), 32);
    EXPECT_EQ (cloned->getName(), "Source");

    GrooveTemplate assigned;
    assigned.setTimingDivision (7);
    assigned = source;
    EXPECT_EQ (assigned.getActiveStepCount(), 20);
    EXPECT_FLOAT_EQ (assigned.getBeatMagnetism(), 0.5f);
    EXPECT_FLOAT_EQ (assigned.getStepVelocity (2), 0.25f);
    EXPECT_EQ (assigned.getTimingDivision(), static_cast<Pulsekin::TimingDivision> (7)); // kept
    // Self-assignment must leave the active count intact.
    assigned = assigned;
    EXPECT_EQ (assigned.getActiveStepCount(), 20);
}

// At 48000 Hz and 120 BPM a sixteenth is 6000 samples, so 2000 samples gives 1/3, written to both
// timing and baseline. A huge offset stops at 1.0, wider than setStepTiming's 0.45, and a zero
// rate is ignored.
TEST (GrooveTemplate, TimingFromSamplesIsAFractionOfASixteenth)
{
    GrooveTemplate groove;
    groove.setStepTimingFromSamples (1, 2000.0, 48000.0, 120.0);
    EXPECT_NEAR (groove.getStepTiming (1), 1.0f / 3.0f, 1e-6f);
    EXPECT_NEAR (groove.getUnmodulatedTimings()[1], 1.0f / 3.0f, 1e-6f);
    groove.setStepTimingFromSamples (2, 1.0e9, 48000.0, 120.0);
    EXPECT_FLOAT_EQ (groove.getStepTiming (2), 1.0f);
    groove.setStepTimingFromSamples (3, 100.0, 0.0, 120.0); // no usable rate: ignored
    EXPECT_FLOAT_EQ (groove.getStepTiming (3), 0.0f);
}
