/*
 * Drives the main editor panel through an OpenWindow fixture, by clicking its buttons, dropping
 * files, answering the save dialog, sending grid mouse events and pressing browser keys. Each test
 * then checks three things: what the processor holds, what the panel's selectors, knobs and
 * sliders show, and what playedNoteOns hears. Several actions report back through the message
 * loop, so a test pumps messages before it reads the result, and waits 150 ms after clearing or
 * saving. Undo, redo and division-change tests check that a history step recorded on one step grid
 * is never replayed onto another.
 */
#include "components/PresetBrowserOverlay.h"
#include "editor/TactwrightEditor.h"
#include "library/PresetFile.h"
#include "processor/TactwrightAudioProcessor.h"
#include "support/AudioFixtures.h"
#include "support/MidiCapture.h"
#include "support/MidiFixtures.h"
#include "support/PlaybackCapture.h"
#include "support/OpenWindow.h"
#include "support/SyntheticMouse.h"

#include <gtest/gtest.h>

namespace
{
// Writes a MIDI file of sixteenth notes into a test folder; the velocity given here is the one the
// Funk case later hears on its first note.
juce::File grooveMidiFile (const juce::String& name, int velocity)
{
    return writeMidiFile (makeTestFolder ("drops").getChildFile (name), 480, { sixteenthNotes (480, velocity) });
}
} // namespace

TEST (MainPanelActions, ClearLeavesAStraightSixteenthGrooveEverywhere)
{
    OpenWindow w;
    // The groove, swing, paradigm, grouped block and velocity pattern are all set away from their
    // defaults first, so that Clear has something to reset in each place.
    w.processor.loadTemplate ("Swing67");
    w.processor.setSwing (0.4f);
    w.processor.setTimingParadigm (7);
    w.engine().createGroupedBlock ({ 4, 5, 6 });
    w.processor.applyVelocityPattern (w.processor.getVelocityPatterns()->getPatternIds()[3]);
    pumpMessages();

    w.panel->getClearButton()->triggerClick();
    pumpMessages (150);

    EXPECT_EQ (w.panel->getGrooveASelector()->getText(), "Straight");
    EXPECT_EQ (w.panel->getGrooveBSelector()->getSelectedId(), 0);
    EXPECT_EQ (w.panel->getVelocityPatternSelector()->getSelectedId(), 0);
    EXPECT_EQ (w.panel->getCombinationSelector()->getSelectedId(), 0);
    EXPECT_FLOAT_EQ (w.panel->getSwingKnob()->getValue(), 0.0f);
    EXPECT_FLOAT_EQ (w.panel->getVelocityDepthKnob()->getValue(), 100.0f);
    EXPECT_FLOAT_EQ (w.panel->getMagnetismKnob()->getValue(), 0.0f);
    // Paradigm 3 is the value the selector shows as "1/16 Notes".
    EXPECT_EQ (w.processor.getTimingParadigm(), 3);
    EXPECT_EQ (w.panel->getStepGrid()->getTimingParadigmSelector().getText(), "1/16 Notes");
    EXPECT_TRUE (w.processor.getGroupedBlocks().empty());
    EXPECT_EQ (w.processor.getCurrentTemplateName(), "Straight");

    const auto heard = playedNoteOns (w.processor);
    ASSERT_EQ (heard.size(), 16u);
    // Sixteen notes 6000 samples apart: at 120 BPM a sixteenth lasts 125 ms, which is 6000 samples
    // at the 48 kHz that this spacing implies.
    for (size_t i = 0; i < heard.size(); ++i)
        EXPECT_EQ (heard[i].sample, (int) i * 6000) << i;
}

