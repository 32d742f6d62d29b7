// Audio thread, apart from prepare.

#include "groove/IncomingMidiGroover.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
enum class Kind
{
    noteOn,
    noteOff,
    other
};

Kind kindOf (const std::uint8_t* data, int size) noexcept
{
    if (size < 3)
        return Kind::other;
    const int status = data[0] & 0xf0;
    if (status == 0x90 && data[2] > 0)
        return Kind::noteOn;
    if (status == 0x80 || status == 0x90)
        return Kind::noteOff;
    return Kind::other;
}

int keyOf (const std::uint8_t* data) noexcept
{
    return (data[0] & 0x0f) * 128 + (data[1] & 0x7f);
}
} // namespace

int IncomingMidiGroover::lookAheadSamplesFor (double bpm, double sampleRate, int stepsPerBar) noexcept
{
    if (! (bpm > 0.0) || ! std::isfinite (bpm) || ! (sampleRate > 0.0) || ! std::isfinite (sampleRate) || stepsPerBar < 1)
        return 0;
    const double samplesPerStep = sampleRate * 60.0 / bpm * 4.0 / stepsPerBar;
    return (int) std::min (std::ceil (samplesPerStep), (double) (1 << 24));
}

void IncomingMidiGroover::prepare()
{
    store.prepare (slotCapacity, longMessageBytes);
    flushed.ensureSize (numKeys * 9 + longMessageBytes);

    juce::MidiBuffer probe;
    const std::uint8_t message[] = { 0x90, 60, 100 };
    probe.addEvent (message, 3, 1234);
    const auto* d = probe.data.begin();
    appendDirectly = probe.data.size() == headerBytes + 3 && juce::readUnaligned<juce::int32> (d) == 1234
                     && juce::readUnaligned<juce::uint16> (d + sizeof (juce::int32)) == 3 && std::memcmp (d + headerBytes, message, 3) == 0;
    keys.fill (KeyState {});
    openKeys = 0;
    blockStart = 0;
    wasPlaying = false;
}

bool IncomingMidiGroover::hasRoom (int extra) const noexcept
{
    // Every open note keeps a slot for its note-off, so a note-off never finds the store full.
    return store.freeSlots() >= extra + openKeys;
}

void IncomingMidiGroover::process (juce::MidiBuffer& midi, const Block& block, const NoteOnMover* mover) noexcept
{
    flushed.clear();
    if (wasPlaying && (! block.playing || ! block.continuesLastBlock))
        flush (flushed, 0);

    if (block.playing && (! wasPlaying || ! block.continuesLastBlock || std::abs (block.bpm - anchorBpm) > 1.0e-9 * block.bpm))
    {
        anchorSample = blockStart;
        anchorPosition = block.positionSixteenths;
        anchorBpm = block.bpm;
    }

    const int lastSample = std::max (0, block.numSamples - 1);
    for (const auto event : midi)
        schedule (event, blockStart + std::clamp (event.samplePosition, 0, lastSample), block, mover);

    // Everything written below is in time order, so it is appended rather than sorted in.
    midi.clear();
    for (const auto event : flushed)
        appendInTimeOrder (midi, event.data, event.numBytes, 0);
    release (blockStart + std::max (0, block.numSamples), midi);

    blockStart += std::max (0, block.numSamples);
    wasPlaying = block.playing;
}

// JUCE's MidiBuffer::addEvent looks for its place from the first event on, so a burst of events
// due together (a chord of notes quantised onto one line) would cost the square of its size.
// Appending at the end is what addEvent does for a time not before the last one; it is done
// directly only when prepare found JUCE's buffer laid out as expected.
void IncomingMidiGroover::appendInTimeOrder (juce::MidiBuffer& out, const std::uint8_t* data, int size, int sample) noexcept
{
    if (! appendDirectly || size <= 0 || size > 0xffff)
    {
        out.addEvent (data, size, sample);
        return;
    }
    auto& bytes = out.data;
    const int at = bytes.size();
    bytes.resize (at + headerBytes + size);
    auto* d = bytes.getRawDataPointer() + at;
    juce::writeUnaligned<juce::int32> (d, sample);
    juce::writeUnaligned<juce::uint16> (d + sizeof (juce::int32), (juce::uint16) size);
    std::memcpy (d + headerBytes, data, (size_t) size);
}

