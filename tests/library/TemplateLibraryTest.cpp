/*
 * Tests of TemplateLibrary's listing, saving, loading and MIDI import. `filledLibrary` holds one
 * library, filled once with the built-in and factory grooves, which the tests share to check
 * category listings and the feel of particular grooves. The other tests build their own library
 * from an empty `juce::File`, so it starts with no preset tree and lists only what the test adds.
 * `CallbackLog` turns each notification into a string in order of arrival, so a test can check
 * which callbacks fired and in what order. A test that attaches a log to the shared library must
 * reset the callbacks before it ends, because the log dies with the test while the library lives
 * on.
 */
#include "library/TemplateLibrary.h"

#include "support/MidiCapture.h"
#include "support/MidiFixtures.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
// The lambdas capture `this`, so the log must outlive every call the library makes through them,
// or the callbacks must be cleared first.
struct CallbackLog
{
    juce::StringArray calls;

    void attachTo (TemplateLibrary& library)
    {
        library.onTemplateLoaded = [this] (const juce::String& name) { calls.add ("loaded " + name); };
        library.onTemplateImported = [this] (const juce::String& name) { calls.add ("imported " + name); };
        library.onLibraryChanged = [this] { calls.add ("changed"); };
    }
};

// A function-local static filled by an immediately invoked lambda: the first call loads the
// built-ins, then the factory grooves at 48 kHz and 120 BPM, and every later call returns the same
// object, so changes made by one test are seen by the next.
TemplateLibrary& filledLibrary()
{
    static TemplateLibrary library;
    static const bool filled = []
    {
        library.loadBuiltInTemplates();
        library.loadReferenceGroovesFromResources (48000.0, 120.0);
        return true;
    }();
    // The flag exists only to run the filling lambda once; this keeps it from being reported
    // unused.
    juce::ignoreUnused (filled);
    return library;
}
} // namespace

TEST (TemplateLibrary, StartUpListsBuiltInAndFactoryGroovesByCategory)
{
    const auto& library = filledLibrary();

    const std::map<juce::String, int> expectedPerCategory {
        { "Basic Patterns", 4 }, { "12BitClassic", 18 }, { "90sSampler", 18 }, { "AnalogDrumBox", 9 },
        { "ClassicSeq", 5 }, { "ModernSeq", 10 }, { "NuclearDrumMachine", 6 }, { "VintageSampler", 5 }
    };
    // The eight category counts sum to 4 + 18 + 18 + 9 + 5 + 10 + 6 + 5 = 75, so every template
    // must fall in one of them.
    EXPECT_EQ (library.getTemplateNames().size(), 75);
    juce::StringArray expectedCategories;
    for (const auto& [category, count] : expectedPerCategory)
    {
        expectedCategories.add (category);
        EXPECT_EQ (library.getTemplateNamesInCategory (category).size(), count) << category;
    }
    // Sorted case-sensitively, so the comparison also fixes the order `getCategories` returns;
    // names starting with digits, such as "12BitClassic" and "90sSampler", come before those
    // starting with capitals.
    expectedCategories.sort (false);
    EXPECT_EQ (library.getCategories(), expectedCategories);

    EXPECT_EQ (library.getTemplateNamesInCategory ("ClassicSeq"),
               juce::StringArray ({ "ClassicSeq1", "ClassicSeq2", "ClassicSeq3", "ClassicSeq4", "ClassicSeq5" }));
    const auto names = library.getTemplateNames();
    EXPECT_EQ (names[0], "12BitClassic50");
    EXPECT_EQ (names[names.size() - 1], "VintageSampler67");
    EXPECT_TRUE (names.contains ("Swing55") && names.contains ("NuclearDrumMachine6") && names.contains ("AnalogDrumBox65"));

    // The saving list also offers "User Creations" and "Imported", though no shown template is in
    // them; a name the library does not hold reports "User Creations".
    auto forSaving = library.getCategoriesForSaving();
    EXPECT_TRUE (forSaving.contains ("User Creations") && forSaving.contains ("Imported") && forSaving.contains ("ModernSeq"));
    EXPECT_EQ (library.getTemplateCategory ("NoSuchGroove"), "User Creations");
    EXPECT_EQ (library.getTemplateCategory ("90sSampler60"), "90sSampler");
}

