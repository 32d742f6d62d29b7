/*
 * Tests the preset store. PresetManager installs the factory families on first start and writes a
 * marker so it never installs them again. The tests check save and load round trips, the defaults
 * and clamps applied to missing or out-of-range values, and that an unreadable file is refused
 * without touching the target groove. They also cover how duplicate names are listed and where the
 * audio processor writes a user groove. Each test builds its own folder tree, and every check
 * builds a new PresetManager after its files are written, so the manager sees them.
 */
#include "library/PresetFile.h"
#include "library/PresetManager.h"
#include "processor/TactwrightAudioProcessor.h"

#include "support/MidiCapture.h"

#include <gtest/gtest.h>

namespace
{
juce::File writeText (const juce::File& file, const juce::String& text)
{
    // Parent folders are created first, so one call can write a file deep in a category path.
    file.getParentDirectory().createDirectory();
    file.replaceWithText (text);
    return file;
}

// A preset tree that already holds its factory presets, so tests see only their own files.
juce::File installedTree (const juce::String& name)
{
    const auto root = makeTestFolder (name);
    writeText (root.getChildFile ("Factory").getChildFile (PresetManager::installedMarkerName), "installed");
    return root;
}

std::unique_ptr<GrooveTemplate> loaded (const juce::File& root, const juce::String& presetName)
{
    // A new manager is built on every call so it sees files written since the last call. A refused
    // load counts as a test failure, but the untouched groove is still returned.
    const PresetManager presets (root);
    auto groove = std::make_unique<GrooveTemplate>();
    EXPECT_TRUE (presets.loadPreset (presetName, *groove)) << presetName;
    return groove;
}

juce::String preset (const juce::String& body)
{
    // Wraps the body in a version 2.0 root named "P", so each test varies only the inner elements.
    // NoTiming shows that this attribute becomes the preset's name.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<GroovePreset version=\"2.0\" name=\"P\">" + body + "</GroovePreset>";
}
} // namespace

TEST (PresetManager, FirstStartInstallsEveryFactoryFamilyOnce)
{
    const auto root = makeTestFolder ("presets-first-start");
    // A leftover family folder and an older-named marker are planted here; the first install must
    // remove both.
    writeText (root.getChildFile ("Factory").getChildFile ("Jazz").getChildFile ("old.groove"), "old");
    writeText (root.getChildFile ("Factory").getChildFile (".installed_v2"), "old");

    {
        const PresetManager presets (root);
        // The counts add up to 18+18+9+5+10+6+5 = 71, the total checked below.
        const std::pair<const char*, int> families[] = { { "12BitClassic", 18 }, { "90sSampler", 18 }, { "AnalogDrumBox", 9 },
                                                         { "ClassicSeq", 5 }, { "ModernSeq", 10 }, { "NuclearDrumMachine", 6 },
                                                         { "VintageSampler", 5 } };
        for (const auto& [family, count] : families)
            EXPECT_EQ (root.getChildFile ("Factory").getChildFile (family).findChildFiles (juce::File::findFiles, false, "*.groove").size(), count)
                << family;
        EXPECT_TRUE (root.getChildFile ("Factory").getChildFile (PresetManager::installedMarkerName).existsAsFile());
        EXPECT_FALSE (root.getChildFile ("Factory").getChildFile ("Jazz").exists()) << "deprecated folders go";
        EXPECT_FALSE (root.getChildFile ("Factory").getChildFile (".installed_v2").exists());
        EXPECT_TRUE (root.getChildFile ("User").isDirectory() && root.getChildFile ("Imported").isDirectory());
        EXPECT_EQ (presets.getPresetNames().size(), 71);

        // A factory preset is named by its file's base name and takes its family folder as its
        // category.
        const auto* info = presets.getPresetInfo ("ClassicSeq4");
        ASSERT_NE (info, nullptr);
        EXPECT_TRUE (info->isFactory);
        EXPECT_EQ (info->category, "ClassicSeq");

        GrooveTemplate classic;
        ASSERT_TRUE (presets.loadPreset ("ClassicSeq4", classic));
        EXPECT_EQ (classic.getDescription(), "Hardware MIDI groove from ClassicSeq");
        EXPECT_NEAR (classic.getStepTiming (1), 5.0f / 24.0f, 1.0e-5);
        EXPECT_NEAR (classic.getStepVelocity (1), 110.0f / 127.0f, 1.0e-5);
    }

    // The marker stops a second installation: a removed factory preset stays removed.
    root.getChildFile ("Factory").getChildFile ("ClassicSeq").getChildFile ("ClassicSeq4.groove").deleteFile();
    const PresetManager again (root);
    EXPECT_FALSE (root.getChildFile ("Factory").getChildFile ("ClassicSeq").getChildFile ("ClassicSeq4.groove").exists());
    // The deleted file is not restored, so the list has 71 − 1 = 70 names.
    EXPECT_EQ (again.getPresetNames().size(), 70);
}

