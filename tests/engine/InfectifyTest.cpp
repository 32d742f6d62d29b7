/*
 * Tests for the Infectify humaniser, which nudges the timing and velocity of a prepared groove by
 * random amounts. The seeded entry point makes each press repeatable, while the unseeded one draws
 * afresh on every press. The checks cover how far each position in the bar may move, that silent
 * steps are left alone, that quiet steps are raised to a floor, and that a whole press is one
 * undoable command.
 */
#include "engine/LiveGrooveEditor.h"

#include "engine/InfectifyCommand.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// The Infectify button's values.
void pressInfectify (LiveGrooveEditor& engine, std::uint32_t seed)
{
    // The seeded variant lets each run be repeated exactly for a given seed.
    engine.applyEnhancedInfectifyWithSeed (seed, 15.0f, 8.0f, 10.0f, 0.15f, 0.20f, 0.15f, 0.4f);
}

// Every position of the bar with a distinctive start: off-grid timings, one silent step, one
// barely audible one.
void prepareGroove (LiveGrooveEditor& engine)
{
    for (int step = 0; step < 64; ++step)
    {
        const int o = step % 16;
        // Within each 16-step bar, odd positions get 0.2, positions 2 mod 4 get 0.3, and multiples
        // of 4 stay on the grid.
        const float timing = o % 2 == 1 ? 0.2f : (o % 4 == 2 ? 0.3f : 0.0f);
        engine.editStepWithUndo (step, 0.5f, timing);
    }
    engine.editStepWithUndo (9, 0.0f, 0.2f);   // silent
    engine.editStepWithUndo (10, 0.05f, 0.3f); // barely audible
    // A single commit makes the whole preparation one action.
    engine.commitEdit();
}

std::vector<std::pair<float, float>> stepsOf (LiveGrooveEditor& engine)
{
    std::vector<std::pair<float, float>> steps;
    for (int step = 0; step < 64; ++step)
        steps.emplace_back (engine.getCurrentGroove()->getStepVelocity (step), engine.getCurrentGroove()->getStepTiming (step));
    return steps;
}
} // namespace

TEST (Infectify, EveryZoneStaysWithinItsSoftLimitsOverManyPresses)
{
    // 48 kHz, 16 steps per bar: 6000 samples per step. Limits are 5 sigma / 6000 per zone.
    for (std::uint32_t seed = 1; seed <= 200; ++seed)
    {
        LiveGrooveEditor engine;
        prepareGroove (engine);
        pressInfectify (engine, seed);

        for (int step = 0; step < 64; ++step)
        {
            const int o = step % 16;
            const float v = engine.getCurrentGroove()->getStepVelocity (step);
            const float t = engine.getCurrentGroove()->getStepTiming (step);
            SCOPED_TRACE (testing::Message() << "seed " << seed << " step " << step);

            // A silent step keeps both its zero velocity and its original timing.
            if (step == 9)
            {
                ASSERT_EQ (v, 0.0f);
                ASSERT_FLOAT_EQ (t, 0.2f);
                continue;
            }
            // Odd positions are pulled from 0.2 toward the grid, to within 0.0125.
            if (o % 2 == 1)
                ASSERT_LT (std::abs (t), 0.0125f) << "swing zone, from 0.2";
            else if (o == 0)
                ASSERT_LT (std::abs (t), 40.0f / 6000.0f) << "downbeat";
            else if (o % 4 == 0)
                ASSERT_LT (std::abs (t), 50.0f / 6000.0f) << "upbeat";
            else
                ASSERT_FLOAT_EQ (t, 0.3f) << "between-beat eighths keep their timing";

            if (step == 10)
                ASSERT_TRUE (v >= 0.1f && v <= 0.11f + 1.0e-6f) << "raised to the floor, then at most 0.06 on top";
            else
                ASSERT_LE (std::abs (v - 0.5f), 0.06f + 1.0e-6f);
        }
    }
}

TEST (Infectify, OneUndoRestoresEveryStepAndRedoReappliesTheSameResult)
{
    LiveGrooveEditor engine;
    prepareGroove (engine);
    engine.undo(); // close the preparation's transaction so the press is undone alone
    engine.redo();
    const auto before = stepsOf (engine);

    pressInfectify (engine, 7);
    const auto after = stepsOf (engine);
    EXPECT_NE (after, before);

    // One undo reverts all 64 steps, because the press is a single command.
    ASSERT_TRUE (engine.undo());
    EXPECT_EQ (stepsOf (engine), before);

    ASSERT_TRUE (engine.redo());
    EXPECT_EQ (stepsOf (engine), after);
}

TEST (Infectify, ASilentGrooveIsLeftAloneButStillUndoable)
{
    LiveGrooveEditor engine;
    for (int step = 0; step < 64; ++step)
        engine.editStepWithUndo (step, 0.0f, 0.1f);
    engine.commitEdit();
    engine.undo();
    engine.redo();
    const auto before = stepsOf (engine);

    pressInfectify (engine, 3);
    // With every velocity at zero nothing changes, yet undo still returns true because a command
    // was recorded.
    EXPECT_EQ (stepsOf (engine), before);
    ASSERT_TRUE (engine.undo());
    EXPECT_EQ (stepsOf (engine), before);
}

TEST (Infectify, DescriptionNamesItsSpreadAndIntensity)
{
    LiveGrooveEditor engine;
    const InfectifyCommand command (engine, std::make_unique<GrooveTemplate>(), 15.0f, 0.4f);
    // The spread of 15 reads as "15-45 samples", and the intensity of 0.4 reads as "40.0%".
    EXPECT_EQ (command.getDescription(), "Infectify Groove (15-45 samples, 40.0% intensity)");
    EXPECT_EQ (command.getCommandType(), GrooveCommand::Type::Infectify);
}

TEST (Infectify, EachPressDrawsAfresh)
{
    LiveGrooveEditor first, second;
    prepareGroove (first);
    prepareGroove (second);
    // With no seed, two identical grooves pressed with identical settings come out different.
    first.applyEnhancedInfectify (15.0f, 8.0f, 10.0f, 0.15f, 0.20f, 0.15f, 0.4f);
    second.applyEnhancedInfectify (15.0f, 8.0f, 10.0f, 0.15f, 0.20f, 0.15f, 0.4f);
    EXPECT_NE (stepsOf (first), stepsOf (second));
}
