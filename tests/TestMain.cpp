// Test entry point: every test process gets a fresh, empty HOME (the user's music
// folder and the settings file live under it on Linux) and UTC, so nothing leaks
// between tests or into the real home folder.
#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <X11/Xlib.h>
#include <dlfcn.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

namespace
{
    int ignoreXError (Display*, XErrorEvent*) { return 0; }

    // What every plug-in host does: X errors are not fatal. The framework installs such a
    // handler only for its own applications, and a bare X server without a window
    // manager lacks atoms (WM_PROTOCOLS) that its windows set.
    void installHostXErrorHandler()
    {
        if (void* x11 = ::dlopen ("libX11.so.6", RTLD_LAZY | RTLD_GLOBAL))
            if (auto* setHandler = reinterpret_cast<XErrorHandler (*) (XErrorHandler)> (::dlsym (x11, "XSetErrorHandler")))
                setHandler (ignoreXError);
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

    installHostXErrorHandler();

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
