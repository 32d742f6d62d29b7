/*
 * Exports the processor's groove to a standard MIDI file and reads it back to check the result. A
 * file has one track at 32767 ticks per quarter. It opens with a tempo event and a 4/4 time
 * signature and ends with an all-notes-off whose tick gives the bar count. Further checks cover
 * replacing an existing file wholly, failing on an unwritable target without leaving files behind,
 * and a temp-file export that still writes 0.5 s per quarter when the host reported 0 BPM.
 */
#include "processor/TactwrightAudioProcessor.h"
#include "support/MidiCapture.h"

#include <gtest/gtest.h>

namespace
{
// Failures to open or parse are reported with EXPECT, so the test continues with an empty
// MidiFile.
juce::MidiFile readBack (const juce::File& file)
{
    juce::MidiFile midi;
    juce::FileInputStream stream (file);
    EXPECT_TRUE (stream.openedOk());
    EXPECT_TRUE (midi.readFrom (stream));
    return midi;
}

// Returns the tick of the first controller 123 (all notes off), or -1 when there is none, so a
// missing marker fails the comparison.
double allNotesOffTick (const juce::MidiMessageSequence& track)
{
    for (int i = 0; i < track.getNumEvents(); ++i)
        if (track.getEventPointer (i)->message.isControllerOfType (123))
            return track.getEventPointer (i)->message.getTimeStamp();
    return -1.0;
}
} // namespace

// Expected bar counts for each division and active-step count. The end tick is bars × 131068,
// which is four quarters of 32767 ticks; for example, 3 bars end at tick 393204.
TEST (ProcessorExport, FileLayoutTempoAndBarsFollowTheActiveSteps)
{
    struct Case { int division; int activeSteps; int bars; };
    const Case cases[] = { { 3, 12, 1 }, { 3, 40, 3 }, { 3, 64, 4 }, { 8, 70, 3 } };
    const auto folder = makeTestFolder ("export-bars");

    for (const auto& c : cases)
    {
        TactwrightAudioProcessor processor;
        if (c.division != 3)
            processor.setTimingParadigm (c.division);
        processor.setActiveSteps (c.activeSteps);

        const auto file = folder.getChildFile ("bars.mid");
        ASSERT_TRUE (processor.exportMidiToFile (file));
        const auto midi = readBack (file);
        EXPECT_EQ (midi.getTimeFormat(), 32767);
        ASSERT_EQ (midi.getNumTracks(), 1);
        const auto& track = *midi.getTrack (0);
        EXPECT_DOUBLE_EQ (allNotesOffTick (track), c.bars * 131068.0) << c.activeSteps;

        const auto& first = track.getEventPointer (0)->message;
        ASSERT_TRUE (first.isTempoMetaEvent());
        EXPECT_DOUBLE_EQ (first.getTempoSecondsPerQuarterNote(), 0.5);
        const auto& second = track.getEventPointer (1)->message;
        ASSERT_TRUE (second.isTimeSignatureMetaEvent());
        int numerator = 0, denominator = 0;
        second.getTimeSignatureInfo (numerator, denominator);
        EXPECT_EQ (numerator, 4);
        EXPECT_EQ (denominator, 4);

        int ons = 0;
        for (int i = 0; i < track.getNumEvents(); ++i)
            if (track.getEventPointer (i)->message.isNoteOn())
            {
                ++ons;
                EXPECT_NE (track.getEventPointer (i)->noteOffObject, nullptr);
            }
        // Every step of every exported bar sounds, and each note-on has a paired note-off.
        EXPECT_EQ (ons, c.bars * Pulsekin::stepsPerBarFor (c.division));
    }
}

// Fills the target with 1 MiB of zeros first. A result under 4096 bytes shows the old contents
// were replaced rather than partly overwritten, and a single file in the folder shows nothing was
// left beside it.
TEST (ProcessorExport, ReplacesAnExistingFileWholly)
{
    const auto folder = makeTestFolder ("export-replace");
    const auto file = folder.getChildFile ("groove.mid");
    juce::MemoryBlock junk (1 << 20, true);
    ASSERT_TRUE (file.replaceWithData (junk.getData(), junk.getSize()));

    TactwrightAudioProcessor processor;
    ASSERT_TRUE (processor.exportMidiToFile (file));
    EXPECT_LT (file.getSize(), 4096);
    EXPECT_EQ (readBack (file).getNumTracks(), 1);
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles, "*"), 1);
}

// A missing parent folder and a directory in the file's place must both fail. Neither visible nor
// hidden files may remain in the folder.
TEST (ProcessorExport, UnwritablePlaceFailsAndLeavesNothing)
{
    const auto folder = makeTestFolder ("export-unwritable");
    TactwrightAudioProcessor processor;
    EXPECT_FALSE (processor.exportMidiToFile (folder.getChildFile ("missing-folder").getChildFile ("groove.mid")));

    // A directory standing where the file should go cannot be replaced by it.
    const auto blocked = folder.getChildFile ("taken.mid");
    ASSERT_TRUE (blocked.createDirectory());
    EXPECT_FALSE (processor.exportMidiToFile (blocked));
    EXPECT_TRUE (blocked.isDirectory());
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles, "*"), 0);
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles, "*"), 0) << "temporary file left behind";
}

// One block runs with the host reporting 0 BPM. The exported tempo must still be 0.5 s per
// quarter, which is 120 BPM, and the temp file is deleted afterwards.
TEST (ProcessorExport, TempFileAndZeroTempo)
{
    TactwrightAudioProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    ScriptedPlayHead playHead;
    playHead.bpm = 0.0;
    processor.setPlayHead (&playHead);
    juce::AudioBuffer<float> audio (2, 512);
    juce::MidiBuffer midi;
    processor.processBlock (audio, midi);
    processor.setPlayHead (nullptr);

    const juce::File exported (processor.exportMidiToTempFile());
    ASSERT_TRUE (exported.existsAsFile());
    EXPECT_TRUE (exported.getFileName().startsWith ("Pulsekin_Export_"));
    EXPECT_EQ (exported.getFileExtension(), ".mid");
    const auto file = readBack (exported);
    EXPECT_DOUBLE_EQ (file.getTrack (0)->getEventPointer (0)->message.getTempoSecondsPerQuarterNote(), 0.5);
    exported.deleteFile();
}
