/*
 * Builds one row of controls for how incoming MIDI is grooved: a mode chooser and three amount
 * bars. Each control is bound through a JUCE parameter attachment to one of the processor's
 * input-groove parameters, so values move both ways without code here. The mode chooser's change
 * handler and the constructor both call showMode, which reads the processor's grooving state and
 * dims or undims the three bars. resized puts the chooser on the left 30% and splits the rest into
 * three equal bars with 8 px gaps.
 */
#include "editor/InputGroovePanel.h"

#include "components/Palette.h"
#include "processor/TactwrightAudioProcessor.h"

InputGroovePanel::InputGroovePanel (TactwrightAudioProcessor& p) : processor (p)
{
    setName ("InputGroovePanel");
    auto& parameters = processor.getInputGrooveParameters();

    mode.setName ("PlaybackMode");
    // Items get ids from 1 in the parameter's choice order, which the attachment relies on when it
    // maps the parameter's index to an item.
    mode.addItemList (parameters.modeParameter().choices, 1);
    mode.setColour (juce::ComboBox::backgroundColourId, Palette::atAlpha (Palette::surface, 0.9));
    mode.setTooltip ("Generate: Pulsekin plays the groove's own drum note and ignores incoming MIDI.\n"
                     "Groove the input: the MIDI coming into Pulsekin (drums, bass, keys) passes through with the groove's feel, "
                     "moved by Quantize, Timing and Velocity. It is delayed by one step of the groove's grid, which Pulsekin "
                     "reports to the host as latency so the host lines it up.");
    // The attachment sets the chooser from the parameter's current value, so the chooser shows the
    // saved mode from the start.
    modeAttachment = std::make_unique<juce::ComboBoxParameterAttachment> (parameters.modeParameter(), mode);
    // showMode reads the processor rather than the chooser, so the dimming follows the mode the
    // processor reports.
    mode.onChange = [this] { showMode(); };

    quantize.setTooltip ("Groove the input: how far each note moves toward its nearest line of the groove's grid (0% leaves it, 100% puts it on the line). Ctrl-click: 100%.");
    timing.setTooltip ("Groove the input: how far each note then moves toward the groove's own timing of that step (its swing and push or drag). Ctrl-click: 100%.");
    velocity.setTooltip ("Groove the input: how far each note's velocity moves toward the groove's velocity of that step. Ctrl-click: 100%.");
    // Each attachment takes over its bar's range and value, so no setRange or setValue is needed
    // here.
    quantizeAttachment = std::make_unique<juce::SliderParameterAttachment> (parameters.quantizeParameter(), quantize);
    timingAttachment = std::make_unique<juce::SliderParameterAttachment> (parameters.timingParameter(), timing);
    velocityAttachment = std::make_unique<juce::SliderParameterAttachment> (parameters.velocityParameter(), velocity);

    for (auto* bar : { &quantize, &timing, &velocity })
    {
        bar->showCaptionWithValue(); // the attachments brought their own value text
        addAndMakeVisible (*bar);
    }
    addAndMakeVisible (mode);
    // Called once here because the attachment selected the starting mode before the change handler
    // existed.
    showMode();
}

InputGroovePanel::~InputGroovePanel() = default;

void InputGroovePanel::showMode()
{
    // When not grooving, the bars stay enabled and still edit their parameters; they are only
    // drawn at 45% opacity.
    const bool grooving = processor.isGroovingInput();
    for (auto* bar : { &quantize, &timing, &velocity })
        bar->setAlpha (grooving ? 1.0f : 0.45f);
}

void InputGroovePanel::resized()
{
    auto area = getLocalBounds();
    const int gap = 8;
    // Example: width 600 gives the chooser 180 px and leaves 420; each bar is then (420 - 24) / 3
    // = 132 px. Any remainder of the division stays unused at the right.
    mode.setBounds (area.removeFromLeft (juce::roundToInt (area.getWidth() * 0.3)));
    const int barWidth = (area.getWidth() - 3 * gap) / 3;
    for (auto* bar : { &quantize, &timing, &velocity })
    {
        area.removeFromLeft (gap);
        bar->setBounds (area.removeFromLeft (barWidth));
    }
}
