/*
 * These tests drive the editor's main panel against a real processor in both directions. Synthetic
 * mouse drags, key presses and scripted playhead blocks act on the processor, while processor
 * setters, host programs and automation act on the panel. After each change the JUCE message loop
 * is pumped so the panel's timer can pull the new state in. Each test builds its own processor and
 * opens the editor through createEditorIfNeeded, preparing at 48 kHz with 512-sample blocks where
 * the test plays audio. Assertions read both the processor's groove editor and the panel's
 * children.
 */
#include "editor/TactwrightEditor.h"
#include "processor/TactwrightAudioProcessor.h"
#include "support/MidiCapture.h"
#include "support/RepaintRecorder.h"
#include "support/SyntheticMouse.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
// Takes ownership of the editor the processor creates. The cast gives null if that editor is of
// another type, and callers dereference the result directly, so each test depends on the editor
// being a TactwrightEditor.
std::unique_ptr<TactwrightEditor> openEditor (TactwrightAudioProcessor& processor)
{
    return std::unique_ptr<TactwrightEditor> (dynamic_cast<TactwrightEditor*> (processor.createEditorIfNeeded()));
}

// Runs the message loop for the given time so that timers and posted callbacks can fire. The tests
// pass 80 or 120 ms where they need the panel's timer to have run before they read back values.
void pumpMessages (int milliseconds = 60)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

// Presses at the centre of a 70 px knob, moves vertically by the given pixels and releases.
// Positive values move up and negative values move down. The press point is passed as the last
// argument to every event, so the drag distance is measured from it.
void dragUp (ParameterKnob& knob, float pixels)
{
    knob.mouseDown (syntheticMouseEvent (knob, { 35.0f, 35.0f }, {}, 1, { 35.0f, 35.0f }));
    knob.mouseDrag (syntheticMouseEvent (knob, { 35.0f, 35.0f - pixels }, {}, 1, { 35.0f, 35.0f }));
    knob.mouseUp (syntheticMouseEvent (knob, { 35.0f, 35.0f - pixels }, {}, 1, { 35.0f, 35.0f }));
}
} // namespace

TEST (MainPanelBehaviour, KnobsCommitToTheProcessorAndFollowItsValues)
{
    TactwrightAudioProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    auto editor = openEditor (processor);
    auto* panel = editor->getMainPanel();

    // Swing starts at 0, and 50 of the 200 px is a quarter of the width-2 range, so the value
    // lands at 0.5.
    dragUp (*panel->getSwingKnob(), 50.0f); // 200 px span the range -1 ... 1
    EXPECT_NEAR (processor.getLiveGrooveEditor()->getSwingAmount(), 0.5f, 1.0e-5);
    dragUp (*panel->getVelocityDepthKnob(), -50.0f); // 100 % down by 50
    // The knob works in percent while the groove editor stores a fraction, so 50 % reads back as
    // 0.5.
    EXPECT_NEAR (processor.getLiveGrooveEditor()->getVelocityDepth(), 0.5f, 1.0e-5);

    // Values changed elsewhere come into the knobs with the timer.
    processor.setBeatMagnetism (-0.3f);
    processor.setVelocityDepth (1.5f);
    // Processor setters do not touch the knobs directly; only the timer run inside this pump
    // brings the values in. Depth 1.5 therefore shows as 150 on a percent knob.
    pumpMessages (80);
    EXPECT_NEAR (panel->getMagnetismKnob()->getValue(), -0.3f, 1.0e-5);
    EXPECT_NEAR (panel->getVelocityDepthKnob()->getValue(), 150.0f, 1.0e-3);
}

TEST (MainPanelBehaviour, TheTimerRepaintsOnlyWhatAChangedValueShows)
{
    TactwrightAudioProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    auto editor = openEditor (processor);
    auto* panel = editor->getMainPanel();
    // Lets the repaints caused by opening the editor finish before recording begins, so they are
    // not counted.
    pumpMessages (80);

    RepaintRecorder recorder (*panel);
    pumpMessages (120); // several ticks, nothing changed
    // On failure the message shows the bounds of whatever was repainted.
    EXPECT_EQ (recorder.repaintedPixels(), 0) << recorder.repaintedAreas().getBounds().toString();

    // Swing moves the steps: its knob and the grid repaint, the other knobs and the header do not.
    processor.setSwing (0.4f);
    pumpMessages (80);
    const auto& areas = recorder.repaintedAreas();
    // The swing knob must be repainted in full, while the grid only needs to be touched somewhere.
    EXPECT_TRUE (areas.containsRectangle (panel->getSwingKnob()->getBounds()));
    EXPECT_TRUE (areas.intersects (panel->getStepGrid()->getBounds()));
    EXPECT_FALSE (areas.intersects (panel->getVelocityDepthKnob()->getBounds()));
    EXPECT_FALSE (areas.intersects (panel->getMagnetismKnob()->getBounds()));
    EXPECT_FALSE (areas.intersects (panel->getGrooveASelector()->getBounds()));
}