TEST (PresetManager, SaveThenLoadGivesTheSameGroove)
{
    const auto root = installedTree ("presets-round-trip");
    GrooveTemplate original;
    original.setNumSteps (12);
    original.setNumBars (2);
    original.setName ("Round Trip");
    original.setCategory ("Funk");
    // The description holds XML special characters, so this checks that they are escaped on save
    // and read back unchanged.
    original.setDescription ("with <angle> & \"quotes\"");
    // 12 steps × 2 bars = 24 steps, so the loop sets every step. The vectors are later compared
    // with ==, so each written number must read back exactly.
    for (int step = 0; step < 24; ++step)
    {
        original.setStepVelocity (step, 0.1f + 0.03f * static_cast<float> (step));
        original.setStepTiming (step, -0.3f + 0.021f * static_cast<float> (step));
        original.setStepDuration (step, 0.2f + 0.02f * static_cast<float> (step));
    }
    original.setSwingAmount (0.35f);
    original.setVelocityDepth (0.9f);
    original.setBeatMagnetism (-0.2f);
    original.setActiveStepCount (20);
    GroupedBlock block;
    block.id = 1007;
    block.startStep = 4;
    block.endStep = 7;
    // Step 5 is left out of the 4–7 range, and the loaded block must keep exactly {4, 6, 7}.
    block.stepIndices = { 4, 6, 7 };
    block.subdivisions = 5;
    block.tension = -0.4f;
    block.rotation = 0.3f;
    block.velocity = 0.65f;
    block.gate = 70.0f;
    block.fade = -20.0f;
    block.envelopeType = 2;
    original.addGroupedBlock (block);

    // The preset is looked up by the file's base name "Round_Trip", while getName returns the
    // stored "Round Trip".
    const auto file = root.getChildFile ("User").getChildFile ("Funk").getChildFile ("Round_Trip.groove");
    ASSERT_TRUE (PresetManager::savePreset (original, file));
    EXPECT_TRUE (file.loadFileAsString().startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));

    const auto copy = loaded (root, "Round_Trip");
    EXPECT_EQ (copy->getName(), "Round Trip");
    EXPECT_EQ (copy->getCategory(), "Funk");
    EXPECT_EQ (copy->getDescription(), original.getDescription());
    EXPECT_EQ (copy->getNumSteps(), 12);
    EXPECT_EQ (copy->getNumBars(), 2);
    EXPECT_EQ (copy->getStepVelocities(), original.getStepVelocities());
    EXPECT_EQ (copy->getStepTimings(), original.getStepTimings());
    EXPECT_EQ (copy->getStepDurations(), original.getStepDurations());
    EXPECT_FLOAT_EQ (copy->getSwingAmount(), 0.35f);
    EXPECT_FLOAT_EQ (copy->getVelocityDepth(), 0.9f);
    EXPECT_FLOAT_EQ (copy->getBeatMagnetism(), -0.2f);
    EXPECT_EQ (copy->getActiveStepCount(), 20);

    const auto blocks = copy->getGroupedBlocks();
    ASSERT_EQ (blocks.size(), 1u);
    EXPECT_EQ (blocks[0].id, 1007);
    EXPECT_EQ (blocks[0].stepIndices, std::vector<int> ({ 4, 6, 7 }));
    EXPECT_EQ (blocks[0].subdivisions, 5);
    EXPECT_FLOAT_EQ (blocks[0].tension, -0.4f);
    EXPECT_FLOAT_EQ (blocks[0].rotation, 0.3f);
    EXPECT_FLOAT_EQ (blocks[0].velocity, 0.65f);
    EXPECT_FLOAT_EQ (blocks[0].gate, 70.0f);
    EXPECT_FLOAT_EQ (blocks[0].fade, -20.0f);
    EXPECT_EQ (blocks[0].envelopeType, 2);

    // Saving over it replaces it wholly and leaves no temporary file behind.
    original.setStepVelocity (0, 0.99f);
    ASSERT_TRUE (PresetManager::savePreset (original, file));
    EXPECT_FLOAT_EQ (loaded (root, "Round_Trip")->getStepVelocity (0), 0.99f);
    // One count skips hidden files and the other includes them. Both being 1 shows that no
    // temporary file is left, hidden or not.
    EXPECT_EQ (file.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"), 1);
    EXPECT_EQ (file.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);
}

