// Sequences a user works in, through the window and the processor's operations: previews that are
// cancelled, loads that are undone, knobs after a reload, saving over a name. The user's groove is
// never lost or silently changed.

#include "components/PresetBrowserOverlay.h"
#include "support/OpenWindow.h"
#include "support/PlaybackCapture.h"

#include <gtest/gtest.h>

namespace
{
// Command modifier used for the undo and redo key presses.
constexpr int command = juce::ModifierKeys::commandModifier;

// What is played: per-step velocities and timings plus the template name. Floats are compared
// exactly, so any change counts as a difference.
struct Heard
{
    std::vector<float> velocities, timings;
    juce::String name;
    bool operator== (const Heard& other) const
    {
        return velocities == other.velocities && timings == other.timings && name == other.name;
    }
};

// Stored into vectors, so the snapshot is unaffected by later edits to the groove.
Heard heard (TactwrightAudioProcessor& processor)
{
    const auto* groove = processor.getCurrentGroove();
    return { groove->getStepVelocities(), groove->getStepTimings(), processor.getCurrentTemplateName() };
}

// Serialises state as a host saves a project, then parses the binary block back to XML; the result
// is null when the block holds no XML.
std::unique_ptr<juce::XmlElement> stateOf (TactwrightAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
}

// The reverse of stateOf: XML is packed to binary and handed over as a host would restore a
// project.
void restore (TactwrightAudioProcessor& processor, const juce::XmlElement& state)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (state, block);
    processor.setStateInformation (block.getData(), (int) block.getSize());
}
} // namespace

TEST (UsersGroove, ABrowseClosedWithoutAChoiceGivesBackTheEditedGroove)
{
    // All three ways of closing the browser without choosing must give back the same edited
    // groove.
    for (const auto* how : { "Escape", "click outside", "close button" })
    {
        SCOPED_TRACE (how);
        OpenWindow w;
        // Moves step 5's velocity away from its default of 0.8, which the final undo restores.
        w.dragStepUp (5, 30.0f);
        const auto edited = heard (w.processor);
        const auto notes = playedNoteOns (w.processor);
        const auto shown = w.panel->getGrooveASelector()->getText();
        ASSERT_NE (edited.velocities[5], 0.8f);

        w.panel->browseGrooveA();
        auto* overlay = PresetBrowserOverlay::findIn (*w.panel);
        ASSERT_NE (overlay, nullptr);
        // Two down keys preview the second filtered entry (index 1), which the processor loads at
        // once.
        overlay->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
        overlay->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
        pumpMessages();
        EXPECT_EQ (w.processor.getCurrentTemplateName(), overlay->getFilteredItems()[1]) << "each entry is heard at once";
        EXPECT_FALSE (heard (w.processor) == edited);

        if (juce::String (how) == "Escape")
            overlay->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
        else if (juce::String (how) == "click outside")
            overlay->mouseDown (syntheticMouseEvent (*overlay, { 3.0f, 3.0f }, juce::ModifierKeys::leftButtonModifier, 1, { 3.0f, 3.0f }));
        else
            for (auto* child : overlay->getContentPanel().getChildren())
                if (auto* button = dynamic_cast<juce::TextButton*> (child); button != nullptr && button->getButtonText() == "X")
                    button->triggerClick();
        pumpMessages();

        EXPECT_TRUE (heard (w.processor) == edited);
        EXPECT_EQ (playedNoteOns (w.processor), notes);
        EXPECT_EQ (w.panel->getGrooveASelector()->getText(), shown);

        // The history is the user's own: one undo takes back the drag, and that is all.
        w.key ('Z', command);
        EXPECT_FLOAT_EQ (w.processor.getCurrentGroove()->getStepVelocity (5), 0.8f);
        EXPECT_FALSE (w.engine().canUndo());
    }
}

