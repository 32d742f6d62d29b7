// Editing the step grid with the mouse: the nudge strip and the lock, selecting steps and blocks,
// the rubber band, dragging velocity and timing (applied once, at mouse-up), double-click reset,
// hovering and the step tooltip.

#include "components/GrooveEditor.h"

#include "components/GroupedBlockMicrotimingPanel.h"
#include "components/StepGridOwner.h"
#include "components/StepLassoSelector.h"
#include "diagnostics/DiagnosticLog.h"
#include "processor/TactwrightAudioProcessor.h"

#include <cmath>
#include <numeric>

namespace
{
// Sample offsets of the four nudge buttons, left to right, indexed like getNudgeButtonBounds.
constexpr int nudgeAmounts[] = { -10, -1, 1, 10 };

float dragFactor (int precisionMode) noexcept
{
    // Scale for drag distances: 1 normally, 0.1 with Alt, 0.01 with Alt and Shift, as set in
    // beginDrag.
    return precisionMode == 2 ? 0.01f : precisionMode == 1 ? 0.1f : 1.0f;
}
} // namespace

//==============================================================================
bool GrooveEditor::handleStripClick (const juce::MouseEvent& e)
{
    const auto position = e.getPosition();
    // Four 40-pixel buttons 45 pixels apart span 3 * 45 + 40 = 175 pixels, centred. On an
    // 800-pixel-wide grid they start at x = 312, 357, 402 and 447, in a band from 32 to 10 pixels
    // above the bottom.
    const int x0 = (getWidth() - 175) / 2;
    for (int i = 0; i < 4; ++i)
    {
        const int left = x0 + 45 * i;
        if (position.x >= left && position.x < left + 40 && position.y >= getHeight() - 32 && position.y < getHeight() - 10)
        {
            nudgeSelection (nudgeAmounts[i]);
            repaint();
            return true;
        }
    }

    const auto point = position.toFloat();
    // Half-open bounds, so a point on the right or bottom edge misses the lock.
    if (point.x >= lockButtonBounds.getX() && point.y >= lockButtonBounds.getY() && point.x < lockButtonBounds.getRight()
        && point.y < lockButtonBounds.getBottom())
    {
        // mouseDown tests the strip before it tests the lock state, so the lock can always be
        // clicked to unlock.
        grooveLocked = ! grooveLocked;
        // The 3-pixel margin is the same area mouseMove repaints for the lock.
        repaint (lockButtonBounds.expanded (3.0f).getSmallestIntegerContainer());
        return true;
    }
    return false;
}

void GrooveEditor::mouseDown (const juce::MouseEvent& e)
{
    if (handleStripClick (e))
        return;

    // The menu opens even while locked, but only when there is a selection to act on.
    if (e.mods.isPopupMenu())
    {
        if (! selectedSteps.empty() || lassoSelection.getNumSelected() > 0)
            showContextMenu (e);
        return;
    }

    if (grooveLocked || processor.getLiveGrooveEditor() == nullptr)
        return;

    // Blocks are tested before free steps. The id is looked up in a fresh copy; if the block is
    // gone the click is logged and dropped.
    if (const int id = getGroupedBlockIdAtPosition (e.getPosition()); id >= 0)
    {
        for (const auto& block : copyBlocks())
            if (block.id == id)
                return beginBlockClick (e, block);
        Pulsekin::logFormatted ("GrooveEditor: block %d is no longer in the list\n", id);
        return;
    }

    const int step = getStepAtPosition (e.getPosition());
    // A click outside every step starts the rubber band; a click on an inactive step (at or past
    // the active count) selects nothing but still repaints.
    if (step < 0 || step >= getTotalSteps())
        beginLasso (e);
    else if (step < getActiveSteps())
        beginStepClick (e, step);
    repaint();
}