TEST (TemplateLibrary, BuiltInSwingTemplatesDelayEveryOddStep)
{
    // Each swing name is paired with the fraction of a step its odd steps are delayed; even steps
    // stay on the grid, and every step carries velocity 0.8.
    const std::pair<const char*, float> swings[] = { { "Straight", 0.0f }, { "Swing55", 0.1f }, { "Swing60", 0.2f }, { "Swing67", 0.3333f } };
    for (const auto& [name, oddTiming] : swings)
    {
        SCOPED_TRACE (name);
        const auto groove = filledLibrary().getTemplate (name);
        ASSERT_NE (groove, nullptr);
        EXPECT_EQ (groove->getTotalSteps(), 64);
        for (int step = 0; step < 64; ++step)
        {
            EXPECT_FLOAT_EQ (groove->getStepVelocity (step), 0.8f);
            EXPECT_NEAR (groove->getStepTiming (step), step % 2 == 1 ? oddTiming : 0.0f, 1.0e-4);
        }
    }
}

TEST (TemplateLibrary, FactoryGroovesCarryTheirFamilysFeel)
{
    const auto classic = filledLibrary().getTemplate ("ClassicSeq4");
    ASSERT_NE (classic, nullptr);
    for (int step = 0; step < 64; ++step)
    {
        // A MIDI velocity of 110 scaled into 0..1, with odd steps 5/24 of a step late.
        EXPECT_NEAR (classic->getStepVelocity (step), 110.0f / 127.0f, 1.0e-6);
        EXPECT_NEAR (classic->getStepTiming (step), step % 2 == 1 ? 5.0f / 24.0f : 0.0f, 1.0e-6);
    }

    // PPQN 960: 240 ticks per sixteenth; the second sixteenth of each pair is 4 ticks early.
    const auto modern = filledLibrary().getTemplate ("ModernSeq50");
    ASSERT_NE (modern, nullptr);
    EXPECT_NEAR (modern->getStepTiming (1), -4.0f / 240.0f, 1.0e-6);
    EXPECT_NEAR (modern->getStepTiming (0), 0.0f, 1.0e-6);

    // The family's lowest and highest numbers bound its swing: 50 leaves step 1 on the grid, and
    // 67 delays it by 7/24 of a step.
    const auto straightest = filledLibrary().getTemplate ("12BitClassic50");
    const auto swingiest = filledLibrary().getTemplate ("12BitClassic67");
    EXPECT_NEAR (straightest->getStepTiming (1), 0.0f, 1.0e-6);
    EXPECT_NEAR (swingiest->getStepTiming (1), 7.0f / 24.0f, 1.0e-6);
}

TEST (TemplateLibrary, RefusesAnUnusableSampleRateForFactoryGrooves)
{
    // A zero rate, a rate just under 8000 and NaN must each leave the library empty, with nothing
    // half-loaded.
    for (const double rate : { 0.0, 7999.0, std::numeric_limits<double>::quiet_NaN() })
    {
        TemplateLibrary library { juce::File() };
        library.loadReferenceGroovesFromResources (rate, 120.0);
        EXPECT_TRUE (library.getTemplateNames().isEmpty()) << rate;
    }
}

