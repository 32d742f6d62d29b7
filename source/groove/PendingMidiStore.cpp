/*
 * Keeps scheduled MIDI events in a fixed pool of slots, ordered by a binary min-heap on time and
 * then insertion order, with unused slot ids on a free list and messages over three bytes stored
 * in a byte ring. prepare sizes every container once, so later add, reschedule and release calls
 * only push within reserved capacity. A cancelled or rescheduled slot is not taken out of the
 * heap. It is only marked not live, and its slot and ring space come back when the heap reaches it
 * and releaseFirst calls freeSlot. Ring space is reclaimed only from the tail, so one held long
 * entry keeps every entry after it counted as used.
 */
#include "groove/PendingMidiStore.h"

#include <algorithm>
#include <cstring>

namespace
{
// Starts each ring entry; a padding entry written at a wrap has held 0, so freeRing steps over it.
struct RingHeader
{
    std::uint32_t length; // the whole entry, header and padding included
    std::uint32_t held;
};
static_assert (sizeof (RingHeader) == 8);

// The header plus the message, rounded up to a multiple of 8 so every header stays 8-byte aligned:
// a 5-byte message takes (8 + 5 + 7) & ~7 = 16 bytes.
std::uint32_t entryLength (int size) noexcept
{
    return (std::uint32_t) ((8 + size + 7) & ~7);
}
} // namespace

void PendingMidiStore::prepare (int slotCapacity, int longMessageBytes)
{
    slots.assign ((size_t) std::max (1, slotCapacity), Slot {});
    heap.clear();
    heap.reserve (slots.size());
    freeList.clear();
    freeList.reserve (slots.size());
    // Rounded up to a multiple of 8 with a 64-byte floor; because entries are multiples of 8 too,
    // the space left before the end is either zero or room for a header.
    ring.assign ((size_t) (std::max (64, longMessageBytes) + 7) & ~(size_t) 7, 0);
    clear();
}

void PendingMidiStore::clear() noexcept
{
    heap.clear();
    freeList.clear();
    // Pushed from the highest id down, so the free list's back, which insert takes first, is id 0.
    for (int id = (int) slots.size(); --id >= 0;)
    {
        slots[(size_t) id].live = false;
        slots[(size_t) id].inHeap = false;
        freeList.push_back (id);
    }
    ringHead = ringTail = ringUsed = 0;
}

bool PendingMidiStore::earlier (int a, int b) const noexcept
{
    const auto& x = slots[(size_t) a];
    const auto& y = slots[(size_t) b];
    // Equal times fall back to order, so events due together leave first-added-first; a
    // rescheduled event keeps its old order.
    return x.time != y.time ? x.time < y.time : x.order < y.order;
}

void PendingMidiStore::pushHeap (int slot) noexcept
{
    heap.push_back (slot); // within the capacity reserved in prepare
    // The comparator is reversed because std heaps keep the largest at the front; this keeps the
    // earliest event at heap.front().
    std::push_heap (heap.begin(), heap.end(), [this] (int a, int b) { return earlier (b, a); });
}

int PendingMidiStore::popHeap() noexcept
{
    std::pop_heap (heap.begin(), heap.end(), [this] (int a, int b) { return earlier (b, a); });
    const int id = heap.back();
    heap.pop_back();
    slots[(size_t) id].inHeap = false;
    return id;
}

int PendingMidiStore::add (Time time, const std::uint8_t* data, int size) noexcept
{
    // The free list is checked before reserving ring space, so a long message never reserves space
    // it has no slot for.
    if (data == nullptr || size <= 0 || freeList.empty())
        return -1;
    std::uint32_t offset = 0;
    // Messages of 1 to 3 bytes need no ring space; a failed reservation changes nothing.
    if (size > 3 && ! reserveRing (size, offset))
        return -1;
    return insert (time, nextOrder++, data, size, offset);
}