void GrooveEditor::beginBlockClick (const juce::MouseEvent& e, const GroupedBlock& block)
{
    // A block that starts among the inactive steps ignores clicks.
    if (block.startStep >= getActiveSteps())
        return;

    // Ctrl-click on a block with any step selected removes all its steps; otherwise they are
    // added. Without Ctrl the selection becomes exactly the block.
    bool anySelected = false;
    for (int s = block.startStep; s <= block.endStep; ++s)
        anySelected |= selectedSteps.count (s) > 0;

    if (! e.mods.isCtrlDown())
        selectedSteps.clear();
    for (int s = block.startStep; s <= block.endStep; ++s)
    {
        if (e.mods.isCtrlDown() && anySelected)
            selectedSteps.erase (s);
        else
            selectedSteps.insert (s);
    }
    notifySelectionChanged();

    groupedBlockPanel.setActiveBlock (block.id);
    groupedBlockPanel.setBlockContext (block.endStep - block.startStep + 1, processor.getCurrentBPM());
    groupedBlockPanel.loadBlock (block);
    if (auto* micro = owner != nullptr ? owner->getMicrotimingPanel() : nullptr)
        micro->showBlock (block);

    // Starting values are captured for the block's steps, and mouseDrag edits only steps that are
    // both selected and captured, so after a Ctrl deselect the drag changes nothing.
    std::set<int> blockSteps;
    for (int s = block.startStep; s <= block.endStep; ++s)
        blockSteps.insert (s);
    beginDrag (e, blockSteps);
    showStepTooltip (block.startStep);
    cacheNeedsRefresh = true;
    repaint();
}

void GrooveEditor::beginStepClick (const juce::MouseEvent& e, int step)
{
    // Clicking a free step takes both panels off any block.
    groupedBlockPanel.clearActiveBlock();
    if (auto* micro = owner != nullptr ? owner->getMicrotimingPanel() : nullptr)
        micro->clearBlock();

    if (e.mods.isCtrlDown())
    {
        if (selectedSteps.count (step) > 0)
            selectedSteps.erase (step);
        else
            selectedSteps.insert (step);
    }
    else if (e.mods.isShiftDown() && ! selectedSteps.empty())
    {
        // Shift fills the range between the clicked step and the lowest selected step: with {5, 9}
        // selected, Shift-click on 2 adds 2-5.
        const int first = *selectedSteps.begin();
        for (int s = juce::jmin (step, first); s <= juce::jmax (step, first); ++s)
            selectedSteps.insert (s);
    }
    else if (selectedSteps.count (step) == 0)
    {
        // A click on a selected step keeps the selection, so several steps drag together.
        selectedSteps = { step };
    }
    // The arrow keys act on the step last clicked.
    focusedStep = step;
    notifySelectionChanged();

    // Values are captured for the whole selection, so every selected step moves with the drag.
    beginDrag (e, selectedSteps);
    showStepTooltip (step);
    cacheNeedsRefresh = true;
}

void GrooveEditor::beginLasso (const juce::MouseEvent& e)
{
    // With Ctrl the existing selection stays and the rubber band adds to it.
    if (! e.mods.isCtrlDown())
    {
        selectedSteps.clear();
        lassoSelection.deselectAll();
        notifySelectionChanged();
    }
    groupedBlockPanel.clearActiveBlock();
    if (auto* micro = owner != nullptr ? owner->getMicrotimingPanel() : nullptr)
        micro->clearBlock();

    lasso.setVisible (true);
    // The lasso wants events in its parent's coordinates: its own move with every drag.
    lasso.beginLasso (e.getEventRelativeTo (this), lassoSource.get());
    // While set, mouseDrag and mouseUp serve the rubber band instead of a step drag.
    lassoActive = true;
}

