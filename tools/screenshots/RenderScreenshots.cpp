// Renders the window and the step grid off-screen into PNG files, for looking at them and for the
// README: pulsekin-screenshots OUTPUT_FOLDER

#include "components/GrooveEditor.h"
#include "components/PresetBrowserOverlay.h"
#include "editor/TactwrightEditor.h"
#include "processor/TactwrightAudioProcessor.h"

#include <cstdio>
#include <cstdlib>
#include <stdlib.h>

namespace
{
// The target is deleted first because FileOutputStream appends rather than truncates. Each result,
// success or failure, is reported on stdout.
bool writePng (const juce::Image& image, const juce::File& target)
{
    target.deleteFile();
    juce::FileOutputStream stream (target);
    const bool written = stream.openedOk() && juce::PNGImageFormat().writeImageToStream (image, stream);
    std::printf ("%s %s\n", written ? "Wrote" : "Could not write", target.getFullPathName().toRawUTF8());
    return written;
}

// A groove with some life in it: accents, a few late and early steps.
void shapeGroove (LiveGrooveEditor& engine)
{
    // Sets 64 steps by position: step 0 gets velocity 0.95, step 2 gets 0.7 and timing 0.18, step
    // 5 gets 0.45+0.05*2 = 0.55, and step 7 gets 0.5 and timing -0.12.
    for (int s = 0; s < 64; ++s)
    {
        const float velocity = s % 4 == 0 ? 0.95f : (s % 2 == 0 ? 0.7f : 0.45f + 0.05f * (float) (s % 3));
        const float timing = s % 4 == 2 ? 0.18f : (s % 8 == 7 ? -0.12f : 0.0f);
        engine.editStepWithUndo (s, velocity, timing);
    }
    // The edits are committed once, after all 64 steps have been set.
    engine.commitEdit();
}

// Builds a fresh processor and grid for each image. Division 3 keeps the processor's default
// timing paradigm, and any other value is passed to setTimingParadigm; main uses 3 and 12.
bool renderGrid (const juce::File& folder, const juce::String& name, int division, bool withBlocks)
{
    TactwrightAudioProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    if (division != 3)
        processor.setTimingParadigm (division);
    auto& engine = *processor.getLiveGrooveEditor();
    shapeGroove (engine);
    // Three and a half bars are made active; with 16 steps per bar that is 64 - 8 = 56 steps.
    engine.setActiveStepCount (engine.getStepsPerBar() * 4 - engine.getStepsPerBar() / 2);

    GrooveEditor grid (processor);
    grid.setBounds (0, 0, 1140, 325);
    if (withBlocks)
    {
        // Two grouped blocks are made, over steps 8 to 11 and 36 to 38, and the second is set as
        // the panel's active block.
        const int first = engine.createGroupedBlock ({ 8, 9, 10, 11 });
        engine.updateGroupedBlock (first, 8, 0.0f, 0.0f, 0.8f);
        const int second = engine.createGroupedBlock ({ 36, 37, 38 });
        engine.updateGroupedBlock (second, 5, 0.5f, 0.0f, 0.6f);
        grid.getGroupedBlockPanel().setActiveBlock (second);
    }
    grid.refreshDisplayCache();
    // Simulates a ctrl-click, a down then an up, on steps 17 to 19; any step whose hit bounds are
    // empty is skipped.
    for (const int step : { 17, 18, 19 })
        if (! grid.getStepHitBounds (step).isEmpty())
        {
            const auto at = grid.getStepHitBounds (step).getCentre();
            const auto mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);
            const auto now = juce::Time::getCurrentTime();
            const juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), at, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                      &grid, &grid, now, at, now, 1, false);
            grid.mouseDown (e);
            grid.mouseUp (e);
        }
    grid.updatePlaybackPosition (22.0, true);
    // The snapshot covers the grid's own bounds at scale 1.
    return writePng (grid.createComponentSnapshot (grid.getLocalBounds(), true, 1.0f), folder.getChildFile (name));
}