TEST (UsersGroove, AChosenEntryIsOneStepOfTheHistory)
{
    OpenWindow w;
    w.dragStepUp (5, 30.0f);
    const auto edited = heard (w.processor);
    const auto shown = w.panel->getGrooveASelector()->getText();

    w.panel->browseGrooveA();
    auto* overlay = PresetBrowserOverlay::findIn (*w.panel);
    ASSERT_NE (overlay, nullptr);
    // Three down keys then Return choose the third entry (index 2).
    for (int i = 0; i < 3; ++i)
        overlay->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    overlay->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    pumpMessages();
    const auto chosen = heard (w.processor);
    EXPECT_EQ (chosen.name, overlay->getFilteredItems()[2]);

    // The first undo returns the edited groove and its shown name; the second undoes the drag; two
    // redos bring back the choice.
    w.key ('Z', command);
    EXPECT_TRUE (heard (w.processor) == edited) << "the previews are no steps of the history";
    EXPECT_EQ (w.panel->getGrooveASelector()->getText(), shown);
    w.key ('Z', command);
    EXPECT_FLOAT_EQ (w.processor.getCurrentGroove()->getStepVelocity (5), 0.8f);
    w.key ('Y', command);
    w.key ('Y', command);
    EXPECT_TRUE (heard (w.processor) == chosen);
}

TEST (UsersGroove, AnUndoAfterALoadNeverWritesAnOldEditIntoTheLoadedGroove)
{
    TactwrightAudioProcessor processor;
    ASSERT_TRUE (processor.loadTemplate ("Straight"));
    // History is cleared after the first load, so the undo count below starts from the edit.
    processor.getLiveGrooveEditor()->getUndoManager().clearUndoHistory();
    processor.editStep (5, 0.4f, 0.2f);
    const auto edited = heard (processor);
    ASSERT_TRUE (processor.loadTemplate ("Swing60"));
    const auto swing60 = heard (processor);
    // Swing60 has its own non-zero timing at step 5, so an old edit written into it would show.
    ASSERT_NE (swing60.timings[5], 0.0f);

    ASSERT_TRUE (processor.undo());
    EXPECT_TRUE (heard (processor) == edited) << "the load is undone, with the edit it replaced";
    ASSERT_TRUE (processor.undo());
    EXPECT_FLOAT_EQ (processor.getCurrentGroove()->getStepTiming (5), 0.0f);
    // Two undos take back the load and then the edit; a third has nothing left.
    EXPECT_FALSE (processor.undo());

    ASSERT_TRUE (processor.redo());
    ASSERT_TRUE (processor.redo());
    EXPECT_TRUE (heard (processor) == swing60) << "Swing60 keeps its own step 5";
    EXPECT_FALSE (processor.redo());
}