void IncomingMidiGroover::schedule (const juce::MidiMessageMetadata& event, Time arrival, const Block& block,
                                    const NoteOnMover* mover) noexcept
{
    const auto* data = event.data;
    const int size = event.numBytes;
    const bool moving = block.playing;
    const Time lookAhead = moving ? std::max (0, block.lookAheadSamples) : 0;

    switch (kindOf (data, size))
    {
        case Kind::noteOn:
        {
            Time moveBy = 0;
            int velocity = data[2];
            if (moving && mover != nullptr && block.bpm > 0.0 && block.sampleRate > 0.0)
            {
                // A host that compensates the latency we report feeds the track that far ahead of
                // the position it reports: the event belongs to the music one look-ahead later.
                const double samplesPerSixteenth = block.sampleRate * 15.0 / block.bpm;
                const double position = anchorPosition + (double) (arrival + lookAhead - anchorSample) / samplesPerSixteenth;
                const auto moved = mover->move (position, velocity);
                if (std::isfinite (moved.positionSixteenths))
                {
                    const double shift = (moved.positionSixteenths - position) * samplesPerSixteenth;
                    moveBy = (Time) std::llround (std::clamp (shift, -1.0e12, 1.0e12));
                    velocity = std::clamp (moved.velocity, 1, 127);
                }
            }
            // Earlier than the look-ahead allows is as early as it can go: now.
            scheduleNoteOn (keyOf (data), data, arrival, std::max (lookAhead + moveBy, Time { 0 }), velocity);
            return;
        }
        case Kind::noteOff:
            scheduleNoteOff (keyOf (data), data, size, arrival);
            return;
        case Kind::other:
            if (! hasRoom (4) || store.add (arrival + lookAhead, data, size) < 0)
                dropped.fetch_add (1, std::memory_order_relaxed);
            return;
    }
}

void IncomingMidiGroover::scheduleNoteOn (int key, const std::uint8_t* data, Time arrival, Time moveBy, int velocity) noexcept
{
    // The note-on itself, the end of the pitch's previous note, and the room kept for its own note-off.
    if (! hasRoom (4))
    {
        dropped.fetch_add (1, std::memory_order_relaxed);
        return;
    }

    auto& state = keys[(size_t) key];
    const Time time = std::max (arrival + moveBy, state.lastOnTime);

    // The pitch's previous note ends where this one starts, at the latest.
    const std::uint8_t noteOff[] = { (std::uint8_t) (0x80 | (data[0] & 0x0f)), data[1], 0 };
    if (state.inputOpen)
    {
        store.add (time, noteOff, 3);
        --openKeys;
        state.inputOpen = false;
    }
    else if (store.isWaiting (state.pendingOff) && store.timeOf (state.pendingOff) > time)
    {
        state.pendingOff = store.reschedule (state.pendingOff, time);
    }

    const std::uint8_t noteOn[] = { data[0], data[1], (std::uint8_t) velocity };
    store.add (time, noteOn, 3);
    state.shift = time - arrival;
    state.lastOnTime = time;
    state.inputOpen = true;
    ++openKeys;
}

void IncomingMidiGroover::scheduleNoteOff (int key, const std::uint8_t* data, int size, Time arrival) noexcept
{
    auto& state = keys[(size_t) key];
    // A note-off for a note that never went out (dropped, ended by a flush, or begun before this
    // mode) has nothing to end.
    if (! state.inputOpen)
        return;

    state.pendingOff = store.add (std::max (arrival + state.shift, state.lastOnTime), data, size);
    state.inputOpen = false;
    --openKeys;
}

void IncomingMidiGroover::release (Time end, juce::MidiBuffer& out) noexcept
{
    store.releaseBefore (end, [&] (int slot, const PendingMidiStore::Event& event)
    {
        const auto kind = kindOf (event.data, event.size);
        if (kind != Kind::other)
        {
            auto& state = keys[(size_t) keyOf (event.data)];
            state.sounding = kind == Kind::noteOn;
            if (state.pendingOff == slot)
                state.pendingOff = -1;
        }
        appendInTimeOrder (out, event.data, event.size, (int) (event.time - blockStart));
    });
}

void IncomingMidiGroover::flush (juce::MidiBuffer& out, int sample) noexcept
{
    // Notes not yet heard are dropped with their note-offs; the notes heard end below.
    for (int key = 0; key < numKeys; ++key)
    {
        auto& state = keys[(size_t) key];
        if (state.sounding)
        {
            const std::uint8_t noteOff[] = { (std::uint8_t) (0x80 | (key / 128)), (std::uint8_t) (key % 128), 0 };
            out.addEvent (noteOff, 3, sample);
        }
        state = KeyState {};
    }
    openKeys = 0;

    store.releaseAll ([&] (int, const PendingMidiStore::Event& event)
    {
        if (kindOf (event.data, event.size) == Kind::other)
            out.addEvent (event.data, event.size, sample);
    });
    wasPlaying = false;
}
