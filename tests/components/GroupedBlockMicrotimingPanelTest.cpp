/*
 * Checks the grouped-block microtiming panel: how its divisions slider range follows the block's
 * length and the chosen envelope, when it reports changes through onBlockParametersChangedExtended
 * and onActiveBlockChanged, and where its preview places notes. Each test sets bounds, calls
 * showBlock with a block built by blockOfSteps, and then moves controls with synchronous
 * notification, so every report has already arrived when the assertion runs.
 */
#include "components/GroupedBlockMicrotimingPanel.h"

#include <gtest/gtest.h>

namespace
{
// Builds a block of count consecutive steps from first onward, with an inclusive endStep; for
// example (4, 2, n) covers steps 4 and 5.
GroupedBlock blockOfSteps (int first, int count, int subdivisions)
{
    GroupedBlock block;
    block.id = 1000;
    block.startStep = first;
    block.endStep = first + count - 1;
    block.subdivisions = subdivisions;
    for (int s = first; s < first + count; ++s)
        block.stepIndices.push_back (s);
    return block;
}

struct Reports
{
    // One entry per report; the four float arguments of the callback are dropped because these
    // tests only compare the id, the division count and the envelope.
    std::vector<std::tuple<int, int, int>> calls; // id, subdivisions, envelope

    void attach (GroupedBlockMicrotimingPanel& panel)
    {
        panel.onBlockParametersChangedExtended = [this] (int id, int n, float, float, float, float, int envelope)
        { calls.emplace_back (id, n, envelope); };
    }
};
} // namespace

TEST (MicrotimingPanel, DivisionsRangeFollowsTheBlockAndThePowCurve)
{
    // Columns: the block's step count, the divisions it starts with, the slider maximum, the
    // maximum once POW is chosen, and the count after the POW limit is applied.
    struct Case { int steps, initial, maximum, maximumWithPow, afterPow; };
    // The maximum is 16 per step with a cap of 256: 2 steps give 32, 12 give 192 and 20 steps give
    // 320, capped to 256. POW then caps the maximum at 128, which pulls 150 down to 128 and leaves
    // 8 as it is.
    const Case cases[] = {
        { 2, 20, 32, 32, 20 },     // 16 per step; POW leaves 32 alone
        { 12, 150, 192, 128, 128 }, // POW caps at 128 and pulls the count down
        { 20, 8, 256, 128, 8 },
        { 1, 1, 16, 16, 1 },
    };
    for (const auto& c : cases)
    {
        GroupedBlockMicrotimingPanel panel;
        Reports reports;
        reports.attach (panel);
        panel.setBounds (0, 0, 679, 110);
        panel.showBlock (blockOfSteps (4, c.steps, c.initial));
        SCOPED_TRACE (c.steps);
        EXPECT_EQ (panel.getMaxDivisions(), c.maximum);
        EXPECT_EQ (panel.getDivisionsSlider().getMaximum(), c.maximum);
        EXPECT_EQ (panel.getDivisionsSlider().getValue(), c.initial);

        // The selector ids are one above the envelope type, so id 5 reads back as type 4.
        panel.getEnvelopeSelector().setSelectedId (5, juce::sendNotificationSync); // POW
        EXPECT_EQ (panel.getEnvelopeType(), 4);
        EXPECT_EQ (panel.getMaxDivisions(), c.maximumWithPow);
        EXPECT_EQ (panel.getSubdivisions(), c.afterPow);
        EXPECT_EQ (panel.getDivisionsSlider().getValue(), c.afterPow);
        ASSERT_FALSE (reports.calls.empty());
        // Choosing the envelope reports the block again, carrying the division count after the POW
        // limit.
        EXPECT_EQ (reports.calls.back(), std::make_tuple (1000, c.afterPow, 4));
    }
}

TEST (MicrotimingPanel, ReportsUserChangesOnlyWhileABlockIsShown)
{
    GroupedBlockMicrotimingPanel panel;
    Reports reports;
    reports.attach (panel);
    std::vector<bool> active;
    panel.onActiveBlockChanged = [&active] (bool has) { active.push_back (has); };
    panel.setBounds (0, 0, 679, 110);

    // With no block shown the slider is hidden, and changing it reports nothing.
    panel.getDivisionsSlider().setValue (5.0, juce::sendNotificationSync);
    EXPECT_TRUE (reports.calls.empty());
    EXPECT_FALSE (panel.getDivisionsSlider().isVisible());

    // showBlock itself makes exactly one report; the later slider change then carries envelope 0.
    panel.showBlock (blockOfSteps (8, 4, 8)); // showing reports the block's values once
    EXPECT_EQ (reports.calls.size(), 1u);
    EXPECT_TRUE (panel.getDivisionsSlider().isVisible());
    panel.getDivisionsSlider().setValue (12.0, juce::sendNotificationSync);
    EXPECT_EQ (reports.calls.back(), std::make_tuple (1000, 12, 0));

    // Once the block is cleared, later control changes are dropped, so the count stays at two and
    // onActiveBlockChanged has seen true and then false.
    panel.clearBlock();
    panel.getTensionSlider().setValue (0.5, juce::sendNotificationSync);
    EXPECT_EQ (reports.calls.size(), 2u);
    EXPECT_EQ (active, (std::vector<bool> { true, false }));
}

TEST (MicrotimingPanel, PreviewSpacesNotesEvenlyOrAtTheEnginesPositions)
{
    GroupedBlockMicrotimingPanel panel;
    panel.setBounds (0, 0, 679, 110);
    panel.showBlock (blockOfSteps (0, 4, 4));
    // The preview draws inside its area minus an 8 px margin; with no engine data, four notes get
    // equal slots of a quarter of that width.
    const auto inner = panel.getPreviewArea().toFloat().reduced (8.0f);
    const float spacing = inner.getWidth() / 4.0f;

    auto notes = panel.previewNoteBounds();
    ASSERT_EQ (notes.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
    {
        // Each note is inset 2 px on both sides of its slot, hence the offset of 2 and a width 4
        // px short of the spacing.
        EXPECT_NEAR (notes[i].getX(), inner.getX() + spacing * (float) i + 2.0f, 1.0e-3);
        EXPECT_NEAR (notes[i].getWidth(), spacing - 4.0f, 1.0e-3);
    }

    // A gate of 50 halves the slot width before the 4 px of inset is taken off.
    panel.getGateSlider().setValue (50.0, juce::sendNotificationSync); // half the spacing, minus the gaps
    notes = panel.previewNoteBounds();
    EXPECT_NEAR (notes[1].getWidth(), spacing * 0.5f - 4.0f, 1.0e-3);

    // The engine positions are fractions of the block, so note 3 starts at 0.3 of the inner width
    // instead of at 0.75.
    panel.updateMicrotimingData ({ 0.0f, 0.1f, 0.2f, 0.3f });
    notes = panel.previewNoteBounds();
    EXPECT_NEAR (notes[3].getX(), inner.getX() + inner.getWidth() * 0.3f + 2.0f, 1.0e-3);
    // The last note spans to the end of the block: 0.7 of the width at gate 50.
    EXPECT_NEAR (notes[3].getWidth(), 0.7f * inner.getWidth() * 0.5f - 4.0f, 1.0e-3);
}