TEST (MainPanelActions, InfectifyThenOneUndoRestoresWhatPlaybackHears)
{
    OpenWindow w;
    // With the history emptied first, the single undo can only undo the Infectify action.
    w.engine().getUndoManager().clearUndoHistory();
    const auto before = playedNoteOns (w.processor);
    w.panel->getInfectifyButton()->triggerClick();
    pumpMessages();
    EXPECT_NE (playedNoteOns (w.processor), before);
    // One undo restores everything Infectify changed, as playback hears it.
    ASSERT_TRUE (w.processor.undo());
    EXPECT_EQ (playedNoteOns (w.processor), before);
}

TEST (MainPanelActions, DroppedMidiSelectsExactlyTheImportedGroove)
{
    OpenWindow w;
    // The imported groove takes its name from the file name without the extension.
    w.panel->handleDroppedFile (grooveMidiFile ("FunkyBeat.mid", 90).getFullPathName());
    EXPECT_EQ (w.processor.getCurrentTemplateName(), "FunkyBeat");

    // "Funk" is contained in "FunkyBeat", which is listed first; the panel takes the exact name.
    w.panel->handleDroppedFile (grooveMidiFile ("Funk.MID", 60).getFullPathName());
    pumpMessages();
    // The upper-case .MID extension is also accepted as MIDI.
    EXPECT_EQ (w.panel->getGrooveASelector()->getText(), "Funk");
    EXPECT_EQ (w.processor.getCurrentTemplateName(), "Funk");
    // The first note's velocity of 60 shows that the Funk file was loaded, and not the velocity-90
    // FunkyBeat.
    EXPECT_EQ (playedNoteOns (w.processor).front().velocity, 60);
    EXPECT_TRUE (w.warnings.isEmpty());
}

TEST (MainPanelActions, DroppedAudioShowsTheImportedGrooveInGrooveA)
{
    OpenWindow w;
    // Rendered sixteenth-note hits written as a WAV file; the groove's name keeps the file name's
    // spaces and drops its upper-case extension.
    const auto audio = renderHits (sixteenthHits (120.0, 48000.0, 4), 4 * 96000, 1, 48000.0);
    const auto file = writeAudioFile (makeTestFolder ("drops").getChildFile ("Loop Take 3.WAV"), audio, 48000.0);
    w.panel->handleDroppedFile (file.getFullPathName());
    pumpMessages();
    EXPECT_EQ (w.processor.getCurrentTemplateName(), "Loop Take 3");
    EXPECT_EQ (w.panel->getGrooveASelector()->getText(), "Loop Take 3");
    EXPECT_TRUE (w.warnings.isEmpty());
}

TEST (MainPanelActions, BadDropsWarnAndLeaveTheGrooveAlone)
{
    OpenWindow w;
    w.processor.loadTemplate ("Swing60");
    const auto before = playedNoteOns (w.processor);
    auto folder = makeTestFolder ("bad-drops");

    struct Case { juce::String name; std::string bytes; const char* warning; };
    const Case cases[] = {
        { "Damaged.mid", "MThd\x00\x00\x00\x06\x00\x01\x00\x05\x01\xe0MTrk\xff\xff\xff\xff", "MIDI Import Failed" },
        { "Empty.midi", "", "MIDI Import Failed" },
        { "Letter.mid", "Dear producer, this is not a MIDI file.", "MIDI Import Failed" },
        { "Silence.wav", "RIFF....WAVEfmt ", "Audio Import Failed" },
        { "Notes.txt", "hello", nullptr },      // not a groove file: ignored
        { "Song.mp3", "ID3\x03\x00", nullptr }, // the drop zone does not take it
    };
    for (const auto& c : cases)
    {
        // Warnings are cleared for each file, so each case sees only its own warnings.
        w.warnings.clear();
        const auto file = writeBytes (folder.getChildFile (c.name), c.bytes.data(), c.bytes.size());
        w.panel->handleDroppedFile (file.getFullPathName());
        pumpMessages (20);
        // MIDI and WAV files that fail to import each raise a single warning with their own title;
        // a .txt or .mp3 file raises none.
        EXPECT_EQ (w.warnings, c.warning != nullptr ? juce::StringArray { c.warning } : juce::StringArray()) << c.name;
        EXPECT_EQ (w.processor.getCurrentTemplateName(), "Swing60") << c.name;
    }
    // None of the drops changed what plays.
    EXPECT_EQ (playedNoteOns (w.processor), before);
}

