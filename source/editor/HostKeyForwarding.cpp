#include "editor/HostKeyForwarding.h"

#include "editor/X11KeySender.h"

namespace Pulsekin
{
bool forwardKeyToHost (juce::Component& window, const juce::KeyPress& key)
{
#if JUCE_LINUX || JUCE_BSD
    auto* peer = window.getPeer();
    if (peer == nullptr || ! key.isValid())
        return false;

    // JUCE's key codes on X11: a character, or a keysym's low byte marked as an extended key.
    constexpr int extendedKey = 0x10000000;
    const int code = key.getKeyCode();
    const auto keysym = (code & extendedKey) != 0 ? (unsigned long) (0xff00 | (code & 0xff))
                                                  : (unsigned long) juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) code);
    const auto modifiers = key.getModifiers();
    return sendKeyToParentWindow ((unsigned long) (juce::pointer_sized_uint) peer->getNativeHandle(), keysym,
                                  modifiers.isShiftDown(), modifiers.isCtrlDown(), modifiers.isAltDown());
#else
    juce::ignoreUnused (window, key);
    return false;
#endif
}
} // namespace Pulsekin
