// The step grid's data: construction, the timing-division chooser, layout, the display cache,
// hit tests, the playhead and the selection.

#include "components/GrooveEditor.h"

#include "components/GroupedBlockMicrotimingPanel.h"
#include "components/Palette.h"
#include "components/StepGridOwner.h"
#include "components/StepLassoSelector.h"
#include "diagnostics/DiagnosticLog.h"
#include "groove/TimingDivision.h"
#include "processor/TactwrightAudioProcessor.h"

#include <cmath>

// Each item is { combo id, text, separator before it, division }. Ids run 1 to 17 while divisions
// skip 9, so id and division match only up to 8; code mapping one to the other loops over this
// table. The table is built on the first call.
const std::vector<GrooveEditor::DivisionItem>& GrooveEditor::divisionItems()
{
    static const std::vector<DivisionItem> items {
        { 1, "1/4 Notes", false, 1 },        { 2, "1/8 Notes", false, 2 },          { 3, "1/16 Notes", false, 3 },
        { 4, "1/32 Notes", false, 4 },       { 5, "1/64 Notes", false, 5 },         { 6, "1/4 Triplets", true, 6 },
        { 7, "1/8 Triplets", false, 7 },     { 8, "1/16 Triplets", false, 8 },      { 9, "1/4 Quintuplets", true, 10 },
        { 10, "1/8 Quintuplets", false, 11 }, { 11, "1/16 Quintuplets", false, 12 }, { 12, "1/4 Septuplets", true, 13 },
        { 13, "1/8 Septuplets", false, 14 }, { 14, "1/16 Septuplets", false, 15 },  { 15, "1/4 Nonuplets", true, 16 },
        { 16, "1/8 Nonuplets", false, 17 },  { 17, "1/16 Nonuplets", false, 18 },
    };
    return items;
}

GrooveEditor::GrooveEditor (TactwrightAudioProcessor& p) : processor (p)
{
    setSize (800, 400);
    setWantsKeyboardFocus (true);
    setOpaque (true);

    addChildComponent (dragTooltip);
    buildTimingControls();
    addChildComponent (groupedBlockPanel); // the grid's record of the active block; never laid out
    assignBlockPanelCallbacks();

    lassoSource = std::make_unique<StepLassoSelector> (*this);
    lasso.setColour (juce::LassoComponent<int>::lassoFillColourId, Palette::atAlpha (Palette::electricCyan, 0.2));
    lasso.setColour (juce::LassoComponent<int>::lassoOutlineColourId, Palette::electricCyan);
    addChildComponent (lasso);
    // Brought to the front after the lasso was added, so the tooltip stays above it.
    dragTooltip.toFront (false);

    // Default menu presenter: opens a copy of the menu asynchronously at a 1 x 1 area on the given
    // screen point and passes the chosen id to done.
    presentMenu = [] (const juce::PopupMenu& menu, juce::Point<int> screen, std::function<void (int)> done)
    {
        juce::PopupMenu (menu).showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea ({ screen.x, screen.y, 1, 1 }), std::move (done));
    };
}

GrooveEditor::~GrooveEditor()
{
    // Ends any lasso still running before the members go.
    lasso.endLasso();
}

