#include "processor/ExternalMidiOutputDevice.h"

#include "groove/ExactComparison.h"

#include <algorithm>
#include <cmath>

namespace
{
// How far the stream clock may run from the wall clock before it is set again (a stall, a seek
// after a pause, or a host rendering ahead).
constexpr double maximumClockDriftMilliseconds = 40.0;

// How long the sender sleeps when nothing is due sooner; also how late a new event can be noticed.
constexpr int pollMilliseconds = 1;

bool isNoteOff (const ExternalMidiOutputDevice::TimedEvent& event) noexcept
{
    const int kind = event.bytes[0] & 0xf0;
    return event.size >= 3 && (kind == 0x80 || (kind == 0x90 && event.bytes[2] == 0));
}
} // namespace

ExternalMidiOutputDevice::ExternalMidiOutputDevice() : juce::Thread ("Pulsekin MIDI output")
{
    pending.reserve ((size_t) queueCapacity);
}

ExternalMidiOutputDevice::~ExternalMidiOutputDevice()
{
    setPort (nullptr);
    stopThread (2000);
}

void ExternalMidiOutputDevice::setPort (std::unique_ptr<MidiOutputPort> newPort)
{
    const bool opening = newPort != nullptr;
    {
        const std::lock_guard<std::mutex> lock (portLock);
        portOpen.store (false, std::memory_order_release);
        releasePortLocked();

        // Whatever the audio thread queued for an earlier port is not for this one.
        takeQueuedEventsLocked();
        pending.clear();

        port = std::move (newPort);
        portOpen.store (opening, std::memory_order_release);
    }

    if (opening)
    {
        startThread (juce::Thread::Priority::high);
    }
    else
    {
        signalThreadShouldExit();
        notify();
        stopThread (2000);
    }
}

bool ExternalMidiOutputDevice::push (const TimedEvent& event) noexcept
{
    const auto scope = fifo.write (1);
    if (scope.blockSize1 + scope.blockSize2 < 1)
    {
        droppedEvents.fetch_add (1, std::memory_order_relaxed);
        return false;
    }
    queue[(size_t) (scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2)] = event;
    return true;
}

double ExternalMidiOutputDevice::blockStartMilliseconds (int numSamples, double sampleRate) noexcept
{
    const double now = nowMilliseconds();
    double start = clockAnchor + 1000.0 * samplesSinceAnchor / sampleRate;
    if (! Pulsekin::exactlyEqual (clockRate, sampleRate) || std::abs (start - now) > maximumClockDriftMilliseconds)
    {
        clockAnchor = now;
        samplesSinceAnchor = 0.0;
        clockRate = sampleRate;
        start = now;
    }
    samplesSinceAnchor += numSamples;
    return start;
}

void ExternalMidiOutputDevice::run()
{
    while (! threadShouldExit())
    {
        int sleep = pollMilliseconds;
        {
            const std::lock_guard<std::mutex> lock (portLock);
            takeQueuedEventsLocked();
            const double now = nowMilliseconds();
            deliverDueEventsLocked (now);
            if (! pending.empty())
                sleep = juce::jlimit (0, pollMilliseconds, (int) std::floor (pending.front().dueMilliseconds - now));
        }
        if (sleep > 0)
            wait (sleep);
        else
            juce::Thread::yield();
    }
}

void ExternalMidiOutputDevice::takeQueuedEventsLocked()
{
    const int ready = fifo.getNumReady();
    if (ready <= 0)
        return;

    const auto scope = fifo.read (ready);
    const auto take = [this] (int start, int count)
    {
        for (int i = 0; i < count; ++i)
            pending.push_back (queue[(size_t) (start + i)]);
    };
    take (scope.startIndex1, scope.blockSize1);
    take (scope.startIndex2, scope.blockSize2);

    // Blocks arrive in order and events within a block nearly so; a stable sort keeps a note-off
    // before a note-on at the same time, as the block had them.
    std::stable_sort (pending.begin(), pending.end(),
                      [] (const TimedEvent& a, const TimedEvent& b) { return a.dueMilliseconds < b.dueMilliseconds; });
}

void ExternalMidiOutputDevice::deliverDueEventsLocked (double now)
{
    auto due = pending.begin();
    while (due != pending.end() && due->dueMilliseconds <= now)
        ++due;

    for (auto event = pending.begin(); event != due; ++event)
        sendLocked (*event);

    pending.erase (pending.begin(), due);
}

void ExternalMidiOutputDevice::releasePortLocked()
{
    if (port == nullptr)
        return;

    takeQueuedEventsLocked();
    for (const auto& event : pending)
        if (isNoteOff (event))
            sendLocked (event);
    pending.clear();

    // Notes whose note-off the audio thread has not produced yet.
    for (int channel = 0; channel < 16; ++channel)
        for (int note = 0; note < 128; ++note)
            if (sounding[(size_t) channel][(size_t) note])
                sendLocked ({ 0.0, { (juce::uint8) (0x80 | channel), (juce::uint8) note, 0 }, 3 });

    port.reset();
}

void ExternalMidiOutputDevice::sendLocked (const TimedEvent& event)
{
    if (port == nullptr)
        return;

    port->sendMessageNow (juce::MidiMessage (event.bytes.data(), event.size));
    if (event.size >= 3 && (event.bytes[0] & 0xf0) >= 0x80 && (event.bytes[0] & 0xf0) <= 0x90)
        sounding[(size_t) (event.bytes[0] & 0x0f)][(size_t) (event.bytes[1] & 0x7f)] = ! isNoteOff (event);
}
