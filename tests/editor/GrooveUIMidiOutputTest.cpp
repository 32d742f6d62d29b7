/*
 * Exercises the groove panel's MIDI output controls against a processor that talks to a recording
 * fake of the system's MIDI ports. Each test builds a PanelWithPorts fixture, whose processor
 * shares the fake ports with the test so ports can be removed or counted. The test then opens the
 * panel and finds its device selector, MIDI Out toggle, channel and base-note sliders by component
 * name. Selections are sent synchronously so the processor can be checked at once, while
 * pumpMessages lets queued work such as the panel's post-opening reset run first.
 */
#include "diagnostics/DiagnosticLog.h"
#include "editor/TactwrightEditor.h"
#include "processor/TactwrightAudioProcessor.h"
#include "support/ComponentLookup.h"
#include "support/RecordingMidiPorts.h"

#include <gtest/gtest.h>

namespace
{
struct PanelWithPorts
{
    // The fake lists two outputs, "Drum Machine" and "Synth". It must be declared before processor
    // because members are initialised in declaration order and processor is built from ports.
    std::shared_ptr<RecordingMidiPorts> ports = std::make_shared<RecordingMidiPorts> (juce::StringArray { "Drum Machine", "Synth" });
    TactwrightAudioProcessor processor { ports };
    // Stays empty until open(), so the control accessors below must not be called before it.
    std::unique_ptr<GrooveUI> panel;

    juce::ComboBox& devices() { return *childNamedAs<juce::ComboBox> (*panel, "MidiDeviceSelector"); }
    juce::ToggleButton& toggle() { return *childNamedAs<juce::ToggleButton> (*panel, "MIDI Out"); }
    juce::Slider& channel() { return *childNamedAs<juce::Slider> (*panel, "MidiChannel"); }
    juce::Slider& baseNote() { return *childNamedAs<juce::Slider> (*panel, "MidiBaseNote"); }

    void open()
    {
        // The panel is built only here so a test can set processor state first and then see what
        // opening does to it.
        panel = std::make_unique<GrooveUI> (&processor);
        panel->setBounds (0, 0, 1200, 700);
    }
};

// Runs the message loop for 30 ms so updates posted asynchronously by the panel or processor
// arrive before the assertions.
void pumpMessages() { juce::MessageManager::getInstance()->runDispatchLoopUntil (30); }
} // namespace

TEST (MainPanelMidiOutput, OpeningClosesTheDeviceAndSetsBaseNote36ButKeepsTheChannel)
{
    PanelWithPorts fixture;
    fixture.processor.setMidiOutputChannel (7);
    fixture.processor.setMidiBaseNote (40);
    // A device is already open before the panel exists, so the test can show that opening the
    // panel closes it.
    ASSERT_TRUE (fixture.processor.hasOpenMidiOutputDevice());

    fixture.open();
    juce::StringArray items;
    for (int i = 0; i < fixture.devices().getNumItems(); ++i)
        items.add (fixture.devices().getItemText (i) + "#" + juce::String (fixture.devices().getItemId (i)));
    // Item IDs start at 1 for "None", and each port gets its list index plus 2, so "Synth", the
    // second port, is ID 3.
    EXPECT_EQ (items, (juce::StringArray { "None#1", "Drum Machine#2", "Synth#3" }));

    // The close and reset only happen once messages are pumped: base note 40 becomes 36, while
    // channel 7 is kept.
    pumpMessages();
    EXPECT_FALSE (fixture.processor.hasOpenMidiOutputDevice());
    EXPECT_FALSE (fixture.processor.isMidiOutputEnabled());
    EXPECT_EQ (fixture.processor.getMidiBaseNote(), 36);
    EXPECT_EQ (fixture.processor.getMidiOutputChannel(), 7);
    EXPECT_FALSE (fixture.toggle().getToggleState());
}

