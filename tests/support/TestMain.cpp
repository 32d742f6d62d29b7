#include "ScratchPresets.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>

// JUCE's message manager must exist for change broadcasters, timers and plug-in hosting.
int main (int argc, char** argv)
{
    // Test processes run in parallel: each gets a preset tree of its own, removed when it ends.
    struct RemoveAtExit { juce::File folder; ~RemoveAtExit() { folder.deleteRecursively(); } } presets { useScratchPresetFolder() };

    // Headless unless a desktop was given: with no DISPLAY, JUCE opens ":0", which may be the
    // virtual desktop a window test runs at that moment, and this process would die with it.
   #if JUCE_LINUX || JUCE_BSD
    if (const char* display = std::getenv ("DISPLAY"); display == nullptr || *display == 0)
        setenv ("DISPLAY", ":4093", 1); // no X server uses it
   #endif

    ::testing::InitGoogleTest (&argc, argv);
    const juce::ScopedJuceInitialiser_GUI juce;
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    return RUN_ALL_TESTS();
}