TEST (MainPanelBehaviour, TheTimerMovesTheGridsPlayheadWithTheHost)
{
    TactwrightAudioProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    auto editor = openEditor (processor);
    auto* grid = editor->getMainPanel()->getStepGrid();
    ScriptedPlayHead head;
    processor.setPlayHead (&head);
    juce::AudioBuffer<float> audio (2, 512);
    juce::MidiBuffer midi;

    // At four sixteenths per quarter note, ppq 5 gives 5 × 4 = 20.
    head.ppq = 5.0; // sixteenth 20
    processor.processBlock (audio, midi);
    pumpMessages (80);
    EXPECT_EQ (grid->getCurrentStep(), 20);

    // A stopped transport clears the playhead, which the grid reports as step -1.
    head.playing = false;
    processor.processBlock (audio, midi);
    pumpMessages (80);
    EXPECT_EQ (grid->getCurrentStep(), -1);
    // Detaches the scripted playhead before it goes out of scope, because the processor holds only
    // a pointer to it.
    processor.setPlayHead (nullptr);
}

TEST (MainPanelBehaviour, GridRefreshesCloserThanAFrameAreCoalesced)
{
    TactwrightAudioProcessor processor;
    // The panel is built without an editor, so refresh calls can be timed directly.
    GrooveUI panel (&processor);
    // Waits past one frame so that any refresh from construction does not throttle the first call
    // below.
    std::this_thread::sleep_for (std::chrono::milliseconds (40));
    const int before = panel.getGridRefreshCount();
    const auto start = std::chrono::steady_clock::now();
    // The first call refreshes the grid, and the second, 10 ms later, falls inside the same frame
    // and is dropped.
    panel.refreshGrooveDisplay();
    std::this_thread::sleep_for (std::chrono::milliseconds (10));
    panel.refreshGrooveDisplay();
    // If both calls together took a frame (33 ms) or more, the second could rightly refresh, so
    // the test skips instead of failing.
    if (std::chrono::steady_clock::now() - start >= std::chrono::milliseconds (33))
        GTEST_SKIP() << "this machine was too busy to call twice within one frame";
    EXPECT_EQ (panel.getGridRefreshCount(), before + 1);
    // After 40 ms the frame has passed, and the next call refreshes again.
    std::this_thread::sleep_for (std::chrono::milliseconds (40));
    panel.refreshGrooveDisplay();
    EXPECT_EQ (panel.getGridRefreshCount(), before + 2);
    panel.refreshStepGridNow(); // not throttled
    EXPECT_EQ (panel.getGridRefreshCount(), before + 3);
}

TEST (MainPanelBehaviour, ADivisionWithFewerStepsClampsTheSliderAndTheProcessorHearsIt)
{
    TactwrightAudioProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    auto editor = openEditor (processor);
    auto* slider = editor->getMainPanel()->getActiveStepsSlider();
    // The default is 64 steps, more than the triplet division allows below.
    ASSERT_EQ (processor.getActiveNumSteps(), 64);

    processor.setTimingParadigm (7); // 1/8 triplets: 12 steps per bar
    pumpMessages();
    // Four bars of 12 steps give a maximum of 48, so the slider's value of 64 is clamped to 48 and
    // the processor is told the clamped value.
    EXPECT_EQ (slider->getMaximum(), 48.0);
    EXPECT_EQ (slider->getValue(), 48.0);
    EXPECT_EQ (processor.getActiveNumSteps(), 48);
    // 30 steps are two bars of 12, which makes 24, plus 6 more triplets.
    EXPECT_EQ (slider->getTextFromValue (30.0), "2 bars + 6 triplets");
}