TEST (MainPanelActions, SavingSelectsTheSavedGrooveAndStaysInsideThePresets)
{
    OpenWindow w;
    w.engine().editStepWithUndo (2, 0.3f, 0.2f);
    w.engine().commitEdit();

    // Result 1 means the dialog was confirmed. The name is trimmed, and the groove is listed as
    // category, a dash and the name.
    w.panel->handleSaveDialogResult (1, "  Beat ", "Custom");
    pumpMessages();
    EXPECT_EQ (w.panel->getGrooveASelector()->getText(), "Custom - Beat");
    EXPECT_EQ (w.processor.getCurrentTemplateName(), "Custom - Beat");
    EXPECT_TRUE (w.processor.presetFileFor ("Beat", "Custom").existsAsFile());

    // An empty name saves under a dated default name.
    const auto namesBefore = w.processor.getAvailableTemplates();
    // A name of only spaces is empty once trimmed, so it is saved under a new name that begins
    // with My_Groove_.
    w.panel->handleSaveDialogResult (1, "   ", "Custom");
    bool dated = false;
    // Only names that were not listed before count, so a dated name saved earlier cannot make this
    // pass.
    for (const auto& name : w.processor.getAvailableTemplates())
        dated |= ! namesBefore.contains (name) && name.startsWith ("Custom - My_Groove_");
    EXPECT_TRUE (dated);

    // A typed path cannot leave the presets tree.
    const auto root = w.processor.getTemplateLibrary().getPresetsRoot();
    // Both the name and the category contain parent-directory steps; the file must still land
    // under the presets root, with nothing created above it.
    w.panel->handleSaveDialogResult (1, "../../../escaped", "../../outside");
    EXPECT_TRUE (w.processor.presetFileFor ("../../../escaped", "../../outside").isAChildOf (root));
    EXPECT_FALSE (root.getParentDirectory().getChildFile ("escaped.groove").exists());
    EXPECT_FALSE (root.getParentDirectory().getParentDirectory().getChildFile ("outside").exists());

    // Cancel does nothing.
    const auto names = w.processor.getAvailableTemplates();
    // Result 0 is a cancel, so the list of templates is unchanged.
    w.panel->handleSaveDialogResult (0, "Ignored", "Custom");
    EXPECT_EQ (w.processor.getAvailableTemplates(), names);
}

TEST (MainPanelActions, AFailedSaveWarnsAndChangesNothing)
{
    OpenWindow w;
    // A file where the category folder must go makes the save fail.
    const auto blocked = w.processor.presetFileFor ("Beat", "Blocked").getParentDirectory();
    // The parent is created first so that the blocking text file can be written where the category
    // folder would go.
    blocked.getParentDirectory().createDirectory();
    blocked.replaceWithText ("in the way");
    const auto names = w.processor.getAvailableTemplates();

    EXPECT_FALSE (w.panel->saveGroove ("Beat", "Blocked"));
    EXPECT_EQ (w.warnings, (juce::StringArray { "Save Error" }));
    EXPECT_EQ (w.processor.getAvailableTemplates(), names);
    EXPECT_TRUE (blocked.existsAsFile());
    // The blocking file is removed so that the test folder does not keep it.
    blocked.deleteFile();
}

