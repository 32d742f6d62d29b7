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
    juce::CriticalSection lock;
    bool bufferAIsStaging = false;
};
