/*
 * Checks how GrooveTemplate turns swing and beat-magnetism amounts into step timings, and a depth
 * amount into step velocities, measured against a saved baseline. Timing tests set timings, call
 * saveUnmodulatedTimings, apply the modulation and read each step back. Velocity tests build a
 * one-bar template from a list with grooveWithVelocities and compare within 1e-5. Further cases
 * cover a missing baseline, many repeated applications, and a named velocity pattern taking the
 * velocities over.
 */
#include "groove/GrooveTemplate.h"

#include <gtest/gtest.h>

namespace
{
// Step count equals the list length and there is one bar, so step i holds velocities[i]; the
// baseline is saved last so modulation starts from these values.
std::unique_ptr<GrooveTemplate> grooveWithVelocities (const std::vector<float>& velocities)
{
    auto groove = std::make_unique<GrooveTemplate>();
    groove->setNumSteps (static_cast<int> (velocities.size()));
    groove->setNumBars (1);
    for (size_t i = 0; i < velocities.size(); ++i)
        groove->setStepVelocity (static_cast<int> (i), velocities[i]);
    groove->saveUnmodulatedTimings();
    return groove;
}

// Only the first expected.size() steps are compared, so a longer template passes if those match; a
// failure names the step.
void expectVelocities (const GrooveTemplate& groove, const std::vector<float>& expected)
{
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR (groove.getStepVelocity (static_cast<int> (i)), expected[i], 1e-5f) << "step " << i;
}
} // namespace

// Swing 0.4 moves every odd step 0.1 of a sixteenth late and leaves even steps at 0, over all 64
// default steps.
TEST (TimingModulation, SwingDelaysEveryOddStepOfTheBar)
{
    GrooveTemplate groove;
    groove.applyTimingModulation (0.4f, 0.0f);
    for (int step = 0; step < 64; ++step)
        EXPECT_FLOAT_EQ (groove.getStepTiming (step), step % 2 == 1 ? 0.1f : 0.0f) << step;
}

// Magnetism -1 pulls positions 1, 5, 9 and 13 of each bar 0.15 early and pushes 3, 7, 11 and 15
// 0.15 late; the silent step 17 is expected to stay at 0.
TEST (TimingModulation, MagnetismMovesOnlyAudibleOffbeatSixteenths)
{
    GrooveTemplate groove;
    groove.setStepVelocity (17, 0.0f); // position 1 of bar 2, silent
    groove.saveUnmodulatedTimings();
    groove.applyTimingModulation (0.0f, -1.0f);

    for (int step = 0; step < 64; ++step)
    {
        const int position = step % 16;
        float expected = 0.0f;
        if (position % 4 == 1 && step != 17)
            expected = -0.15f;
        else if (position % 4 == 3)
            expected = 0.15f;
        EXPECT_FLOAT_EQ (groove.getStepTiming (step), expected) << step;
    }
}

TEST (TimingModulation, CombinedAmountsAddAndClampAtTheLimit)
{
    GrooveTemplate groove;
    groove.applyTimingModulation (1.0f, 1.0f);
    EXPECT_FLOAT_EQ (groove.getStepTiming (1), 0.4f);

    GrooveTemplate late;
    late.setStepTiming (1, 0.2f);
    late.saveUnmodulatedTimings();
    late.applyTimingModulation (1.0f, 1.0f);
    EXPECT_FLOAT_EQ (late.getStepTiming (1), 0.49f);
}

// Baselines run from -0.03 to 0.048; 100 applications with mixed amounts followed by zero amounts
// must give back exactly the original vector, which only holds if each application starts from the
// saved baseline and never from the previous result.
TEST (TimingModulation, RepeatedTurnsAlwaysStartFromTheBaseline)
{
    GrooveTemplate groove;
    for (int step = 0; step < 64; ++step)
        groove.setStepTiming (step, 0.013f * static_cast<float> (step % 7) - 0.03f);
    groove.saveUnmodulatedTimings();
    const auto original = groove.getStepTimings();

    for (int turn = 0; turn < 50; ++turn)
    {
        groove.applyTimingModulationFromUnmodulated (0.5f, 0.3f);
        groove.applyTimingModulationFromUnmodulated (static_cast<float> (turn) / 50.0f, -0.7f);
    }
    groove.applyTimingModulation (0.0f, 0.0f);
    EXPECT_EQ (groove.getStepTimings(), original);
}

