#include "components/ActiveStepsSlider.h"

#include "groove/TimingDivision.h"

ActiveStepsSlider::ActiveStepsSlider() : juce::Slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox) {}

void ActiveStepsSlider::updateFromTimingParadigm (int division)
{
    currentDivision = division;
    totalStepsForParadigm = 4 * Pulsekin::stepsPerBarFor (division);

    // setRange would clamp the value silently, and whoever listens (the processor) would keep the
    // old count: the value is pulled in with notification first, while the old range still holds.
    if (getValue() > totalStepsForParadigm)
        setValue (totalStepsForParadigm, juce::sendNotificationSync);
    setRange (1.0, totalStepsForParadigm, 1.0);
    if (getValue() < 1.0)
        setValue (1.0, juce::sendNotificationSync);

    currentActiveSteps = currentActiveSteps > 0 ? juce::jmin (totalStepsForParadigm, currentActiveSteps) : 1;
    repaint();
}

void ActiveStepsSlider::valueChanged()
{
    currentActiveSteps = static_cast<int> (getValue());
    if (onStepCountChanged)
        onStepCountChanged (currentActiveSteps);
}

juce::String ActiveStepsSlider::getTextFromValue (double value)
{
    currentActiveSteps = static_cast<int> (value);
    return stepCountText (currentActiveSteps, totalStepsForParadigm, currentDivision);
}

juce::String ActiveStepsSlider::stepCountText (int activeSteps, int totalSteps, int division)
{
    const int per = juce::jmax (1, totalSteps / 4);
    const int bars = activeSteps / per;
    const int rest = activeSteps % per;

    auto text = juce::String (bars) + " bar" + (bars != 1 ? "s" : "");
    if (rest > 0)
    {
        const char* family = division >= 6 && division <= 8     ? " triplets"
                             : division >= 10 && division <= 12 ? " quintuplets"
                             : division >= 13 && division <= 15 ? " septuplets"
                             : division >= 16 && division <= 18 ? " nonuplets"
                                                                : " steps";
        text << " + " << rest << family;
    }
    return text;
}