TEST (PresetManager, APresetKeepsItsTimingDivisionAndEveryTimingALiveEditCanHold)
{
    const auto root = installedTree ("presets-divisions");
    GrooveTemplate original;
    original.setTimingDivision (Pulsekin::TimingDivision::SixteenthTriplets); // 24 steps per bar
    original.setName ("Triplets");
    original.setStepTimingResizing (5, 0.48f);
    original.setStepTimingResizing (7, -0.49f);
    const auto file = root.getChildFile ("User").getChildFile ("Triplets.groove");
    ASSERT_TRUE (PresetManager::savePreset (original, file));

    const auto copy = loaded (root, "Triplets");
    EXPECT_EQ (copy->getTimingDivision(), Pulsekin::TimingDivision::SixteenthTriplets);
    EXPECT_EQ (copy->getNumSteps(), 24);
    // 24 steps × the default 4 bars = 96.
    EXPECT_EQ (copy->getTotalSteps(), 96);
    EXPECT_FLOAT_EQ (copy->getStepTiming (5), 0.48f);
    EXPECT_FLOAT_EQ (copy->getStepTiming (7), -0.49f);

    // Files written before the division was stored: derived from the steps per bar where one
    // division has that grid (or several that play alike); the sixteenth grid otherwise.
    const auto user = root.getChildFile ("User").getChildFile ("Old");
    // 12, 24 and 20 steps each match a division's grid. 22 matches none, so it falls back to
    // sixteenths.
    const struct { const char* name; int stepsPerBar; Pulsekin::TimingDivision expected; } oldFiles[] = {
        { "Old12", 12, Pulsekin::TimingDivision::EighthTriplets },
        { "Old24", 24, Pulsekin::TimingDivision::SixteenthTriplets },
        { "Old20", 20, Pulsekin::TimingDivision::SixteenthQuintuplets },
        { "Old16", 16, Pulsekin::TimingDivision::Sixteenths },
        { "Old22", 22, Pulsekin::TimingDivision::Sixteenths },
    };
    for (const auto& old : oldFiles)
        writeText (user.getChildFile (juce::String (old.name) + ".groove"),
                   preset ("<Timing numSteps=\"" + juce::String (old.stepsPerBar) + "\" numBars=\"2\"/>"));
    // A stored division that does not match the file's grid is not trusted over the grid.
    writeText (user.getChildFile ("Mismatch.groove"), preset ("<Timing numSteps=\"12\" numBars=\"2\" timingDivision=\"8\"/>"));

    for (const auto& old : oldFiles)
    {
        const auto groove = loaded (root, old.name);
        EXPECT_EQ (groove->getTimingDivision(), old.expected) << old.name;
        EXPECT_EQ (groove->getNumSteps(), old.stepsPerBar) << old.name;
        EXPECT_EQ (groove->getTotalSteps(), old.stepsPerBar * 2) << old.name;
    }
    const auto mismatch = loaded (root, "Mismatch");
    EXPECT_EQ (mismatch->getTimingDivision(), Pulsekin::TimingDivision::EighthTriplets);
    EXPECT_EQ (mismatch->getNumSteps(), 12);
}