TEST (MainPanelActions, GroupedBlocksFromTheSelectionAndTheirReports)
{
    OpenWindow w;
    auto* grid = w.panel->getStepGrid();
    // Sends a left-button press and release at the centre of a step, adding any modifiers given,
    // as a user's click on the grid would.
    const auto clickStep = [grid] (int step, int modifiers)
    {
        const auto at = grid->getStepHitBounds (step).getCentre();
        const auto mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | modifiers);
        grid->mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                           grid, grid, juce::Time::getCurrentTime(), at, juce::Time::getCurrentTime(), 1, false));
        grid->mouseUp (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                         grid, grid, juce::Time::getCurrentTime(), at, juce::Time::getCurrentTime(), 1, false));
    };

    clickStep (8, 0);
    // A block needs more than one step, so this makes none and the selection stays as it was.
    w.panel->createGroupedBlockFromSelection(); // one step: no block
    EXPECT_TRUE (w.processor.getGroupedBlocks().empty());
    EXPECT_EQ (grid->getSelectedSteps(), (std::vector<int> { 8 }));

    // A shift-click extends the selection from step 8 to step 10, and the block spans that range.
    clickStep (10, juce::ModifierKeys::shiftModifier);
    w.panel->createGroupedBlockFromSelection();
    const auto blocks = w.processor.getGroupedBlocks();
    ASSERT_EQ (blocks.size(), 1u);
    EXPECT_EQ (blocks[0].startStep, 8);
    EXPECT_EQ (blocks[0].endStep, 10);
    // Creating a block clears the grid's selection.
    EXPECT_TRUE (grid->getSelectedSteps().empty());

    // The engine's report arrives as a message: both block panels show the new block.
    pumpMessages();
    EXPECT_EQ (grid->getGroupedBlockPanel().getActiveBlockId(), blocks[0].id);
    EXPECT_EQ (w.panel->getMicrotimingPanel()->getActiveBlockId(), blocks[0].id);
}

TEST (MainPanelActions, BrowserPreviewsReachTheProcessorAndOnlyOneOpens)
{
    OpenWindow w;
    // Only one browser may be open under the panel at a time, so the second request leaves the
    // first overlay in place.
    w.panel->browseVelocityPatterns();
    auto* overlay = PresetBrowserOverlay::findIn (*w.panel);
    ASSERT_NE (overlay, nullptr);
    w.panel->browseGrooveA(); // refused while one is open
    EXPECT_EQ (PresetBrowserOverlay::findIn (*w.panel), overlay);

    // From no highlight, Down goes to the first entry and a second Down to the next one, so the
    // previewed entry is row 1.
    overlay->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    overlay->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    const auto previewed = overlay->getFilteredItems()[1];
    EXPECT_EQ (w.processor.getSelectedVelocityPattern(), previewed); // each step is heard at once
    EXPECT_EQ (w.panel->getVelocityPatternSelector()->getText(), previewed);
    EXPECT_FALSE (overlay->isDismissed());

    overlay->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    pumpMessages();
    EXPECT_EQ (PresetBrowserOverlay::findIn (*w.panel), nullptr);

    w.panel->browseGrooveA();
    overlay = PresetBrowserOverlay::findIn (*w.panel);
    ASSERT_NE (overlay, nullptr);
    // The search is case-insensitive, so "swing6" still lists Swing67; the search box's listeners
    // are told through the message loop, hence the pump.
    overlay->getSearchBox().setText ("swing6", true);
    pumpMessages (20);
    const int row = overlay->getFilteredItems().indexOf ("Swing67");
    ASSERT_GE (row, 0);
    // Choosing the entry loads it as Groove A and closes the browser.
    overlay->choosePreset (row);
    pumpMessages();
    EXPECT_EQ (w.processor.getCurrentTemplateName(), "Swing67");
    EXPECT_EQ (w.panel->getGrooveASelector()->getText(), "Swing67");
}

