// The framework's file browser, which the product's choosers show where the desktop
// offers no chooser of its own: closing it waits for its listing thread.
#include "StarvedThreads.h"
#include "TestKit.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

// A machine so busy that it gives the browser's listing thread no time while the browser
// closes (with the window or the editor around it): closing waits for the thread,
// however long. The framework gave it ten seconds and then killed it, which ends the
// process, a host with it.
TEST (FileBrowser, ClosingWaitsForItsListingThreadTheMachineStarves)
{
    const testkit::TemporaryFolder folder ("orvo-browser-");
    ASSERT_TRUE (folder.file.getChildFile ("a.wav").replaceWithText ("not a sound"));

    const auto before = testkit::threadsOfThisProcess();
    auto browser = std::make_unique<juce::FileBrowserComponent> (
        juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles, folder.file, nullptr, nullptr);
    auto* list = browser->getDisplayComponent();
    ASSERT_NE (list, nullptr);
    ASSERT_TRUE (testkit::eventually ([&] { return ! list->directoryContentsList.isStillLoading(); }));

    const auto made = testkit::threadsMadeSince (before);
    ASSERT_GE (made.size(), 1u);   // the listing thread
    EXPECT_TRUE (testkit::closeWaitsForStarved (made, std::chrono::milliseconds (12000), [&] { browser.reset(); }));
}

// A folder from outside may hold names that are not UTF-8 (a name on Linux is bytes: a
// sound named in Latin-1, say). The browser lists every entry and writes past nothing:
// the framework's text of such a name wrote past its block where the name reads as
// ending early (a lone 0x80, or 0xE0 without its continuation). What it then does with
// such a name is the framework's (the product's own listings leave them out).
TEST (FileBrowser, ListsAFolderWhoseNamesAreNotUtf8)
{
    const testkit::TemporaryFolder folder ("orvo-browser-");
    std::set<std::string> written { "a.wav" };   // every name, once
    ASSERT_TRUE (folder.file.getChildFile ("a.wav").replaceWithText ("not a sound"));

    for (const auto& c : testkit::malformedUtf8())
    {
        // A NUL ends a name; an overlong form of '/' the framework reads as a slash, a
        // folder's end, so that it looks for the file elsewhere and leaves it out.
        if (c.bytes.find ('\0') != std::string::npos || juce::String::fromUTF8 (c.bytes.data(), (int) c.bytes.size()).containsChar ('/'))
            continue;
        const auto name = std::to_string (written.size()) + " " + c.bytes + " rain on the roof from an old archive, take two.wav";
        std::FILE* f = std::fopen ((folder.file.getFullPathName().toStdString() + "/" + name).c_str(), "w");
        ASSERT_NE (f, nullptr) << c.what;
        std::fclose (f);
        written.insert (name);
    }

    const juce::FileBrowserComponent browser (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                                              folder.file, nullptr, nullptr);
    auto* list = browser.getDisplayComponent();
    ASSERT_NE (list, nullptr);
    ASSERT_TRUE (testkit::eventually ([&] { return ! list->directoryContentsList.isStillLoading(); }));

    EXPECT_EQ (list->directoryContentsList.getNumFiles(), (int) written.size());
}