TEST (MainPanelBehaviour, KeysGoToTheRequestsOrOnToTheWindow)
{
    TactwrightAudioProcessor processor;
    GrooveUI bare (&processor);
    const juce::KeyPress undo ('z', juce::ModifierKeys::commandModifier, 0);
    // With no callback assigned, keyPressed returns false so the key passes on to the window.
    EXPECT_FALSE (bare.keyPressed (undo)) << "no undo request assigned";

    int undos = 0, redos = 0;
    bare.onUndoRequested = [&] { ++undos; };
    bare.onRedoRequested = [&] { ++redos; };
    EXPECT_TRUE (bare.keyPressed (undo));
    // Cmd+Shift+Z and Cmd+Y below both call the redo callback, which is why the redo count ends at
    // 2.
    EXPECT_TRUE (bare.keyPressed (juce::KeyPress ('z', juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_TRUE (bare.keyPressed (juce::KeyPress ('y', juce::ModifierKeys::commandModifier, 0)));
    EXPECT_FALSE (bare.keyPressed (juce::KeyPress ('x', juce::ModifierKeys::commandModifier, 0)));
    EXPECT_FALSE (bare.keyPressed (juce::KeyPress ('y', juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier, 0)))
        << "Ctrl+Shift+Y is no redo shortcut, in the panel as in the window";
    EXPECT_EQ (undos, 1);
    EXPECT_EQ (redos, 2);
}

// The knob is the host parameter's control: a drag is one gesture the host records with every
// value on the way, and automation the host plays moves the knob.
TEST (MainPanelBehaviour, AKnobDragIsOneHostGestureAndAutomationMovesTheKnob)
{
    // Records every parameter change and every gesture begin and end that the processor sends to
    // its listeners, as a host would.
    struct HostRecorder : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override { changes.push_back ({ index, value }); }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { gestures.push_back ("begin " + juce::String (index)); }
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { gestures.push_back ("end " + juce::String (index)); }
        std::vector<std::pair<int, float>> changes;
        std::vector<juce::String> gestures;
    } host;

    TactwrightAudioProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    auto editor = openEditor (processor);
    auto* panel = editor->getMainPanel();
    // The listener is added only after the editor is open, so the record holds just the drag and
    // what follows it.
    processor.addListener (&host);
    auto& swing = processor.getFeelParameters().parameter (FeelParameters::swing);
    const int swingIndex = swing.getParameterIndex();

    auto& knob = *panel->getSwingKnob();
    knob.mouseDown (syntheticMouseEvent (knob, { 35.0f, 35.0f }, {}, 1, { 35.0f, 35.0f }));
    // A move from 35 up to 10 is 25 px, an eighth of 200 px, which gives 0.25 of the width-2
    // range.
    knob.mouseDrag (syntheticMouseEvent (knob, { 35.0f, 10.0f }, {}, 1, { 35.0f, 35.0f }));
    EXPECT_NEAR (swing.get(), 0.25f, 1.0e-5) << "playback hears the knob while it is dragged";
    EXPECT_NEAR (processor.getLiveGrooveEditor()->getSwingAmount(), 0.25f, 1.0e-5);
    // Moving on to -15 makes the drag 50 px in total, giving a swing of 0.5 when the mouse is
    // released.
    knob.mouseDrag (syntheticMouseEvent (knob, { 35.0f, -15.0f }, {}, 1, { 35.0f, 35.0f }));
    knob.mouseUp (syntheticMouseEvent (knob, { 35.0f, -15.0f }, {}, 1, { 35.0f, 35.0f }));
    processor.removeListener (&host);

    // Both drag events fall inside exactly one begin and end pair.
    EXPECT_EQ (host.gestures, (std::vector<juce::String> { "begin " + juce::String (swingIndex), "end " + juce::String (swingIndex) }));
    ASSERT_GE (host.changes.size(), 2u);
    EXPECT_EQ (host.changes.front().first, swingIndex);
    // The host sees normalised 0 to 1 values, so each one is converted back to the swing range
    // before it is compared.
    EXPECT_NEAR (swing.convertFrom0to1 (host.changes.front().second), 0.25f, 1.0e-5);
    EXPECT_NEAR (swing.convertFrom0to1 (host.changes.back().second), 0.5f, 1.0e-5);
    EXPECT_NEAR (processor.getLiveGrooveEditor()->getSwingAmount(), 0.5f, 1.0e-5);

    // Automation on the host's audio thread: the knob follows with the window's timer.
    auto& magnetism = processor.getFeelParameters().parameter (FeelParameters::magnetism);
    // Sets the value from a separate thread, as host automation on the audio thread would. The
    // thread is joined before the pump, so the value is already stored when the timer runs.
    std::thread audio ([&] { magnetism.setValueNotifyingHost (magnetism.convertTo0to1 (-0.4f)); });
    audio.join();
    pumpMessages (120);
    EXPECT_NEAR (panel->getMagnetismKnob()->getValue(), -0.4f, 1.0e-5);
    EXPECT_NEAR (processor.getLiveGrooveEditor()->getBeatMagnetism(), -0.4f, 1.0e-5);
}

// A program the host chooses is shown in the window, as a choice in the browser is.
TEST (MainPanelBehaviour, AProgramChosenInTheHostShowsInTheWindow)
{
    TactwrightAudioProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    auto editor = openEditor (processor);
    auto* panel = editor->getMainPanel();

    // Chooses program 30 in the processor, as a host would. After the pump, both the Groove A
    // selector and the processor's template name must match that program's name.
    processor.setCurrentProgram (30);
    pumpMessages();
    EXPECT_EQ (panel->getGrooveASelector()->getText(), processor.getProgramName (30));
    EXPECT_EQ (processor.getCurrentTemplateName(), processor.getProgramName (30));
}