//==============================================================================
void GrooveEditor::buildTimingControls()
{
    timingParadigmSelector.setName ("TimingParadigm");
    timingParadigmSelector.setEditableText (false);
    timingParadigmSelector.setTextWhenNothingSelected ("1/16 Notes");
    timingParadigmSelector.setJustificationType (juce::Justification::centredLeft);
    timingParadigmSelector.setColour (juce::ComboBox::backgroundColourId, Palette::atAlpha (Palette::surface, 0.9));
    timingParadigmSelector.setColour (juce::ComboBox::outlineColourId, Palette::atAlpha (Palette::textDim, 0.15));
    timingParadigmSelector.setColour (juce::ComboBox::textColourId, Palette::atAlpha (Palette::textBright, 0.95));
    timingParadigmSelector.setColour (juce::ComboBox::arrowColourId, Palette::atAlpha (Palette::textDim, 0.9));
    // Cleared first so the items are never added twice.
    timingParadigmSelector.clear (juce::dontSendNotification);
    for (const auto& item : divisionItems())
    {
        if (item.separatorBefore)
            timingParadigmSelector.addSeparator();
        timingParadigmSelector.addItem (item.text, item.id);
    }
    timingParadigmSelector.setSelectedId (3, juce::dontSendNotification);
    currentDivision = 3;
    timingParadigmSelector.setTooltip ("Timing Paradigm - Select timing subdivision for the groove pattern. Changes the number of steps per bar and affects groove resolution. Standard note values (1/4, 1/8, 1/16) for regular subdivisions, triplets for 3-based timing, quintuplets for 5-based patterns.");
    timingParadigmSelector.onChange = [this] { timingParadigmChanged(); };
    addAndMakeVisible (timingParadigmSelector);

    timingInfoLabel.setJustificationType (juce::Justification::centredLeft);
    timingInfoLabel.setColour (juce::Label::textColourId, Palette::textDim);
    timingInfoLabel.setColour (juce::Label::backgroundColourId, Palette::atAlpha (Palette::surface, 0.8));
    timingInfoLabel.setFont (Palette::font (10.0f));
    addAndMakeVisible (timingInfoLabel);
    updateTimingInfoLabel();

    // Open on the division that plays; divisions without an item open on sixteenths.
    currentDivision = processor.getTimingParadigm();
    int itemId = 3;
    for (const auto& item : divisionItems())
        if (item.division == currentDivision)
            itemId = item.id;
    // Set without notification: running timingParadigmChanged here would clear every block. The
    // label follows currentDivision, which keeps the processor's value even when the box falls
    // back to sixteenths.
    timingParadigmSelector.setSelectedId (itemId, juce::dontSendNotification);
    updateTimingInfoLabel();
}

void GrooveEditor::timingParadigmChanged()
{
    const auto text = timingParadigmSelector.getText();
    int division = 3;
    // The first item whose text is contained in the box's text sets the division; an unmatched
    // text gives 3.
    for (const auto& item : divisionItems())
    {
        if (text.contains (item.text))
        {
            division = item.division;
            break;
        }
    }

    // With a live engine the change clears every block and marks the groove as custom before the
    // processor takes the new division; without one, only the division is set.
    if (auto* engine = processor.getLiveGrooveEditor())
    {
        engine->clearAllBlocks();
        processor.markGrooveCustom();
        processor.sendGrooveChangeMessage (4);
    }
    processor.setTimingParadigm (division);

    currentDivision = division;
    updateTimingInfoLabel();
    // Selected steps may not exist on the new grid, so the selection is dropped.
    selectedSteps.clear();
    lassoSelection.deselectAll();
    // The change removed every block: no panel may go on editing one.
    groupedBlockPanel.clearActiveBlock();
    if (auto* micro = owner != nullptr ? owner->getMicrotimingPanel() : nullptr)
        micro->clearBlock();
    cacheNeedsRefresh = true;
    repaint();
}

void GrooveEditor::showDivision (int division)
{
    // Shows a division chosen elsewhere without touching the processor or the blocks; the box is
    // set silently, and when no item matches it keeps its old selection.
    if (division == currentDivision)
        return;
    currentDivision = division;
    for (const auto& item : divisionItems())
        if (item.division == division)
            timingParadigmSelector.setSelectedId (item.id, juce::dontSendNotification);
    updateTimingInfoLabel();
    cacheNeedsRefresh = true;
    repaint();
}

void GrooveEditor::resetTimingParadigmToSixteenths()
{
    // A silent set does not fire onChange, so the change is run here once, with its clearing of
    // blocks and selection.
    timingParadigmSelector.setSelectedId (3, juce::dontSendNotification);
    timingParadigmChanged();
}