int PendingMidiStore::insert (Time time, std::uint64_t order, const std::uint8_t* data, int size, std::uint32_t ringOffset) noexcept
{
    if (freeList.empty())
        return -1;
    const int id = freeList.back();
    freeList.pop_back();

    auto& slot = slots[(size_t) id];
    slot.time = time;
    slot.order = order;
    slot.size = size;
    slot.ringOffset = ringOffset;
    slot.live = true;
    slot.inHeap = true;
    if (size <= 3)
        std::memcpy (slot.bytes, data, (size_t) size);
    else if (ring.data() + ringOffset + ringHeader != data) // a rescheduled entry is already in place
        std::memcpy (ring.data() + ringOffset + ringHeader, data, (size_t) size);
    pushHeap (id);
    return id;
}

bool PendingMidiStore::isWaiting (int slot) const noexcept
{
    return slot >= 0 && slot < (int) slots.size() && slots[(size_t) slot].live && slots[(size_t) slot].inHeap;
}

void PendingMidiStore::cancel (int slot) noexcept
{
    if (isWaiting (slot))
        slots[(size_t) slot].live = false; // stays in the heap until its time, then frees its slot
}

int PendingMidiStore::reschedule (int slot, Time newTime) noexcept
{
    if (! isWaiting (slot) || freeList.empty())
        return -1;
    // The old slot stays in the heap as a cancelled entry; a long message's ring entry passes to
    // the new slot, so the old one forgets it.
    auto& old = slots[(std::size_t) slot];
    const auto size = old.size;
    old.live = false;
    old.size = 0;
    const std::uint8_t* data = size <= 3 ? old.bytes : ring.data() + old.ringOffset + ringHeader;
    // Passing the old offset, with data pointing at that same ring position, makes insert skip the
    // copy; for a short message the offset is carried along unused.
    return insert (newTime, old.order, data, size, old.ringOffset);
}

void PendingMidiStore::freeSlot (int id) noexcept
{
    auto& slot = slots[(size_t) id];
    // Only a long message holds ring space; a slot rescheduled away has size 0 here, so the ring
    // entry now owned by the new slot stays held.
    if (slot.size > 3)
        freeRing (slot);
    slot.live = false;
    slot.size = 0;
    freeList.push_back (id);
}

bool PendingMidiStore::reserveRing (int size, std::uint32_t& offset) noexcept
{
    const auto need = entryLength (size);
    const auto capacity = (std::uint32_t) ring.size();
    // An empty ring restarts at offset 0, giving the longest contiguous run.
    if (ringUsed == 0)
        ringHead = ringTail = 0;
    // Used space above zero with head equal to tail means the ring is full.
    if (need > capacity || (ringUsed > 0 && ringHead == ringTail))
        return false;

    auto header = [this] (std::uint32_t at) { return reinterpret_cast<RingHeader*> (ring.data() + at); };
    if (ringHead >= ringTail)
    {
        // Example with capacity 64, tail 32, head 48 and need 24: only 16 bytes remain before the
        // end, so those 16 become padding, the head wraps to 0 and the entry takes bytes 0 to 23.
        if (need > capacity - ringHead)
        {
            if (need > ringTail)
                return false;
            // Pad to the end, so every entry is contiguous.
            if (ringHead < capacity)
            {
                *header (ringHead) = RingHeader { capacity - ringHead, 0 };
                ringUsed += capacity - ringHead;
            }
            ringHead = 0;
        }
    }
    else if (need > ringTail - ringHead)
    {
        return false;
    }

    offset = ringHead;
    *header (ringHead) = RingHeader { need, 1 };
    ringUsed += need;
    ringHead += need;
    if (ringHead == capacity)
        ringHead = 0;
    return true;
}

// Entries leave in any order: an entry is marked free, and the tail moves past every free one.
void PendingMidiStore::freeRing (const Slot& slot) noexcept
{
    const auto capacity = (std::uint32_t) ring.size();
    // Marking instead of moving the tail lets entries be freed in any order.
    reinterpret_cast<RingHeader*> (ring.data() + slot.ringOffset)->held = 0;
    while (ringUsed > 0)
    {
        const auto* entry = reinterpret_cast<const RingHeader*> (ring.data() + ringTail);
        if (entry->held != 0)
            break;
        ringUsed -= entry->length;
        ringTail += entry->length;
        // Entries and padding end exactly at capacity, so reaching it means wrapping to 0.
        if (ringTail >= capacity)
            ringTail = 0;
    }
}
