#pragma once

// X11 for the tests that load a built module: a host's window for the plug-in to embed
// in, and keys pressed in the plug-in's window. The module runs its own copy of the
// framework, so its window takes X events from the X server as a user's keys would reach
// it. Include after the framework's headers: the X11 headers define macros (KeyPress,
// Status, ...) that break them.

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <vector>

namespace testkit::x11
{

/** A host's top-level window, 1200 x 1000, on a display connection of its own; null
    `display` when there is no X server. */
struct HostWindow
{
    HostWindow()
    {
        // As hosts do, keep X errors from ending the process: without a window manager
        // (under Xvfb) some of the properties the framework sets name atoms nobody made.
        ::XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });

        display = ::XOpenDisplay (nullptr);
        if (display == nullptr)
            return;

        window = ::XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 1200, 1000, 0, 0, 0);
        ::XMapWindow (display, window);
        ::XSync (display, False);
    }

    ~HostWindow()
    {
        if (display == nullptr)
            return;
        ::XDestroyWindow (display, window);
        ::XCloseDisplay (display);
    }

    Display* display = nullptr;
    Window window = 0;
};

/** Every window below `top`, deepest last. */
inline std::vector<Window> windowsBelow (Display* display, Window top)
{
    std::vector<Window> found;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (::XQueryTree (display, top, &root, &parent, &children, &count) == 0)
        return found;

    for (unsigned int i = 0; i < count; ++i)
    {
        found.push_back (children[i]);
        const auto deeper = windowsBelow (display, children[i]);
        found.insert (found.end(), deeper.begin(), deeper.end());
    }

    if (children != nullptr)
        ::XFree (children);
    return found;
}

/** Sends one key event to `window` as the X server sends a user's key; `state` holds the
    modifiers held at the time. */
inline void sendKey (Display* display, Window window, KeySym symbol, bool press, unsigned int state)
{
    XEvent event {};
    auto& key = event.xkey;
    key.type = press ? KeyPress : KeyRelease;
    key.display = display;
    key.window = window;
    key.root = DefaultRootWindow (display);
    key.subwindow = None;
    key.time = CurrentTime;
    key.x = key.y = key.x_root = key.y_root = 1;
    key.same_screen = True;
    key.keycode = ::XKeysymToKeycode (display, symbol);
    key.state = state;
    ::XSendEvent (display, window, True, press ? KeyPressMask : KeyReleaseMask, &event);
}

/** The windows below `top` that another X client made: the plug-in's framework is a
    client of its own, apart from the host's (the server gives each client its own range
    of ids, told apart by the bits above the lowest 21). Shallowest first. */
inline std::vector<Window> windowsOfThePlugIn (Display* display, Window top)
{
    std::vector<Window> found;
    for (const auto window : windowsBelow (display, top))
        if (((window ^ top) >> 21) != 0)
            found.push_back (window);
    return found;
}

/** Ctrl + `symbol` pressed in the plug-in's window below `top`, until `done` holds; false
    when it never did. The input focus goes to that window first, as a click would give
    it, and `pump` (milliseconds) runs the host's loop so that the plug-in hands the focus
    on to its editor before the keys come. Tests running side by side share the X server,
    and any of them may take the focus between ours and the keys: keys that reach no
    editor do nothing, so they are pressed again. */
template <typename Pump, typename Done>
bool pressWithCtrlUntil (Display* display, Window top, KeySym symbol, Pump&& pump, Done&& done)
{
    for (int attempt = 0; attempt < 5; ++attempt)
    {
        const auto windows = windowsOfThePlugIn (display, top);
        if (windows.empty())
            return false;

        ::XSetInputFocus (display, windows.front(), RevertToParent, CurrentTime);
        ::XSync (display, False);
        pump (200);

        sendKey (display, windows.front(), XK_Control_L, true, 0);
        sendKey (display, windows.front(), symbol, true, ControlMask);
        sendKey (display, windows.front(), symbol, false, ControlMask);
        sendKey (display, windows.front(), XK_Control_L, false, ControlMask);
        ::XSync (display, False);

        for (int waited = 0; waited < 2000; waited += 20)
        {
            if (done())
                return true;
            pump (20);
        }
    }
    return false;
}

} // namespace testkit::x11
