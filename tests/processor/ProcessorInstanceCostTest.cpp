// What many instances in one process share, what each keeps to itself, and what an instance may
// touch before its presets are needed: nothing on disk, nothing on the console.

#include "diagnostics/DiagnosticLog.h"
#include "library/PresetManager.h"
#include "library/SharedGrooveCatalogues.h"
#include "processor/TactwrightAudioProcessor.h"
#include "support/MidiCapture.h"
#include "support/MidiFixtures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <thread>
#include <unistd.h>

namespace
{
// Points new instances at another preset tree while it lives.
struct ScopedPresetRoot
{
    explicit ScopedPresetRoot (const juce::File& root) : previous (std::getenv ("PULSEKIN_PRESETS_ROOT"))
    {
        setenv ("PULSEKIN_PRESETS_ROOT", root.getFullPathName().toRawUTF8(), 1);
    }
    ~ScopedPresetRoot() { setenv ("PULSEKIN_PRESETS_ROOT", previous.toRawUTF8(), 1); }
    juce::String previous;
};

// Everything written to the process's standard output (the descriptor itself) while it lives.
class StandardOutputCapture
{
public:
    StandardOutputCapture() : file (makeTestFolder ("stdout-capture").getChildFile ("stdout.txt"))
    {
        std::fflush (stdout);
        saved = dup (STDOUT_FILENO);
        auto* redirected = std::fopen (file.getFullPathName().toRawUTF8(), "w");
        dup2 (fileno (redirected), STDOUT_FILENO);
        std::fclose (redirected);
    }

    juce::String finish()
    {
        std::fflush (stdout);
        dup2 (saved, STDOUT_FILENO);
        close (saved);
        return file.loadFileAsString();
    }

private:
    juce::File file;
    int saved = -1;
};

void playOneBar (TactwrightAudioProcessor& processor)
{
    ScriptedPlayHead playHead;
    processor.setPlayHead (&playHead);
    juce::AudioBuffer<float> audio (2, 512);
    for (int block = 0; block < 188; ++block)
    {
        playHead.ppq = block * 512.0 / 24000.0;
        juce::MidiBuffer midi;
        processor.processBlock (audio, midi);
    }
    processor.setPlayHead (nullptr);
}

// A session with one instance: what a host and a user do in the first minutes.
void runASession()
{
    TactwrightAudioProcessor processor;
    processor.setRateAndBufferSizeDetails (48000.0, 512);
    processor.prepareToPlay (48000.0, 512);
    playOneBar (processor);
    processor.loadTemplate ("ClassicSeq4");
    processor.editStep (3, 0.3f, 0.2f);
    processor.setSwing (0.4f);
    processor.undo();
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    processor.getTemplateLibrary().getTemplateNames();
    processor.releaseResources();
}
} // namespace

TEST (InstanceCost, DiagnosticsStaySilentUnlessAskedFor)
{
    if (Pulsekin::diagnosticsEnabled())
        GTEST_SKIP() << "PULSEKIN_DIAGNOSTICS is set in this environment";

    StandardOutputCapture console;
    runASession();
    EXPECT_EQ (console.finish(), "");

    // The same lines are all still there for whoever asks.
    const Pulsekin::ScopedDiagnosticCapture capture;
    runASession();
    const auto text = capture.getText();
    EXPECT_TRUE (text.contains ("LiveGrooveEditor groove: 16 steps per bar x 4 bars\n")) << text;
    EXPECT_TRUE (text.contains ("GrooveTemplateManager: Initialized with 16th notes (16 steps per bar, 64 total)\n"));
    EXPECT_TRUE (text.contains ("Template library holds"));
}

TEST (InstanceCost, NothingIsWrittenUntilThePresetsAreNeeded)
{
    const auto root = makeTestFolder ("lazy-preset-tree").getChildFile ("Presets");
    root.deleteRecursively();
    const ScopedPresetRoot useRoot (root);

    {
        TactwrightAudioProcessor processor;
        processor.setRateAndBufferSizeDetails (48000.0, 512);
        processor.prepareToPlay (48000.0, 512);
        playOneBar (processor);
        ASSERT_TRUE (processor.loadTemplate ("ModernSeq53")); // a factory groove needs no preset tree
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        EXPECT_FALSE (root.exists()) << "written before the presets were needed";

        // Listing the library reads the tree, and a tree that does not exist is not made by reading.
        EXPECT_EQ (processor.getTemplateLibrary().getTemplateNames().size(), 75);
        EXPECT_FALSE (root.exists());

        // The first save makes the tree; the next reading installs the factory presets in it.
        ASSERT_TRUE (processor.saveCustomGroove ("First", "Funk", *processor.getCurrentGroove()));
        EXPECT_TRUE (processor.getTemplateLibrary().hasTemplate ("Funk - First"));
        TactwrightAudioProcessor next;
        EXPECT_TRUE (next.getTemplateLibrary().hasTemplate ("First"));
        EXPECT_TRUE (root.getChildFile ("Factory").getChildFile (PresetManager::installedMarkerName).existsAsFile());
        EXPECT_TRUE (root.getChildFile ("User").isDirectory());
    }

    // A name only the tree knows is looked up there too (a restored project naming a user groove).
    GrooveTemplate groove;
    groove.setName ("Tree Only");
    groove.setCategory ("Funk");
    ASSERT_TRUE (PresetManager::savePreset (groove, root.getChildFile ("User/Funk/Tree Only.groove")));
    TactwrightAudioProcessor later;
    EXPECT_TRUE (later.loadTemplate ("Tree Only"));
}