TEST (PresetManager, MissingOrUnreadableValuesTakeTheirDefaults)
{
    const auto root = installedTree ("presets-defaults");
    const auto user = root.getChildFile ("User").getChildFile ("Tests");
    writeText (user.getChildFile ("NoTiming.groove"), preset ("<Parameters/>"));
    // numSteps 16 with no numBars reads as one bar. Step index 20 lies past those 16 steps and is
    // not applied.
    writeText (user.getChildFile ("OneBar.groove"), preset ("<Timing numSteps=\"16\"><Step index=\"3\" timing=\"0.7\"/><Step index=\"20\" velocity=\"0.1\"/></Timing>"));
    // Lower- and upper-case element names are still read, so the non-numeric values reach the
    // number reader.
    writeText (user.getChildFile ("Words.groove"), preset ("<timing numSteps=\"lots\" numBars=\"many\"><STEP index=\"0\" velocity=\"loud\"/></timing>"));
    writeText (user.getChildFile ("Absurd.groove"), preset ("<Timing numSteps=\"1000000\" numBars=\"-3\"/><Parameters swingAmount=\"7\" activeSteps=\"-9\"/>"));
    // Found by fuzzing: digit runs this long overflowed the number reader (undefined behaviour).
    writeText (user.getChildFile ("LongDigits.groove"), preset ("<Timing numSteps=\"99999999999999\" numBars=\"2\"><Step index=\"1\" velocity=\"1e3332836620\" timing=\"-1e-3332836620\"/></Timing>"));
    writeText (user.getChildFile ("Blocks.groove"), preset ("<Timing numSteps=\"16\" numBars=\"4\"/><GroupedBlocks>"
                                                              "<Group startStep=\"4\" endStep=\"7\"/><Group startStep=\"6\" endStep=\"9\"/>"
                                                              "<Group startStep=\"60\" endStep=\"70\"/><Group startStep=\"20\" endStep=\"21\" subdivisions=\"999999999\"/>"
                                                              "<Group startStep=\"30\" endStep=\"31\"><Steps><Step index=\"-4\"/><Step index=\"31\"/></Steps></Group>"
                                                              "</GroupedBlocks>"));

    const auto noTiming = loaded (root, "NoTiming");
    // With no Timing element the groove takes the default 16 steps × 4 bars = 64.
    EXPECT_EQ (noTiming->getTotalSteps(), 64);
    EXPECT_FLOAT_EQ (noTiming->getStepVelocity (10), 0.8f);
    EXPECT_FLOAT_EQ (noTiming->getSwingAmount(), 0.5f);
    EXPECT_FLOAT_EQ (noTiming->getVelocityDepth(), 0.7f);
    EXPECT_FLOAT_EQ (noTiming->getBeatMagnetism(), 0.5f);
    EXPECT_EQ (noTiming->getActiveStepCount(), 16);
    EXPECT_EQ (noTiming->getCategory(), "Tests") << "the folder names a preset without a category";
    EXPECT_EQ (noTiming->getName(), "P");

    const auto oneBar = loaded (root, "OneBar");
    EXPECT_EQ (oneBar->getNumSteps(), 16);
    EXPECT_EQ (oneBar->getNumBars(), 1);
    EXPECT_FLOAT_EQ (oneBar->getStepTiming (3), 0.49f) << "clamped to what a live edit can hold";
    EXPECT_FLOAT_EQ (oneBar->getStepVelocity (3), 0.8f);
    EXPECT_FLOAT_EQ (oneBar->getStepDuration (3), 1.0f);

    const auto words = loaded (root, "Words");
    EXPECT_EQ (words->getNumSteps(), 1) << "text that is not a number reads as 0, clamped";
    EXPECT_EQ (words->getNumBars(), 1);
    EXPECT_FLOAT_EQ (words->getStepVelocity (0), 0.0f);

    const auto absurd = loaded (root, "Absurd");
    // Each value is clamped into its range: numSteps to the maximum, numBars -3 to 1, swing 7 to
    // 1.0 and activeSteps -9 to 1.
    EXPECT_EQ (absurd->getNumSteps(), GrooveTemplate::maxStepsPerBar);
    EXPECT_EQ (absurd->getNumBars(), 1);
    EXPECT_FLOAT_EQ (absurd->getSwingAmount(), 1.0f);
    EXPECT_EQ (absurd->getActiveStepCount(), 1);

    const auto longDigits = loaded (root, "LongDigits");
    EXPECT_EQ (longDigits->getNumSteps(), GrooveTemplate::maxStepsPerBar);
    EXPECT_FLOAT_EQ (longDigits->getStepVelocity (1), 0.8f) << "an infinite value takes the default";
    EXPECT_FLOAT_EQ (longDigits->getStepTiming (1), 0.0f);

    // Tracing the five groups: 4–7 is kept with the default 8 subdivisions; 6–9 overlaps it and is
    // dropped; 60–70 runs past the 64 steps and is dropped; 20–21 has its subdivisions clamped to
    // 1024; 30–31 keeps only index 31 of its listed steps.
    const auto blocks = loaded (root, "Blocks")->getGroupedBlocks();
    ASSERT_EQ (blocks.size(), 3u) << "overlapping and out-of-groove blocks are dropped";
    EXPECT_EQ (blocks[0].stepIndices, std::vector<int> ({ 4, 5, 6, 7 }));
    EXPECT_EQ (blocks[0].subdivisions, 8);
    EXPECT_EQ (blocks[1].subdivisions, 1024);
    EXPECT_EQ (blocks[2].stepIndices, std::vector<int> ({ 31 }));
}

