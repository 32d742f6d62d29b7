#pragma once

#include "components/ParameterKnob.h"
#include "groove/GroupedBlock.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The grid's record of the active grouped block: which block is active, its step count and the
// tempo, and the largest subdivision count a 5 ms minimum note spacing allows. It keeps its knobs
// in step with the block but is never laid out: users edit blocks in the microtiming panel.
class GroupedBlockControlPanel : public juce::Component,
                                 public juce::SettableTooltipClient
{
public:
    GroupedBlockControlPanel();

    std::function<void (int id, int divisions)> onDivisionsChanged;
    std::function<void (int id, float tension)> onTensionChanged;
    std::function<void (int id, float rotationFraction)> onRotationChanged;
    std::function<void (int id)> onUngroup;

    void setActiveBlock (int id);
    void clearActiveBlock();
    int getActiveBlockId() const noexcept { return activeBlockId; }
    void setBlockContext (int stepCount, double newBpm);
    int getMaxDivisions() const noexcept;
    void setDivisions (int n);
    void loadBlock (const GroupedBlock& block);
    int getDivisions() const noexcept { return divisions; }

    // Knob position (0-1) to a subdivision count and back: the knob moves exponentially.
    int divisionsForPosition (float position) const noexcept;
    float positionForDivisions (int count) const noexcept;

    juce::String getDivisionCountText() const;
    juce::String getTimingText() const;

    ParameterKnob& getDivisionsKnob() noexcept { return divisionsKnob; }
    ParameterKnob& getTensionKnob() noexcept { return tensionKnob; }
    ParameterKnob& getRotationKnob() noexcept { return rotationKnob; }
    juce::TextButton& getUngroupButton() noexcept { return ungroupButton; }

private:
    void refreshLabels();
    double blockMilliseconds() const noexcept;

    ParameterKnob divisionsKnob, tensionKnob, rotationKnob;
    juce::TextButton ungroupButton { "Ungroup" };
    juce::Label divCountLabel { "DivCount", "8 divisions" };
    juce::Label timingInfoLabel { "TimingInfo", "62.5ms/note" };
    int activeBlockId = -1;
    bool isUpdatingFromBlock = false;
    int divisions = 8;
    int blockStepCount = 4;
    double bpm = 120.0;
    static constexpr int stepsPerBar = 16;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GroupedBlockControlPanel)
};
