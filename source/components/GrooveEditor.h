#pragma once

#include "components/DragTooltipComponent.h"
#include "components/GroupedBlockControlPanel.h"
#include "groove/GroupedBlock.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

class TactwrightAudioProcessor;
class StepGridOwner;
class StepLassoSelector;

// The step grid: the live groove as a row of step bars (height from velocity, shifted by timing,
// a dot for early or late steps), inactive steps dimmed, grouped blocks as one wide bar, the bar
// ruler with its playhead, the lock, the nudge strip and the timing-division chooser.
//
// It reads the live groove through the processor on every paint (one copy of the steps and one of
// the block list, then drawing from the copies) and writes every edit back through the processor
// or the live editor, so edits are undoable and reach playback. Message thread only.
class GrooveEditor : public juce::Component
{
public:
    explicit GrooveEditor (TactwrightAudioProcessor& processor);
    ~GrooveEditor() override;

    void setOwner (StepGridOwner* newOwner) noexcept { owner = newOwner; }

    //==============================================================================
    void refreshFromLiveEditor();
    void refreshDisplayCache();
    void markDisplayCacheDirty() noexcept { cacheNeedsRefresh = true; }
    void updatePlaybackPosition (double positionInSixteenths, bool playing);
    void onActiveStepsChanged();
    void clearSelection();
    std::vector<int> getSelectedSteps() const { return { selectedSteps.begin(), selectedSteps.end() }; }
    void resetTimingParadigmToSixteenths();
    int getTotalSteps() const;
    int gridStepsPerBar() const; // of the live groove: 16 on the sixteenth grid, 12 on eighth triplets
    int getActiveSteps() const;
    bool isDragging() const noexcept { return dragging; }
    bool isLocked() const noexcept { return grooveLocked; }
    int getCurrentStep() const noexcept { return currentStep; }
    int getFocusedStep() const noexcept { return focusedStep; }

    // Hit tests, in the grid's coordinates.
    int getStepAtPosition (juce::Point<int> position);
    int getGroupedBlockIdAtPosition (juce::Point<int> position);
    juce::Rectangle<float> getStepBounds (int step) const;
    // Where a free step's bar can be clicked (empty for a step in a block or out of range).
    juce::Rectangle<float> getStepHitBounds (int step);
    juce::Rectangle<int> getGridArea() const noexcept { return gridArea; }
    juce::Rectangle<float> getLockButtonBounds() const noexcept { return lockButtonBounds; }
    // The painted nudge button i (0-3: -10, -1, +1, +10 samples).
    juce::Rectangle<int> getNudgeButtonBounds (int index) const noexcept;
    // Where the ruler of bar i is drawn: the area a playhead move in that bar repaints.
    juce::Rectangle<int> getRulerBarArea (int barIndex) const noexcept;

    // Edits the mouse, the keys and the menus make.
    void nudgeSelection (int samples);
    void nudgeFocusedStep (bool left, int ticks);
    void applyTimingFromTemplate (const juce::String& name);
    void resetTimingOfSteps (const std::vector<int>& steps);
    void showStepTooltip (int step);
    void hideStepTooltip();

    // The right-button menu for the current selection: the items it offers, built as shown.
    juce::PopupMenu createContextMenu (std::vector<int>& menuSteps, int& menuBlockId, juce::StringArray& menuTemplates);
    void handleContextMenuResult (int result, const std::vector<int>& steps, int blockId, const juce::StringArray& templates);
    // Shows a menu and hands its result on; JUCE's asynchronous pop-up unless a test puts its own.
    std::function<void (const juce::PopupMenu&, juce::Point<int> screenPosition, std::function<void (int)>)> presentMenu;

    juce::ComboBox& getTimingParadigmSelector() noexcept { return timingParadigmSelector; }
    // The division the groove has now (an undo, a load), shown without changing anything.
    void showDivision (int division);
    juce::Label& getTimingInfoLabel() noexcept { return timingInfoLabel; }
    DragTooltipComponent& getDragTooltip() noexcept { return dragTooltip; }
    GroupedBlockControlPanel& getGroupedBlockPanel() noexcept { return groupedBlockPanel; }
    juce::LassoComponent<int>& getLasso() noexcept { return lasso; }
    juce::SelectedItemSet<int>& getLassoSelection() noexcept { return lassoSelection; }

