/*
 * Exercises the processor's editing operations and how each one is reported to listeners. Every
 * change records a type readable through getLastGrooveChangeType and sends a change broadcast, and
 * broadcasts sent before the message loop runs collapse into one callback. The tests cover
 * template loading and the custom-groove flag, the editor's template-change counter on and off the
 * message thread, feel controls, division, library saves and loads, and velocity patterns. They
 * end with undoing a division change over a humanising pass and the MIDI that playback then
 * produces.
 */
#include "editor/TactwrightEditor.h"
#include "processor/TactwrightAudioProcessor.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
// Counts broadcast callbacks and the change type each one saw.
struct ChangeRecorder : juce::ChangeListener
{
    // Registers in the constructor and unregisters in the destructor, so the processor never calls
    // back into a destroyed recorder.
    explicit ChangeRecorder (TactwrightAudioProcessor& p) : processor (p) { processor.addChangeListener (this); }
    ~ChangeRecorder() override { processor.removeChangeListener (this); }

    // Reads the type when the callback runs, not when it was sent, which is what lets coalesced
    // broadcasts show up as one entry.
    void changeListenerCallback (juce::ChangeBroadcaster*) override { seen.push_back (processor.getLastGrooveChangeType()); }

    // Spins the message loop for 30 ms so asynchronous broadcasts and posted messages get
    // delivered.
    void pump() { juce::MessageManager::getInstance()->runDispatchLoopUntil (30); }

    TactwrightAudioProcessor& processor;
    std::vector<int> seen;
};

// Copies the live groove's per-step velocities; the current groove must not be null.
std::vector<float> liveVelocities (TactwrightAudioProcessor& processor)
{
    return processor.getCurrentGroove()->getStepVelocities();
}
} // namespace

TEST (ProcessorOperations, BroadcastsCoalesceToTheLatestType)
{
    TactwrightAudioProcessor processor;
    ChangeRecorder recorder (processor);
    // Drains any broadcast left over from construction so only the sends below are recorded.
    recorder.pump();
    recorder.seen.clear();

    processor.sendGrooveChangeMessage (TimingParadigmChanged);
    processor.sendGrooveChangeMessage (GrooveModified);
    EXPECT_EQ (processor.getLastGrooveChangeType(), GrooveModified);
    recorder.pump();
    // Two sends before the loop ran give a single callback, carrying the later type.
    EXPECT_EQ (recorder.seen, std::vector<int> ({ GrooveModified }));
}

TEST (ProcessorOperations, LoadTemplateReportsAndClearsTheCustomFlag)
{
    TactwrightAudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    auto* window = dynamic_cast<TactwrightEditor*> (editor.get());
    ASSERT_NE (window, nullptr);

    // editStep takes step, velocity and then timing, so step 3 gets velocity 0.2 and timing 0.1.
    processor.editStep (3, 0.2f, 0.1f);
    EXPECT_TRUE (processor.getHasCustomGroove());

    // An unknown name changes nothing.
    EXPECT_FALSE (processor.loadTemplate ("NoSuchGroove"));
    EXPECT_EQ (processor.getCurrentTemplateName(), "Default");
    EXPECT_TRUE (processor.getHasCustomGroove());
    EXPECT_FLOAT_EQ (processor.getCurrentGroove()->getStepVelocity (3), 0.2f);
    // A failed load sends no template-change message to the editor.
    EXPECT_EQ (window->getTemplateChangeMessagesReceived(), 0);

    ASSERT_TRUE (processor.loadTemplate ("Swing60"));
    EXPECT_EQ (processor.getCurrentTemplateName(), "Swing60");
    EXPECT_FALSE (processor.getHasCustomGroove());
    EXPECT_EQ (processor.getLastGrooveChangeType(), TemplateChanged);
    EXPECT_EQ (window->getTemplateChangeMessagesReceived(), 1) << "delivered at once on the message thread";
    // Step 3's timing now comes from Swing60, not from the earlier edit.
    EXPECT_NEAR (processor.getCurrentGroove()->getStepTiming (3), 0.2f, 1.0e-4);

    processor.editStep (4, 0.5f, 0.0f);
    EXPECT_TRUE (processor.getHasCustomGroove());
    EXPECT_EQ (processor.getLastGrooveChangeType(), GrooveModified);

    // From another thread the template-changed message is posted, and arrives on the message thread.
    std::thread ([&] { processor.sendCriticalTemplateChange(); }).join();
    // The message was posted from the worker thread, so the count holds until the loop runs.
    EXPECT_EQ (window->getTemplateChangeMessagesReceived(), 1);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
    EXPECT_EQ (window->getTemplateChangeMessagesReceived(), 2);
    editor.reset();
}

TEST (ProcessorOperations, FeelControlsAndDivisionReportTheirChangeTypes)
{
    TactwrightAudioProcessor processor;
    ChangeRecorder recorder (processor);

    processor.setSwing (0.5f);
    EXPECT_EQ (processor.getLastGrooveChangeType(), GrooveModified);
    EXPECT_TRUE (processor.getHasCustomGroove()) << "the engine's modified callback marks the groove custom";

    // Paradigm 7 switches the grid to 12 steps per bar.
    processor.setTimingParadigm (7);
    EXPECT_EQ (processor.getLastGrooveChangeType(), TimingParadigmChanged);
    EXPECT_EQ (processor.getTimingParadigm(), 7);
    EXPECT_EQ (processor.getCurrentGroove()->getNumSteps(), 12);

    processor.setVelocityDepth (0.5f);
    EXPECT_EQ (processor.getLastGrooveChangeType(), GrooveModified);

    // Active steps are stored as given and announced later, on the message thread.
    processor.setActiveSteps (500);
    EXPECT_EQ (processor.getActiveNumSteps(), 500);
    processor.sendGrooveChangeMessage (TemplateLibraryChanged);
    recorder.pump();
    // The deferred active-steps announcement arrives after the library message, so GrooveModified
    // is the last type, and the engine's active count ends equal to the groove's total steps
    // rather than 500.
    EXPECT_EQ (processor.getLastGrooveChangeType(), GrooveModified);
    EXPECT_EQ (processor.getLiveGrooveEditor()->getActiveStepCount(), processor.getCurrentGroove()->getTotalSteps());
}

