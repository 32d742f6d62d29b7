#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// MIDI events waiting for their time, released in time order (events due at the same time in the
// order they were added). Sized once on the message thread; the audio thread then adds, cancels
// and releases without allocating.
//
// Short messages (up to three bytes) live in their slot. Longer ones (SysEx) are copied into a
// byte ring; their slot points there until it is released.
class PendingMidiStore
{
public:
    using Time = std::int64_t;

    struct Event
    {
        Time time = 0;
        const std::uint8_t* data = nullptr;
        int size = 0;
    };

    // Message thread, while the audio thread is not running.
    void prepare (int slotCapacity, int longMessageBytes);

    // Audio thread. The slot id, or -1 when the store has no room (nothing is added then).
    int add (Time time, const std::uint8_t* data, int size) noexcept;
    // Takes a waiting event out; it will never be released.
    void cancel (int slot) noexcept;
    // The same event at another time, keeping its place among events due at the same time. The
    // new slot id, or -1 when the slot is not waiting.
    int reschedule (int slot, Time newTime) noexcept;

    // Releases, in order, every event due before `end`: `handle (slotId, event)`.
    template <typename Handler>
    void releaseBefore (Time end, Handler&& handle) noexcept
    {
        while (! heap.empty() && slots[(std::size_t) heap.front()].time < end)
            releaseFirst (handle);
    }

    // Releases every waiting event, in order, whatever its time.
    template <typename Handler>
    void releaseAll (Handler&& handle) noexcept
    {
        while (! heap.empty())
            releaseFirst (handle);
    }

    bool isWaiting (int slot) const noexcept;
    Time timeOf (int slot) const noexcept { return slots[(std::size_t) slot].time; }
    int freeSlots() const noexcept { return (int) freeList.size(); }
    int waitingEvents() const noexcept { return (int) heap.size(); }
    bool isEmpty() const noexcept { return heap.empty(); }
    void clear() noexcept;

private:
    struct Slot
    {
        Time time = 0;
        std::uint64_t order = 0;
        std::uint32_t ringOffset = 0; // long messages
        int size = 0;
        std::uint8_t bytes[3] {};
        bool live = false;
        bool inHeap = false;
    };

    bool earlier (int a, int b) const noexcept;
    int insert (Time time, std::uint64_t order, const std::uint8_t* data, int size, std::uint32_t ringOffset) noexcept;
    bool reserveRing (int size, std::uint32_t& offset) noexcept;
    void freeRing (const Slot& slot) noexcept;
    void pushHeap (int slot) noexcept;
    int popHeap() noexcept;

    template <typename Handler>
    void releaseFirst (Handler& handle) noexcept
    {
        const int id = popHeap();
        auto& slot = slots[(std::size_t) id];
        if (slot.live)
        {
            const std::uint8_t* data = slot.size <= 3 ? slot.bytes : ring.data() + slot.ringOffset + ringHeader;
            handle (id, Event { slot.time, data, slot.size });
        }
        freeSlot (id);
    }
    void freeSlot (int id) noexcept;

    static constexpr std::uint32_t ringHeader = 8; // size of the message, and whether it is still held

    std::vector<Slot> slots;
    std::vector<int> freeList;
    std::vector<int> heap;
    std::vector<std::uint8_t> ring;
    std::uint32_t ringHead = 0, ringTail = 0, ringUsed = 0;
    std::uint64_t nextOrder = 0;
};
