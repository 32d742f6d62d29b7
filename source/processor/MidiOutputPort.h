#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>
#include <vector>

// The computer's MIDI output ports, behind our own small interface: JUCE's ports in the product,
// a recording stand-in in tests (machines without MIDI hardware have no ports at all).
class MidiOutputPort
{
public:
    virtual ~MidiOutputPort() = default;
    virtual void sendMessageNow (const juce::MidiMessage& message) = 0;
};

struct MidiOutputPortInfo
{
    juce::String name;
    juce::String identifier;
};

class MidiOutputPortSystem
{
public:
    virtual ~MidiOutputPortSystem() = default;

    // In the system's order.
    virtual std::vector<MidiOutputPortInfo> availablePorts() = 0;

    // Null when the port cannot be opened.
    virtual std::unique_ptr<MidiOutputPort> openPort (const juce::String& identifier) = 0;

    // The operating system's ports through JUCE.
    static std::shared_ptr<MidiOutputPortSystem> createSystemPorts();
};
