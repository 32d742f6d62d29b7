/*
 * Checks the grouped-block control panel through its public getters and callbacks. Each case gives
 * a step count and tempo with setBlockContext, which bounds the divisions knob and the per-note
 * timing text; loadBlock and setActiveBlock then decide whether knob and button changes are passed
 * on through onDivisionsChanged, onRotationChanged and onUngroup.
 */
#include "components/GroupedBlockControlPanel.h"

#include <gtest/gtest.h>

TEST (GroupedBlockControlPanel, SpacingTextAndItsWarnings)
{
    // Four steps at 120 BPM give 500 ms, so eight divisions are 62.5 ms apart; one step at 240 BPM
    // gives 62.5 ms, which is 7.8 ms over 8 divisions and 3.9 ms over 16.
    struct Case { int steps; double bpm; int divisions; const char* text; };
    const Case cases[] = {
        { 4, 120.0, 8, "62.5ms/note" },
        { 1, 240.0, 8, "7.8ms/note \xe2\x9a\xa1 GLITCH" },
        { 1, 240.0, 16, "3.9ms/note \xe2\x9a\xa0 TOO FAST" },
    };
    for (const auto& c : cases)
    {
        // A new panel for each case, so no context or division count carries over from the case
        // before.
        GroupedBlockControlPanel panel;
        panel.setBlockContext (c.steps, c.bpm);
        panel.setDivisions (c.divisions);
        EXPECT_EQ (panel.getTimingText(), juce::String (juce::CharPointer_UTF8 (c.text)));
        EXPECT_EQ (panel.getDivisionCountText(), juce::String (c.divisions) + " divs");
    }
}

TEST (GroupedBlockControlPanel, DivisionsKnobMovesExponentiallyUpToTheSpacingLimit)
{
    GroupedBlockControlPanel panel;
    panel.setBlockContext (4, 120.0); // 500 ms / 5 ms
    EXPECT_EQ (panel.getMaxDivisions(), 100);
    // The knob maps position p to the maximum raised to p: 100^0.5 is 10, 100^0 is 1 and 100^1 is
    // 100, and positionForDivisions inverts the mapping.
    EXPECT_EQ (panel.divisionsForPosition (0.5f), 10);
    EXPECT_EQ (panel.divisionsForPosition (0.0f), 1);
    EXPECT_EQ (panel.divisionsForPosition (1.0f), 100);
    EXPECT_NEAR (panel.positionForDivisions (10), 0.5f, 1.0e-6);

    // Sixty-four steps at 30 BPM span far more than 256 notes at 5 ms, so the hard cap applies
    // instead of the spacing limit.
    panel.setBlockContext (64, 30.0); // long and slow: capped at 256
    EXPECT_EQ (panel.getMaxDivisions(), 256);
    // One step at 999 BPM lasts about 15 ms, and 15 / 5 is truncated to 3.
    panel.setBlockContext (1, 999.0);
    EXPECT_EQ (panel.getMaxDivisions(), 3);
}

TEST (GroupedBlockControlPanel, ReportsOnlyUserChangesOfTheActiveBlock)
{
    GroupedBlockControlPanel panel;
    std::vector<std::pair<int, int>> divisions;
    std::vector<float> rotations;
    int ungrouped = 0;
    // The callbacks only record what they receive, so the vectors show exactly which reports the
    // panel made and in what order.
    panel.onDivisionsChanged = [&divisions] (int id, int n) { divisions.push_back ({ id, n }); };
    panel.onRotationChanged = [&rotations] (int, float r) { rotations.push_back (r); };
    panel.onUngroup = [&ungrouped] (int) { ++ungrouped; };

    GroupedBlock block;
    block.id = 1000;
    block.startStep = 4;
    block.endStep = 7;
    block.subdivisions = 10;
    block.rotation = 0.25f;
    panel.setActiveBlock (block.id);
    panel.loadBlock (block); // pushing a block's values echoes nothing back
    EXPECT_TRUE (divisions.empty());
    EXPECT_FLOAT_EQ (panel.getRotationKnob().getValue(), 90.0f);
    // Ten divisions sit halfway along the knob, so the knob's maximum here is 100.
    EXPECT_NEAR (panel.getDivisionsKnob().getValue(), 0.5f, 0.01f);

    // onValueChange is called directly, as a user gesture would call it, so the report goes out
    // under the active block's id, 1000.
    panel.getDivisionsKnob().onValueChange (1.0f);
    panel.getRotationKnob().onValueChange (180.0f);
    EXPECT_EQ (divisions, (std::vector<std::pair<int, int>> { { 1000, 100 } }));
    EXPECT_EQ (rotations, (std::vector<float> { 0.5f }));

    panel.getUngroupButton().triggerClick();
    // The click's handler runs through the message loop, so the loop is pumped before the count
    // and the active id are read.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (ungrouped, 1);
    // After ungrouping, the panel holds no active block and reports -1.
    EXPECT_EQ (panel.getActiveBlockId(), -1);
    panel.getDivisionsKnob().onValueChange (0.7f); // no active block: nothing reported
    EXPECT_EQ (divisions.size(), 1u);
}
