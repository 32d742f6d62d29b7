#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The preset browser's search field. Typing edits the search text; the keys that move through the
// browser (Up/Down/Left/Right, Return, Escape) are offered to onNavigationKey first, so they work
// with the focus here, where the browser puts it.
class BrowserSearchBox : public juce::TextEditor
{
public:
    explicit BrowserSearchBox (const juce::String& name) : juce::TextEditor (name) {}

    std::function<bool (const juce::KeyPress&)> onNavigationKey;

    bool keyPressed (const juce::KeyPress& key) override
    {
        if (onNavigationKey && onNavigationKey (key))
            return true;
        return juce::TextEditor::keyPressed (key);
    }
};
