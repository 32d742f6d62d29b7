/*
 * Checks the text lines the drag tooltip builds from a step's values or from a block's range, and
 * that it floats on top without catching clicks.
 */
#include "components/DragTooltipComponent.h"

#include <gtest/gtest.h>

TEST (DragTooltip, StepLinesLateEarlyAndOnGrid)
{
    // On the grid's own steps: 16 per bar (6000 samples each), 12 per bar on eighth triplets
    // (8000 samples each), 32 per bar on thirty-seconds (3000 samples each).
    struct Case { int step, stepsPerBar; float velocity, timing; juce::StringArray lines; };
    // Step 21 at 16 steps a bar is bar 2, sixth step, so it reads 2.6. Its timing of 0.1 of a
    // 6000-sample step is 600 samples, which is 12.5 ms at 48 kHz. Velocity 0.8 of 127 is 101.6,
    // shown as 101. The ticks fit 3840 per quarter note: 600 samples of a 24000-sample quarter is
    // 0.025, and 0.025 times 3840 is 96.
    const Case cases[] = {
        { 21, 16, 0.8f, 0.1f, { "Step 2.6", "Velocity: 101/127 (80%)", "Timing: 12.50ms late (+600 samples)", "PPQ: +96.000 ticks", "Samples: +600" } },
        { 0, 16, 1.0f, -0.25f, { "Step 1.1", "Velocity: 127/127 (100%)", "Timing: 31.25ms early (-1500 samples)", "PPQ: -240.000 ticks", "Samples: -1500" } },
        { 63, 16, 0.0f, 0.0f, { "Step 4.16", "Velocity: 0/127 (0%)", "Timing: On grid (0 samples)", "PPQ: +0.000 ticks", "Samples: +0" } },
        { 12, 12, 0.8f, 0.25f, { "Step 2.1", "Velocity: 101/127 (80%)", "Timing: 41.67ms late (+2000 samples)", "PPQ: +320.000 ticks", "Samples: +2000" } },
        { 47, 32, 0.8f, -0.5f, { "Step 2.16", "Velocity: 101/127 (80%)", "Timing: 31.25ms early (-1500 samples)", "PPQ: -240.000 ticks", "Samples: -1500" } },
    };
    for (const auto& c : cases)
    {
        DragTooltipComponent tooltip;
        EXPECT_TRUE (tooltip.getLines().isEmpty());
        tooltip.setStepInfo (c.step, c.velocity, c.timing, 48000.0, 120.0, c.stepsPerBar);
        EXPECT_EQ (tooltip.getLines(), c.lines) << c.step;
        EXPECT_TRUE (tooltip.isVisible());
    }
}

TEST (DragTooltip, BlockLinesAndClicksPassThrough)
{
    DragTooltipComponent tooltip;
    // Start and end are zero-based and shown counting from one, so 4 to 7 reads Steps 5-8. A
    // subdivision count of 1 leaves out the Subdivisions line.
    tooltip.setBlockInfo (4, 7, 8);
    EXPECT_EQ (tooltip.getLines(), (juce::StringArray { "Grouped Block", "Steps 5-8 (4 steps)", "Subdivisions: 8" }));
    tooltip.setBlockInfo (10, 11, 1);
    EXPECT_EQ (tooltip.getLines(), (juce::StringArray { "Grouped Block", "Steps 11-12 (2 steps)" }));
    tooltip.setBlockInfo (12, 13, 3, 12);
    EXPECT_EQ (tooltip.getLines(), (juce::StringArray { "Grouped Block", "Steps 13-14 (2 steps)", "Subdivisions: 3" }));

    bool interceptsSelf = true, interceptsChildren = true;
    tooltip.getInterceptsMouseClicks (interceptsSelf, interceptsChildren);
    EXPECT_FALSE (interceptsSelf);
    EXPECT_TRUE (tooltip.isAlwaysOnTop());
}
