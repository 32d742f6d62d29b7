#pragma once

namespace Pulsekin
{
// Sends a key press and release to the X11 window that holds `window`, when there is one (not the
// root). Plain types only: X11's headers and JUCE's names do not mix. Linux and BSD only.
bool sendKeyToParentWindow (unsigned long window, unsigned long keysym, bool shift, bool ctrl, bool alt);
} // namespace Pulsekin
