// What the step grid's menus, keys and nudge buttons do to the selection, and the handlers it gives
// the grouped-block control panel. Every edit goes through the live editor, so it is undoable and
// reaches playback when it is committed.

#include "components/GrooveEditor.h"

#include "components/GroupedBlockMicrotimingPanel.h"
#include "components/PresetBrowserProviders.h"
#include "components/StepGridOwner.h"
#include "diagnostics/DiagnosticLog.h"
#include "processor/TactwrightAudioProcessor.h"

#include <cmath>

namespace
{
// Menu item ids for the fixed actions. A dismissed pop-up returns 0, which matches no branch in
// handleContextMenuResult, so closing the menu does nothing.
constexpr int resetTimingItem = 100;
constexpr int groupItem = 101;
constexpr int ungroupItem = 102;
// Template items take ids from 1000 upward: the template at index k of the templates array gets
// 1000 + k, so the fourth template is item 1003 and maps back to templates[3].
constexpr int firstTemplateItem = 1000;
} // namespace

//==============================================================================
juce::PopupMenu GrooveEditor::createContextMenu (std::vector<int>& steps, int& blockId, juce::StringArray& templates)
{
    // The click selection is used first; the rubber-band selection is the fallback only when
    // nothing is click-selected. Sorting makes front() the lowest step, which is the one the block
    // search below tests.
    steps = getSelectedSteps();
    if (steps.empty())
        for (const int item : lassoSelection)
            steps.push_back (item);
    std::sort (steps.begin(), steps.end());

    // blockId stays -1 unless the whole selection lies inside one block; the caller reads it back
    // as the menu's block.
    blockId = -1;
    const GroupedBlock* containing = nullptr;
    // containing points into this local copy, which is only read before the function returns.
    const auto blocks = copyBlocks();
    // Only the block holding the lowest step is found. The selection counts as one block when
    // every step lies in that block: steps 4-7 in a block covering 4-7 get the block menu, steps
    // 4-8 get the step menu.
    if (! steps.empty())
        for (const auto& block : blocks)
            if (block.coversStep (steps.front()))
            {
                containing = &block;
                break;
            }
    const bool oneBlock = containing != nullptr
                          && std::all_of (steps.begin(), steps.end(), [containing] (int s) { return containing->coversStep (s); });

    juce::PopupMenu menu;
    const int n = (int) steps.size();
    // The block menu offers only reset and ungroup and leaves templates untouched, so no template
    // id can be chosen from it.
    if (oneBlock)
    {
        blockId = containing->id;
        menu.addSectionHeader ("Grouped block (" + juce::String (n) + " steps)");
        menu.addSeparator();
        menu.addItem (resetTimingItem, "Reset Timing to Grid");
        menu.addSeparator();
        menu.addItem (ungroupItem, "Ungroup");
        return menu;
    }

    // Reads, for example, "1 step selected" or "3 steps selected".
    menu.addSectionHeader (juce::String (n) + " step" + (n > 1 ? "s" : "") + " selected");
    menu.addSeparator();
    // By category, in the browser's order: one flat list of every groove would be taller than the screen.
    const TemplatePresetProvider library (&processor, {}, {});
    templates.clear();
    juce::PopupMenu timingMenu;
    timingMenu.addSectionHeader ("Apply Timing Pattern");
    timingMenu.addSeparator();
    for (const auto& category : library.getCategories())
    {
        juce::PopupMenu categoryMenu;
        for (const auto& name : library.getItemsInCategory (category))
        {
            // The id is taken from templates.size() before the name is added, so it always equals
            // the index the name lands at.
            categoryMenu.addItem (firstTemplateItem + templates.size(), name);
            templates.add (name);
        }
        // A category with no items gets no submenu.
        if (categoryMenu.getNumItems() > 0)
            timingMenu.addSubMenu (category, categoryMenu);
    }
    menu.addSubMenu ("Apply Timing from Template", timingMenu);
    menu.addSeparator();
    menu.addItem (resetTimingItem, "Reset Timing to Grid");
    menu.addItem (groupItem, "Group (G)");
    return menu;
}

