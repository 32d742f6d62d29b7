// Every input a fuzzer once failed on, replayed through the import paths it came in by.

#include "library/PresetManager.h"
#include "library/TemplateLibrary.h"

#include "support/MidiCapture.h"

#include <gtest/gtest.h>

namespace
{
// Lists only the files directly inside one fuzz target's folder under the regressions directory,
// without following symlinks, so each target's findings stay apart.
juce::Array<juce::File> findings (const char* target)
{
    return juce::File (PULSEKIN_FUZZ_REGRESSIONS_DIR).getChildFile (target).findChildFiles (juce::File::findFiles, false, "*",
                                                                                                juce::File::FollowSymlinks::no);
}
} // namespace

TEST (FuzzFindings, ImportedFilesNeverBreakTheLibrary)
{
    const auto folder = makeTestFolder ("fuzz-findings-imports");
    TemplateLibrary library { juce::File() };
    // Each target's findings are replayed through the importer that target drove, and each copy
    // gets the extension that importer expects, whatever name the finding was stored under.
    for (const auto& [target, extension] : { std::pair ("midi_import", ".mid"), std::pair ("audio_import", ".wav") })
    {
        for (const auto& finding : findings (target))
        {
            // Dot-files in a findings folder are not inputs and are skipped.
            if (finding.getFileName().startsWithChar ('.'))
                continue;
            const auto copy = folder.getChildFile (finding.getFileNameWithoutExtension() + extension);
            ASSERT_TRUE (finding.copyFileTo (copy));
            const bool imported = juce::String (extension) == ".mid" ? library.importMidiFile (copy.getFullPathName(), 48000.0, 120.0)
                                                                      : library.importAudioFile (copy.getFullPathName(), 48000.0, 120.0);
            // An importer may refuse a finding. A groove it accepted must be stored under the
            // copy's base name and must pass isValid.
            if (imported)
            {
                const auto groove = library.getTemplate (copy.getFileNameWithoutExtension());
                ASSERT_NE (groove, nullptr);
                EXPECT_TRUE (groove->isValid()) << finding.getFileName();
            }
        }
    }
}

TEST (FuzzFindings, PresetFilesAreReadOrRefused)
{
    const auto root = makeTestFolder ("fuzz-findings-presets");
    root.getChildFile ("Factory").createDirectory();
    // With the installed marker present no factory presets are written, so the manager lists
    // exactly the copied findings.
    root.getChildFile ("Factory").getChildFile (PresetManager::installedMarkerName).replaceWithText ("installed");
    const auto user = root.getChildFile ("User").getChildFile ("Findings");
    user.createDirectory();
    int copied = 0;
    for (const auto& finding : findings ("preset_file"))
        if (! finding.getFileName().startsWithChar ('.'))
            copied += finding.copyFileTo (user.getChildFile (finding.getFileNameWithoutExtension() + ".groove")) ? 1 : 0;

    const PresetManager presets (root);
    // Listing must not drop a finding, however malformed. Whether it loads is checked below, and a
    // groove that does load must be valid.
    EXPECT_EQ (presets.getPresetNames().size(), copied);
    for (const auto& name : presets.getPresetNames())
    {
        GrooveTemplate groove;
        if (presets.loadPreset (name, groove))
            EXPECT_TRUE (groove.isValid()) << name;
    }
}
