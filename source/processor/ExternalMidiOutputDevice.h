#pragma once

#include "processor/MidiOutputPort.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <mutex>
#include <vector>

// The open external MIDI port together with the thread that plays into it.
//
// The audio thread only stamps each event with the time it is due and pushes it into a fixed
// lock-free queue (schedule). A sender thread delivers the events at those times, so the device
// hears the groove's timing rather than a whole block at once. The port is swapped and released on
// the message thread under a lock the sender holds only while it sends; the audio thread never
// touches the port or that lock.
class ExternalMidiOutputDevice : private juce::Thread
{
public:
    struct TimedEvent
    {
        double dueMilliseconds = 0.0;
        std::array<juce::uint8, 3> bytes {};
        int size = 0;
    };

    static constexpr int queueCapacity = 4096;

    ExternalMidiOutputDevice();
    ~ExternalMidiOutputDevice() override;

    //==============================================================================
    // Message thread.

    // Replaces the port (null closes it). Before the old port goes, it gets the note-offs still
    // waiting for it and one for every note it was left sounding, so no note hangs; its waiting
    // note-ons are dropped. Nothing reaches a released port.
    void setPort (std::unique_ptr<MidiOutputPort> newPort);
    bool hasPort() const noexcept { return portOpen.load (std::memory_order_acquire); }

    //==============================================================================
    // Audio thread: no allocation, no lock, no waiting.

    // Hands one block's events over. Each is due one block after the block's start on a clock
    // that follows the audio stream (so callback jitter does not reach the device), plus its
    // position in the block. Events longer than three bytes are not sent.
    template <typename Rewrite>
    void scheduleBlock (const juce::MidiBuffer& events, int numSamples, double sampleRate, Rewrite&& rewrite) noexcept
    {
        if (! hasPort() || sampleRate <= 0.0)
            return;

        const double blockStart = blockStartMilliseconds (numSamples, sampleRate);
        const double lead = 1000.0 * numSamples / sampleRate;
        for (const auto metadata : events)
        {
            if (metadata.numBytes < 1 || metadata.numBytes > 3)
                continue;
            TimedEvent event;
            event.size = metadata.numBytes;
            std::copy (metadata.data, metadata.data + metadata.numBytes, event.bytes.begin());
            rewrite (event.bytes.data(), event.size);
            event.dueMilliseconds = blockStart + lead + 1000.0 * metadata.samplePosition / sampleRate;
            push (event);
        }
    }

    // False (and counted) when the queue is full.
    bool push (const TimedEvent& event) noexcept;

    int getDroppedEventCount() const noexcept { return droppedEvents.load (std::memory_order_relaxed); }

    // The clock the due times are on.
    static double nowMilliseconds() noexcept { return juce::Time::getMillisecondCounterHiRes(); }

private:
    void run() override;
    double blockStartMilliseconds (int numSamples, double sampleRate) noexcept;

    // Sender side, with portLock held.
    void takeQueuedEventsLocked();
    void deliverDueEventsLocked (double now);
    void releasePortLocked();
    void sendLocked (const TimedEvent& event);

    juce::AbstractFifo fifo { queueCapacity };
    std::array<TimedEvent, (size_t) queueCapacity> queue;
    std::atomic<bool> portOpen { false };
    std::atomic<int> droppedEvents { 0 };

    // Audio thread only.
    double clockAnchor = 0.0;
    double samplesSinceAnchor = 0.0;
    double clockRate = 0.0;

    std::mutex portLock;
    std::unique_ptr<MidiOutputPort> port;
    std::vector<TimedEvent> pending;
    std::array<std::array<bool, 128>, 16> sounding {};

    JUCE_DECLARE_NON_COPYABLE (ExternalMidiOutputDevice)
};
