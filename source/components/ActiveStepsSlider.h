#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The number of active steps: four bars of the timing division's steps, with a value text in bars
// and remaining steps named after the tuplet family.
class ActiveStepsSlider : public juce::Slider
{
public:
    ActiveStepsSlider();

    std::function<void (int)> onStepCountChanged;

    // Re-ranges to 1 ... four bars of the division; a value beyond the new range is pulled in with
    // notification, so whoever listens hears the clamped count.
    void updateFromTimingParadigm (int division);

    void valueChanged() override;
    juce::String getTextFromValue (double value) override;

    int getTotalStepsForParadigm() const noexcept { return totalStepsForParadigm; }

    // The text for a count at a division, e.g. 30 at 1/8 triplets: "2 bars + 6 triplets".
    static juce::String stepCountText (int activeSteps, int totalSteps, int division);

private:
    int totalStepsForParadigm = 64;
    int currentActiveSteps = 64;
    int currentDivision = 3;
};