TEST (MainPanelActions, MicrotimingPanelChangesReachPlayback)
{
    OpenWindow w;
    // The block is requested through the processor; the pump lets the report reach the microtiming
    // panel, which then shows the block.
    w.processor.handleBlockRequest (CreateBlockMessage ({ 4, 5, 6, 7 }));
    pumpMessages();
    auto* micro = w.panel->getMicrotimingPanel();
    ASSERT_GT (micro->getActiveBlockId(), 0);
    EXPECT_TRUE (micro->getDivisionsSlider().isVisible());

    micro->getDivisionsSlider().setValue (6.0, juce::sendNotificationSync);
    // Selector id 5 is envelope type 4, the same mapping the panel test uses.
    micro->getEnvelopeSelector().setSelectedId (5, juce::sendNotificationSync);
    const auto block = w.processor.getGroupedBlocks().front();
    EXPECT_EQ (block.subdivisions, 6);
    EXPECT_EQ (block.envelopeType, 4);

    // Steps 4-7 span samples 24000-48000 at 120 BPM: six notes there, the rest of the bar straight.
    int inBlock = 0;
    for (const auto& note : playedNoteOns (w.processor))
        inBlock += note.sample >= 24000 && note.sample < 48000 ? 1 : 0;
    EXPECT_EQ (inBlock, 6);
}

TEST (MainPanelActions, RedoAfterADivisionChangeNeverWritesIntoTheNewGrid)
{
    const int command = juce::ModifierKeys::commandModifier;
    const int shift = juce::ModifierKeys::shiftModifier;
    // The scenario runs twice, once with an edit from Infectify and once with a dragged step,
    // since both must behave the same under undo and redo.
    for (const bool infectify : { false, true })
    {
        SCOPED_TRACE (infectify ? "Infectify" : "step drag");
        OpenWindow w;
        w.panel->getClearButton()->triggerClick();
        pumpMessages (150);
        if (infectify)
            w.panel->getInfectifyButton()->triggerClick();
        else
            w.dragStepUp (4, 60.0f); // step 1.5
        pumpMessages();
        // Undoing the edit leaves it available to redo, and the division change that follows
        // replaces the grid.
        w.key ('Z', command);

        w.chooseDivision ("1/8 Triplets");
        const auto* groove = w.processor.getCurrentGroove();
        ASSERT_EQ (groove->getNumSteps(), 12);
        const auto tripletVelocities = groove->getStepVelocities();
        const auto tripletTimings = groove->getStepTimings();
        const auto tripletsPlay = playedNoteOns (w.processor);

        // Redo has nothing to apply: the triplet grid's velocities, timings and playback are
        // unchanged.
        w.key ('Z', command | shift); // nothing left to redo on this grid
        groove = w.processor.getCurrentGroove();
        EXPECT_EQ (groove->getNumSteps(), 12);
        EXPECT_EQ (groove->getStepVelocities(), tripletVelocities);
        EXPECT_EQ (groove->getStepTimings(), tripletTimings);
        EXPECT_EQ (playedNoteOns (w.processor), tripletsPlay);

        // Undo brings the sixteenth grid back with its steps, and the chooser and slider follow.
        w.key ('Z', command);
        groove = w.processor.getCurrentGroove();
        EXPECT_EQ (groove->getNumSteps(), 16);
        EXPECT_EQ (w.processor.getTimingParadigm(), 3);
        EXPECT_EQ (w.panel->getStepGrid()->getTimingParadigmSelector().getText(), "1/16 Notes");
        // The active-steps slider returns to the sixteenth grid's range of 64.
        EXPECT_EQ (w.panel->getActiveStepsSlider()->getMaximum(), 64.0);
        EXPECT_FLOAT_EQ (groove->getStepVelocity (4), 0.8f);
        EXPECT_EQ (playedNoteOns (w.processor).size(), 16u);
    }
}

TEST (MainPanelActions, AStepEditFromAnotherGridIsNeverReplayedIntoThisOne)
{
    OpenWindow w;
    w.processor.editStep (4, 0.2f, 0.3f);
    ASSERT_TRUE (w.processor.undo());
    ASSERT_TRUE (w.processor.loadTemplate ("Swing67")); // another grid, not through the history
    w.processor.getLiveGrooveEditor()->setTimingParadigm (7);
    const auto before = w.processor.getCurrentGroove()->getStepVelocities();
    w.processor.redo();
    EXPECT_EQ (w.processor.getCurrentGroove()->getStepVelocities(), before);
    // Redo does nothing here, and afterwards the history has nothing left to redo.
    EXPECT_FALSE (w.engine().canRedo()) << "a history that cannot apply ends there";
}