TEST (PresetManager, UnusableFilesAreRefusedWithoutTouchingTheGroove)
{
    const auto root = installedTree ("presets-unusable");
    const auto user = root.getChildFile ("User").getChildFile ("Bad");
    writeText (user.getChildFile ("Broken.groove"), "<GroovePreset name=\"x\"><Timing>");
    writeText (user.getChildFile ("WrongRoot.groove"), "<Something/>");
    writeText (user.getChildFile ("Binary.groove"), juce::String::fromUTF8 ("\xc3\x28 not text"));
    // 100000 nested, unclosed elements test how deeply the reader will nest.
    writeText (user.getChildFile ("Deep.groove"), "<GroovePreset>" + juce::String::repeatedString ("<a>", 100000) + "</GroovePreset>");
    // Found by fuzzing: the XML reader looped forever on these.
    writeText (user.getChildFile ("Hang.groove"), "<GroovePreset><?" "?>>");
    writeText (user.getChildFile ("HangInTag.groove"), "<GroovePreset n=\"\"><g p x<?" "?>s");
    // Found by fuzzing: character references the XML reader read past the end of its text on.
    for (const auto& [name, text] : { std::pair ("RefAtEnd", "<t>e4o&#xEe"), std::pair ("DecimalRefAtEnd", "<GroovePreset>&#12"),
                                      std::pair ("RefInAttribute", "<GroovePreset name=\"&#x41\"/>"),
                                      std::pair ("UnknownEntity", "<GroovePreset name=\"&nbsp;\"/>"),
                                      std::pair ("BareAmpersand", "<GroovePreset name=\"a & b\"/>") })
        writeText (user.getChildFile (juce::String (name) + ".groove"), text);
    {
        juce::MemoryBlock invalidUtf8;
        // 26 is the length of the markup without the terminating null byte.
        invalidUtf8.append ("<GroovePreset name=\"\xff\xfe\xff\"/>", 26);
        user.getChildFile ("Latin1.groove").replaceWithData (invalidUtf8.getData(), invalidUtf8.getSize());
    }

    const PresetManager presets (root);
    // NotThere has no file at all. Every other name matches a file written above.
    for (const auto* name : { "Broken", "WrongRoot", "Binary", "Deep", "Hang", "HangInTag", "Latin1", "RefAtEnd", "DecimalRefAtEnd",
                              "RefInAttribute", "UnknownEntity", "BareAmpersand", "NotThere" })
    {
        GrooveTemplate groove;
        // 0.123 differs from every default, so a partial write into the groove before the refusal
        // would show.
        groove.setStepVelocity (2, 0.123f);
        EXPECT_FALSE (presets.loadPreset (name, groove)) << name;
        EXPECT_FLOAT_EQ (groove.getStepVelocity (2), 0.123f) << name;
    }
}

