// The external MIDI output device: chosen on the message thread, fed from the audio thread.

#include "diagnostics/DiagnosticLog.h"
#include "processor/ExternalMidiRewrite.h"
#include "processor/TactwrightAudioProcessor.h"

// This returns an empty list when no port system was supplied.
juce::StringArray TactwrightAudioProcessor::getAvailableMidiOutputNames() const
{
    juce::StringArray names;
    if (midiOutputPorts != nullptr)
        for (const auto& port : midiOutputPorts->availablePorts())
            names.add (port.name);
    return names;
}

// Closing first means any failure below leaves no port open and output disabled. Only the first
// port whose name matches exactly is tried.
void TactwrightAudioProcessor::setMidiOutputDevice (const juce::String& name)
{
    Pulsekin::logFormatted ("Setting MIDI output device to: %s\n", name.toRawUTF8());
    closeMidiOutputDevice();

    if (midiOutputPorts != nullptr)
    {
        for (const auto& port : midiOutputPorts->availablePorts())
        {
            if (port.name != name)
                continue;

            if (auto opened = midiOutputPorts->openPort (port.identifier))
            {
                midiOutputDevice.setPort (std::move (opened));
                midiOutputDeviceName = name;
                midiOutputEnabled.store (true);
                Pulsekin::logFormatted ("Successfully opened MIDI device: %s\n", name.toRawUTF8());
            }
            else
            {
                midiOutputEnabled.store (false);
                Pulsekin::logFormatted ("Failed to open MIDI device: %s\n", name.toRawUTF8());
            }
            // The method stops after the first name match, whether opening it succeeded or not.
            return;
        }
    }

    // This is reached when there is no port system or no port with that name.
    midiOutputEnabled.store (false);
    Pulsekin::logFormatted ("MIDI device not found: %s\n", name.toRawUTF8());
}

void TactwrightAudioProcessor::closeMidiOutputDevice()
{
    // With no port open, the enabled flag and name are left as they are.
    if (! midiOutputDevice.hasPort())
        return;

    Pulsekin::logFormatted ("Closing MIDI output device: %s\n", midiOutputDeviceName.toRawUTF8());
    midiOutputDevice.setPort (nullptr);
    midiOutputDeviceName.clear();
    midiOutputEnabled.store (false);
}

void TactwrightAudioProcessor::initializeMidiOutput()
{
    Pulsekin::logText ("Initializing MIDI output system...\n");
    closeMidiOutputDevice();

    // The list is taken once, so the log and the default choice below see the same ports.
    const auto ports = midiOutputPorts != nullptr ? midiOutputPorts->availablePorts() : std::vector<MidiOutputPortInfo>();
    Pulsekin::logFormatted ("Found %d MIDI output devices:\n", (int) ports.size());
    for (size_t i = 0; i < ports.size(); ++i)
        Pulsekin::logFormatted ("  %d: %s\n", (int) i, ports[i].name.toRawUTF8());

    // The first listed port becomes the default only when no device name is held.
    if (midiOutputDeviceName.isEmpty() && ! ports.empty())
        setMidiOutputDevice (ports.front().name);
}

// Audio thread.
// Drum notes take the device's channel and base note; grooved input goes out as it came in.
void TactwrightAudioProcessor::sendToExternalMidiOutput (const juce::MidiBuffer& events, int numSamples,
                                                         double sampleRate, bool asDrumNotes) noexcept
{
    if (! midiOutputEnabled.load (std::memory_order_relaxed) || ! midiOutputDevice.hasPort())
        return;

    // Grooved input passes channel 0 and base note 36 to the rewrite instead of the stored channel
    // and base note.
    const int channel = asDrumNotes ? midiOutputChannel.load (std::memory_order_relaxed) : 0;
    const int baseNote = asDrumNotes ? midiBaseNote.load (std::memory_order_relaxed) : 36;
    // The lambda captures the two values by copy, so rewriting each event reads no atomics.
    midiOutputDevice.scheduleBlock (events, numSamples, sampleRate,
                                    [channel, baseNote] (juce::uint8* bytes, int size)
                                    { Pulsekin::rewriteForExternalOutput (bytes, size, channel, baseNote); });
}