TEST (MainPanelActions, ADivisionChangeLetsTheMicrotimingPanelGoOfItsBlock)
{
    OpenWindow w;
    const int id = w.engine().createGroupedBlock ({ 4, 5, 6, 7 });
    ASSERT_GT (id, 0);
    GroupedBlock block;
    for (const auto& b : w.processor.getGroupedBlocks())
        if (b.id == id)
            block = b;
    auto* micro = w.panel->getMicrotimingPanel();
    micro->showBlock (block);
    ASSERT_EQ (micro->getActiveBlockId(), id);

    w.chooseDivision ("1/8 Triplets");
    // Changing the division removes every grouped block.
    EXPECT_TRUE (w.processor.getGroupedBlocks().empty());
    // The microtiming panel lets go of the block, hides its slider, and ignores the stray slider
    // change below.
    EXPECT_EQ (micro->getActiveBlockId(), -1);
    EXPECT_FALSE (micro->getDivisionsSlider().isVisible());
    const auto before = playedNoteOns (w.processor);
    micro->getDivisionsSlider().setValue (6.0, juce::sendNotificationSync); // a stray control changes nothing
    EXPECT_EQ (playedNoteOns (w.processor), before);
}

TEST (MainPanelActions, SavingATripletGrooveChangesNothingThatPlaysOrShows)
{
    OpenWindow w;
    w.chooseDivision ("1/8 Triplets");
    w.panel->getSwingKnob()->setValue (0.3f, true);
    pumpMessages();
    // Twelve triplet steps per bar over the 4 passed to playedNoteOns make the 48 notes expected.
    const auto before = playedNoteOns (w.processor, 4);
    ASSERT_EQ (before.size(), 48u);

    ASSERT_TRUE (w.panel->saveGroove ("Trip", "Custom"));
    pumpMessages (150);
    EXPECT_EQ (playedNoteOns (w.processor, 4), before);
    EXPECT_EQ (w.processor.getTimingParadigm(), 7);
    EXPECT_FLOAT_EQ (w.panel->getSwingKnob()->getValue(), 0.3f);
    EXPECT_EQ (w.panel->getGrooveASelector()->getText(), "Custom - Trip");
    EXPECT_EQ (w.panel->getActiveStepsSlider()->getValue(), 48.0);

    // The window opened again shows the same.
    w.processor.editorBeingDeleted (w.editor.get());
    w.editor.reset (dynamic_cast<TactwrightEditor*> (w.processor.createEditorIfNeeded()));
    w.panel = w.editor->getMainPanel();
    pumpMessages();
    EXPECT_EQ (w.panel->getStepGrid()->getTimingParadigmSelector().getText(), "1/8 Triplets");
    EXPECT_EQ (w.panel->getActiveStepsSlider()->getValue(), 48.0);
    EXPECT_EQ (w.panel->getActiveStepsSlider()->getMaximum(), 48.0);

    // The stored preset plays the same when loaded later.
    ASSERT_TRUE (w.processor.loadTemplate ("Custom - Trip"));
    EXPECT_EQ (playedNoteOns (w.processor, 4).size(), 48u);
}

