#include "ScratchPresets.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// JUCE's message manager must exist for change broadcasters, timers and plug-in hosting.
int main (int argc, char** argv)
{
    // Test processes run in parallel: each gets a preset tree of its own, removed when it ends.
    struct RemoveAtExit { juce::File folder; ~RemoveAtExit() { folder.deleteRecursively(); } } presets { useScratchPresetFolder() };

    ::testing::InitGoogleTest (&argc, argv);
    const juce::ScopedJuceInitialiser_GUI juce;
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    return RUN_ALL_TESTS();
}
