/*
 * Puts JUCE's MIDI output devices behind the MidiOutputPort interfaces. The system lists each
 * available device's name and identifier. Opening an identifier gives a port that owns the JUCE
 * device and sends every message to it at once, or null when JUCE cannot open it.
 * createSystemPorts makes a new shared system object on each call.
 */
#include "processor/MidiOutputPort.h"

#include <juce_audio_devices/juce_audio_devices.h>

namespace
{
class JuceMidiOutputPort final : public MidiOutputPort
{
public:
    explicit JuceMidiOutputPort (std::unique_ptr<juce::MidiOutput> output) : device (std::move (output)) {}

    void sendMessageNow (const juce::MidiMessage& message) override { device->sendMessageNow (message); }

private:
    std::unique_ptr<juce::MidiOutput> device;
};

class JuceMidiOutputPortSystem final : public MidiOutputPortSystem
{
public:
    std::vector<MidiOutputPortInfo> availablePorts() override
    {
        std::vector<MidiOutputPortInfo> ports;
       #if JUCE_LINUX
        // Without the ALSA sequencer (containers, build machines) asking for ports only makes ALSA
        // print an error into the host's console on every new instance.
        if (! juce::File ("/dev/snd/seq").exists())
            return ports;
       #endif
        for (const auto& device : juce::MidiOutput::getAvailableDevices())
            ports.push_back ({ device.name, device.identifier });
        return ports;
    }

    std::unique_ptr<MidiOutputPort> openPort (const juce::String& identifier) override
    {
        // The port takes ownership of the opened device, so the device is released when the port
        // is destroyed.
        if (auto device = juce::MidiOutput::openDevice (identifier))
            return std::make_unique<JuceMidiOutputPort> (std::move (device));
        return nullptr;
    }
};
} // namespace

std::shared_ptr<MidiOutputPortSystem> MidiOutputPortSystem::createSystemPorts()
{
    return std::make_shared<JuceMidiOutputPortSystem>();
}
