/*
 * Tests PendingMidiStore, which holds timed MIDI messages until releaseBefore passes each due one
 * to a callback. The tests check release order (by time, then by arrival), cancelling,
 * rescheduling, slot reuse and the full case, and that long messages come back intact while the
 * byte ring wraps. prepare is called before any add, and add returns -1 once every slot is taken.
 */
#include "groove/PendingMidiStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
struct Released
{
    PendingMidiStore::Time time;
    std::vector<std::uint8_t> bytes;
};

// Copies each released event's time and bytes into owned vectors inside the callback; the int
// argument is ignored.
std::vector<Released> releaseBefore (PendingMidiStore& store, PendingMidiStore::Time end)
{
    std::vector<Released> out;
    store.releaseBefore (end, [&] (int, const PendingMidiStore::Event& e) { out.push_back ({ e.time, { e.data, e.data + e.size } }); });
    return out;
}
} // namespace

TEST (PendingMidiStore, ReleasesInTimeThenArrivalOrderAndRescheduledEventsKeepTheirPlace)
{
    PendingMidiStore store;
    store.prepare (16, 256);
    const std::uint8_t a[] = { 0x90, 1, 1 }, b[] = { 0x90, 2, 2 }, c[] = { 0x80, 3, 0 }, d[] = { 0xb0, 4, 4 };
    store.add (50, a, 3);
    const int moved = store.add (90, c, 3);
    store.add (50, b, 3);
    // Due at 10, ahead of everything else, so releasing it after the cancel would show first in
    // the output.
    const int cancelled = store.add (10, d, 3);
    store.cancel (cancelled);
    // Brought forward to 50, it still goes before b, which was added after it.
    ASSERT_GE (store.reschedule (moved, 50), 0);
    EXPECT_FALSE (store.isWaiting (moved));

    // An end of 51 takes all three events now due at 50: a, then the moved c, then b.
    const auto out = releaseBefore (store, 51);
    ASSERT_EQ (out.size(), 3u);
    EXPECT_EQ (out[0].bytes[1], 1);
    EXPECT_EQ (out[1].bytes[1], 3);
    EXPECT_EQ (out[2].bytes[1], 2);
    // The moved event's old place is given up when its time passes, and releases nothing.
    EXPECT_TRUE (releaseBefore (store, 1000).empty());
    EXPECT_TRUE (store.isEmpty());
    EXPECT_EQ (store.freeSlots(), 16) << "cancelled and moved slots come back";

    // All 16 slots are free again, so sixteen adds succeed and the seventeenth fails.
    for (int i = 0; i < 16; ++i)
        ASSERT_GE (store.add (i, a, 3), 0);
    EXPECT_EQ (store.add (99, a, 3), -1) << "full";
}

TEST (PendingMidiStore, LongMessagesSurviveTheRingWrappingAndLeavingOutOfOrder)
{
    PendingMidiStore store;
    store.prepare (64, 200);
    // SysEx of many lengths, due in an order unlike the order they came in, over many wraps.
    PendingMidiStore::Time now = 0;
    std::vector<std::vector<std::uint8_t>> expected;
    std::vector<Released> heard;
    for (int round = 0; round < 200; ++round)
    {
        // Lengths run from 4 to 43 bytes; for example, round 6 gives 4 + 42 % 40 = 6.
        std::vector<std::uint8_t> message (4 + (size_t) (round * 7 % 40), (std::uint8_t) (round & 0x7f));
        message.front() = 0xf0;
        message.back() = 0xf7;
        // Every third message is due 5 ahead and the rest 1 ahead, so later messages often leave
        // before earlier ones.
        const auto due = now + (round % 3 == 0 ? 5 : 1);
        if (store.add (due, message.data(), (int) message.size()) >= 0)
            expected.push_back (message);
        now += 2;
        for (auto& r : releaseBefore (store, now))
            heard.push_back (std::move (r));
    }
    for (auto& r : releaseBefore (store, now + 100))
        heard.push_back (std::move (r));

    ASSERT_GT (expected.size(), 150u) << "the ring had room for most";
    ASSERT_EQ (heard.size(), expected.size());
    // Every message came back whole, once.
    std::vector<std::vector<std::uint8_t>> got;
    for (const auto& r : heard)
        got.push_back (r.bytes);
    // Release order differs from arrival order, so both lists are compared sorted.
    std::sort (got.begin(), got.end());
    std::sort (expected.begin(), expected.end());
    EXPECT_EQ (got, expected);
    EXPECT_EQ (store.freeSlots(), 64);
}