bool renderWindow (const juce::File& folder)
{
    TactwrightAudioProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    // Swing67 is loaded first, and shapeGroove then sets all 64 steps over it.
    processor.loadTemplate ("Swing67");
    shapeGroove (*processor.getLiveGrooveEditor());
    // Grooving incoming MIDI, with the timing and velocity partly applied.
    auto& inputGroove = processor.getInputGrooveParameters();
    inputGroove.modeParameter().setValueNotifyingHost (1.0f);
    // setValueNotifyingHost takes a normalised value, so 80 and 50 are first mapped into 0..1
    // through each parameter's own range.
    inputGroove.timingParameter().setValueNotifyingHost (inputGroove.timingParameter().convertTo0to1 (80.0f));
    inputGroove.velocityParameter().setValueNotifyingHost (inputGroove.velocityParameter().convertTo0to1 (50.0f));
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    if (editor == nullptr)
        return false;

    // A grouped block, selected: the microtiming panel shows it.
    auto& engine = *processor.getLiveGrooveEditor();
    // Here the block is created through the processor's request handler, whereas renderGrid calls
    // the engine directly.
    const int id = processor.handleBlockRequest (CreateBlockMessage ({ 36, 37, 38, 39 }));
    engine.updateGroupedBlock (id, 7, 0.45f, 0.0f, 70.0f, -30.0f, 1);
    // The message loop runs for 100 ms so queued updates reach the editor before the snapshot is
    // taken.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    const bool written = writePng (editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f),
                                   folder.getChildFile ("pulsekin-editor.png"));
    // The processor is told the editor is going before the unique_ptr deletes it on return.
    processor.editorBeingDeleted (editor.get());
    return written;
}
// The browser over the window: Groove A's library, one category chosen, an entry highlighted.
bool renderBrowser (const juce::File& folder)
{
    TactwrightAudioProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    // The cast gives access to the main panel; if it yields null, the function returns false.
    std::unique_ptr<TactwrightEditor> editor (dynamic_cast<TactwrightEditor*> (processor.createEditorIfNeeded()));
    if (editor == nullptr)
        return false;
    auto* panel = editor->getMainPanel();
    panel->browseGrooveA();
    auto* overlay = PresetBrowserOverlay::findIn (*panel);
    if (overlay == nullptr)
        return false;
    // Picks category row 3, or the last row when there are fewer than four, then moves the
    // selection down twice.
    overlay->selectCategoryRow (juce::jmin (3, overlay->getCategories().size() - 1));
    overlay->moveSelection (1);
    overlay->moveSelection (1);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    const bool written = writePng (editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f),
                                   folder.getChildFile ("preset-browser.png"));
    processor.editorBeingDeleted (editor.get());
    return written;
}
} // namespace

int main (int argc, char** argv)
{
    // Without an output folder, the program prints usage to stderr and exits 2.
    if (argc < 2)
    {
        std::fprintf (stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    const juce::ScopedJuceInitialiser_GUI juce;
    // A relative argument resolves against the working directory.
    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    folder.createDirectory();
    // The instances here keep their preset tree out of the user's own folder.
    const auto presets = folder.getChildFile ("presets").getFullPathName();
   #if JUCE_WINDOWS
    // The variable is set before any processor is created, and the presets folder is removed again
    // after the renders.
    _putenv_s ("PULSEKIN_PRESETS_ROOT", presets.toRawUTF8());
   #else
    setenv ("PULSEKIN_PRESETS_ROOT", presets.toRawUTF8(), 1);
   #endif

    // The && chain stops at the first render that fails, but the presets folder is still deleted
    // before the program exits with 1.
    const bool ok = renderWindow (folder) && renderGrid (folder, "grid-sixteenths.png", 3, false)
                    && renderGrid (folder, "grid-quintuplets.png", 12, false) && renderGrid (folder, "grid-blocks.png", 3, true)
                    && renderBrowser (folder);
    folder.getChildFile ("presets").deleteRecursively();
    return ok ? 0 : 1;
}
