#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>

// Audio thread side of a groove lock: tries first and counts every time it had to wait,
// so contention with the message thread shows up in benchmarks instead of as a silent glitch.
class AudioThreadScopedLock
{
public:
    explicit AudioThreadScopedLock (const juce::CriticalSection& lockToTake) noexcept : lock (lockToTake)
    {
        if (! lock.tryEnter())
        {
            waitCounter().fetch_add (1, std::memory_order_relaxed);
            lock.enter();
        }
    }

    ~AudioThreadScopedLock() { lock.exit(); }

    AudioThreadScopedLock (const AudioThreadScopedLock&) = delete;
    AudioThreadScopedLock& operator= (const AudioThreadScopedLock&) = delete;

    static std::atomic<std::uint64_t>& waitCounter() noexcept
    {
        static std::atomic<std::uint64_t> waits { 0 };
        return waits;
    }

private:
    const juce::CriticalSection& lock;
};