TEST (MainPanelMidiOutput, ControlsDriveTheProcessorsDevice)
{
    PanelWithPorts fixture;
    fixture.open();
    pumpMessages();

    // Choosing ID 3 opens "Synth", switches output on and ticks the toggle in one step.
    fixture.devices().setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (fixture.processor.getMidiOutputDeviceName(), "Synth");
    EXPECT_TRUE (fixture.processor.isMidiOutputEnabled());
    EXPECT_TRUE (fixture.toggle().getToggleState());

    // Unticking the toggle disables output but leaves the device open.
    fixture.toggle().triggerClick();
    pumpMessages();
    EXPECT_FALSE (fixture.processor.isMidiOutputEnabled());
    EXPECT_TRUE (fixture.processor.hasOpenMidiOutputDevice());

    fixture.channel().setValue (10.0, juce::sendNotificationSync);
    fixture.baseNote().setValue (38.0, juce::sendNotificationSync);
    EXPECT_EQ (fixture.processor.getMidiOutputChannel(), 10);
    EXPECT_EQ (fixture.processor.getMidiBaseNote(), 38);

    // Selecting "None" (ID 1) closes the device, and the fake then counts zero open ports.
    fixture.devices().setSelectedId (1, juce::sendNotificationSync);
    EXPECT_FALSE (fixture.processor.hasOpenMidiOutputDevice());
    EXPECT_EQ (fixture.ports->openPortsNow(), 0);
}

TEST (MainPanelMidiOutput, ADeviceThatHasGoneDisablesOutput)
{
    PanelWithPorts fixture;
    fixture.open();
    pumpMessages();
    fixture.devices().setSelectedId (2, juce::sendNotificationSync);
    ASSERT_TRUE (fixture.processor.isMidiOutputEnabled());

    // The port disappears after the list was filled, so "Synth" is still offered as ID 3. Choosing
    // it fails to open, output goes off, and the log line is caught by the capture declared next.
    fixture.ports->removePort ("Synth");
    const Pulsekin::ScopedDiagnosticCapture capture;
    fixture.devices().setSelectedId (3, juce::sendNotificationSync);
    EXPECT_FALSE (fixture.processor.isMidiOutputEnabled());
    EXPECT_FALSE (fixture.processor.hasOpenMidiOutputDevice());
    EXPECT_FALSE (fixture.toggle().getToggleState());
    EXPECT_TRUE (capture.getText().contains ("MIDI device not found: Synth\n"));
}

TEST (MainPanelMidiOutput, AMachineWithoutPortsSaysSo)
{
    PanelWithPorts fixture;
    // Replacing fixture.ports does not touch fixture.processor, which keeps its two-port fake;
    // only the local processor below sees the empty list.
    fixture.ports = std::make_shared<RecordingMidiPorts> (juce::StringArray());
    TactwrightAudioProcessor processor { fixture.ports };
    GrooveUI panel (&processor);
    auto& devices = *childNamedAs<juce::ComboBox> (panel, "MidiDeviceSelector");
    // With no ports the list holds "None" plus a disabled placeholder entry, and the tooltip
    // explains why.
    ASSERT_EQ (devices.getNumItems(), 2);
    EXPECT_EQ (devices.getItemText (0), "None");
    EXPECT_EQ (devices.getItemText (1), GrooveUI::noMidiOutputPortText);
    EXPECT_FALSE (devices.isItemEnabled (devices.getItemId (1)));
    EXPECT_TRUE (devices.getTooltip().contains ("No MIDI output port was found"));

    fixture.open(); // with ports: listed as they are, no such entry
    EXPECT_EQ (fixture.devices().getNumItems(), 3);
    for (int i = 0; i < fixture.devices().getNumItems(); ++i)
        EXPECT_NE (fixture.devices().getItemText (i), GrooveUI::noMidiOutputPortText);
    EXPECT_FALSE (fixture.devices().getTooltip().contains ("No MIDI output port"));
}