void GrooveEditor::handleContextMenuResult (int result, const std::vector<int>& steps, int blockId, const juce::StringArray& templates)
{
    // The reset applies to the steps captured when the menu opened, not to the selection at the
    // time of the choice.
    if (result == resetTimingItem)
    {
        resetTimingOfSteps (steps);
    }
    else if (result == groupItem)
    {
        // No steps are passed here; grouping is left to the owner, and nothing happens without
        // one.
        if (owner != nullptr)
            owner->createGroupedBlockFromSelection();
    }
    else if (result == ungroupItem)
    {
        // The engine ungroups only when a block id was captured, but both panels are cleared
        // either way so neither keeps showing the block.
        if (auto* engine = processor.getLiveGrooveEditor(); engine != nullptr && blockId >= 0)
            engine->ungroupBlock (blockId);
        groupedBlockPanel.clearActiveBlock();
        if (auto* micro = owner != nullptr ? owner->getMicrotimingPanel() : nullptr)
            micro->clearBlock();
        cacheNeedsRefresh = true;
        repaint();
    }
    else if (result >= firstTemplateItem && result - firstTemplateItem < templates.size())
    {
        // The range test above keeps the index inside templates, so an id past the list is
        // ignored.
        applyTimingFromTemplate (templates[result - firstTemplateItem]);
    }
}

void GrooveEditor::showContextMenu (const juce::MouseEvent& e)
{
    std::vector<int> steps;
    int blockId = -1;
    juce::StringArray templates;
    auto menu = createContextMenu (steps, blockId, templates);
    // The pop-up is asynchronous: the editor may be deleted before a choice is made, and the
    // SafePointer turns the late callback into a no-op. Steps, block id and templates are copied
    // into the lambda so the result acts on the menu as it was built.
    juce::Component::SafePointer<GrooveEditor> safeThis (this);
    presentMenu (menu, e.getScreenPosition(), [safeThis, steps, blockId, templates] (int result)
                 {
                     if (safeThis != nullptr)
                         safeThis->handleContextMenuResult (result, steps, blockId, templates);
                 });
}

//==============================================================================
void GrooveEditor::resetTimingOfSteps (const std::vector<int>& steps)
{
    // Each step keeps its velocity and gets timing 0. All edits are staged first and committed
    // once, so the whole reset is a single commit.
    auto* engine = processor.getLiveGrooveEditor();
    if (engine == nullptr || steps.empty())
        return;
    for (const int s : steps)
        engine->editStepWithUndo (s, engine->getStepVelocity (s), 0.0f);
    engine->commitEdit();
    cacheNeedsRefresh = true;
    repaint();
}

void GrooveEditor::applyTimingFromTemplate (const juce::String& name)
{
    auto* engine = processor.getLiveGrooveEditor();
    // An unknown name or a template with no steps changes nothing.
    const auto source = processor.getTemplateLibrary().getTemplate (name);
    if (engine == nullptr || source == nullptr || source->getNumSteps() < 1)
        return;

    // Uses the same selection fallback as the menu: click selection first, rubber band otherwise.
    std::vector<int> steps = getSelectedSteps();
    if (steps.empty())
        for (const int item : lassoSelection)
            steps.push_back (item);
    std::sort (steps.begin(), steps.end());
    if (steps.empty())
        return;

    // The template's timings laid onto the selection in order, repeating every template bar.
    const int perBar = source->getNumSteps();
    // The k-th selected step, in sorted order, takes template step k mod perBar. Positions in the
    // selection count, not step numbers: with a 16-step template and steps 3, 5 and 20 selected,
    // they get template timings 0, 1 and 2.
    for (size_t k = 0; k < steps.size(); ++k)
        engine->editStepWithUndo (steps[k], engine->getStepVelocity (steps[k]), source->getStepTiming ((int) (k % (size_t) perBar)));
    engine->commitEdit();
    cacheNeedsRefresh = true;
    repaint();
}

