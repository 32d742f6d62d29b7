#pragma once

#include "groove/GrooveTemplate.h"

#include <atomic>
#include <cstdint>
#include <memory>

// The live groove's double buffer. Playback reads the active buffer through one atomic pointer,
// edits write the staging buffer, and publish swaps them in a single pointer store.
class GrooveTemplateManager
{
public:
    GrooveTemplateManager();
    ~GrooveTemplateManager();

    GrooveTemplateManager (const GrooveTemplateManager&) = delete;
    GrooveTemplateManager& operator= (const GrooveTemplateManager&) = delete;

    // Any thread, audio thread included: lock-free and allocation-free.
    GrooveTemplate* getActiveForReading() const noexcept;

    // Audio thread: held around every block that renders from the active groove, so destruction
    // frees the buffers only once no block can still be using them (and never waits otherwise).
    class AudioReadScope
    {
    public:
        explicit AudioReadScope (const GrooveTemplateManager& m) noexcept : manager (m) { manager.audioReaders.fetch_add (1); }
        ~AudioReadScope() { manager.audioReaders.fetch_sub (1); }
        AudioReadScope (const AudioReadScope&) = delete;
        AudioReadScope& operator= (const AudioReadScope&) = delete;

    private:
        const GrooveTemplateManager& manager;
    };

    // Counts publishes, so the audio thread can tell that the groove changed between two blocks.
    std::uint64_t getPublishCount() const noexcept { return publishCount.load (std::memory_order_acquire); }

    // Message thread only.
    GrooveTemplate* getStagingForWriting();
    bool publish();
    GrooveTemplate* getAnyAvailableGroove();

private:
    std::unique_ptr<GrooveTemplate> bufferA;
    std::unique_ptr<GrooveTemplate> bufferB;
    std::atomic<GrooveTemplate*> activeTemplate { nullptr };
    std::atomic<std::uint64_t> publishCount { 0 };
    mutable std::atomic<int> audioReaders { 0 };
    juce::CriticalSection lock;
    bool bufferAIsStaging = false;
};