TEST (TemplateLibrary, SaveTemplateStoresANamedCopyAndReportsIt)
{
    TemplateLibrary library { juce::File() }; // no preset tree
    CallbackLog log;
    log.attachTo (library);

    GrooveTemplate groove;
    groove.setStepVelocity (0, 0.25f);
    // An empty name is ignored outright: nothing is stored and no callback fires.
    library.saveTemplate ("", groove);
    EXPECT_TRUE (library.getTemplateNames().isEmpty());
    EXPECT_TRUE (log.calls.isEmpty());

    library.saveTemplate ("Mine", groove);
    groove.setStepVelocity (0, 0.9f); // the library keeps its own copy
    const auto stored = library.getTemplate ("Mine");
    ASSERT_NE (stored, nullptr);
    EXPECT_EQ (stored->getName(), "Mine");
    EXPECT_FLOAT_EQ (stored->getStepVelocity (0), 0.25f);
    // Saving fires only `onLibraryChanged`, not the loaded or imported callbacks.
    EXPECT_EQ (log.calls, juce::StringArray ({ "changed" }));

    // The stored copy keeps the groove's grid: a triplet groove must not come back on sixteenths.
    GrooveTemplate triplets;
    triplets.setTimingDivision (Pulsekin::TimingDivision::SixteenthTriplets);
    // One event recorded at 44.1 kHz gives the groove an extraction sample rate, and the stored
    // copy must keep that as well as the grid.
    triplets.setHighResEvents ({ HighResEvent {} }, 44100.0);
    library.saveTemplate ("Triplets", triplets);
    EXPECT_EQ (library.getTemplate ("Triplets")->getTimingDivision(), Pulsekin::TimingDivision::SixteenthTriplets);
    EXPECT_EQ (library.getTemplate ("Triplets")->getNumSteps(), triplets.getNumSteps());
    EXPECT_DOUBLE_EQ (library.getTemplate ("Triplets")->getExtractionSampleRate(), 44100.0);

    // Replacing the entry never pulls the groove out from under a holder.
    library.saveTemplate ("Mine", groove);
    // The holder taken before the replacement still sees 0.25, while a fresh lookup sees 0.9, so
    // replacing swaps the entry rather than changing the old groove.
    EXPECT_FLOAT_EQ (stored->getStepVelocity (0), 0.25f);
    EXPECT_FLOAT_EQ (library.getTemplate ("Mine")->getStepVelocity (0), 0.9f);
}

TEST (TemplateLibrary, LoadTemplateCopiesIntoTheDestination)
{
    auto& library = filledLibrary();
    CallbackLog log;
    log.attachTo (library);

    GrooveTemplate destination;
    // An unknown name returns false and leaves the destination as it was, with step 1 still on the
    // grid.
    EXPECT_FALSE (library.loadTemplate ("NoSuchGroove", destination, 48000.0));
    EXPECT_FLOAT_EQ (destination.getStepTiming (1), 0.0f);

    ASSERT_TRUE (library.loadTemplate ("Swing60", destination, 48000.0));
    EXPECT_NEAR (destination.getStepTiming (1), 0.2f, 1.0e-4);
    EXPECT_EQ (log.calls, juce::StringArray ({ "loaded Swing60" }));
    // The shared library outlives `log`, so its callbacks are cleared here; otherwise a later test
    // would call into a destroyed object.
    library.onTemplateLoaded = nullptr;
    library.onTemplateImported = nullptr;
    library.onLibraryChanged = nullptr;
}

