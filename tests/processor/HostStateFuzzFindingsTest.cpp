// Every state block the fuzzer once failed on, restored as a host would hand it over.

#include "processor/TactwrightAudioProcessor.h"

#include <gtest/gtest.h>

TEST (HostStateFuzzFindings, EveryFindingRestoresToAPlayableGroove)
{
    // Every file directly in the host_state folder is read; subfolders are not searched.
    const auto findings = juce::File (PULSEKIN_FUZZ_REGRESSIONS_DIR).getChildFile ("host_state").findChildFiles (juce::File::findFiles, false, "*");
    for (const auto& finding : findings)
    {
        // Names starting with a dot are hidden files, not findings.
        if (finding.getFileName().startsWithChar ('.'))
            continue;
        SCOPED_TRACE (finding.getFileName());
        juce::MemoryBlock block;
        ASSERT_TRUE (finding.loadFileAsData (block));

        TactwrightAudioProcessor processor;
        // The raw bytes of the file are passed in as is. The test then requires a valid groove,
        // finite values at every step, and an instance ready to save.
        processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
        const auto* groove = processor.getCurrentGroove();
        ASSERT_NE (groove, nullptr);
        EXPECT_TRUE (groove->isValid());
        for (int step = 0; step < groove->getTotalSteps(); ++step)
            EXPECT_TRUE (std::isfinite (groove->getStepVelocity (step)) && std::isfinite (groove->getStepTiming (step)));
        EXPECT_TRUE (processor.isReadyToSaveState());
    }
}
