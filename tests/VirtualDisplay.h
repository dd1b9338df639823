#pragma once

// Shared by the test entry point and the benchmark: a bare virtual display made ready for
// the framework's desktop windows.

#include <dlfcn.h>

#include <initializer_list>

namespace testkit
{

/** A bare virtual display has no window manager, so the atoms one would have made are
    missing there, and the framework's first desktop window fails on them. They are made
    here, before the framework looks them up; this connection stays open for the life of
    the process, so the server keeps them. Call it before the framework starts. */
inline void prepareVirtualDisplay()
{
    auto* x11 = ::dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
    if (x11 == nullptr)
        return;

    using OpenDisplay = void* (*) (const char*);
    using InternAtom = unsigned long (*) (void*, const char*, int);
    const auto openDisplay = reinterpret_cast<OpenDisplay> (::dlsym (x11, "XOpenDisplay"));
    const auto internAtom = reinterpret_cast<InternAtom> (::dlsym (x11, "XInternAtom"));
    auto* display = openDisplay != nullptr && internAtom != nullptr ? openDisplay (nullptr) : nullptr;
    if (display == nullptr)
        return;

    for (const auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE",
                              "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN" })
        internAtom (display, name, 0);

    // As hosts do, X errors never end the process (the framework sets a handler of its
    // own only in a standalone application). The test processes share one display: the
    // framework may ask about a window of another process, say the one holding the
    // keyboard focus, just as that process closes it.
    using ErrorHandler = int (*) (void*, void*);
    using SetErrorHandler = ErrorHandler (*) (ErrorHandler);
    if (const auto setErrorHandler = reinterpret_cast<SetErrorHandler> (::dlsym (x11, "XSetErrorHandler")))
        setErrorHandler ([] (void*, void*) { return 0; });
}

} // namespace testkit