TEST (TemplateLibrary, LoadTemplateTurnsRecordedEventsIntoTimingsAtTheHostRate)
{
    // A quantised groove that kept its notes as events recorded at 48 kHz.
    GrooveTemplate recorded;
    // At 48 kHz a step here is 6000 samples, so step 1 begins at 6000 and step 2 at 12000.
    std::vector<HighResEvent> events (2);
    events[0].samplePosition = 6000 + 600;  // step 1, 600 samples late
    events[0].gridOffsetSamples = 600.0f;
    events[0].velocity = 0.5f;
    events[1].samplePosition = 12000 - 300; // step 2, 300 samples early
    events[1].gridOffsetSamples = -300.0f;
    events[1].velocity = 0.7f;
    events.push_back ({});
    // 17750 lies 250 samples before step 3's 18000, so the event counts for step 3 even though its
    // offset still measures from step 2.
    events[2].samplePosition = 18000 - 250; // recorded in step 2, 5750 samples in: step 3, 250 early
    events[2].gridOffsetSamples = 5750.0f;
    events[2].velocity = 0.9f;
    recorded.setHighResEvents (events, 48000.0);

    TemplateLibrary library { juce::File() };
    library.saveTemplate ("Recorded", recorded);

    GrooveTemplate at96k;
    ASSERT_TRUE (library.loadTemplate ("Recorded", at96k, 96000.0));
    // At 96 kHz a step is 12000 samples, and a 600-sample offset at 48 kHz becomes 1200, giving a
    // timing of 0.1 of a step.
    EXPECT_NEAR (at96k.getStepTiming (1), 1200.0f / 12000.0f, 1.0e-6);
    EXPECT_NEAR (at96k.getStepTiming (2), -600.0f / 12000.0f, 1.0e-6);
    EXPECT_FLOAT_EQ (at96k.getStepVelocity (1), 0.5f);
    EXPECT_FLOAT_EQ (at96k.getStepVelocity (2), 0.7f);
    // The third event's 250 samples early doubles to 500 at 96 kHz, over a 12000-sample step.
    EXPECT_NEAR (at96k.getStepTiming (3), -500.0f / 12000.0f, 1.0e-6);
    EXPECT_FLOAT_EQ (at96k.getStepVelocity (3), 0.9f);
    // Step 4 holds no event, so its timing stays on the grid.
    EXPECT_FLOAT_EQ (at96k.getStepTiming (4), 0.0f);

    GrooveTemplate badRate;
    // A 100 Hz host rate is refused, and the destination keeps its default timing.
    EXPECT_FALSE (library.loadTemplate ("Recorded", badRate, 100.0));
    EXPECT_FLOAT_EQ (badRate.getStepTiming (1), 0.0f);
}

TEST (TemplateLibrary, ImportNamesTheGrooveAfterTheFileAndReportsIt)
{
    const auto folder = makeTestFolder ("library-import");
    // The inner dot of "my.groove.mid" must survive: only the extension is dropped from the
    // groove's name.
    const auto file = writeMidiFile (folder.getChildFile ("my.groove.mid"), 96, { sixteenthNotes (96, 90) });

    TemplateLibrary library { juce::File() }; // no preset tree
    CallbackLog log;
    log.attachTo (library);
    ASSERT_TRUE (library.importMidiFile (file.getFullPathName(), 44100.0, 97.0));

    EXPECT_EQ (library.getTemplateNames(), juce::StringArray ({ "my.groove" }));
    EXPECT_EQ (library.getTemplateCategory ("my.groove"), "Imported");
    EXPECT_NEAR (library.getTemplate ("my.groove")->getStepVelocity (10), 90.0f / 127.0f, 1.0e-6);
    // An import fires "imported" first and "changed" after it.
    EXPECT_EQ (log.calls, juce::StringArray ({ "imported my.groove", "changed" }));

    // A second import of the same name replaces the first.
    writeMidiFile (file, 96, { { { 0, 30 } } });
    ASSERT_TRUE (library.importMidiFile (file.getFullPathName(), 44100.0, 97.0));
    EXPECT_EQ (library.getTemplateNames().size(), 1);
    EXPECT_FLOAT_EQ (library.getTemplate ("my.groove")->getStepVelocity (10), 0.0f);
}

