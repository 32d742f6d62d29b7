/*
 * Drives the groove editor through synthetic mouse events, key presses and menu results. It checks
 * how selection, drags, locking, nudges, grouping and templates change the engine's steps and
 * blocks. GridFixture supplies the editor, its processor and engine, and a microtiming member. It
 * also records group requests and the last reported selection, and has helpers for clicking,
 * pressing and dragging steps. Drag edits reach the engine on mouse-up, and after that playback,
 * undo and the block list reflect them.
 */
#include "support/GridFixture.h"
#include "support/PlaybackCapture.h"

#include <gtest/gtest.h>

namespace
{
// Plain int flags, so tests can combine them with | and pass them to the fixture's click, drag and
// left helpers.
constexpr int ctrl = juce::ModifierKeys::ctrlModifier;
constexpr int shift = juce::ModifierKeys::shiftModifier;
constexpr int alt = juce::ModifierKeys::altModifier;

// The items of a menu (and its submenus), as "id:text", headers and separators left out.
juce::StringArray itemsOf (const juce::PopupMenu& menu)
{
    juce::StringArray items;
    // The iterator is told to recurse, so items inside submenus come out flat. Entries that only
    // open a submenu are left out, leaving just what can be chosen.
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
    {
        const auto& item = it.getItem();
        if (! item.isSeparator && ! item.isSectionHeader && item.subMenu == nullptr)
            items.add (juce::String (item.itemID) + ":" + item.text);
    }
    return items;
}

juce::StringArray headersOf (const juce::PopupMenu& menu)
{
    juce::StringArray headers;
    // No recursion here: only the top menu's headers count.
    for (juce::PopupMenu::MenuItemIterator it (menu, false); it.next();)
        if (it.getItem().isSectionHeader)
            headers.add (it.getItem().text);
    return headers;
}
} // namespace

TEST (StepGridEditing, ClicksSelectStepsByTheModifierRules)
{
    GridFixture f;
    f.click (5);
    EXPECT_EQ (f.grid->getSelectedSteps(), (std::vector<int> { 5 }));
    f.click (9, ctrl);
    f.click (12, ctrl);
    EXPECT_EQ (f.grid->getSelectedSteps(), (std::vector<int> { 5, 9, 12 }));
    // The editor also reports each change through its selection callback, which the fixture
    // records.
    EXPECT_EQ (f.reportedSelection, (std::vector<int> { 5, 9, 12 }));

    f.click (9); // a click on a selected step keeps the selection for dragging together
    EXPECT_EQ (f.grid->getSelectedSteps(), (std::vector<int> { 5, 9, 12 }));
    f.click (9, ctrl);
    // Ctrl on a selected step takes that step out.
    EXPECT_EQ (f.grid->getSelectedSteps(), (std::vector<int> { 5, 12 }));

    f.click (2);
    f.click (7, ctrl);
    f.click (4, shift); // from the smallest selected step
    // Shift fills from the lowest selected step, 2, up to the clicked 4, and keeps the 7 that Ctrl
    // added.
    EXPECT_EQ (f.grid->getSelectedSteps(), (std::vector<int> { 2, 3, 4, 7 }));

    f.click (30); // replaces
    EXPECT_EQ (f.grid->getSelectedSteps(), (std::vector<int> { 30 }));

    // A press on empty space starts the rubber band: without Ctrl it empties the selection.
    f.press ({ 400.0f, 40.0f });
    f.release ({ 400.0f, 40.0f }, { 400.0f, 40.0f });
    EXPECT_TRUE (f.grid->getSelectedSteps().empty());
}

TEST (StepGridEditing, LassoSelectsTheActiveStepsItCrosses)
{
    GridFixture f;
    // Only steps 0 to 11 are active, so the band's reach to step 15 adds nothing past 11.
    f.engine().setActiveStepCount (12);
    const float stepWidth = 1140.0f / 64.0f;
    const juce::Point<float> from (8.7f * stepWidth, 60.0f), to (15.5f * stepWidth, 300.0f);
    f.press (from);
    f.grid->mouseDrag (syntheticMouseEvent (*f.grid, to, GridFixture::left(), 1, from));
    f.release (to, from);
    EXPECT_EQ (f.grid->getSelectedSteps(), (std::vector<int> { 9, 10, 11 })); // 12 onwards are inactive
}