    //==============================================================================
    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    bool keyPressed (const juce::KeyPress& key) override;

    // The timing-division items: ids 1-17, their texts and the division each chooses.
    struct DivisionItem
    {
        int id;
        const char* text;
        bool separatorBefore;
        int division;
    };
    static const std::vector<DivisionItem>& divisionItems();

private:
    friend class StepLassoSelector;

    struct StepDisplayEntry
    {
        float velocity = 0.8f;
        juce::Rectangle<float> bounds;
        float timing = 0.0f;
        float offsetPx = 0.0f;
        int stepIndex = 0;
        juce::Rectangle<float> hitBounds;
        juce::Colour colour;
        float alpha = 0.9f;
        bool isActive = true;
        bool isSelected = false;
        bool isFreeStep = true;
    };

    // The live groove as the grid reads it: one copy per paint or hit test.
    struct GrooveView
    {
        bool valid = false;
        int stepsPerBar = 16;
        int total = 64;
        int active = 64;
        std::vector<float> velocities, timings;
        std::vector<GroupedBlock> blocks;
    };
    GrooveView readGroove() const;
    std::vector<GroupedBlock> copyBlocks() const;

    void buildTimingControls();
    void timingParadigmChanged();
    void updateTimingInfoLabel();
    void notifySelectionChanged();

    // Painting, one layer each.
    void drawBackground (juce::Graphics& g);
    void renderBackground (juce::Graphics& g) const;
    void drawBarBands (juce::Graphics& g) const;
    void drawRuler (juce::Graphics& g) const;
    void drawLockButton (juce::Graphics& g);
    void drawNudgeButtons (juce::Graphics& g) const;
    void drawSteps (juce::Graphics& g) const;
    void drawSelection (juce::Graphics& g) const;
    void drawGroupedBlocks (juce::Graphics& g, const std::vector<GroupedBlock>& blocks) const;
    juce::Rectangle<float> blockRectangle (const GroupedBlock& block, int totalSteps) const noexcept;
    struct BarGeometry
    {
        float x, width, top, height;
    };
    BarGeometry barGeometry (const StepDisplayEntry& entry) const noexcept;

    // Mouse handling, by what was hit.
    bool handleStripClick (const juce::MouseEvent& e);
    void beginBlockClick (const juce::MouseEvent& e, const GroupedBlock& block);
    void beginStepClick (const juce::MouseEvent& e, int step);
    void beginLasso (const juce::MouseEvent& e);
    void beginDrag (const juce::MouseEvent& e, const std::set<int>& steps);
    void applyPendingEdits();
    void showContextMenu (const juce::MouseEvent& e);
    void assignBlockPanelCallbacks();
    void repaintPlayheadChange (int previousStep, int newStep);

    TactwrightAudioProcessor& processor;
    StepGridOwner* owner = nullptr;

    juce::SelectedItemSet<int> lassoSelection;
    juce::ComboBox timingParadigmSelector;
    juce::Label timingInfoLabel { "TimingInfo", "Steps per bar: 16" };
    int currentDivision = 3;

    bool dragging = false;
    juce::Point<int> mouseDownPosition, lastDragPosition;
    std::map<int, float> initialVelocities, initialTimings;
    std::map<int, std::pair<float, float>> pendingEdits;
    int precisionMode = 0;

    mutable std::recursive_mutex cacheMutex;
    std::vector<StepDisplayEntry> displayCache;
    bool cacheNeedsRefresh = true;
    bool cacheValid = false;
    float cachedStepWidth = 0.0f;

    std::unique_ptr<StepLassoSelector> lassoSource;
    juce::LassoComponent<int> lasso;

    juce::Rectangle<int> gridArea { 0, 0, 800, 400 };
    const int stepsPerBar = 16;
    const int numBars = 4;
    int viewStartStep = 0;
    int viewStepCount = 64;
    std::set<int> selectedSteps;
    int focusedStep = -1;
    int hoveredStep = -1;
    bool isPlaying = false;
    int currentStep = -1;

    DragTooltipComponent dragTooltip;
    GroupedBlockControlPanel groupedBlockPanel;
    bool grooveLocked = false;
    juce::Rectangle<float> lockButtonBounds;
    bool lassoActive = false;
    juce::Point<int> lastMousePosition { -1, -1 };
    juce::Image backgroundCache;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GrooveEditor)
};