void GrooveEditor::updateTimingInfoLabel()
{
    // The total counts four bars: 16 steps per bar reads "Steps per bar: 16 (Total: 64)".
    const int n = Pulsekin::stepsPerBarFor (currentDivision);
    timingInfoLabel.setText ("Steps per bar: " + juce::String (n) + " (Total: " + juce::String (n * 4) + ")",
                             juce::dontSendNotification);
}

//==============================================================================
void GrooveEditor::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    timingParadigmSelector.setBounds (w - 135, 34, 120, 22);
    // These colours replace the ones set in buildTimingControls, on every resize.
    timingParadigmSelector.setColour (juce::ComboBox::backgroundColourId, Palette::atAlpha (Palette::panel, 0.95));
    timingInfoLabel.setBounds (w - 135, 60, 150, 18);
    timingInfoLabel.setColour (juce::Label::backgroundColourId, Palette::atAlpha (Palette::panel, 0.9));

    // A 28 px ruler on top and a 32 px strip at the bottom, each smaller when the component is
    // shorter: at 400 px high, rest is 372 and then 340.
    const int top = juce::jmin (h, 28);
    int rest = h - top;
    rest -= juce::jmin (rest, 32); // the nudge strip
    gridArea = { 0, top, w, rest };
    // The grid reaches 10 % into the nudge strip; the bars' own bottom margin keeps them clear of it.
    gridArea.setHeight (gridArea.getHeight() + (int) (rest * 0.1));

    // These bounds replace the tooltip's own 220 x 58 size.
    dragTooltip.setBounds (10, 33, 250, 60);
    // The lasso covers everything but the bottom 32 px strip.
    lasso.setBounds (0, 0, w, h - juce::jmin (h, 32));
    // Each resize shows the whole groove again and marks the cache stale, since every step
    // position depends on gridArea.
    viewStartStep = 0;
    viewStepCount = getTotalSteps();
    cacheNeedsRefresh = true;
}

//==============================================================================
GrooveEditor::GrooveView GrooveEditor::readGroove() const
{
    GrooveView view;
    auto* engine = processor.getLiveGrooveEditor();
    auto* groove = engine != nullptr ? engine->getCurrentGroove() : nullptr;
    if (groove == nullptr)
        return view;

    const int perBar = groove->getNumSteps();
    const int total = perBar * groove->getNumBars();
    // The view stays invalid without an engine or groove, with steps per bar outside 1 to 128, or
    // with no steps at all.
    if (perBar < 1 || perBar > 128 || total <= 0)
        return view;

    // One copy of each array under the groove's own lock; everything after works on the copies.
    view.valid = true;
    view.stepsPerBar = perBar;
    view.total = total;
    view.velocities = groove->getStepVelocities();
    view.timings = groove->getStepTimings();
    // Arrays shorter than the grid are padded with velocity 0.8 and timing 0; longer ones are cut
    // to the grid.
    view.velocities.resize ((size_t) total, 0.8f);
    view.timings.resize ((size_t) total, 0.0f);
    const int active = engine->getActiveStepCount();
    // An active count of zero or less means every step plays.
    view.active = active <= 0 ? total : active;
    view.blocks = engine->getBlockManager().getBlocks();
    return view;
}

std::vector<GroupedBlock> GrooveEditor::copyBlocks() const
{
    auto* engine = processor.getLiveGrooveEditor();
    // A copy, empty without an engine, so callers can iterate over it freely.
    return engine != nullptr ? engine->getBlockManager().getBlocks() : std::vector<GroupedBlock>();
}

int GrooveEditor::gridStepsPerBar() const
{
    auto* engine = processor.getLiveGrooveEditor();
    auto* groove = engine != nullptr ? engine->getCurrentGroove() : nullptr;
    // 16 steps per bar when there is no groove or it reports none.
    return groove != nullptr && groove->getNumSteps() >= 1 ? groove->getNumSteps() : 16;
}