TEST (StepGridEditing, ABandDrawnInManyMovesCatchesWhatLiesUnderTheMouse)
{
    // Runs once plain and once with Ctrl. Starting from an empty selection, both must end with the
    // same band result.
    for (const int modifiers : { 0, ctrl })
    {
        GridFixture f;
        const float stepWidth = 1140.0f / 64.0f;
        const juce::Point<float> from (4.3f * stepWidth, 60.0f), to (7.6f * stepWidth, 300.0f);
        f.press (from, GridFixture::left (modifiers));
        for (int move = 1; move <= 6; ++move) // the band moves its own corner with every step
            f.grid->mouseDrag (syntheticMouseEvent (*f.grid, from + (to - from) * (move / 6.0f), GridFixture::left (modifiers), 1, from));
        f.release (to, from, GridFixture::left (modifiers));
        // Steps 4 to 7 lie under a band from 4.3 to 7.6 step widths, however many moves drew it.
        EXPECT_EQ (f.grid->getSelectedSteps(), (std::vector<int> { 4, 5, 6, 7 })) << "modifiers " << modifiers;
    }
}

TEST (StepGridEditing, DragsMoveVelocityAndTimingByThePrecisionFactors)
{
    struct Case { int modifiers; float dx, dy, velocity, timing; };
    // For velocity, 250 pixels up adds half the range to 0.2, giving 0.7. Alt scales the move by a
    // tenth (+0.05), and Alt with Shift by a hundredth (+0.005). For timing, 100 pixels is a tenth
    // of a step, so 1000 pixels span one step. Velocity clamps to 0..1.
    const Case cases[] = {
        { 0, 0.0f, -250.0f, 0.7f, 0.0f },       // 500 pixels span the velocity range
        { alt, 0.0f, -250.0f, 0.25f, 0.0f },
        { alt | shift, 0.0f, -250.0f, 0.205f, 0.0f },
        { 0, 100.0f, 0.0f, 0.2f, 0.1f },        // right is later
        { 0, -100.0f, 0.0f, 0.2f, -0.1f },
        { 0, 600.0f, 0.0f, 0.2f, 0.49f },       // 0.6 clamps to 0.5 while dragging, the groove holds 0.49
        { 0, 0.0f, -2000.0f, 1.0f, 0.0f },      // far past the component's edge
        { 0, 0.0f, 2000.0f, 0.0f, 0.0f },
    };
    for (const auto& c : cases)
    {
        GridFixture f;
        f.setStep (10, 0.2f, 0.0f);
        f.drag (10, c.dx, c.dy, c.modifiers);
        SCOPED_TRACE (juce::String (c.dx) + ", " + juce::String (c.dy) + ", modifiers " + juce::String (c.modifiers));
        EXPECT_NEAR (f.engine().getStepVelocity (10), c.velocity, 1.0e-5);
        EXPECT_NEAR (f.engine().getStepTiming (10), c.timing, 1.0e-5);
        EXPECT_TRUE (f.processor.getHasCustomGroove());
        // The tooltip hides once the drag ends.
        EXPECT_FALSE (f.grid->getDragTooltip().isVisible());
    }

    // While dragging, the tooltip shows the pending timing before the groove's own clamp.
    GridFixture f;
    f.setStep (10, 0.2f, 0.0f);
    const auto from = f.centreOf (10);
    f.press (from);
    f.grid->mouseDrag (syntheticMouseEvent (*f.grid, from + juce::Point<float> (600.0f, 0.0f), GridFixture::left(), 1, from));
    // 600 pixels asks for 0.6 of a step, which the tooltip shows clamped to 0.5. That is 3000
    // samples, an eighth of a 24000-sample quarter, and at 3840 ticks a quarter it comes to 480.
    EXPECT_TRUE (f.grid->getDragTooltip().getLines().contains ("PPQ: +480.000 ticks"));
    EXPECT_NEAR (f.engine().getStepTiming (10), 0.0f, 1.0e-6); // nothing applied before mouse-up
}