TEST (MainPanelActions, TheSliderAlwaysShowsTheCountThatPlaysAndItsRealRange)
{
    OpenWindow w;
    auto* slider = w.panel->getActiveStepsSlider();
    const auto playsAndShows = [&] (int expected, int range, const char* what)
    {
        EXPECT_EQ (w.engine().getActiveStepCount(), expected) << what;
        EXPECT_EQ (static_cast<int> (slider->getValue()), expected) << what;
        EXPECT_EQ (static_cast<int> (slider->getMaximum()), range) << what;
        EXPECT_TRUE (slider->getTooltip().contains ("(1-" + juce::String (range) + ")")) << what << ": " << slider->getTooltip();
    };

    struct Case { const char* division; int active, range; };
    // The 40 active steps of the 64-step grid are scaled to the new range: 40 × 16/64 is 10, 40 ×
    // 32/64 is 20 and 40 × 24/64 is 15.
    for (const auto& c : { Case { "1/4 Notes", 10, 16 }, Case { "1/8 Notes", 20, 32 }, Case { "1/4 Triplets", 15, 24 } })
    {
        w.chooseDivision ("1/16 Notes");
        slider->setValue (40.0, juce::sendNotificationSync);
        pumpMessages();
        w.chooseDivision (c.division);
        playsAndShows (c.active, c.range, c.division);
    }

    w.chooseDivision ("1/8 Triplets");
    slider->setValue (25.0, juce::sendNotificationSync);
    pumpMessages();
    ASSERT_TRUE (w.panel->saveGroove ("Short", "Custom"));
    pumpMessages (150);
    // Saving keeps a triplet groove's 25 of 48 active steps.
    playsAndShows (25, 48, "after saving");

    ASSERT_TRUE (w.processor.loadTemplate ("Straight"));
    pumpMessages (150);
    // Loading Straight restores all 64 steps of its 64-step range.
    playsAndShows (64, 64, "after loading Straight");
}

TEST (MainPanelActions, AnOverlongNameIsRefusedWithAClearMessageBeforeAnyWrite)
{
    OpenWindow w;
    const auto names = w.processor.getAvailableTemplates();
    // The name is refused before anything is written, and the message gives the reason without the
    // presets path.
    const auto longName = juce::String::repeatedString ("Groove", 50); // 300 characters
    EXPECT_FALSE (w.panel->saveGroove (longName, "Custom"));
    ASSERT_EQ (w.warnings, (juce::StringArray { "Save Error" }));
    EXPECT_TRUE (w.warningTexts[0].contains ("too long")) << w.warningTexts[0];
    EXPECT_FALSE (w.warningTexts[0].contains (w.processor.getTemplateLibrary().getPresetsRoot().getFullPathName()));
    EXPECT_EQ (w.processor.getAvailableTemplates(), names);
    EXPECT_FALSE (w.processor.presetFileFor (longName, "Custom").exists());

    struct Case { juce::String name; bool fits; };
    // A character count alone does not decide: 100 plain letters fit and 101 do not, 60 four-byte
    // characters (240 bytes) do not fit, while 100 two-byte characters (200 bytes) do.
    const Case cases[] = {
        { juce::String::repeatedString ("a", 100), true },
        { juce::String::repeatedString ("a", 101), false },
        { juce::String::repeatedString (juce::CharPointer_UTF8 ("\xf0\x9f\xa5\x81"), 60), false }, // 240 bytes in 60 drums
        { juce::String::repeatedString (juce::CharPointer_UTF8 ("\xc3\xa9"), 100), true },         // 200 bytes
    };
    for (const auto& c : cases)
        EXPECT_EQ (Pulsekin::presetNameFits (c.name), c.fits) << c.name.length();
    // A name that presetNameFits accepts can also be saved.
    EXPECT_TRUE (w.panel->saveGroove (cases[3].name, "Custom"));
}

TEST (MainPanelActions, EmptySelectorsSayWhatTheyAreFor)
{
    OpenWindow w;
    // With nothing selected, each selector shows a short hint of what it is for, and Groove B
    // starts with no selection (id 0).
    EXPECT_EQ (w.panel->getGrooveBSelector()->getTextWhenNothingSelected(), "Groove B");
    EXPECT_EQ (w.panel->getVelocityPatternSelector()->getTextWhenNothingSelected(), "Vel. pattern");
    EXPECT_EQ (w.panel->getCombinationSelector()->getTextWhenNothingSelected(), "Method");
    EXPECT_EQ (w.panel->getGrooveBSelector()->getSelectedId(), 0);
}