TEST (InstanceCost, InstancesShareWhatNeverChangesAndKeepTheirOwnAdditions)
{
    const auto root = makeTestFolder ("shared-library");
    const ScopedPresetRoot useRoot (root);
    TactwrightAudioProcessor first, second;

    // One copy of each factory groove and of the velocity pattern catalogue in the process.
    EXPECT_EQ (first.getTemplateLibrary().getTemplate ("ClassicSeq4").get(),
               second.getTemplateLibrary().getTemplate ("ClassicSeq4").get());
    EXPECT_EQ (first.getVelocityPatterns()->findPattern ("Basic Accent"), second.getVelocityPatterns()->findPattern ("Basic Accent"));

    // A combined groove and an imported one stay with the instance that made them.
    const auto combined = first.makeCombinedName ("Swing60", "ClassicSeq4", 1);
    first.combineGrooves ("Swing60", "ClassicSeq4", 1);
    const auto imported = makeTestFolder ("shared-library-import").getChildFile ("OwnImport.mid");
    writeMidiFile (imported, 96, { sixteenthNotes (96) });
    ASSERT_TRUE (first.getTemplateLibrary().importMidiFile (imported.getFullPathName(), 48000.0, 120.0));
    for (const auto& name : { combined, juce::String ("OwnImport") })
    {
        EXPECT_TRUE (first.getTemplateLibrary().hasTemplate (name)) << name;
        EXPECT_FALSE (second.getTemplateLibrary().hasTemplate (name)) << name;
    }

    // A groove saved to the tree by this process is found by instances created afterwards, and
    // does not appear in the other open instance's own list.
    ASSERT_TRUE (first.saveCustomGroove ("Shared Save", "Funk", *first.getCurrentGroove()));
    EXPECT_FALSE (second.getTemplateLibrary().hasTemplate ("Funk - Shared Save"));
    TactwrightAudioProcessor third;
    EXPECT_TRUE (third.getTemplateLibrary().hasTemplate ("Shared_Save"));
    EXPECT_FALSE (third.getTemplateLibrary().hasTemplate (combined));
}

TEST (InstanceCost, SharedGroovesAreBuiltOnceWhenManyThreadsAskTogether)
{
    const auto root = makeTestFolder ("shared-threads");
    std::vector<const Pulsekin::SharedGrooveMap*> factories (4);
    std::vector<std::shared_ptr<const Pulsekin::SharedGrooveMap>> trees (4);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < 4; ++t)
        threads.emplace_back ([&, t]
        {
            factories[t] = &Pulsekin::builtInAndFactoryGrooves();
            trees[t] = Pulsekin::presetTreeGrooves (root);
        });
    for (auto& thread : threads)
        thread.join();

    EXPECT_EQ (factories[0]->size(), 75u);
    EXPECT_EQ (trees[0]->size(), 71u);
    for (size_t t = 1; t < 4; ++t)
    {
        EXPECT_EQ (factories[t], factories[0]);
        EXPECT_EQ (trees[t]->size(), trees[0]->size());
    }
}

TEST (InstanceCost, AFailedSaveIsReportedAndChangesNothing)
{
    const auto root = makeTestFolder ("failed-save");
    const ScopedPresetRoot useRoot (root);
    TactwrightAudioProcessor processor;
    processor.getTemplateLibrary().getTemplateNames(); // the tree exists
    // A file where the category folder must go: the preset cannot be written.
    ASSERT_TRUE (root.getChildFile ("User").getChildFile ("Blocked").replaceWithText ("not a folder"));
    const auto namesBefore = processor.getTemplateLibrary().getTemplateNames();

    EXPECT_FALSE (processor.saveCustomGroove ("Nope", "Blocked", *processor.getCurrentGroove()));
    EXPECT_EQ (processor.getTemplateLibrary().getTemplateNames(), namesBefore);
    EXPECT_FALSE (processor.getTemplateLibrary().hasTemplate ("Blocked - Nope"));
}