TEST (StepGridEditing, ATinyMoveOrAStrayMouseUpEditsNothing)
{
    GridFixture f;
    f.setStep (10, 0.2f, 0.0f);
    const auto before = playedNoteOns (f.processor);
    // A 1-pixel move stays under the drag threshold, so it makes no edit and shows no tooltip.
    f.drag (10, 1.0f, 1.0f);
    EXPECT_FLOAT_EQ (f.engine().getStepVelocity (10), 0.2f);
    EXPECT_FALSE (f.grid->getDragTooltip().isVisible());

    f.release ({ 300.0f, 200.0f }, { 300.0f, 200.0f }); // no press before it
    // A drag with no press before it must start no editing and change nothing playback plays.
    f.grid->mouseDrag (syntheticMouseEvent (*f.grid, { 10.0f, 10.0f }, GridFixture::left()));
    EXPECT_EQ (playedNoteOns (f.processor), before);
    EXPECT_FLOAT_EQ (f.engine().getStepVelocity (10), 0.2f);
    EXPECT_FLOAT_EQ (f.engine().getStepTiming (10), 0.0f);
    EXPECT_FALSE (f.grid->isDragging());
}

TEST (StepGridEditing, OneUndoAfterDraggingThreeStepsRestoresWhatPlaybackHears)
{
    GridFixture f;
    const auto original = playedNoteOns (f.processor);
    ASSERT_EQ (original.size(), 16u);
    // Clearing the history first leaves the drag as the only thing undo can take back.
    f.engine().getUndoManager().clearUndoHistory();

    f.click (1);
    f.click (5, ctrl);
    f.click (9, ctrl);
    f.drag (5, 50.0f, -100.0f); // the three move together from their own start values
    for (const int s : { 1, 5, 9 })
    {
        EXPECT_NEAR (f.engine().getStepVelocity (s), 1.0f, 1.0e-5);
        // From velocity 0.8, 100 pixels up adds 0.2 to reach 1.0; 50 pixels right is 0.05 of a
        // step.
        EXPECT_NEAR (f.engine().getStepTiming (s), 0.05f, 1.0e-5);
    }
    const auto edited = playedNoteOns (f.processor);
    EXPECT_NE (edited, original);
    EXPECT_EQ (edited[1].velocity, 127);
    EXPECT_EQ (edited[1].sample, 6000 + 300); // 0.05 of a 6000-sample step late

    ASSERT_TRUE (f.processor.undo());
    // One undo reverts all three steps, so their edits undo together.
    EXPECT_EQ (playedNoteOns (f.processor), original);
}

TEST (StepGridEditing, DraggingABlockSetsItsVelocityToTheMeanOfItsSteps)
{
    GridFixture f;
    f.setStep (4, 0.2f, 0.0f);
    f.setStep (5, 0.4f, 0.0f);
    f.setStep (6, 0.6f, 0.0f);
    const int id = f.engine().createGroupedBlock ({ 4, 5, 6 });
    f.grid->refreshDisplayCache();
    const float stepWidth = 1140.0f / 64.0f;
    // 5.5 step widths is the middle of the three-step block. The point is 8 pixels above a tenth
    // of the grid height from its bottom, inside the block's drawing.
    const juce::Point<float> onBlock (5.5f * stepWidth, 28.0f + 291.0f - 0.1f * 291.0f - 8.0f);
    ASSERT_EQ (f.grid->getGroupedBlockIdAtPosition (onBlock.toInt()), id);

    f.press (onBlock);
    // A press on a block makes it active in both the block panel and the microtiming member, and
    // selects its steps.
    EXPECT_EQ (f.grid->getGroupedBlockPanel().getActiveBlockId(), id);
    EXPECT_EQ (f.microtiming.getActiveBlockId(), id);
    EXPECT_EQ (f.grid->getSelectedSteps(), (std::vector<int> { 4, 5, 6 }));
    const auto to = onBlock + juce::Point<float> (0.0f, -100.0f);
    f.grid->mouseDrag (syntheticMouseEvent (*f.grid, to, GridFixture::left(), 1, onBlock));
    f.release (to, onBlock);

    const auto blocks = f.processor.getGroupedBlocks();
    ASSERT_EQ (blocks.size(), 1u);
    // The 100-pixel drag raises each step by 0.2, to 0.4, 0.6 and 0.8, and the block takes their
    // mean.
    EXPECT_NEAR (blocks[0].velocity, (0.4f + 0.6f + 0.8f) / 3.0f, 1.0e-5);
}

