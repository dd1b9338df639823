// Test entry point: every test case gets a fresh, empty HOME (the user's music folder,
// the settings, links and preset files live under it on Linux) and the process UTC, so
// nothing leaks between tests or into the real home folder, whether ctest runs each case
// in a process of its own or the whole program runs in one, as a host runs instance after
// instance; and a display ready for desktop windows.
#include "VirtualDisplay.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

namespace
{
namespace fs = std::filesystem;

/** A new, empty folder in the temporary folder, or an empty path when none could be made. */
fs::path makeFreshHome (const char* prefix)
{
    std::string pattern = (fs::temp_directory_path() / (std::string (prefix) + "XXXXXX")).string();
    return ::mkdtemp (pattern.data()) != nullptr ? fs::path (pattern) : fs::path();
}

/** Gives each case a home of its own for its length, and the process's home back after it:
    what a case leaves in its home (a learned link, a preset, a skin, a file whose name is
    not UTF-8) is gone before the next one starts. */
class HomePerTestCase : public ::testing::EmptyTestEventListener
{
public:
    explicit HomePerTestCase (fs::path home) : processHome (std::move (home)) {}

    void OnTestStart (const ::testing::TestInfo&) override
    {
        caseHome = makeFreshHome ("orvo-test-case-");
        if (caseHome.empty())
            ADD_FAILURE() << "no home folder for the case could be made";
        else
            ::setenv ("HOME", caseHome.c_str(), 1);
    }

    void OnTestEnd (const ::testing::TestInfo&) override
    {
        ::setenv ("HOME", processHome.c_str(), 1);
        std::error_code ignored;
        if (! caseHome.empty())
            fs::remove_all (caseHome, ignored);
        caseHome.clear();
    }

private:
    const fs::path processHome;
    fs::path caseHome;
};
}

int main (int argc, char** argv)
{
    const auto home = makeFreshHome ("orvo-test-home-");
    if (home.empty())
        return 2;

    ::setenv ("HOME", home.c_str(), 1);
    ::unsetenv ("XDG_CONFIG_HOME");
    ::unsetenv ("XDG_MUSIC_DIR");
    ::setenv ("TZ", "UTC", 1);
    ::tzset();

    testkit::prepareVirtualDisplay();

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        ::testing::InitGoogleTest (&argc, argv);
        ::testing::UnitTest::GetInstance()->listeners().Append (new HomePerTestCase (home));
        result = RUN_ALL_TESTS();
    }

    std::error_code ignored;
    fs::remove_all (home, ignored);
    return result;
}
