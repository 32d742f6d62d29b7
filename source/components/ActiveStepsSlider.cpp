/*
 * Shows a groove's active step count on a horizontal slider that has no text box. showCount
 * silently sets the range, tooltip and value, while a user's move goes through valueChanged to
 * onStepCountChanged. The value text uses the total and division last given to showCount.
 */
#include "components/ActiveStepsSlider.h"

#include "groove/TimingDivision.h"

ActiveStepsSlider::ActiveStepsSlider() : juce::Slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox) {}

void ActiveStepsSlider::showCount (int activeSteps, int totalSteps, int division)
{
    totalSteps = juce::jmax (1, totalSteps);
    currentDivision = division;
    currentActiveSteps = juce::jlimit (1, totalSteps, activeSteps);
    // Range and tooltip are rebuilt only when the total or the slider's maximum differs, so
    // repeated calls with the same total just move the thumb.
    if (totalSteps != totalStepsForParadigm || juce::roundToInt (getMaximum()) != totalSteps)
    {
        totalStepsForParadigm = totalSteps;
        setRange (1.0, totalSteps, 1.0); // keeps the value in range without telling anyone

        setTooltip (tooltipFor (totalSteps));
    }
    setValue (currentActiveSteps, juce::dontSendNotification);
    repaint();
}

juce::String ActiveStepsSlider::tooltipFor (int totalSteps)
{
    return "Active Steps - Controls how many steps in the groove are active (1-" + juce::String (totalSteps)
           + "). Adjust this to create patterns of different lengths or odd time signatures.";
}

void ActiveStepsSlider::valueChanged()
{
    currentActiveSteps = static_cast<int> (getValue());
    if (onStepCountChanged)
        onStepCountChanged (currentActiveSteps);
}

juce::String ActiveStepsSlider::getTextFromValue (double value)
{
    // Rendering a value also records it as the current count.
    currentActiveSteps = static_cast<int> (value);
    return stepCountText (currentActiveSteps, totalStepsForParadigm, currentDivision);
}

juce::String ActiveStepsSlider::stepCountText (int activeSteps, int totalSteps, int division)
{
    // Steps per bar is a quarter of the total, at least 1. For example, 20 of 64 steps at division
    // 3 gives 16 per bar, so 1 bar and a rest of 4, which reads "1 bar + 4 steps".
    const int per = juce::jmax (1, totalSteps / 4);
    const int bars = activeSteps / per;
    const int rest = activeSteps % per;

    auto text = juce::String (bars) + " bar" + (bars != 1 ? "s" : "");
    if (rest > 0)
    {
        // Divisions 6-8, 10-12, 13-15 and 16-18 name a tuplet family. Any other division,
        // including 9, falls back to plain steps.
        const char* family = division >= 6 && division <= 8     ? " triplets"
                             : division >= 10 && division <= 12 ? " quintuplets"
                             : division >= 13 && division <= 15 ? " septuplets"
                             : division >= 16 && division <= 18 ? " nonuplets"
                                                                : " steps";
        text << " + " << rest << family;
    }
    return text;
}