TEST (StepGridEditing, ContextMenuOffersTheBlockOrTheGeneralActions)
{
    GridFixture f;
    f.engine().createGroupedBlock ({ 4, 5, 6, 7 });
    f.engine().createGroupedBlock ({ 10, 11, 12 });
    f.grid->refreshDisplayCache();

    std::vector<int> steps;
    int blockId = -1;
    juce::StringArray templates;

    // Ten steps over two blocks: the general menu.
    f.grid->clearSelection();
    for (int s = 3; s <= 12; ++s)
        f.grid->getLassoSelection().addToSelection (s);
    // createContextMenu fills steps, blockId and templates. The same three are handed back to
    // handleContextMenuResult, so each id maps to the right action.
    auto menu = f.grid->createContextMenu (steps, blockId, templates);
    EXPECT_EQ (headersOf (menu), (juce::StringArray { "10 steps selected" }));
    const auto general = itemsOf (menu);
    EXPECT_TRUE (general.contains ("100:Reset Timing to Grid"));
    EXPECT_TRUE (general.contains ("101:Group (G)"));
    EXPECT_TRUE (general.contains ("1000:" + templates[0]));
    // Reset and Group, plus one item per template, with template ids counting from 1000.
    EXPECT_EQ (general.size(), templates.size() + 2);

    // The timing templates come grouped by the library's categories, not as one screen-high list.
    const juce::PopupMenu* timingMenu = nullptr;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().text == "Apply Timing from Template")
            timingMenu = it.getItem().subMenu.get();
    ASSERT_NE (timingMenu, nullptr);
    juce::StringArray categories;
    int longest = 0;
    for (juce::PopupMenu::MenuItemIterator it (*timingMenu); it.next();)
        if (auto* sub = it.getItem().subMenu.get())
        {
            categories.add (it.getItem().text);
            longest = juce::jmax (longest, sub->getNumItems());
        }
    EXPECT_TRUE (categories.contains ("12BitClassic")) << categories.joinIntoString (", ");
    EXPECT_GE (categories.size(), 5);
    // Each category holds fewer than half of all templates, so no single submenu carries the bulk.
    EXPECT_LT (longest, templates.size() / 2);

    // Three steps inside one block: the block menu.
    f.grid->getLassoSelection().deselectAll();
    for (int s = 10; s <= 12; ++s)
        f.grid->getLassoSelection().addToSelection (s);
    // Steps 10 to 12 all lie in one block, so the menu offers only reset and Ungroup.
    menu = f.grid->createContextMenu (steps, blockId, templates);
    EXPECT_EQ (headersOf (menu), (juce::StringArray { "Grouped block (3 steps)" }));
    EXPECT_EQ (itemsOf (menu), (juce::StringArray { "100:Reset Timing to Grid", "102:Ungroup" }));

    // Ungroup removes the block under the selection and leaves the block on steps 4 to 7.
    f.grid->handleContextMenuResult (102, steps, blockId, templates);
    EXPECT_EQ (f.processor.getGroupedBlocks().size(), 1u);
}

