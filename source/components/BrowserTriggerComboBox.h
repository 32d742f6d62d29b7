#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// A combo box that never opens its own list: a click runs onBrowseRequested instead (the main
// panel opens the preset browser). Items, texts and selection are an ordinary combo box's.
class BrowserTriggerComboBox : public juce::ComboBox
{
public:
    using juce::ComboBox::ComboBox;

    std::function<void()> onBrowseRequested;

    void showPopup() override
    {
        if (onBrowseRequested)
            onBrowseRequested();
        // Nothing was opened: make sure no menu is left showing and the box is drawn closed.
        juce::PopupMenu::dismissAllActiveMenus();
        hidePopup();
        repaint();
    }
};