TEST (TemplateLibrary, ImportRefusesBadFilesAndLeavesTheLibraryUnchanged)
{
    const auto folder = makeTestFolder ("library-import-bad");
    const auto good = makeMidiFileBytes (96, { sixteenthNotes (96) });

    // SMPTE timing: 25 frames per second, 40 ticks per frame.
    auto smpte = good;
    static_cast<juce::uint8*> (smpte.getData())[12] = static_cast<juce::uint8> (-25);
    static_cast<juce::uint8*> (smpte.getData())[13] = 40;

    auto zeroPpqn = good;
    // A division of zero gives zero ticks per quarter note.
    static_cast<juce::uint8*> (zeroPpqn.getData())[12] = 0;
    static_cast<juce::uint8*> (zeroPpqn.getData())[13] = 0;

    const char garbage[] = "MThd and then nothing that makes sense";
    // A valid file padded with zeros to 3 MiB must also be refused.
    juce::MemoryBlock enormous (static_cast<size_t> (3 * 1024 * 1024), true);
    enormous.copyFrom (good.getData(), 0, good.getSize());

    std::vector<juce::File> bad {
        writeBytes (folder.getChildFile ("empty.mid"), "", 0),
        writeBytes (folder.getChildFile ("garbage.mid"), garbage, sizeof (garbage)),
        writeBytes (folder.getChildFile ("smpte.mid"), smpte.getData(), smpte.getSize()),
        writeBytes (folder.getChildFile ("zero-ppqn.mid"), zeroPpqn.getData(), zeroPpqn.getSize()),
        writeBytes (folder.getChildFile ("enormous.mid"), enormous.getData(), enormous.getSize()),
        writeMidiFile (folder.getChildFile ("no-notes.mid"), 96, { {} }),
        folder.getChildFile ("missing.mid"),
        folder,
    };
    // Cuts every 7 bytes, from 1 byte up to one byte short of the whole file.
    for (size_t cut = 1; cut < good.getSize(); cut += 7)
        bad.push_back (writeBytes (folder.getChildFile ("truncated-" + juce::String (cut) + ".mid"), good.getData(), cut));

    TemplateLibrary library { juce::File() };
    library.loadBuiltInTemplates();
    CallbackLog log;
    log.attachTo (library);
    const auto before = library.getTemplateNames();

    for (const auto& file : bad)
    {
        SCOPED_TRACE (file.getFileName());
        EXPECT_FALSE (library.importMidiFile (file.getFullPathName(), 48000.0, 120.0));
    }
    EXPECT_FALSE (library.importMidiFile ("", 48000.0, 120.0));
    // After every refusal the names are unchanged and no callback has fired.
    EXPECT_EQ (library.getTemplateNames(), before);
    EXPECT_TRUE (log.calls.isEmpty());
}

TEST (TemplateLibrary, ImportSurvivesDamagedFiles)
{
    // Deterministic damage to a valid file: every outcome must be a clean refusal or a usable groove.
    const auto folder = makeTestFolder ("library-import-damaged");
    const auto good = makeMidiFileBytes (96, { sixteenthNotes (96), sixteenthNotes (96, 50) });
    // A fixed seed makes the same 300 damaged files on every run.
    juce::Random random (20261213);

    for (int attempt = 0; attempt < 300; ++attempt)
    {
        juce::MemoryBlock damaged (good);
        auto* bytes = static_cast<juce::uint8*> (damaged.getData());
        // Each attempt overwrites between 1 and 4 bytes at random positions with random values.
        for (int hits = 1 + random.nextInt (4); hits > 0; --hits)
            bytes[random.nextInt (static_cast<int> (damaged.getSize()))] = static_cast<juce::uint8> (random.nextInt (256));
        const auto file = writeBytes (folder.getChildFile ("damaged.mid"), damaged.getData(), damaged.getSize());

        TemplateLibrary library { juce::File() };
        if (library.importMidiFile (file.getFullPathName(), 48000.0, 120.0))
        {
            const auto groove = library.getTemplate ("damaged");
            ASSERT_NE (groove, nullptr);
            ASSERT_EQ (groove->getTotalSteps(), 64);
            for (int step = 0; step < 64; ++step)
            {
                ASSERT_TRUE (groove->getStepVelocity (step) >= 0.0f && groove->getStepVelocity (step) <= 1.0f);
                // An accepted groove must keep every velocity in 0..1 and every timing within 0.45
                // of a step.
                ASSERT_TRUE (std::abs (groove->getStepTiming (step)) <= 0.45f);
            }
        }
        else
        {
            // A refused import leaves the fresh library empty.
            ASSERT_TRUE (library.getTemplateNames().isEmpty());
        }
    }
}
