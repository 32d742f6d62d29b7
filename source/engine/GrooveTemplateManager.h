#pragma once

#include "groove/GrooveTemplate.h"

#include <atomic>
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

    // Message thread only.
    GrooveTemplate* getStagingForWriting();
    bool publish();
    GrooveTemplate* getAnyAvailableGroove();

private:
    std::unique_ptr<GrooveTemplate> bufferA;
    std::unique_ptr<GrooveTemplate> bufferB;
    std::atomic<GrooveTemplate*> activeTemplate { nullptr };
    juce::CriticalSection lock;
    bool bufferAIsStaging = false;
};