TEST (ProcessorOperations, LibraryChangesAreAnnounced)
{
    TactwrightAudioProcessor processor;
    processor.getTemplateLibrary().saveTemplate ("Mine", *processor.getCurrentGroove());
    // Saving into the library alone is reported through the processor.
    EXPECT_EQ (processor.getLastGrooveChangeType(), TemplateLibraryChanged);

    // Resetting the type shows that the next library load sets it, even though that load fills a
    // separate template rather than the live groove.
    processor.sendGrooveChangeMessage (GrooveModified);
    GrooveTemplate destination;
    ASSERT_TRUE (processor.getTemplateLibrary().loadTemplate ("Mine", destination, 48000.0));
    EXPECT_EQ (processor.getLastGrooveChangeType(), TemplateChanged);
}

TEST (ProcessorOperations, VelocityPatternsRepeatOverEveryStepAtTheCatalogueDepth)
{
    TactwrightAudioProcessor processor;

    processor.applyVelocityPattern ("Electronic_Techno"); // 1.0, 0.5, 0.8, 0.5 ...
    auto velocities = liveVelocities (processor);
    // 64 is the default grid of 16 steps over 4 bars.
    ASSERT_EQ (velocities.size(), 64u);
    const float cycle[] = { 1.0f, 0.5f, 0.8f, 0.5f };
    for (size_t i = 0; i < velocities.size(); ++i)
        EXPECT_FLOAT_EQ (velocities[i], cycle[i % 4]) << i;
    EXPECT_EQ (processor.getSelectedVelocityPattern(), "Electronic_Techno");
    EXPECT_EQ (processor.getCurrentGroove()->getVelocityPatternID(), "Electronic_Techno");
    EXPECT_EQ (processor.getVelocityPatterns()->getLastAppliedPatternId(), "Electronic_Techno");
    EXPECT_EQ (processor.getLastGrooveChangeType(), GrooveModified);
    EXPECT_TRUE (processor.getHasCustomGroove());

    // At depth 0 every step gets 0.5, whatever the pattern.
    processor.getVelocityPatterns()->setDepth (0.0f);
    processor.applyVelocityPattern ("Basic_Accent");
    for (const float v : liveVelocities (processor))
        EXPECT_FLOAT_EQ (v, 0.5f);

    // An unknown id is skipped; "None" restores plain velocities.
    processor.applyVelocityPattern ("Polka");
    // The unknown id leaves both the selection and the velocities as they were.
    EXPECT_EQ (processor.getSelectedVelocityPattern(), "Basic_Accent");
    EXPECT_FLOAT_EQ (liveVelocities (processor)[0], 0.5f);

    processor.applyVelocityPattern ("None");
    for (const float v : liveVelocities (processor))
        EXPECT_FLOAT_EQ (v, 0.8f);
    EXPECT_EQ (processor.getSelectedVelocityPattern(), "None");
}

TEST (ProcessorOperations, UndoingInfectifyAfterADivisionChangeRestoresGridDivisionAndFullTimings)
{
    TactwrightAudioProcessor processor;
    processor.editStep (3, 0.7f, 0.48f);
    // A fixed seed makes this humanising pass repeatable.
    processor.getLiveGrooveEditor()->applyEnhancedInfectifyWithSeed (5, 15.0f, 8.0f, 10.0f, 0.15f, 0.20f, 0.15f, 0.4f);
    processor.setTimingParadigm (7); // 12 steps per bar
    ASSERT_EQ (processor.getCurrentGroove()->getNumSteps(), 12);

    ASSERT_TRUE (processor.undo()); // the division change: the humanised sixteenths are back
    EXPECT_EQ (processor.getCurrentGroove()->getNumSteps(), 16);
    // Step 3 keeps the humanised timing, not the edited 0.48.
    EXPECT_NE (processor.getCurrentGroove()->getStepTiming (3), 0.48f);
    ASSERT_TRUE (processor.undo()); // the Infectify press
    const auto* groove = processor.getCurrentGroove();
    EXPECT_EQ (groove->getNumSteps(), 16);
    EXPECT_EQ (groove->getTimingDivision(), Pulsekin::TimingDivision::Sixteenths);
    EXPECT_EQ (processor.getTimingParadigm(), 3);
    // The second undo restores the division, paradigm 3 and the exact edited timing.
    EXPECT_FLOAT_EQ (groove->getStepTiming (3), 0.48f);

    // What playback hears: sixteenths again, step 3 at 0.48 of a 6000-sample step late.
    processor.prepareToPlay (48000.0, 24000);
    juce::MidiBuffer midi;
    processor.getLiveGrooveEditor()->generateMidiGrooveFromProcessor (midi, 24000, 120.0, 48000.0, 0.0);
    std::vector<int> ons;
    for (const auto metadata : midi)
        if (metadata.getMessage().isNoteOn())
            ons.push_back (metadata.samplePosition);
    // 0.48f times 6000 falls just below 2880 and the offset is rounded down, so step 3 lands at
    // 18000 + 2879.
    EXPECT_EQ (ons, (std::vector<int> { 0, 6000, 12000, 18000 + 2879 })); // 0.48f is a hair under 0.48
}
