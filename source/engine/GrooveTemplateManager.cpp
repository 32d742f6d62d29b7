#include "diagnostics/DiagnosticLog.h"
#include "engine/GrooveTemplateManager.h"

#include <thread>

namespace
{
std::unique_ptr<GrooveTemplate> makeDefaultGroove()
{
    auto groove = std::make_unique<GrooveTemplate>();
    groove->setNumSteps (16);
    groove->setNumBars (4);
    groove->initDefaultPattern();
    return groove;
}

} // namespace

GrooveTemplateManager::GrooveTemplateManager()
    : bufferA (makeDefaultGroove()),
      bufferB (makeDefaultGroove())
{
    activeTemplate.store (bufferA.get());
    bufferAIsStaging = false;

    Pulsekin::logText ("GrooveTemplateManager: Initialized with 16th notes (16 steps per bar, 64 total)\n");
    if (! bufferA->isValid() || ! bufferB->isValid())
        Pulsekin::logText ("WARNING: Failed to initialize default patterns\n");
}

GrooveTemplateManager::~GrooveTemplateManager()
{
    {
        const juce::ScopedLock l (lock);
        activeTemplate.exchange (nullptr);
    }
    // A block that fetched the pointer just before it was withdrawn finishes first. Both sides use
    // sequentially consistent operations: either the block sees the pointer gone, or this sees the
    // block inside. Blocks that start later find no groove and emit nothing.
    while (audioReaders.load() != 0)
        std::this_thread::yield();
    bufferB.reset();
    bufferA.reset();
}

GrooveTemplate* GrooveTemplateManager::getActiveForReading() const noexcept
{
    auto* active = activeTemplate.load (std::memory_order_acquire);
    // No logging here: this runs on the audio thread, and "none" already means "emit nothing".
    return active;
}

GrooveTemplate* GrooveTemplateManager::getStagingForWriting()
{
    const juce::ScopedLock l (lock);
    auto* staging = bufferAIsStaging ? bufferA.get() : bufferB.get();
    if (staging == nullptr)
        juce::Logger::writeToLog ("CRITICAL ERROR: Inactive template buffer is null");
    return staging;
}

bool GrooveTemplateManager::publish()
{
    const juce::ScopedLock l (lock);
    auto* staging = bufferAIsStaging ? bufferA.get() : bufferB.get();
    if (staging == nullptr || ! staging->isValid())
    {
        Pulsekin::logText ("ERROR: Cannot publish - staging template is null or invalid\n");
        return false;
    }

    activeTemplate.store (staging, std::memory_order_release);
    publishCount.fetch_add (1, std::memory_order_acq_rel);
    bufferAIsStaging = ! bufferAIsStaging;

    // The new staging buffer may still be read by a block that fetched the old pointer: the
    // assignment waits on that buffer's own lock until the block is done.
    auto* newStaging = bufferAIsStaging ? bufferA.get() : bufferB.get();
    *newStaging = *staging;
    newStaging->setTimingDivision (staging->getTimingDivision());
    return true;
}

GrooveTemplate* GrooveTemplateManager::getAnyAvailableGroove()
{
    if (auto* active = activeTemplate.load(); active != nullptr && active->isValid())
        return active;

    if (bufferA != nullptr && bufferA->isValid())
    {
        Pulsekin::logText ("getAnyAvailableGroove: Using buffer A as fallback\n");
        return bufferA.get();
    }

    if (bufferB != nullptr && bufferB->isValid())
    {
        Pulsekin::logText ("getAnyAvailableGroove: Using buffer B as fallback\n");
        return bufferB.get();
    }

    Pulsekin::logText ("WARNING: getAnyAvailableGroove - no valid groove found in any buffer!\n");
    return nullptr;
}
