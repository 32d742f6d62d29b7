/*
 * Checks two controls. The slider is fed by showCount with a step count, the groove's total and a
 * division. That call sets its value, maximum and tooltip range without firing onStepCountChanged;
 * only a value change made on the slider itself reaches that callback. stepCountText turns a count
 * into whole bars plus a remainder, named by the division. The combo box hands a popup request to
 * onBrowseRequested instead of opening its list.
 */
#include "components/ActiveStepsSlider.h"
#include "components/BrowserTriggerComboBox.h"

#include <gtest/gtest.h>

TEST (ActiveStepsSlider, ShowsTheCountThatPlaysOutOfItsRealRangeSilently)
{
    ActiveStepsSlider slider;
    std::vector<int> heard;
    slider.onStepCountChanged = [&] (int count) { heard.push_back (count); };

    slider.showCount (40, 64, 3);
    slider.showCount (10, 16, 2); // a division change: the value is the groove's, not the old one clamped
    EXPECT_EQ (slider.getMaximum(), 16.0);
    EXPECT_EQ (slider.getValue(), 10.0);
    EXPECT_TRUE (slider.getTooltip().contains ("(1-16)")) << slider.getTooltip();

    slider.showCount (30, 48, 7);
    EXPECT_EQ (slider.getTotalStepsForParadigm(), 48);
    EXPECT_EQ (slider.getValue(), 30.0);
    EXPECT_TRUE (slider.getTooltip().contains ("(1-48)"));
    EXPECT_TRUE (heard.empty()) << "showing what plays must not ask for a change";

    slider.setValue (20.0, juce::sendNotificationSync); // the user's move is told
    EXPECT_EQ (heard, std::vector<int> { 20 });
}

TEST (ActiveStepsSlider, ValueTextInBarsAndTheFamilyOfTheRest)
{
    struct Case { int steps, total, division; const char* text; };
    const Case cases[] = {
        { 16, 64, 3, "1 bar" }, { 64, 64, 3, "4 bars" }, { 17, 64, 3, "1 bar + 1 steps" },
        { 30, 48, 6, "2 bars + 6 triplets" }, { 7, 80, 10, "0 bars + 7 quintuplets" },
        { 30, 112, 13, "1 bar + 2 septuplets" }, { 40, 144, 16, "1 bar + 4 nonuplets" },
    };
    // Bars are a quarter of the total. A total of 64 gives 16 steps a bar, so 17 is one bar and 1
    // left. A total of 48 gives 12, so 30 is 2 bars and 6. A total of 112 gives 28, so 30 is 1 bar
    // and 2.
    for (const auto& c : cases)
        EXPECT_EQ (ActiveStepsSlider::stepCountText (c.steps, c.total, c.division), c.text) << c.steps << "/" << c.total;

    ActiveStepsSlider slider;
    slider.showCount (48, 48, 7);
    // The slider's text uses the total and division last shown. A total of 48 with division 7
    // names the remainder triplets, as division 6 does.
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
