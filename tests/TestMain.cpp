// Test entry point: every test process gets a fresh, empty HOME (the user's music
// folder and the settings file live under it on Linux) and UTC, so nothing leaks
// between tests or into the real home folder; and a display ready for desktop windows.
#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>
#include <ctime>
#include <dlfcn.h>
#include <filesystem>
#include <string>

namespace
{
    /** A bare virtual display has no window manager, so the atoms one would have made
        are missing there, and the framework's first desktop window (a dialog) fails on
        them. They are made here, before the framework looks them up; this connection
        stays open for the life of the process, so the server keeps them. */
    void prepareDisplay()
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
}

int main (int argc, char** argv)
{
    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / "orvo-test-home-XXXXXX").string();
    const char* home = ::mkdtemp (pattern.data());
    if (home == nullptr)
        return 2;

    ::setenv ("HOME", home, 1);
    ::unsetenv ("XDG_CONFIG_HOME");
    ::unsetenv ("XDG_MUSIC_DIR");
    ::setenv ("TZ", "UTC", 1);
    ::tzset();

    prepareDisplay();

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        ::testing::InitGoogleTest (&argc, argv);
        result = RUN_ALL_TESTS();
    }

    std::error_code ignored;
    fs::remove_all (home, ignored);
    return result;
}
