// Test entry point: every test process gets a fresh, empty HOME (the user's music
// folder and the settings file live under it on Linux) and UTC, so nothing leaks
// between tests or into the real home folder; and a display ready for desktop windows.
#include "VirtualDisplay.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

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

    testkit::prepareVirtualDisplay();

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