// resetForImport empties the baseline, so the FromUnmodulated variant has nothing to work from and
// leaves step 3 at 0.2 and step 1 at 0.
TEST (TimingModulation, FromUnmodulatedWithoutBaselineChangesNothing)
{
    GrooveTemplate groove;
    groove.setStepTiming (3, 0.2f);
    groove.resetForImport();
    groove.applyTimingModulationFromUnmodulated (1.0f, 1.0f);
    EXPECT_FLOAT_EQ (groove.getStepTiming (3), 0.2f);
    EXPECT_FLOAT_EQ (groove.getStepTiming (1), 0.0f);

    // The plain variant takes its baseline from the current timings first.
    groove.applyTimingModulation (1.0f, 0.0f);
    // Odd step 3 gains full swing's 0.25 on its 0.2, giving 0.45.
    EXPECT_FLOAT_EQ (groove.getStepTiming (3), 0.45f);
}

// Audible steps scale around 0.6: v' = 0.6 + depth × (v − 0.6), clamped to 0..1, and the silent
// step stays 0. At depth 2 the step at 0.2 gives -0.2 and clamps to 0. At depth 0.5 it gives 0.4.
TEST (VelocityDepth, ScalesAroundTheMiddleOfANonUniformGroove)
{
    struct Case { float depth; std::vector<float> expected; };
    const Case cases[] = { { 0.0f, { 0.6f, 0.6f, 0.6f, 0.0f } },
                           { 1.0f, { 0.2f, 0.6f, 1.0f, 0.0f } },
                           { 2.0f, { 0.0f, 0.6f, 1.0f, 0.0f } },
                           { 0.5f, { 0.4f, 0.6f, 0.8f, 0.0f } } };
    for (const auto& c : cases)
    {
        auto groove = grooveWithVelocities ({ 0.2f, 0.6f, 1.0f, 0.0f });
        groove->applyDepthScaling (c.depth);
        SCOPED_TRACE (c.depth);
        expectVelocities (*groove, c.expected);
    }
}

// With every step equal, depth multiplies the 0.8 baseline; applying 0.5 twice still gives 0.4,
// and 1.0 restores 0.8.
TEST (VelocityDepth, MultipliesAUniformGrooveAndNeverCompounds)
{
    GrooveTemplate groove;
    groove.applyDepthScaling (0.5f);
    expectVelocities (groove, std::vector<float> (64, 0.4f));
    groove.applyDepthScaling (0.5f);
    expectVelocities (groove, std::vector<float> (64, 0.4f));
    groove.applyDepthScaling (0.0f);
    expectVelocities (groove, std::vector<float> (64, 0.0f));
    groove.applyDepthScaling (1.0f);
    expectVelocities (groove, std::vector<float> (64, 0.8f));
}

// Setting a pattern empties the velocity baseline, and saving cannot refill it, so depth 0 leaves
// the pattern's velocities alone; clearing the pattern restores the 0.8 default, not the earlier
// list.
TEST (VelocityDepth, AnAppliedPatternOwnsTheVelocities)
{
    auto owned = grooveWithVelocities ({ 0.2f, 0.6f, 1.0f, 0.3f });
    auto& groove = *owned;
    groove.setVelocityPatternID ("Accent");
    EXPECT_TRUE (groove.hasVelocityPattern());
    EXPECT_TRUE (groove.getUnmodulatedVelocities().empty());
    groove.saveCurrentVelocitiesAsBaseline();
    EXPECT_TRUE (groove.getUnmodulatedVelocities().empty());
    groove.applyDepthScaling (0.0f);
    expectVelocities (groove, { 0.2f, 0.6f, 1.0f, 0.3f });

    groove.clearVelocityPattern();
    EXPECT_FALSE (groove.hasVelocityPattern());
    expectVelocities (groove, { 0.8f, 0.8f, 0.8f, 0.8f });
    groove.applyDepthScaling (0.5f);
    expectVelocities (groove, { 0.4f, 0.4f, 0.4f, 0.4f });
}

// "None" keeps the velocities and their two-entry baseline, but set after "Accent" it resets both
// steps to 0.8.
TEST (VelocityDepth, NonePatternIdIsNotAPattern)
{
    auto owned = grooveWithVelocities ({ 0.2f, 0.6f });
    auto& groove = *owned;
    groove.setVelocityPatternID ("None");
    expectVelocities (groove, { 0.2f, 0.6f });
    EXPECT_EQ (groove.getUnmodulatedVelocities().size(), 2u);

    groove.setVelocityPatternID ("Accent");
    groove.setVelocityPatternID ("None"); // clears an active pattern
    EXPECT_FALSE (groove.hasVelocityPattern());
    expectVelocities (groove, { 0.8f, 0.8f });
}
