#include "components/ActiveStepsSlider.h"
#include "components/BrowserTriggerComboBox.h"

#include <gtest/gtest.h>

TEST (ActiveStepsSlider, ReRangesForTheDivisionAndTellsTheClampedCount)
{
    ActiveStepsSlider slider;
    slider.setRange (1.0, 64.0, 1.0);
    slider.setValue (64.0, juce::dontSendNotification);
    std::vector<int> heard;
    slider.onStepCountChanged = [&] (int count) { heard.push_back (count); };

    slider.updateFromTimingParadigm (7); // 1/8 triplets: 12 per bar
    EXPECT_EQ (slider.getTotalStepsForParadigm(), 48);
    EXPECT_EQ (slider.getMaximum(), 48.0);
    EXPECT_EQ (slider.getValue(), 48.0);
    EXPECT_EQ (heard, std::vector<int> { 48 }) << "the listener must hear the clamped count";

    slider.updateFromTimingParadigm (3); // back to sixteenths: nothing to clamp
    EXPECT_EQ (slider.getMaximum(), 64.0);
    EXPECT_EQ (heard.size(), 1u);
}

TEST (ActiveStepsSlider, ValueTextInBarsAndTheFamilyOfTheRest)
{
    struct Case { int steps, total, division; const char* text; };
    const Case cases[] = {
        { 16, 64, 3, "1 bar" }, { 64, 64, 3, "4 bars" }, { 17, 64, 3, "1 bar + 1 steps" },
        { 30, 48, 6, "2 bars + 6 triplets" }, { 7, 80, 10, "0 bars + 7 quintuplets" },
        { 30, 112, 13, "1 bar + 2 septuplets" }, { 40, 144, 16, "1 bar + 4 nonuplets" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (ActiveStepsSlider::stepCountText (c.steps, c.total, c.division), c.text) << c.steps << "/" << c.total;

    ActiveStepsSlider slider;
    slider.updateFromTimingParadigm (7);
    EXPECT_EQ (slider.getTextFromValue (30.0), "2 bars + 6 triplets");
}

TEST (BrowserTriggerComboBox, AClickBrowsesInsteadOfListing)
{
    BrowserTriggerComboBox box;
    box.addItem ("One", 1);
    int browsed = 0;
    box.onBrowseRequested = [&] { ++browsed; };
    box.showPopup();
    EXPECT_EQ (browsed, 1);
    EXPECT_FALSE (box.isPopupActive());
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0) << "no menu was opened";

    BrowserTriggerComboBox silent; // no callback: nothing happens
    silent.addItem ("One", 1);
    silent.showPopup();
    EXPECT_FALSE (silent.isPopupActive());
}
