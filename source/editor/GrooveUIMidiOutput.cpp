// The panel's external MIDI output controls and their wiring to the processor's device operations.

#include "editor/GrooveUI.h"

#include "components/Palette.h"
#include "processor/TactwrightAudioProcessor.h"

// Creates the MIDI output controls and makes them visible. When a processor exists it wires them
// to it, then fills the device list. The handlers are attached before the list is filled and
// before the final asynchronous selections, so those selections reach the processor.
void GrooveUI::createMidiOutputControls()
{
    midiOutputEnabledToggle = std::make_unique<juce::ToggleButton> ("MIDI Out");
    midiOutputEnabledToggle->setName ("MIDI Out");
    midiOutputEnabledToggle->setTooltip ("Enable/disable external MIDI output to hardware devices");
    // Starts unticked without notifying; it is synced from the processor only when a device
    // selection changes.
    midiOutputEnabledToggle->setToggleState (false, juce::dontSendNotification);

    midiDeviceSelector = std::make_unique<juce::ComboBox>();
    midiDeviceSelector->setName ("MidiDeviceSelector");
    midiDeviceSelector->setTooltip ("Select MIDI output device for external hardware");

    // Each starts at the bottom of its range; the base note then moves to 36 with a notification.
    const auto slider = [] (std::unique_ptr<juce::Slider>& target, const char* name, const char* tooltip, double min, double max)
    {
        target = std::make_unique<juce::Slider> (juce::Slider::LinearBar, juce::Slider::TextBoxLeft);
        target->setName (name);
        target->setTooltip (tooltip);
        // A step of 1.0 keeps values whole, so the (int) casts in the handlers lose nothing.
        target->setRange (min, max, 1.0);
        target->setValue (min, juce::dontSendNotification);
    };
    slider (midiChannelSlider, "MidiChannel", "MIDI channel for external output (1-16)", 1.0, 16.0);
    slider (midiBaseNoteSlider, "MidiBaseNote", "Base MIDI note for drum mapping (0-127, default 36=C2)", 0.0, 127.0);

    const auto label = [] (std::unique_ptr<juce::Label>& target, const char* name, const char* text, juce::Colour colour)
    {
        target = std::make_unique<juce::Label> (name, text);
        target->setFont (Palette::font (10.0f));
        target->setColour (juce::Label::textColourId, colour);
    };
    label (midiOutputLabel, "MidiOutputLabel", "MIDI Output", Palette::textBright);
    label (midiChannelLabel, "MidiChannelLabel", "Channel", Palette::textDim);
    label (midiBaseNoteLabel, "MidiBaseNoteLabel", "Base Note", Palette::textDim);

    for (auto* component : std::initializer_list<juce::Component*> { midiOutputEnabledToggle.get(), midiDeviceSelector.get(),
                                                                    midiChannelSlider.get(), midiBaseNoteSlider.get(), midiOutputLabel.get(),
                                                                    midiChannelLabel.get(), midiBaseNoteLabel.get() })
        addAndMakeVisible (*component);

    // Without a processor the controls still appear but do nothing, and the device list holds only
    // "None" and the disabled placeholder.
    if (processorRef != nullptr)
    {
        midiOutputEnabledToggle->onClick = [this] { processorRef->setMidiOutputEnabled (midiOutputEnabledToggle->getToggleState()); };
        midiDeviceSelector->onChange = [this]
        {
            // Devices are chosen by their shown text. "None" closes the device, and any other text
            // opens the device of that name. Empty text, meaning nothing is selected, does
            // nothing.
            const auto text = midiDeviceSelector->getText();
            if (text == "None")
                processorRef->closeMidiOutputDevice();
            else if (text.isNotEmpty())
                processorRef->setMidiOutputDevice (text);
            // Re-read from the processor after the device call rather than kept as clicked. No
            // notification is sent, so onClick does not fire.
            midiOutputEnabledToggle->setToggleState (processorRef->isMidiOutputEnabled(), juce::dontSendNotification);
        };
        midiChannelSlider->onValueChange = [this] { processorRef->setMidiOutputChannel ((int) midiChannelSlider->getValue()); };
        midiBaseNoteSlider->onValueChange = [this] { processorRef->setMidiBaseNote ((int) midiBaseNoteSlider->getValue()); };
    }

    // "None" is always id 1 and ports follow from id 2. For example, three ports take ids 2, 3 and
    // 4.
    midiDeviceSelector->addItem ("None", 1);
    const auto ports = processorRef != nullptr ? processorRef->getAvailableMidiOutputNames() : juce::StringArray();
    int id = 2;
    for (const auto& name : ports)
        midiDeviceSelector->addItem (name, id++);
    if (ports.isEmpty())
    {
        // A list holding only "None" would not say why.
        midiDeviceSelector->addItem (noMidiOutputPortText, id);
        // With no ports, id is still 2, so the placeholder takes id 2 and is disabled so it cannot
        // be picked.
        midiDeviceSelector->setItemEnabled (id, false);
        midiDeviceSelector->setTooltip ("No MIDI output port was found on this computer. Connect a MIDI device or create a "
                                        "virtual port, then open the window again.");
    }

    // Reported asynchronously, so shortly after opening the device is closed and the base note is 36.
    midiDeviceSelector->setSelectedId (1, juce::sendNotificationAsync);
    // The base note slider was set to 0 without notification, so this async change to 36 is what
    // first sends a base note to the processor.
    midiBaseNoteSlider->setValue (36.0, juce::sendNotificationAsync);
}
