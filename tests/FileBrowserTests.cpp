// The framework's file browser, which the product's choosers show where the desktop
// offers no chooser of its own: closing it waits for its listing thread.
#include "StarvedThreads.h"
#include "TestKit.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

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
