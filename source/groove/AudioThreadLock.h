#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <mutex>

// The groove record's recursive lock. Not priority-inheriting like juce::CriticalSection: the audio
// thread only ever tries it (and counts the rare wait, below), and an uncontended PI mutex costs
// the audio thread a measurable share of a small block.
class GrooveLock
{
public:
    void enter() const { mutex.lock(); }
    bool tryEnter() const { return mutex.try_lock(); }
    void exit() const { mutex.unlock(); }

    using ScopedLockType = juce::GenericScopedLock<GrooveLock>;

private:
    mutable std::recursive_mutex mutex;
};

// Audio thread side of a groove lock: tries first and counts every time it had to wait,
// so contention with the message thread shows up in benchmarks instead of as a silent glitch.
class AudioThreadScopedLock
{
public:
    explicit AudioThreadScopedLock (const GrooveLock& lockToTake) noexcept : lock (lockToTake)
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
    const GrooveLock& lock;
};
