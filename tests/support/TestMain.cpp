#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>

namespace
{
void setEnvironmentVariable (const char* name, const juce::String& value)
{
   #if JUCE_WINDOWS
    _putenv_s (name, value.toRawUTF8());
   #else
    setenv (name, value.toRawUTF8(), 1);
   #endif
}
} // namespace

// JUCE's message manager must exist for change broadcasters, timers and plug-in hosting.
int main (int argc, char** argv)
{
    // Never the user's own preset folder: every test process gets a fresh tree of its own (test
    // processes run in parallel), removed when it ends.
    auto scratch = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("pulsekin-tests");
    if (const char* base = std::getenv ("PULSEKIN_TEST_TMP"))
        scratch = juce::File (base);
    const auto presets = scratch.getChildFile ("presets-" + juce::Uuid().toString());
    presets.deleteRecursively();
    setEnvironmentVariable ("PULSEKIN_PRESETS_ROOT", presets.getFullPathName());
    struct RemoveAtExit { juce::File folder; ~RemoveAtExit() { folder.deleteRecursively(); } } removeAtExit { presets };

    ::testing::InitGoogleTest (&argc, argv);
    const juce::ScopedJuceInitialiser_GUI juce;
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    return RUN_ALL_TESTS();
}
