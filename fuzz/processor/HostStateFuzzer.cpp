// Any bytes a host hands back as our state: the restore must leave a sound, playable groove, and
// what we save from it must restore to itself.

#include "FuzzerSupport.h"

#include "processor/TactwrightAudioProcessor.h"

#include <cmath>

namespace
{
juce::MemoryBlock save (TactwrightAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

void restore (TactwrightAudioProcessor& processor, const juce::MemoryBlock& block)
{
    processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    initialiseFuzzerProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // One instance for the run: construction costs more than a restore, and carried-over state
    // only widens what the fuzzer reaches.
    static TactwrightAudioProcessor processor;

    processor.setStateInformation (data, static_cast<int> (juce::jmin (size, static_cast<size_t> (1 << 20))));

    const auto* groove = processor.getCurrentGroove();
    PULSEKIN_FUZZ_CHECK (groove != nullptr && groove->isValid());
    PULSEKIN_FUZZ_CHECK (groove->getTotalSteps() >= 1 && groove->getTotalSteps() <= GrooveTemplate::maxTotalSteps);
    for (int step = 0; step < groove->getTotalSteps(); ++step)
    {
        const float v = groove->getStepVelocity (step);
        const float t = groove->getStepTiming (step);
        PULSEKIN_FUZZ_CHECK (v >= 0.0f && v <= 1.0f);
        PULSEKIN_FUZZ_CHECK (t >= -0.49f && t <= 0.49f); // swing and magnetism may push stored timings to 0.49
    }
    PULSEKIN_FUZZ_CHECK (processor.getTimingParadigm() >= 1 && processor.getTimingParadigm() <= 28);
    PULSEKIN_FUZZ_CHECK (std::isfinite (processor.getLiveGrooveEditor()->getSwingAmount()));
    PULSEKIN_FUZZ_CHECK (processor.isReadyToSaveState());

    // After one save and restore the state is a fixed point.
    restore (processor, save (processor));
    const auto settled = save (processor);
    restore (processor, settled);
    PULSEKIN_FUZZ_CHECK (save (processor) == settled);
    return 0;
}