TEST (UsersGroove, TheKnobsComeBackAsSavedAndTurnTheGrooveUnderneath)
{
    // Swing 30 %, magnetism and half depth over a groove with uneven velocities.
    const auto shape = [] (TactwrightAudioProcessor& processor)
    {
        // Straight with step 0 at velocity 0.3 and step 4 at 0.9 with timing 0.1, then swing,
        // magnetism and depth away from neutral.
        processor.loadTemplate ("Straight");
        processor.editStep (0, 0.3f, 0.0f);
        processor.editStep (4, 0.9f, 0.1f);
        processor.setSwing (0.3f);
        processor.setBeatMagnetism (0.2f);
        processor.setVelocityDepth (0.5f);
    };
    TactwrightAudioProcessor original;
    original.prepareToPlay (48000.0, 512);
    pumpMessages (1200); // ready to save a second after preparing
    shape (original);
    const auto played = heard (original);
    // Taken after the knobs are set, so the saved state holds both the knobs and the groove
    // underneath.
    const auto saved = stateOf (original);
    ASSERT_NE (saved, nullptr);

    // A project saved now, one saved before the groove underneath was kept, and a preset.
    auto older = std::make_unique<juce::XmlElement> (*saved);
    // Runs backwards, so removing an attribute does not shift the ones still to be visited.
    // Dropping every "base…" attribute makes the state look like one saved before the groove
    // underneath was kept.
    for (int i = older->getNumAttributes(); --i >= 0;)
        if (older->getAttributeName (i).startsWith ("base"))
            older->removeAttribute (older->getAttributeName (i));

    for (const auto* how : { "project", "older project", "preset" })
    {
        SCOPED_TRACE (how);
        OpenWindow w;
        if (juce::String (how) == "preset")
        {
            shape (w.processor);
            // Saved as "Knobs" in "Custom" and loaded back as "Custom - Knobs" after the knobs are
            // reset to neutral, so the preset itself must bring them back.
            w.panel->handleSaveDialogResult (1, "Knobs", "Custom");
            w.processor.setSwing (0.0f);
            w.processor.setVelocityDepth (1.0f);
            w.processor.setBeatMagnetism (0.0f);
            ASSERT_TRUE (w.processor.loadTemplate ("Custom - Knobs"));
        }
        else
        {
            restore (w.processor, juce::String (how) == "project" ? *saved : *older);
        }
        // 120 ms lets the restored state reach the panel's knobs.
        pumpMessages (120);

        EXPECT_EQ (heard (w.processor).timings, played.timings);
        EXPECT_EQ (heard (w.processor).velocities, played.velocities);
        EXPECT_FLOAT_EQ (w.engine().getSwingAmount(), 0.3f);
        EXPECT_FLOAT_EQ (w.engine().getBeatMagnetism(), 0.2f);
        EXPECT_FLOAT_EQ (w.engine().getVelocityDepth(), 0.5f);
        EXPECT_NEAR (w.panel->getSwingKnob()->getValue(), 0.3, 1.0e-6) << "the knob shows what plays";

        // Turning a knob to where it is changes nothing; back to neutral gives the groove underneath.
        w.processor.setSwing (0.3f);
        EXPECT_EQ (heard (w.processor).timings, played.timings);
        w.processor.setSwing (0.0f);
        w.processor.setBeatMagnetism (0.0f);
        w.processor.setVelocityDepth (1.0f);
        const auto* groove = w.processor.getCurrentGroove();
        // With every knob neutral, the groove underneath shows: unedited step 1 has timing 0, step
        // 4 has 0.1, and velocities are 0.3 and 0.9 as edited.
        EXPECT_NEAR (groove->getStepTiming (1), 0.0f, 1.0e-6f);
        EXPECT_NEAR (groove->getStepTiming (4), 0.1f, 1.0e-6f);
        EXPECT_NEAR (groove->getStepVelocity (0), 0.3f, 1.0e-5f);
        EXPECT_NEAR (groove->getStepVelocity (4), 0.9f, 1.0e-5f);
    }
}

TEST (UsersGroove, SavingOverAnExistingPresetAsksFirst)
{
    OpenWindow w;
    juce::StringArray questions;
    bool answer = false;
    // Replaces the dialog so it answers at once with answer and records each question's text.
    w.panel->askToConfirm = [&] (const juce::String& title, const juce::String& message, const juce::String& confirm,
                                 std::function<void (bool)> reply)
    {
        questions.add (title + ": " + message + " [" + confirm + "]");
        reply (answer);
    };

    // First save under a new name, which the processor's presetFileFor maps to the file checked
    // below.
    w.panel->handleSaveDialogResult (1, "Mine", "Custom");
    EXPECT_TRUE (questions.isEmpty()) << "a new name is saved without a question";
    const auto file = w.processor.presetFileFor ("Mine", "Custom");
    const auto first = file.loadFileAsString();
    ASSERT_TRUE (first.isNotEmpty());

    w.processor.editStep (3, 0.2f, 0.3f);
    w.panel->handleSaveDialogResult (1, "Mine", "Custom");
    ASSERT_EQ (questions.size(), 1);
    EXPECT_TRUE (questions[0].contains ("\"Mine\" already exists")) << questions[0];
    // Declined, so the file keeps its first contents.
    EXPECT_EQ (file.loadFileAsString(), first) << "declined: the earlier preset is kept";

    answer = true;
    w.panel->handleSaveDialogResult (1, "Mine", "Custom");
    EXPECT_EQ (questions.size(), 2);
    EXPECT_NE (file.loadFileAsString(), first);
    // Accepted: the overwrite holds the step 3 edit.
    EXPECT_TRUE (file.loadFileAsString().contains ("index=\"3\""));
}
