/*
 * Drives a GrooveEditor in tests the way a user and its owner would. The constructor prepares the
 * processor, builds the grid on it and registers the fixture as the grid's owner. The helpers turn
 * step indices into synthetic mouse gestures at step centres, and the overrides record what the
 * grid reports back. setStep goes through the live groove editor rather than the grid, so a test
 * can set up steps without clicking.
 */
#pragma once

#include "components/GrooveEditor.h"
#include "components/GroupedBlockMicrotimingPanel.h"
#include "components/StepGridOwner.h"
#include "processor/TactwrightAudioProcessor.h"
#include "support/SyntheticMouse.h"

#include <memory>

// A step grid at the size the main panel gives it (1140 x 325), on a prepared processor, with an
// owner that records what the grid asks of it.
struct GridFixture : StepGridOwner
{
    TactwrightAudioProcessor processor;
    GroupedBlockMicrotimingPanel microtiming;
    // Declared after the processor it is built on, so it is destroyed before the processor.
    std::unique_ptr<GrooveEditor> grid;
    // Holds only the latest selection the grid reported; each report replaces the last.
    std::vector<int> reportedSelection;
    int groupRequests = 0;

    explicit GridFixture (int width = 1140, int height = 325)
    {
        processor.prepareToPlay (48000.0, 512);
        grid = std::make_unique<GrooveEditor> (processor);
        grid->setOwner (this);
        grid->setBounds (0, 0, width, height);
        grid->setVisible (true);
    }

    void updateSelectionState (const std::vector<int>& steps) override { reportedSelection = steps; }
    void createGroupedBlockFromSelection() override { ++groupRequests; }
    GroupedBlockMicrotimingPanel* getMicrotimingPanel() const noexcept override { return const_cast<GroupedBlockMicrotimingPanel*> (&microtiming); }

    LiveGrooveEditor& engine() { return *processor.getLiveGrooveEditor(); }

    void setStep (int step, float velocity, float timing)
    {
        engine().editStepWithUndo (step, velocity, timing);
        engine().commitEdit();
        // The refresh comes after the commit so the grid's cached view holds the edited step.
        grid->refreshDisplayCache();
    }

    juce::Point<float> centreOf (int step) { return grid->getStepHitBounds (step).getCentre(); }

    static juce::ModifierKeys left (int extra = 0) { return juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | extra); }

    void press (juce::Point<float> at, juce::ModifierKeys mods = left())
    {
        grid->mouseDown (syntheticMouseEvent (*grid, at, mods, 1, at));
    }

    void release (juce::Point<float> at, juce::Point<float> from, juce::ModifierKeys mods = left())
    {
        grid->mouseUp (syntheticMouseEvent (*grid, at, mods, 1, from));
    }

    void click (int step, int modifiers = 0)
    {
        const auto at = centreOf (step);
        press (at, left (modifiers));
        release (at, at, left (modifiers));
    }

    // A drag from a step's centre by (dx, dy), through the midpoint, released at the end.
    void drag (int step, float dx, float dy, int modifiers = 0)
    {
        const auto from = centreOf (step);
        const auto to = from + juce::Point<float> (dx, dy);
        press (from, left (modifiers));
        // Both drag events keep the press point as their origin, so the grid sees one gesture that
        // starts at the step's centre.
        grid->mouseDrag (syntheticMouseEvent (*grid, (from + to) / 2.0f, left (modifiers), 1, from));
        grid->mouseDrag (syntheticMouseEvent (*grid, to, left (modifiers), 1, from));
        release (to, from, left (modifiers));
    }
};
