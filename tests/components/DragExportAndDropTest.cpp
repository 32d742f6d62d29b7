/*
 * Tests the export button and the drop zone. On press the button writes the groove to a temporary
 * MIDI file. It hands that path to startExternalDrag once the mouse has moved far enough, and on
 * release it schedules the file for deletion. The button's callbacks are replaced with recorders,
 * so no real drag or dialog happens. Scheduled files sit in a TemporaryExportFiles list shared
 * through juce::SharedResourcePointer, so the list outlasts a single button. The drop zone decides
 * which dropped paths to accept and which to pass on.
 */
#include "components/DragButton.h"
#include "components/FileDropZone.h"
#include "processor/TactwrightAudioProcessor.h"
#include "support/MidiCapture.h"
#include "support/SyntheticMouse.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
const juce::ModifierKeys leftButton (juce::ModifierKeys::leftButtonModifier);

// A processor prepared at 48 kHz, with one button whose drag and warning callbacks record what
// they receive instead of acting.
struct ExportButton
{
    TactwrightAudioProcessor processor;
    DragButton button { processor };
    juce::StringArray dragged, warnings;

    ExportButton()
    {
        processor.prepareToPlay (48000.0, 512);
        button.setBounds (0, 0, 100, 22);
        button.startExternalDrag = [this] (const juce::String& path) { dragged.add (path); return true; };
        button.showWarning = [this] (const juce::String& title, const juce::String&) { warnings.add (title); };
    }

    // Every event keeps the press point as its mouse-down position, so moveBy measures its
    // distance from there.
    void press() { button.mouseDown (syntheticMouseEvent (button, { 10.0f, 10.0f }, leftButton, 1, { 10.0f, 10.0f })); }
    void moveBy (float dx, float dy)
    {
        button.mouseDrag (syntheticMouseEvent (button, { 10.0f + dx, 10.0f + dy }, leftButton, 1, { 10.0f, 10.0f }));
    }
    void release() { button.mouseUp (syntheticMouseEvent (button, { 10.0f, 10.0f }, leftButton, 1, { 10.0f, 10.0f })); }
};

// Points the temporary folder somewhere for the life of the object.
struct TemporaryFolderOverride
{
    explicit TemporaryFolderOverride (const juce::String& path)
    {
        // Any earlier value is kept so the destructor can put it back. setenv with overwrite 1
        // replaces it for the object's life.
        if (const char* old = std::getenv ("TMPDIR"))
            previous = old;
        setenv ("TMPDIR", path.toRawUTF8(), 1);
    }
    ~TemporaryFolderOverride()
    {
        if (previous.isEmpty())
            unsetenv ("TMPDIR");
        else
            setenv ("TMPDIR", previous.toRawUTF8(), 1);
    }
    juce::String previous;
};
} // namespace

TEST (DragExport, PressWritesTheGrooveAndReleaseDeletesItTenSecondsLater)
{
    ExportButton b;
    b.press();
    const juce::File file (b.button.getPreparedFile());
    ASSERT_TRUE (file.existsAsFile());

    juce::FileInputStream stream (file);
    juce::MidiFile midi;
    ASSERT_TRUE (midi.readFrom (stream));
    int noteOns = 0;
    for (int t = 0; t < midi.getNumTracks(); ++t)
        for (const auto* event : *midi.getTrack (t))
            noteOns += event->message.isNoteOn() ? 1 : 0;
    EXPECT_EQ (noteOns, 64); // four bars of straight sixteenths

    b.release();
    auto& pending = b.button.getTemporaryFiles();
    ASSERT_TRUE (pending.isScheduled (file));
    const auto due = pending.dueTime (file);
    // Deletion is due ten seconds after release, with 200 ms allowed for the time the test itself
    // takes.
    EXPECT_NEAR ((double) (due - juce::Time::getMillisecondCounter()), 10000.0, 200.0);
    // Asking one millisecond early leaves the file; at the due time it goes, so the deadline
    // counts as reached when equal.
    pending.deleteDueFiles (due - 1);
    EXPECT_TRUE (file.existsAsFile());
    pending.deleteDueFiles (due);
    EXPECT_FALSE (file.existsAsFile());
}

TEST (DragExport, AFileOutlivesAClosedWindowButNotThePlugIn)
{
    juce::File file;
    {
        TactwrightAudioProcessor processor;
        {
            DragButton button (processor); // the window's button
            button.setBounds (0, 0, 100, 22);
            button.mouseDown (syntheticMouseEvent (button, { 10.0f, 10.0f }, leftButton, 1, { 10.0f, 10.0f }));
            file = juce::File (button.getPreparedFile());
            button.mouseUp (syntheticMouseEvent (button, { 10.0f, 10.0f }, leftButton, 1, { 10.0f, 10.0f }));
        }
        {
            // The SharedResourcePointer reaches the instance still held elsewhere, the same list
            // the button scheduled into, so the schedule survives the button.
            const juce::SharedResourcePointer<TemporaryExportFiles> pending;
            EXPECT_TRUE (pending->isScheduled (file)); // still waiting its ten seconds
        }
        EXPECT_TRUE (file.existsAsFile());
    }
    // Leaving the processor's scope must remove the file, even though its ten seconds have not
    // passed.
    EXPECT_FALSE (file.existsAsFile()); // deleted with the last instance
}