TEST (StepGridEditing, MenuActionsResetApplyTemplateTimingAndGroup)
{
    GridFixture f;
    f.setStep (5, 0.5f, 0.3f);
    f.setStep (9, 0.6f, -0.2f);
    f.setStep (40, 0.7f, 0.1f);
    f.click (5);
    f.click (9, ctrl);
    f.click (40, ctrl);

    std::vector<int> steps;
    int blockId = -1;
    juce::StringArray templates;
    f.grid->createContextMenu (steps, blockId, templates);
    // Reset zeroes the timing of every selected step and leaves velocity alone.
    f.grid->handleContextMenuResult (100, steps, blockId, templates);
    for (const int s : { 5, 9, 40 })
        EXPECT_FLOAT_EQ (f.engine().getStepTiming (s), 0.0f);
    EXPECT_FLOAT_EQ (f.engine().getStepVelocity (9), 0.6f);

    // A 16-step template's timings at indices 0, 1 and 2 onto steps 5, 9 and 40.
    const auto source = f.processor.getTemplateLibrary().getTemplate ("Swing67");
    ASSERT_NE (source, nullptr);
    const int index = templates.indexOf ("Swing67");
    ASSERT_GE (index, 0);
    // A template item's id is 1000 plus the template's index in the list that createContextMenu
    // filled.
    f.grid->handleContextMenuResult (1000 + index, steps, blockId, templates);
    // Template timings land in selection order from index 0 and are clamped to ±0.49.
    EXPECT_FLOAT_EQ (f.engine().getStepTiming (5), juce::jlimit (-0.49f, 0.49f, source->getStepTiming (0)));
    EXPECT_FLOAT_EQ (f.engine().getStepTiming (9), juce::jlimit (-0.49f, 0.49f, source->getStepTiming (1)));
    EXPECT_FLOAT_EQ (f.engine().getStepTiming (40), juce::jlimit (-0.49f, 0.49f, source->getStepTiming (2)));

    // The editor does not group the steps itself here; it only raises the request the fixture
    // counts.
    f.grid->handleContextMenuResult (101, steps, blockId, templates);
    EXPECT_EQ (f.groupRequests, 1);
    f.grid->handleContextMenuResult (0, steps, blockId, templates); // dismissed
    // Zero, meaning a dismissed menu, and an id one past the last template both change nothing.
    f.grid->handleContextMenuResult (1000 + templates.size(), steps, blockId, templates);
    EXPECT_EQ (f.groupRequests, 1);
}

TEST (StepGridEditing, LockStopsEditingButNotTheMenuTheNudgesOrTheLockItself)
{
    GridFixture f;
    f.click (6);
    // The lock's bounds are read after a full paint, so the press lands where the lock is drawn.
    f.grid->paintEntireComponent (*std::make_unique<juce::Graphics> (juce::Image (juce::Image::ARGB, 1140, 325, true)), true);
    const auto lock = f.grid->getLockButtonBounds().getCentre();
    f.press (lock);
    ASSERT_TRUE (f.grid->isLocked());

    int menusShown = 0;
    // presentMenu replaces the real popup, so the test counts menus instead of opening one.
    f.grid->presentMenu = [&menusShown] (const juce::PopupMenu&, juce::Point<int>, std::function<void (int)>) { ++menusShown; };
    f.grid->mouseDown (syntheticMouseEvent (*f.grid, f.centreOf (6), juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier)));
    EXPECT_EQ (menusShown, 1);

    f.drag (6, 0.0f, -200.0f);
    // Still the default 0.8 after a 200-pixel drag up, because the lock blocks the edit.
    EXPECT_FLOAT_EQ (f.engine().getStepVelocity (6), 0.8f);
    f.grid->mouseDoubleClick (syntheticMouseEvent (*f.grid, f.centreOf (6), GridFixture::left(), 2));
    // While locked, G is not handled even with a step selected.
    EXPECT_FALSE (f.grid->keyPressed (juce::KeyPress ('g', {}, 'g')));

    // The nudge strip still moves the selection: +10 samples at 120 BPM and 48 kHz.
    f.press (f.grid->getNudgeButtonBounds (3).getCentre().toFloat());
    EXPECT_NEAR (f.engine().getStepTiming (6), 10.0f / 6000.0f, 1.0e-6);
    f.press (f.grid->getNudgeButtonBounds (1).getCentre().toFloat());
    // Button 1 takes one sample back, from 10 to 9 of a 6000-sample step.
    EXPECT_NEAR (f.engine().getStepTiming (6), 9.0f / 6000.0f, 1.0e-6);

    f.press (lock);
    EXPECT_FALSE (f.grid->isLocked());
    f.drag (6, 0.0f, 100.0f);
    // Once unlocked, 100 pixels down lowers 0.8 by 0.2.
    EXPECT_NEAR (f.engine().getStepVelocity (6), 0.6f, 1.0e-5);
}