void GrooveEditor::beginDrag (const juce::MouseEvent& e, const std::set<int>& steps)
{
    dragging = true;
    mouseDownPosition = lastDragPosition = e.getPosition();
    // Alt picks fine (1) or, with Shift, finest (2); see dragFactor.
    precisionMode = e.mods.isAltDown() ? (e.mods.isShiftDown() ? 2 : 1) : 0;
    initialVelocities.clear();
    initialTimings.clear();
    auto* engine = processor.getLiveGrooveEditor();
    for (const int s : steps)
    {
        // Without an engine the defaults match the double-click reset values.
        initialVelocities[s] = engine != nullptr ? engine->getStepVelocity (s) : 0.8f;
        initialTimings[s] = engine != nullptr ? engine->getStepTiming (s) : 0.0f;
    }
}

void GrooveEditor::mouseDrag (const juce::MouseEvent& e)
{
    if (grooveLocked)
        return;

    if (lassoActive)
    {
        lasso.dragLasso (e.getEventRelativeTo (this));
        return;
    }

    if (! dragging)
        return;

    const auto position = e.getPosition();
    // Moves under 2 pixels on both axes since the last handled event are ignored.
    if (std::abs (position.x - lastDragPosition.x) < 2 && std::abs (position.y - lastDragPosition.y) < 2)
        return;

    // Offsets are measured from mouse-down, not accumulated, so pendingEdits is rebuilt from the
    // captured start values on every event. At factor 1, 100 pixels up adds 0.2 velocity and 50
    // pixels right adds 0.05 step of timing.
    const float dx = (float) (position.x - mouseDownPosition.x);
    const float dy = (float) (position.y - mouseDownPosition.y);
    const float f = dragFactor (precisionMode);
    pendingEdits.clear();
    for (const int s : selectedSteps)
    {
        const auto velocity = initialVelocities.find (s);
        const auto timing = initialTimings.find (s);
        if (velocity == initialVelocities.end() || timing == initialTimings.end())
            continue;
        // 500 pixels up span the whole velocity range at factor 1; right makes the step later.
        pendingEdits[s] = { juce::jlimit (0.0f, 1.0f, velocity->second - dy * 0.002f * f),
                            juce::jlimit (-0.5f, 0.5f, timing->second + dx * 0.001f * f) };
    }

    // Nothing reaches the engine during the drag; only the tooltip shows the lowest selected
    // step's pending values.
    if (! selectedSteps.empty())
    {
        const auto first = pendingEdits.find (*selectedSteps.begin());
        if (first != pendingEdits.end())
            dragTooltip.setStepInfo (first->first, first->second.first, first->second.second,
                                     processor.getSampleRateWithFallback(), processor.getCurrentBPM(), gridStepsPerBar());
    }
    lastDragPosition = position;
}

void GrooveEditor::mouseUp (const juce::MouseEvent&)
{
    if (lassoActive)
    {
        lasso.endLasso();
        lasso.setVisible (false);
        lassoActive = false;
        // Rubber-band items merge into the click selection rather than replacing it.
        for (const int s : lassoSelection)
            selectedSteps.insert (s);
        notifySelectionChanged();
        cacheNeedsRefresh = true;
        repaint();
        return;
    }

    if (! dragging || processor.getLiveGrooveEditor() == nullptr)
        return;

    // A click without a drag leaves pendingEdits empty, so nothing is edited.
    if (! pendingEdits.empty())
        applyPendingEdits();

    dragging = false;
    pendingEdits.clear();
    initialVelocities.clear();
    initialTimings.clear();
    mouseDownPosition = lastDragPosition = {};
    hideStepTooltip();
}

// All of a drag's edits go into the staging groove and are published once, so playback hears the
// whole gesture at the next block and one undo takes it back.
void GrooveEditor::applyPendingEdits()
{
    // mouseUp has already checked the engine, so it is not checked again here.
    auto* engine = processor.getLiveGrooveEditor();
    for (const auto& [step, edit] : pendingEdits)
        engine->editStepWithUndo (step, edit.first, juce::jlimit (-0.49f, 0.49f, edit.second));

    // Each block with dragged steps gets the mean of their new velocities: steps dragged to 0.6
    // and 0.8 give 0.7.
    for (const auto& block : copyBlocks())
    {
        float sum = 0.0f;
        int count = 0;
        for (const auto& [step, edit] : pendingEdits)
            if (block.coversStep (step))
                sum += edit.first, ++count;
        if (count > 0)
            engine->updateGroupedBlock (block.id, block.subdivisions, block.tension, block.rotation, sum / (float) count);
    }

    engine->commitEdit();
    processor.markGrooveCustom();
    processor.sendGrooveChangeMessage (4);
    cacheNeedsRefresh = true;
    repaint();
}