void GrooveEditor::nudgeSelection (int samples)
{
    auto* engine = processor.getLiveGrooveEditor();
    // Only click-selected steps are nudged; the rubber-band selection is not read here.
    if (selectedSteps.empty() || engine == nullptr)
        return;

    // An unknown tempo (0 or less) is treated as 120 BPM.
    const double bpm = processor.getCurrentBPM() > 0.0 ? processor.getCurrentBPM() : 120.0;
    // One bar of four beats divided into grid steps. At 48000 Hz, 120 BPM and 16 steps per bar
    // that is 48000 * 0.5 * 4 / 16 = 6000 samples, so a +10 nudge moves a step by 10 / 6000 ≈
    // 0.0017 of a step.
    const double samplesPerStep = processor.getSampleRateWithFallback() * 60.0 / bpm * 4.0 / gridStepsPerBar();
    const float delta = (float) (std::abs (samples) / samplesPerStep) * (samples < 0 ? -1.0f : 1.0f);
    // Timing is held to ±0.49 of a step, so repeated nudges stop at the limit.
    for (const int s : selectedSteps)
        engine->editStepWithUndo (s, engine->getStepVelocity (s), juce::jlimit (-0.49f, 0.49f, engine->getStepTiming (s) + delta));
    engine->commitEdit();
    processor.sendGrooveChangeMessage (4);
    // No repaint here; the strip click that calls this repaints.
    cacheNeedsRefresh = true;
}

void GrooveEditor::nudgeFocusedStep (bool left, int ticks)
{
    auto* engine = processor.getLiveGrooveEditor();
    if (engine == nullptr || focusedStep < 0 || focusedStep >= getTotalSteps())
        return;
    const float current = engine->getStepTiming (focusedStep);
    // Each tick is 0.004 of a step: the plain arrow keys send 5 ticks (0.02), shift-arrow sends 1
    // (0.004).
    const float updated = juce::jlimit (-0.49f, 0.49f, current + (left ? -1.0f : 1.0f) * (float) ticks * 0.004f);
    // At the clamp limit the value does not change, and no edit is sent.
    if (std::abs (updated - current) < 0.0001f)
        return;
    processor.editStep (focusedStep, engine->getStepVelocity (focusedStep), updated);
    cacheNeedsRefresh = true;
    repaint();
}

//==============================================================================
bool GrooveEditor::keyPressed (const juce::KeyPress& key)
{
    // While locked, keys are not consumed and pass on to the parent.
    if (grooveLocked)
        return false;

    // The text character is compared, so g and G both act.
    const auto character = key.getTextCharacter();
    if (character == 'g' || character == 'G')
    {
        auto* engine = processor.getLiveGrooveEditor();
        // An active block in the panel wins: G ungroups it even when several steps are also
        // selected.
        if (const int id = groupedBlockPanel.getActiveBlockId(); id > 0 && engine != nullptr)
        {
            engine->ungroupBlock (id);
            groupedBlockPanel.clearActiveBlock();
            if (auto* micro = owner != nullptr ? owner->getMicrotimingPanel() : nullptr)
                micro->clearBlock();
            cacheNeedsRefresh = true;
            repaint();
            return true;
        }
        // Grouping needs at least two steps in either the click or the rubber-band selection.
        if ((selectedSteps.size() > 1 || lassoSelection.getNumSelected() > 1) && owner != nullptr)
        {
            owner->createGroupedBlockFromSelection();
            return true;
        }
        Pulsekin::logLine ("GrooveEditor: PATH 3 - Need at least 2 steps selected to create a grouped block, or select a grouped block to ungroup");
        // Returning false leaves the key unconsumed.
        return false;
    }

    if (key.getKeyCode() == juce::KeyPress::leftKey || key.getKeyCode() == juce::KeyPress::rightKey)
    {
        // Both arrow keys are consumed even when no step is focused, in which case
        // nudgeFocusedStep returns without an edit.
        nudgeFocusedStep (key.getKeyCode() == juce::KeyPress::leftKey, key.getModifiers().isShiftDown() ? 1 : 5);
        return true;
    }
    return false;
}

