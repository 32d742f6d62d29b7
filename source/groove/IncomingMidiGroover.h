#pragma once

#include "groove/PendingMidiStore.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <limits>

// Where a note-on should go: its new position (sixteenths) and velocity (1-127).
struct MovedNoteOn
{
    double positionSixteenths = 0.0;
    int velocity = 0;
};

// Audio thread: how a note-on at a timeline position moves. The caller keeps whatever it reads
// (the live groove) locked while the groover uses it.
class NoteOnMover
{
public:
    virtual ~NoteOnMover() = default;
    virtual MovedNoteOn move (double positionSixteenths, int velocity) const noexcept = 0;
};

// Grooves the MIDI that comes into the plug-in while the host plays. Every event is delayed by a
// fixed look-ahead (the latency reported to the host). Hosts that compensate latency feed the
// track that much early, so an event belongs to the music one look-ahead after the position the
// block reports; it is grooved as such. A note-on is moved by up to the look-ahead
// either way on top of it, taking its note-off along so its length is kept. A note never ends
// before it starts and a repeated pitch never overlaps itself: a note-on ends the pitch's note
// that is still sounding. Other events keep their order and are only delayed.
//
// While the transport is stopped events pass at once (live playing). Stopping, a seek or a loop
// ends what is pending: notes already heard get their note-off, notes not yet heard are dropped
// with their note-offs, other events go out at once.
//
// Sized once on the message thread (prepare); the audio thread then never allocates.
class IncomingMidiGroover
{
public:
    using Time = PendingMidiStore::Time;

    static constexpr int slotCapacity = 8192;
    static constexpr int longMessageBytes = 1 << 16;

    struct Block
    {
        int numSamples = 0;
        double bpm = 120.0;
        double sampleRate = 48000.0;
        double positionSixteenths = 0.0;
        bool playing = false;
        bool continuesLastBlock = false;
        int lookAheadSamples = 0;
    };

    // The look-ahead that lets a note move one whole step of a grid earlier (half a step to its
    // nearest line, almost half a step more for the most negative timing offset).
    static int lookAheadSamplesFor (double bpm, double sampleRate, int stepsPerBar) noexcept;

    void prepare(); // message thread, while the audio thread is not running

    // Audio thread. `midi` holds this block's input; it is replaced by what leaves in this block.
    // Without a mover the events are delayed but not moved.
    void process (juce::MidiBuffer& midi, const Block& block, const NoteOnMover* mover) noexcept;

    // Audio thread. Ends everything pending now, at `sample` of the current block.
    void flush (juce::MidiBuffer& out, int sample) noexcept;

    // Events dropped because the store was full (note-offs always have room).
    int droppedEvents() const noexcept { return dropped.load (std::memory_order_relaxed); }

private:
    struct KeyState
    {
        Time shift = 0;                                // what the latest note-on was moved by
        Time lastOnTime = std::numeric_limits<Time>::min();
        int pendingOff = -1;                           // its note-off, while waiting
        bool inputOpen = false;                        // its note-off has not come in yet
        bool sounding = false;                         // a note-on of this pitch has gone out, its note-off not yet
    };

    static constexpr int numKeys = 16 * 128;

    void schedule (const juce::MidiMessageMetadata& event, Time arrival, const Block& block, const NoteOnMover* mover) noexcept;
    void scheduleNoteOn (int key, const std::uint8_t* data, Time arrival, Time moveBy, int velocity) noexcept;
    void scheduleNoteOff (int key, const std::uint8_t* data, int size, Time arrival) noexcept;
    bool hasRoom (int extra) const noexcept;
    void release (Time end, juce::MidiBuffer& out) noexcept;
    void appendInTimeOrder (juce::MidiBuffer& out, const std::uint8_t* data, int size, int sample) noexcept;

    static constexpr int headerBytes = (int) (sizeof (juce::int32) + sizeof (juce::uint16));

    PendingMidiStore store;
    std::array<KeyState, numKeys> keys {};
    int openKeys = 0;
    juce::MidiBuffer flushed; // what a flush at the start of a block ends, before this block's events
    bool appendDirectly = false;
    Time blockStart = 0;
    bool wasPlaying = false;
    Time anchorSample = 0;
    double anchorPosition = 0.0;
    double anchorBpm = 0.0;
    std::atomic<int> dropped { 0 };
};
