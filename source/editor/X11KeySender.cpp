/*
 * Sends a synthetic key press and release to the window that holds a given X11 window, over a
 * display connection opened and closed on each call. parentOf climbs one level with XQueryTree and
 * treats the root as no parent, so a top-level window gets nothing. sendKeyToParentWindow maps the
 * keysym to this display's keycode and sends both events to that parent; its result covers the
 * press alone.
 */
#if defined(__linux__) || defined(__FreeBSD__) || defined(__OpenBSD__) || defined(__NetBSD__)

#include "editor/X11KeySender.h"

#include <X11/Xlib.h>

namespace Pulsekin
{
namespace
{
::Window parentOf (Display* display, ::Window window)
{
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree (display, window, &root, &parent, &children, &count) == 0)
        return 0;
    if (children != nullptr)
        XFree (children);
    // A parent equal to the root means the window is top-level; 0 tells the caller there is no
    // host.
    return parent == root ? 0 : parent;
}
} // namespace

bool sendKeyToParentWindow (unsigned long window, unsigned long keysym, bool shift, bool ctrl, bool alt)
{
    // A connection of our own: window ids are the X server's, whoever asks.
    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return false;

    bool sent = false;
    const auto host = parentOf (display, (::Window) window);
    const auto keycode = XKeysymToKeycode (display, (KeySym) keysym);
    // A keycode of 0 means the keysym has no key on this display, so nothing is sent.
    if (host != 0 && keycode != 0)
    {
        XKeyEvent event {};
        event.display = display;
        event.window = host;
        event.root = DefaultRootWindow (display);
        event.time = CurrentTime;
        event.same_screen = True;
        event.keycode = keycode;
        event.state = (shift ? ShiftMask : 0u) | (ctrl ? ControlMask : 0u) | (alt ? Mod1Mask : 0u);
        event.type = KeyPress;
        sent = XSendEvent (display, host, True, KeyPressMask, reinterpret_cast<XEvent*> (&event)) != 0;
        event.type = KeyRelease;
        // The release's result is not checked; only the press decides what the function returns.
        XSendEvent (display, host, True, KeyReleaseMask, reinterpret_cast<XEvent*> (&event));
        XFlush (display);
    }
    XCloseDisplay (display);
    return sent;
}
} // namespace Pulsekin

#endif