TEST (PresetManager, DuplicateNamesAreListedWithTheirCategory)
{
    const auto root = installedTree ("presets-duplicates");
    for (const auto* category : { "Funk", "Soul" })
        writeText (root.getChildFile ("User").getChildFile (category).getChildFile ("Groove.groove"), preset (""));
    writeText (root.getChildFile ("Imported").getChildFile ("Soul").getChildFile ("Groove.groove"), preset (""));
    writeText (root.getChildFile ("User").getChildFile ("Plain.groove"), preset (""));

    const PresetManager presets (root);
    const auto names = presets.getPresetNames();
    EXPECT_TRUE (names.contains ("Groove"));
    // Three files are named Groove. Which of Funk or Soul gets the category suffix is not fixed,
    // so either is accepted, and the remaining copy must be listed as "Groove 2".
    EXPECT_TRUE (names.contains ("Groove (Soul)") || names.contains ("Groove (Funk)"));
    EXPECT_TRUE (names.contains ("Groove 2")) << names.joinIntoString (", ");
    // A file directly under User takes User as its category and Unknown as its author, and is not
    // a factory preset.
    EXPECT_EQ (presets.getPresetInfo ("Plain")->category, "User");
    EXPECT_EQ (presets.getPresetInfo ("Plain")->author, "Unknown");
    EXPECT_FALSE (presets.getPresetInfo ("Plain")->isFactory);
}

TEST (PresetStorage, UserGroovesLandInsideThePresetTree)
{
    const auto root = installedTree ("presets-user-saves");
    // The variable is set only while the processor is built and is then restored. The root check
    // below confirms that the processor's library picked it up.
    const juce::String previous (std::getenv ("PULSEKIN_PRESETS_ROOT"));
    setenv ("PULSEKIN_PRESETS_ROOT", root.getFullPathName().toRawUTF8(), 1);
    TactwrightAudioProcessor processor;
    setenv ("PULSEKIN_PRESETS_ROOT", previous.toRawUTF8(), 1);
    ASSERT_EQ (processor.getTemplateLibrary().getPresetsRoot(), root);

    const auto& groove = *processor.getCurrentGroove();
    struct Case { const char* name; const char* category; juce::File expected; };
    // Colons, question marks, spaces and slashes become underscores, so a dotted path collapses
    // into a single folder or file name. The category "hybrid" maps to Factory/Hybrid, ".."
    // becomes "_..", and an empty category goes to User/User_Creations.
    const Case cases[] = {
        { "My Groove: Take 2?", "Funk", root.getChildFile ("User/Funk/My_Groove__Take_2_.groove") },
        { "Mix", "hybrid", root.getChildFile ("Factory/Hybrid/Mix.groove") },
        { "Escape", "../../x", root.getChildFile ("User/.._.._x/Escape.groove") },
        { "../../../etc/passwd", "..", root.getChildFile ("User/_../.._.._.._etc_passwd.groove") },
        { "a/b\\c", "", root.getChildFile ("User/User_Creations/a_b_c.groove") },
    };
    for (const auto& c : cases)
    {
        EXPECT_TRUE (processor.saveCustomGroove (c.name, c.category, groove));
        EXPECT_TRUE (c.expected.existsAsFile()) << c.expected.getFullPathName();
        EXPECT_TRUE (c.expected.isAChildOf (root));
        // The library keys each saved groove by the category and name as given, joined by " - ",
        // not by the file-safe forms.
        EXPECT_TRUE (processor.getTemplateLibrary().hasTemplate (juce::String (c.category) + " - " + c.name));
    }
    EXPECT_EQ (processor.getLastGrooveChangeType(), TemplateLibraryChanged);

    // The saved file records User as its author.
    const auto written = juce::parseXML (cases[0].expected);
    ASSERT_NE (written, nullptr);
    EXPECT_EQ (written->getStringAttribute ("author"), "User");

    // Everything written is inside the tree, nothing outside it.
    for (const auto& file : root.getParentDirectory().findChildFiles (juce::File::findFiles, false, "*.groove"))
        ADD_FAILURE() << "written outside the tree: " << file.getFullPathName();

    // A new instance finds the saved grooves among its presets.
    const PresetManager presets (root);
    // A new manager finds the saved groove by its file's underscored base name, not by the name it
    // was saved under.
    EXPECT_NE (presets.getPresetInfo ("My_Groove__Take_2_"), nullptr);
}
