#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Pulsekin
{
enum class EditShortcut
{
    none,
    undo,
    redo
};

// Ctrl+Z undoes; Ctrl+Shift+Z and Ctrl+Y redo (Cmd on macOS). Nothing else, Ctrl+Shift+Y included.
inline EditShortcut editShortcutFor (const juce::KeyPress& key)
{
    const auto modifiers = key.getModifiers();
    if (! modifiers.isCommandDown() || modifiers.isAltDown())
        return EditShortcut::none;
    const auto code = juce::CharacterFunctions::toUpperCase (static_cast<juce::juce_wchar> (key.getKeyCode()));
    if (code == 'Z')
        return modifiers.isShiftDown() ? EditShortcut::redo : EditShortcut::undo;
    if (code == 'Y' && ! modifiers.isShiftDown())
        return EditShortcut::redo;
    return EditShortcut::none;
}
} // namespace Pulsekin
