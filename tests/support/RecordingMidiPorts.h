/*
 * Stands in for the system MIDI ports. availablePorts lists each name with the identifier "id:"
 * plus the name, and openPort strips that prefix and hands out a recording Port unless the name is
 * refused or was removed. Every Port appends what it sends to one shared log under the owner's
 * mutex. Atomic counters track how many ports are alive and how many sends came after a port's
 * destructor began. Each Port holds a reference to its owner, so the owner must outlive every port
 * it opened.
 */
#pragma once

#include "processor/MidiOutputPort.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <map>
#include <mutex>
#include <vector>

// Stand-in MIDI ports: a list of named ports (some refusing to open) that record what reaches
// them, when, and whether anything arrived after the port was released.
class RecordingMidiPorts : public MidiOutputPortSystem
{
public:
    struct Delivery
    {
        juce::String port;
        std::vector<juce::uint8> bytes;
        double milliseconds = 0.0;
    };

    explicit RecordingMidiPorts (juce::StringArray names, juce::StringArray refusing = {})
        : portNames (std::move (names)), refusingNames (std::move (refusing)) {}

    std::vector<MidiOutputPortInfo> availablePorts() override
    {
        const std::lock_guard<std::mutex> lock (mutex);
        std::vector<MidiOutputPortInfo> ports;
        for (const auto& name : portNames)
            ports.push_back ({ name, "id:" + name });
        return ports;
    }

    std::unique_ptr<MidiOutputPort> openPort (const juce::String& identifier) override
    {
        // Without the "id:" prefix this gives an empty name, which then fails the lookup below.
        const auto name = identifier.fromFirstOccurrenceOf ("id:", false, false);
        const std::lock_guard<std::mutex> lock (mutex);
        if (refusingNames.contains (name) || ! portNames.contains (name))
            return nullptr;
        // Counts successful opens per name, so opening the same port twice makes openCount return
        // 2.
        ++opened[name];
        return std::make_unique<Port> (*this, name);
    }

    void removePort (const juce::String& name)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        // Only hides the port from later listings and opens; ports already open keep recording.
        portNames.removeString (name);
    }

    std::vector<Delivery> deliveries() const
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return log;
    }

    int openCount (const juce::String& name) const
    {
        const std::lock_guard<std::mutex> lock (mutex);
        const auto found = opened.find (name);
        return found == opened.end() ? 0 : found->second;
    }

    // Read without the mutex; livePorts rises in the Port constructor and falls in its destructor.
    int openPortsNow() const noexcept { return livePorts.load(); }
    int sendsAfterRelease() const noexcept { return lateSends.load(); }

private:
    class Port : public MidiOutputPort
    {
    public:
        Port (RecordingMidiPorts& o, juce::String n) : owner (o), name (std::move (n)) { ++owner.livePorts; }
        ~Port() override
        {
            // The flag is set before the live count drops, so a send that races with destruction
            // is counted in lateSends.
            released = true;
            --owner.livePorts;
        }

        void sendMessageNow (const juce::MidiMessage& message) override
        {
            if (released)
                ++owner.lateSends;
            const auto* data = message.getRawData();
            const std::lock_guard<std::mutex> lock (owner.mutex);
            // Stamped with the high-resolution millisecond counter, so tests can measure the gaps
            // between deliveries.
            owner.log.push_back ({ name, { data, data + message.getRawDataSize() }, juce::Time::getMillisecondCounterHiRes() });
        }

    private:
        RecordingMidiPorts& owner;
        juce::String name;
        std::atomic<bool> released { false };
    };

    mutable std::mutex mutex;
    juce::StringArray portNames, refusingNames;
    std::map<juce::String, int> opened;
    std::vector<Delivery> log;
    std::atomic<int> livePorts { 0 };
    std::atomic<int> lateSends { 0 };
};