int GrooveEditor::getTotalSteps() const
{
    auto* engine = processor.getLiveGrooveEditor();
    auto* groove = engine != nullptr ? engine->getCurrentGroove() : nullptr;
    // The same limits as readGroove; otherwise 64 steps are assumed.
    if (groove != nullptr && groove->getNumSteps() >= 1 && groove->getNumSteps() <= 128 && groove->getNumBars() >= 1)
        return groove->getNumSteps() * groove->getNumBars();
    return 64;
}

int GrooveEditor::getActiveSteps() const
{
    const int total = getTotalSteps();
    auto* engine = processor.getLiveGrooveEditor();
    // Without an engine the processor's own count is used; the result is kept between 1 and the
    // total.
    const int active = engine != nullptr ? engine->getActiveStepCount() : processor.getActiveNumSteps();
    return active < 1 ? 1 : juce::jmin (active, total);
}

void GrooveEditor::refreshFromLiveEditor()
{
    auto* engine = processor.getLiveGrooveEditor();
    // Without a groove the cache is left as it was.
    if (engine == nullptr || engine->getCurrentGroove() == nullptr)
        return;
    cacheNeedsRefresh = true;
    refreshDisplayCache();
    repaint();
}

void GrooveEditor::refreshDisplayCache()
{
    // Recursive, because the hit tests below hold this lock while they call here.
    const std::lock_guard<std::recursive_mutex> lock (cacheMutex);
    const auto view = readGroove();
    displayCache.clear();
    if (! view.valid)
    {
        cacheValid = false;
        return;
    }

    displayCache.reserve ((size_t) view.total);
    // An 800 px grid over 64 steps gives 12.5 px per step.
    const float stepWidth = (float) gridArea.getWidth() / (float) view.total;
    cachedStepWidth = stepWidth;

    // Steps covered by any block are not free: the step hit tests skip them, and blocks are hit
    // through their own rectangles.
    std::set<int> blockSteps;
    for (const auto& block : view.blocks)
        for (int s = block.startStep; s <= block.endStep; ++s)
            blockSteps.insert (s);

    for (int s = 0; s < view.total; ++s)
    {
        StepDisplayEntry entry;
        entry.stepIndex = s;
        entry.velocity = view.velocities[(size_t) s];
        entry.timing = view.timings[(size_t) s];
        entry.isActive = s < view.active;
        entry.isSelected = selectedSteps.count (s) > 0;
        entry.isFreeStep = blockSteps.count (s) == 0;
        // Only active steps with a real timing are shifted, by at most 0.4 of a step: at 12.5 px a
        // timing of 0.5 would give 6.25 px and is held to 5. The shift stays in offsetPx; bounds
        // and hitBounds are not moved by it.
        if (entry.isActive && std::abs (entry.timing) > 0.001f)
            entry.offsetPx = juce::jlimit (-0.4f * stepWidth, 0.4f * stepWidth, entry.timing * stepWidth);

        // Inactive steps are 4 px, near-silent ones 6 px, the rest 65 % of the grid's height times
        // velocity and at least 10 px: velocity 0.8 on a 340 px grid is 176.8 px.
        const float h = ! entry.isActive ? 4.0f
                        : entry.velocity < 0.01f ? 6.0f
                                                 : juce::jmax (10.0f, entry.velocity * 0.65f * (float) gridArea.getHeight());
        // Bars stand 15 px above the grid's bottom and leave a 3 px gap before the next step.
        entry.bounds = { (float) s * stepWidth + (float) gridArea.getX(), (float) (gridArea.getBottom() - 15) - h,
                         stepWidth - 3.0f, h };
        entry.hitBounds = entry.bounds;
        entry.colour = entry.isActive ? Palette::electricCyan : Palette::backgroundRaised;
        entry.alpha = entry.isActive ? 0.9f : 0.3f;
        displayCache.push_back (entry);
    }

    cacheValid = true;
    cacheNeedsRefresh = false;
}

