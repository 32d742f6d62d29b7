// The mode and amount controls, driven as the user drives them, and heard in what plays.

#include "editor/GrooveUI.h"
#include "support/GroovedInputHost.h"
#include "support/SyntheticMouse.h"

#include <gtest/gtest.h>

namespace
{
// Builds a processor as if hosted by the given wrapper. The type is reset to undefined afterwards
// so processors created later in the run are not built as that type.
std::unique_ptr<TactwrightAudioProcessor> makeProcessorOfType (juce::AudioProcessor::WrapperType type)
{
    juce::AudioProcessor::setTypeOfNextNewPlugin (type);
    auto processor = std::make_unique<TactwrightAudioProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    return processor;
}

// Every visible child of the panel other than `control`, which must not overlap any of them.
void expectClearOfEveryOtherControl (GrooveUI& panel, juce::Component& control)
{
    // Tooltip windows are children of the panel but not controls, so they are skipped along with
    // hidden children.
    for (auto* other : panel.getChildren())
        if (other != &control && other->isVisible() && dynamic_cast<juce::TooltipWindow*> (other) == nullptr)
            EXPECT_FALSE (control.getBounds().intersects (other->getBounds())) << "overlaps " << other->getName() << " "
                                                                                 << other->getBounds().toString();
}
} // namespace

TEST (InputGroovePanel, FitsBesideEveryControlInThePlugInAndTheStandaloneWindows)
{
    // Both wrapper types are checked because only the Standalone panel adds a transport bar, which
    // the input controls must also clear.
    for (const auto type : { juce::AudioProcessor::wrapperType_VST3, juce::AudioProcessor::wrapperType_Standalone })
    {
        auto processor = makeProcessorOfType (type);
        GrooveUI panel (processor.get());
        panel.setBounds (0, 0, 1200, 700);
        auto* controls = panel.getInputGroovePanel();
        ASSERT_NE (controls, nullptr);
        EXPECT_TRUE (controls->isVisible());
        // On a 1200 by 700 panel the controls sit at x 355, y 51, 490 wide and 22 high.
        EXPECT_EQ (controls->getBounds(), juce::Rectangle<int> (355, 51, 490, 22));
        expectClearOfEveryOtherControl (panel, *controls);
        EXPECT_EQ (panel.getTransportBar() != nullptr, type == juce::AudioProcessor::wrapperType_Standalone);

        // Every child must fit inside the controls' local bounds, and its tooltip is read through
        // TooltipClient.
        for (auto* child : controls->getChildren())
        {
            EXPECT_TRUE (controls->getLocalBounds().contains (child->getBounds())) << child->getName();
            EXPECT_FALSE (dynamic_cast<juce::TooltipClient*> (child)->getTooltip().isEmpty()) << child->getName();
        }
    }
}

TEST (InputGroovePanel, ChoosingTheModeAndDraggingTimingChangeWhatPlays)
{
    GroovedInputHost host;
    // The host grooves with swing 0.3, the factor used in the expected shift below.
    host.useSwingGroove (0.3f);
    GrooveUI panel (&host.processor);
    panel.setBounds (0, 0, 1200, 700);
    auto& controls = *panel.getInputGroovePanel();
    EXPECT_EQ (controls.quantizeBar().getTextFromValue (100.0), "Quantize 100%");
    // The timing bar is dimmed (alpha below 1) in Generate mode and is drawn fully opaque once
    // input is grooved.
    EXPECT_LT (controls.timingBar().getAlpha(), 1.0f) << "dimmed in Generate";

    // Index 1 switches to grooving the host's input. After the 50 ms loop the processor reports
    // it, with one sixteenth of latency.
    controls.modeChooser().setSelectedItemIndex (1, juce::sendNotificationSync);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    ASSERT_TRUE (host.processor.isGroovingInput());
    EXPECT_EQ (host.processor.getLatencySamples(), GroovedInputHost::samplesPerSixteenth);
    EXPECT_FLOAT_EQ (controls.timingBar().getAlpha(), 1.0f);

    // Timing dragged from full to the bar's middle.
    auto& bar = controls.timingBar();
    const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
    // Drags from 2 px inside the bar's right end to its middle; every event carries from as its
    // mouse-down position, as in a real drag.
    const juce::Point<float> from ((float) bar.getWidth() - 2.0f, 10.0f), to ((float) bar.getWidth() / 2.0f, 10.0f);
    bar.mouseDown (syntheticMouseEvent (bar, from, left, 1, from));
    bar.mouseDrag (syntheticMouseEvent (bar, to, left, 1, from));
    bar.mouseUp (syntheticMouseEvent (bar, to, left, 1, from));
    const float timing = host.processor.getInputGrooveParameters().timingParameter().get();
    // The middle of the bar should read about 50, within 2.
    EXPECT_NEAR (timing, 50.0f, 2.0f);

    std::vector<TimedMessage> input;
    // Four notes (number 38) on steps 16 to 19, 6000 samples apart and each 100 samples long.
    for (int step = 16; step < 20; ++step)
    {
        input.push_back (noteAt (step * 6000, 38));
        input.push_back (noteOffAt (step * 6000 + 100, 38));
    }
    const auto ons = noteOnsIn (host.play (input, 24 * 6000, 512));
    ASSERT_EQ (ons.size(), 4u);
    // Shift = 0.3 × timing / 100 × 6000; at timing 50 that is 0.3 × 0.5 × 6000 = 900 samples. Even
    // step 16 stays put, while odd steps 17 and 19 move.
    const auto shifted = juce::roundToInt (0.3 * timing / 100.0 * 6000.0);
    EXPECT_EQ (ons[0].sample, 16 * 6000);
    EXPECT_EQ (ons[1].sample, 17 * 6000 + shifted);
    EXPECT_EQ (ons[3].sample, 19 * 6000 + shifted);

    // Automation from the host moves the window's controls.
    auto& mode = host.processor.getInputGrooveParameters().modeParameter();
    // A normalised value of 0 selects Generate. The 100 ms loop lets the change reach the chooser,
    // which then dims the bar again.
    mode.setValueNotifyingHost (0.0f);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    EXPECT_EQ (controls.modeChooser().getText(), "Generate");
    EXPECT_LT (controls.timingBar().getAlpha(), 1.0f);
}
