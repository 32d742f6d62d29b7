/*
 * Holds a processor prepared at 48 kHz together with its editor, and sends the panel's warnings
 * into two parallel string arrays instead of showing them. Its helpers drive the grid and keys the
 * way a user would. Each action ends by pumping the message loop, so asynchronous updates land
 * before a test checks the result.
 */
#pragma once

#include "editor/TactwrightEditor.h"
#include "processor/TactwrightAudioProcessor.h"
#include "support/SyntheticMouse.h"

// Runs the message loop for the given time (60 ms by default) so that queued callbacks and timers
// fire.
inline void pumpMessages (int milliseconds = 60) { juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds); }

// The window over a prepared processor, with warning boxes recorded instead of shown.
struct OpenWindow
{
    TactwrightAudioProcessor processor;
    std::unique_ptr<TactwrightEditor> editor;
    GrooveUI* panel = nullptr;
    juce::StringArray warnings, warningTexts;

    OpenWindow()
    {
        processor.prepareToPlay (48000.0, 512);
        // The editor is owned here; the destructor tells the processor it is going before
        // unique_ptr deletes it.
        editor.reset (dynamic_cast<TactwrightEditor*> (processor.createEditorIfNeeded()));
        panel = editor->getMainPanel();
        // Records the title and the text at the same index in the two arrays, so warnings[i] pairs
        // with warningTexts[i].
        panel->showWarning = [this] (const juce::String& title, const juce::String& text)
        {
            warnings.add (title);
            warningTexts.add (text);
        };
        pumpMessages();
    }

    // The grid's division chooser, as the user picks an entry.
    void chooseDivision (const juce::String& text)
    {
        auto& chooser = panel->getStepGrid()->getTimingParadigmSelector();
        // Picks an item by its visible text: if nothing matches, nothing is selected, and if
        // several match, the last one wins.
        for (int i = 0; i < chooser.getNumItems(); ++i)
            if (chooser.getItemText (i) == text)
                chooser.setSelectedId (chooser.getItemId (i), juce::sendNotificationSync);
        pumpMessages();
    }

    // A step's bar dragged up by the mouse, applied on release as the user does it.
    void dragStepUp (int step, float pixels)
    {
        auto* grid = panel->getStepGrid();
        const auto from = grid->getStepHitBounds (step).getCentre();
        const auto to = from.translated (0.0f, -pixels);
        const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
        // Every event carries the press point 'from' as its down position, so the drag and the
        // release are measured from where the press began.
        grid->mouseDown (syntheticMouseEvent (*grid, from, left, 1, from));
        grid->mouseDrag (syntheticMouseEvent (*grid, to, left, 1, from));
        grid->mouseUp (syntheticMouseEvent (*grid, to, left, 1, from));
        pumpMessages();
    }

    void key (int code, int modifiers)
    {
        editor->keyPressed (juce::KeyPress (code, juce::ModifierKeys (modifiers), 0));
        pumpMessages();
    }

    // Runs before the members are destroyed, so the processor hears about the editor while it
    // still exists.
    ~OpenWindow() { processor.editorBeingDeleted (editor.get()); }

    LiveGrooveEditor& engine() { return *processor.getLiveGrooveEditor(); }
};