//==============================================================================
int GrooveEditor::getStepAtPosition (juce::Point<int> position)
{
    // -1 without an engine or outside the grid; a stale or empty cache is rebuilt first.
    if (processor.getLiveGrooveEditor() == nullptr || ! gridArea.contains (position))
        return -1;

    const std::lock_guard<std::recursive_mutex> lock (cacheMutex);
    if (cacheNeedsRefresh || displayCache.empty())
        refreshDisplayCache();
    const auto point = position.toFloat();
    // The first free, active step whose non-empty hit rectangle holds the point wins.
    for (const auto& entry : displayCache)
        if (entry.isFreeStep && entry.isActive && entry.hitBounds.getWidth() > 0.0f && entry.hitBounds.getHeight() > 0.0f
            && entry.hitBounds.contains (point))
            return entry.stepIndex;
    return -1;
}

juce::Rectangle<float> GrooveEditor::getStepHitBounds (int step)
{
    const std::lock_guard<std::recursive_mutex> lock (cacheMutex);
    if (cacheNeedsRefresh || displayCache.empty())
        refreshDisplayCache();
    // The cache holds one entry per step in order, so the step is its index; block steps and steps
    // out of range give an empty rectangle.
    if (step < 0 || step >= (int) displayCache.size() || ! displayCache[(size_t) step].isFreeStep)
        return {};
    return displayCache[(size_t) step].hitBounds;
}

juce::Rectangle<float> GrooveEditor::blockRectangle (const GroupedBlock& block, int totalSteps) const noexcept
{
    // Block bars use the step bars' height rule with a 12 px minimum, are inset by 15 % of a step
    // on each side, and end 10 % of the grid's height above its bottom. Steps 4 to 7 of 64 on 800
    // px: step width 12.5, margin 1.875, so x is 51.875 from the grid's left and the width is
    // 46.25.
    const float v = juce::jlimit (0.0f, 1.0f, block.velocity);
    const float gridHeight = (float) gridArea.getHeight();
    const float height = v < 0.01f ? 6.0f : juce::jmax (12.0f, gridHeight * 0.65f * v);
    const float stepWidth = (float) gridArea.getWidth() / (float) juce::jmax (1, totalSteps);
    const float margin = stepWidth * 0.15f;
    const float x = (float) block.startStep * stepWidth + (float) gridArea.getX() + margin;
    const float width = (float) (block.endStep + 1 - block.startStep) * stepWidth - 2.0f * margin;
    const float y = (float) gridArea.getY() + gridHeight - gridHeight * 0.1f - height;
    return { x, y, width, height };
}

int GrooveEditor::getGroupedBlockIdAtPosition (juce::Point<int> position)
{
    if (processor.getLiveGrooveEditor() == nullptr || ! gridArea.contains (position))
        return -1;
    const int total = getTotalSteps();
    // Blocks are tested in order; the first whose rectangle holds the point gives its id.
    for (const auto& block : copyBlocks())
        if (blockRectangle (block, total).contains (position.toFloat()))
            return block.id;
    return -1;
}

juce::Rectangle<float> GrooveEditor::getStepBounds (int step) const
{
    const int total = getTotalSteps();
    if (step < 0 || step >= total)
        return {};
    auto* engine = processor.getLiveGrooveEditor();
    // Reads the engine for this one step and uses its own geometry (95 % height, 60 % width, a
    // timing shift of 0.4 step) instead of the display cache; without an engine it takes timing 0
    // and velocity 0.5.
    const float t = engine != nullptr ? engine->getStepTiming (step) : 0.0f;
    const float v = engine != nullptr ? engine->getStepVelocity (step) : 0.5f;
    const float sw = (float) gridArea.getWidth() / (float) total;
    const float height = (float) gridArea.getHeight() * 0.95f * v;
    return { t * sw * 0.4f + (float) step * sw + (float) gridArea.getX(), (float) gridArea.getBottom() - height - 2.0f,
             sw * 0.6f, height };
}

