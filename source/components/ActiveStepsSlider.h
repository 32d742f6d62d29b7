#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The number of active steps out of the groove's steps, with a value text in bars and remaining
// steps named after the tuplet family. A user's move is told through onStepCountChanged.
class ActiveStepsSlider : public juce::Slider
{
public:
    ActiveStepsSlider();

    std::function<void (int)> onStepCountChanged;

    // Shows the count that plays out of the steps there are, and says that range in its tooltip.
    // Silent: the groove already holds this count, so nobody needs telling.
    void showCount (int activeSteps, int totalSteps, int division);

    void valueChanged() override;
    juce::String getTextFromValue (double value) override;

    int getTotalStepsForParadigm() const noexcept { return totalStepsForParadigm; }

    static juce::String tooltipFor (int totalSteps);

    // The text for a count at a division, e.g. 30 at 1/8 triplets: "2 bars + 6 triplets".
    static juce::String stepCountText (int activeSteps, int totalSteps, int division);

private:
    int totalStepsForParadigm = 64;
    int currentActiveSteps = 64;
    int currentDivision = 3;
};