TEST (StepGridEditing, DoubleClickResetsAStep)
{
    GridFixture f;
    f.setStep (7, 0.3f, 0.2f);
    f.grid->mouseDoubleClick (syntheticMouseEvent (*f.grid, f.centreOf (7), GridFixture::left(), 2));
    // A double-click restores velocity 0.8 and timing 0.
    EXPECT_FLOAT_EQ (f.engine().getStepVelocity (7), 0.8f);
    EXPECT_FLOAT_EQ (f.engine().getStepTiming (7), 0.0f);
}

TEST (StepGridEditing, KeysGroupUngroupAndNudgeTheStepLastClicked)
{
    GridFixture f;
    const juce::KeyPress g ('g', {}, 'g');
    f.click (3);
    EXPECT_FALSE (f.grid->keyPressed (g)); // one step cannot form a group
    f.click (4, shift);
    // Shift from step 3 to step 4 selects two steps, enough to group.
    EXPECT_TRUE (f.grid->keyPressed (g));
    EXPECT_EQ (f.groupRequests, 1);

    // The arrows move the step last clicked: 5 ticks of 0.004, 1 with Shift.
    f.click (8);
    EXPECT_TRUE (f.grid->keyPressed (juce::KeyPress (juce::KeyPress::rightKey)));
    // 0.02 is 5 ticks of 0.004; Shift with the left arrow takes one tick back, to 0.016.
    EXPECT_NEAR (f.engine().getStepTiming (8), 0.02f, 1.0e-6);
    EXPECT_TRUE (f.grid->keyPressed (juce::KeyPress (juce::KeyPress::leftKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_NEAR (f.engine().getStepTiming (8), 0.016f, 1.0e-6);
    for (int i = 0; i < 40; ++i)
        f.grid->keyPressed (juce::KeyPress (juce::KeyPress::rightKey));
    // Forty more presses would reach 0.816, but timing stops at 0.49.
    EXPECT_NEAR (f.engine().getStepTiming (8), 0.49f, 1.0e-6);

    // With a block active, G ungroups it.
    const int id = f.engine().createGroupedBlock ({ 20, 21 });
    f.grid->getGroupedBlockPanel().setActiveBlock (id);
    f.microtiming.showBlock (f.processor.getGroupedBlocks().front());
    // With the block active in both the panel and the microtiming member, G ungroups it and clears
    // both.
    EXPECT_TRUE (f.grid->keyPressed (g));
    EXPECT_TRUE (f.processor.getGroupedBlocks().empty());
    EXPECT_EQ (f.grid->getGroupedBlockPanel().getActiveBlockId(), -1);
    EXPECT_EQ (f.microtiming.getActiveBlockId(), -1);
}

TEST (StepGridEditing, BlockPanelDivisionsAreCappedByTheMinimumNoteSpacing)
{
    GridFixture f;
    const int id = f.engine().createGroupedBlock ({ 4, 5 });
    auto& panel = f.grid->getGroupedBlockPanel();
    panel.setActiveBlock (id);
    ASSERT_TRUE (panel.onDivisionsChanged);
    panel.onDivisionsChanged (id, 90); // 2 steps at 120 BPM allow 250 ms / 5 ms = 50
    // The panel shows the capped value as well, not the 90 asked for.
    EXPECT_EQ (f.processor.getGroupedBlocks().front().subdivisions, 50);
    EXPECT_EQ (panel.getDivisions(), 50);
    // Within the cap, the value is taken as asked.
    panel.onDivisionsChanged (id, 7);
    EXPECT_EQ (f.processor.getGroupedBlocks().front().subdivisions, 7);
}

TEST (StepGridEditing, NudgesMoveBySamplesOfTheGridsOwnStep)
{
    // On eighth triplets a step lasts 8000 samples at 120 BPM and 48 kHz: +10 samples is 10/8000.
    GridFixture f;
    f.processor.setTimingParadigm (7);
    // Division 7 gives 12 steps a bar.
    ASSERT_EQ (f.engine().getStepsPerBar(), 12);
    f.click (4);
    const float before = f.engine().getStepTiming (4);
    f.press (f.grid->getNudgeButtonBounds (3).getCentre().toFloat());
    EXPECT_NEAR (f.engine().getStepTiming (4) - before, 10.0f / 8000.0f, 1.0e-6);
}