TEST (DragExport, DragStartsOnlyAfterMoreThanFivePixels)
{
    struct Case { float dx, dy; bool drags; };
    // The threshold is the straight-line distance. A move of 3 by 4 is exactly 5 pixels and does
    // not drag, while 6 pixels in either direction does.
    for (const auto& c : { Case { 5.0f, 0.0f, false }, Case { 3.0f, 4.0f, false }, Case { 6.0f, 0.0f, true }, Case { 0.0f, -6.0f, true } })
    {
        ExportButton b;
        b.press();
        b.moveBy (c.dx, c.dy);
        EXPECT_EQ (b.dragged.size(), c.drags ? 1 : 0) << c.dx << ", " << c.dy;
        EXPECT_EQ (b.button.isDraggingFile(), c.drags);
        b.moveBy (c.dx * 3.0f, c.dy * 3.0f); // further on: a drag now, but only one per press
        EXPECT_EQ (b.dragged.size(), 1);
        b.release();
        EXPECT_FALSE (b.button.isDraggingFile());
    }
}

TEST (DragExport, AnUnwritableTemporaryFolderWarnsAndLeavesNothing)
{
    // A plain file is made where a folder is expected. TMPDIR then points at a child of that file,
    // which cannot be created, so writing the export fails.
    const auto blocker = juce::File::createTempFile ("pulsekin-not-a-folder");
    blocker.replaceWithText ("a file where the temporary folder should be");
    const auto unwritable = blocker.getChildFile ("tmp");
    {
        const TemporaryFolderOverride tmp (unwritable.getFullPathName());
        ExportButton b;
        b.press();
        // The failed write leaves no prepared path. The drag that follows hands nothing out, and
        // exactly one warning is raised, titled Export Failed.
        EXPECT_TRUE (b.button.getPreparedFile().isEmpty());
        b.moveBy (20.0f, 0.0f);
        b.release();
        EXPECT_TRUE (b.dragged.isEmpty());
        EXPECT_EQ (b.warnings, (juce::StringArray { "Export Failed" }));
    }
    // The failed export must not have created the folder either.
    EXPECT_FALSE (unwritable.exists());
    blocker.deleteFile();
}

TEST (FileDrop, TakesKnownExtensionsInAnyCaseAndHandsEveryFileOn)
{
    FileDropZone zone;
    const auto folder = makeTestFolder ("drop-zone");
    struct Case { juce::StringArray names; bool accepted; };
    // Extensions match without regard to case, and .mid and .midi both count. A set of paths is
    // accepted when at least one of them has a known extension.
    const Case cases[] = {
        { { "beat.mid" }, true }, { { "BEAT.MID" }, true }, { { "loop.Wav" }, true }, { { "take.aiff" }, true },
        { { "take.flac" }, true }, { { "song.midi" }, true }, { { "song.mp3" }, false }, { { "notes.txt" }, false },
        { { "song.mp3", "loop.wav" }, true },
    };
    for (const auto& c : cases)
    {
        juce::StringArray paths;
        for (const auto& name : c.names)
        {
            folder.getChildFile (name).replaceWithText ("x");
            paths.add (folder.getChildFile (name).getFullPathName());
        }
        EXPECT_EQ (zone.isInterestedInFileDrag (paths), c.accepted) << c.names.joinIntoString (", ");
    }

    juce::StringArray received;
    zone.onFileDropped = [&received] (const juce::String& path) { received.add (path); };
    const juce::StringArray dropped { folder.getChildFile ("song.mp3").getFullPathName(), folder.getFullPathName(), "",
                                      folder.getChildFile ("loop.wav").getFullPathName() };
    zone.fileDragEnter (dropped, 5, 5);
    EXPECT_TRUE (zone.isDragOver());
    EXPECT_EQ (zone.getStatusText(), "Drop to import groove");
    zone.filesDropped (dropped, 5, 5);
    EXPECT_FALSE (zone.isDragOver());
    // The drop passes on each existing file, the .mp3 as well as the .wav, even though an .mp3
    // alone is not accepted for a drag. Drag-over ends once the drop arrives.
    EXPECT_EQ (received, (juce::StringArray { dropped[0], dropped[3] })); // folders and empty paths are skipped
}