void GrooveEditor::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (grooveLocked)
        return;
    const int step = getStepAtPosition (e.getPosition());
    auto* engine = processor.getLiveGrooveEditor();
    if (step < 0 || step >= getTotalSteps() || engine == nullptr)
        return;
    // Resets to velocity 0.8 and timing 0. Unlike mouseDown, this accepts any step below the
    // total, active or not.
    engine->editStepWithUndo (step, 0.8f, 0.0f);
    engine->commitEdit();
    cacheNeedsRefresh = true;
    repaint();
}

//==============================================================================
void GrooveEditor::mouseMove (const juce::MouseEvent& e)
{
    const auto position = e.getPosition();
    setMouseCursor (lockButtonBounds.contains (position.toFloat()) ? juce::MouseCursor::PointingHandCursor
                                                                   : juce::MouseCursor::NormalCursor);

    // Only the lock and the nudge buttons show hovering: repaint them as the mouse crosses them.
    for (int i = 0; i < 4; ++i)
    {
        const auto button = getNudgeButtonBounds (i);
        // A button is repainted only as the mouse enters or leaves it.
        if (button.contains (position) != button.contains (lastMousePosition))
            repaint (button);
    }
    const auto lockArea = lockButtonBounds.expanded (3.0f).getSmallestIntegerContainer();
    if (lockArea.contains (position) != lockArea.contains (lastMousePosition))
        repaint (lockArea);
    lastMousePosition = position;

    const int step = getStepAtPosition (position);
    // The tooltip changes only when the hovered step changes; -1 hides it.
    if (step == hoveredStep)
        return;
    hoveredStep = step;
    if (step >= 0)
        showStepTooltip (step);
    else
        hideStepTooltip();
}

void GrooveEditor::mouseExit (const juce::MouseEvent&)
{
    for (int i = 0; i < 4; ++i)
        if (getNudgeButtonBounds (i).contains (lastMousePosition))
            repaint (getNudgeButtonBounds (i));
    // The position is reset so the next move counts as entering whatever it is over.
    lastMousePosition = { -1, -1 };
    if (hoveredStep >= 0)
    {
        hoveredStep = -1;
        hideStepTooltip();
    }
}

void GrooveEditor::showStepTooltip (int step)
{
    auto* engine = processor.getLiveGrooveEditor();
    if (engine == nullptr)
        return;
    // The tooltip becomes a child the first time it is shown.
    if (dragTooltip.getParentComponent() == nullptr)
        addAndMakeVisible (dragTooltip);

    // A step inside a block shows the block's span and subdivisions instead of its own values.
    bool inBlock = false;
    for (const auto& block : copyBlocks())
    {
        if (block.coversStep (step))
        {
            dragTooltip.setBlockInfo (block.startStep, block.endStep, block.subdivisions, gridStepsPerBar());
            inBlock = true;
            break;
        }
    }
    if (! inBlock)
        dragTooltip.setStepInfo (step, engine->getStepVelocity (step), engine->getStepTiming (step),
                                 processor.getSampleRateWithFallback(), processor.getCurrentBPM(), gridStepsPerBar());
    if (! dragTooltip.isVisible())
        dragTooltip.setBounds (10, 33, 250, 60);
    dragTooltip.setVisible (true);
    // Raised above siblings without taking keyboard focus.
    dragTooltip.toFront (false);
}

void GrooveEditor::hideStepTooltip()
{
    dragTooltip.setVisible (false);
}