juce::Rectangle<int> GrooveEditor::getNudgeButtonBounds (int index) const noexcept
{
    // Buttons are 40 px wide at a 45 px pitch; the 175 px row fits four of them (3 x 45 + 40) and
    // is centred, 32 px above the bottom.
    return { (getWidth() - 175) / 2 + 45 * index, getHeight() - 32, 40, 22 };
}

juce::Rectangle<int> GrooveEditor::getRulerBarArea (int barIndex) const noexcept
{
    const float barWidth = (float) gridArea.getWidth() / (float) numBars;
    // With an 800 px grid at x 0, y 28 and four bars, bar index 1 starts at x 200 and gives the
    // area { 197, 3, 206, 23 }.
    const int x = (int) std::floor ((float) gridArea.getX() + (float) barIndex * barWidth);
    // Wide enough for the bar line's glow on the left and the next bar line on the right.
    return { x - 3, gridArea.getY() - 25, (int) std::ceil (barWidth) + 6, 23 };
}

//==============================================================================
void GrooveEditor::updatePlaybackPosition (double positionInSixteenths, bool playing)
{
    isPlaying = playing;
    if (! playing)
    {
        // Only the ruler shows the playhead, and only when it leaves does a stopped grid change.
        if (currentStep >= 0)
        {
            const int previous = currentStep;
            currentStep = -1;
            repaintPlayheadChange (previous, -1);
        }
        return;
    }

    const int active = getActiveSteps();
    // 0.0625 x 4 x 4 is 1, so the loop length in sixteenths equals the active step count. With 64
    // active steps, a position of 70.5 wraps to 6.5, which is step 6; -1 wraps to 63; a non-finite
    // position counts as 0.
    const double length = active * 0.0625 * 4.0 * 4.0;
    double m = std::fmod (std::isfinite (positionInSixteenths) ? positionInSixteenths : 0.0, length);
    if (m < 0.0)
        m += length;
    const int step = juce::jlimit (0, active - 1, (int) (m / length * active));
    // Nothing repaints unless the step changes.
    if (step == currentStep)
        return;
    const int previous = currentStep;
    currentStep = step;
    repaintPlayheadChange (previous, step);
}

// The playhead lives in the ruler: the bar it left and the bar it is in (whose beat ticks fade with
// it) repaint; the steps below do not change.
void GrooveEditor::repaintPlayheadChange (int previousStep, int newStep)
{
    const int active = juce::jmax (1, getActiveSteps());
    // Steps map to bars by their share of the active steps, not by steps per bar: with 48 active
    // steps and four bars, step 30 lies in bar 2 (30 / 48 x 4 = 2.5).
    const auto barOf = [this, active] (int step) { return juce::jlimit (0, numBars - 1, (int) ((double) step / active * numBars)); };
    if (previousStep >= 0)
        repaint (getRulerBarArea (barOf (previousStep)));
    if (newStep >= 0)
        repaint (getRulerBarArea (barOf (newStep)));
}

void GrooveEditor::onActiveStepsChanged()
{
    // The cache is only marked stale here; it is rebuilt when next needed.
    cacheNeedsRefresh = true;
    repaint();
}

void GrooveEditor::clearSelection()
{
    try
    {
        // Read before clearing, so only a real change repaints; the owner is told of the empty
        // selection every time.
        const bool hadSelection = ! selectedSteps.empty() || lassoSelection.getNumSelected() > 0;
        selectedSteps.clear();
        lassoSelection.deselectAll();
        focusedStep = -1;
        if (owner != nullptr)
            owner->updateSelectionState ({});
        if (hadSelection)
        {
            cacheNeedsRefresh = true;
            repaint();
        }
    }
    catch (const std::exception& e)
    {
        // A failure is logged and not passed on.
        Pulsekin::logLine (juce::String ("ERROR: clearSelection failed: ") + e.what());
    }
}

void GrooveEditor::notifySelectionChanged()
{
    // Without an owner the change goes nowhere.
    if (owner != nullptr)
        owner->updateSelectionState (getSelectedSteps());
}