//==============================================================================
void GrooveEditor::assignBlockPanelCallbacks()
{
    // Each handler works on the block as the engine has it now.
    const auto findBlock = [this] (int id, GroupedBlock& found)
    {
        // Copies the matching block into found; returns false when the id is no longer in the
        // engine's list.
        for (const auto& block : copyBlocks())
            if (block.id == id)
                return found = block, true;
        return false;
    };

    groupedBlockPanel.onDivisionsChanged = [this, findBlock] (int id, int n)
    {
        auto* engine = processor.getLiveGrooveEditor();
        if (engine == nullptr)
            return;
        GroupedBlock block;
        // Zero tension and rotation are what gets sent when the block has vanished.
        block.tension = 0.0f;
        block.rotation = 0.0f;
        const bool found = findBlock (id, block);
        // A missing block is treated as one step long.
        const int stepCount = found ? block.endStep - block.startStep + 1 : 1;
        const double bpm = processor.getCurrentBPM();
        // The panel gets this block's length and tempo before its maximum is read.
        groupedBlockPanel.setBlockContext (stepCount, bpm);
        // The request is capped at the panel's maximum; the log reports the note length it would
        // have given. Four steps at 120 BPM span 4 * 0.25 * 60000 / 120 = 500 ms, so 200 divisions
        // would be 2.5 ms per note.
        const int d = juce::jmin (n, groupedBlockPanel.getMaxDivisions());
        if (d < n)
        {
            // The panel is set back to the capped value so it shows what was applied.
            groupedBlockPanel.setDivisions (d);
            Pulsekin::logFormatted ("\xe2\x9a\xa0 SAFETY: Clamped %d divisions to %d (would have been %.2fms/note, min is 5.0ms)\n", n, d,
                                    stepCount * 0.25 * 60000.0 / (bpm > 0.0 ? bpm : 120.0) / n);
        }
        // Every panel handler passes -1 as the last argument; applyPendingEdits passes the block's
        // mean velocity there.
        engine->updateGroupedBlock (id, d, block.tension, block.rotation, -1.0f);
    };
    groupedBlockPanel.onTensionChanged = [this, findBlock] (int id, float tension)
    {
        auto* engine = processor.getLiveGrooveEditor();
        GroupedBlock block;
        // Only tension changes; the block's subdivisions and rotation are kept, or 1 and 0 are
        // sent when it is gone.
        const bool found = engine != nullptr && findBlock (id, block);
        if (engine != nullptr)
            engine->updateGroupedBlock (id, found ? block.subdivisions : 1, tension, found ? block.rotation : 0.0f, -1.0f);
    };
    groupedBlockPanel.onRotationChanged = [this, findBlock] (int id, float rotation)
    {
        auto* engine = processor.getLiveGrooveEditor();
        GroupedBlock block;
        // Only rotation changes; subdivisions and tension are kept from the current block.
        const bool found = engine != nullptr && findBlock (id, block);
        if (engine != nullptr)
            engine->updateGroupedBlock (id, found ? block.subdivisions : 1, found ? block.tension : 0.0f, rotation, -1.0f);
    };
    groupedBlockPanel.onUngroup = [this] (int id)
    {
        // Both panels are cleared even without an engine, so neither keeps a removed block.
        if (auto* engine = processor.getLiveGrooveEditor())
            engine->ungroupBlock (id);
        groupedBlockPanel.clearActiveBlock();
        if (auto* micro = owner != nullptr ? owner->getMicrotimingPanel() : nullptr)
            micro->clearBlock();
    };
}
