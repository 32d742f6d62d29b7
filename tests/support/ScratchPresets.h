#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>

// Points the plug-in's preset tree at a fresh scratch folder for this process, so nothing a test
// runs ever touches the user's own presets. Returns the folder; the caller removes it.
inline juce::File useScratchPresetFolder()
{
    auto base = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("pulsekin-tests");
    if (const char* fromEnvironment = std::getenv ("PULSEKIN_TEST_TMP"))
        base = juce::File (fromEnvironment);
    const auto folder = base.getChildFile ("presets-" + juce::Uuid().toString());
    folder.deleteRecursively();
   #if JUCE_WINDOWS
    _putenv_s ("PULSEKIN_PRESETS_ROOT", folder.getFullPathName().toRawUTF8());
   #else
    setenv ("PULSEKIN_PRESETS_ROOT", folder.getFullPathName().toRawUTF8(), 1);
   #endif
    return folder;
}
