// The factory grooves as the host's programs (VST3 program list, LV2 presets). A host may send a
// program change on its audio thread: it is only noted there and carried out on the message thread.

#include "processor/TactwrightAudioProcessor.h"

#include "library/FactoryPrograms.h"

int TactwrightAudioProcessor::getNumPrograms() { return Pulsekin::factoryProgramNames().size(); }

int TactwrightAudioProcessor::getCurrentProgram() { return currentProgram.load (std::memory_order_relaxed); }

const juce::String TactwrightAudioProcessor::getProgramName (int index)
{
    return Pulsekin::factoryProgramNames()[index];
}

int TactwrightAudioProcessor::getProgramIndexOf (const juce::String& grooveName) const
{
    return Pulsekin::factoryProgramNames().indexOf (grooveName);
}

void TactwrightAudioProcessor::setCurrentProgram (int index)
{
    if (! juce::isPositiveAndBelow (index, getNumPrograms()))
        return;

    if (! juce::MessageManager::existsAndIsCurrentThread())
    {
        pendingProgram.store (index, std::memory_order_release);
        return;
    }

    pendingProgram.store (-1, std::memory_order_relaxed);
    currentProgram.store (index, std::memory_order_relaxed);
    loadTemplate (getProgramName (index));
}

void TactwrightAudioProcessor::carryOutPendingProgram()
{
    const int index = pendingProgram.exchange (-1, std::memory_order_acq_rel);
    if (index >= 0)
        setCurrentProgram (index);
}

void TactwrightAudioProcessor::followProgramOf (const juce::String& grooveName)
{
    const int index = getProgramIndexOf (grooveName);
    if (index < 0 || index == currentProgram.load (std::memory_order_relaxed))
        return;

    currentProgram.store (index, std::memory_order_relaxed);
    if (juce::MessageManager::existsAndIsCurrentThread())
        updateHostDisplay (ChangeDetails().withProgramChanged (true));
}
