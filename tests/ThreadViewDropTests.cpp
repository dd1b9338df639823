// Sound files dropped onto the thread view: read off the message thread, placed first
// under the pointer and then onto empty threads in order, each its own undo step with
// its own message; files that do not read say so and change nothing.

#include "ThreadViewTestKit.h"

#include <cmath>

namespace
{
using namespace threadkit;

struct ThreadViewDrop : Fixture
{
    // Writes a real, readable file; 4800 frames at 48 kHz last a tenth of a second, which keeps
    // the reading short.
    juce::String wav (const char* name, int frames = 4800)
    {
        return testkit::writeWav (folder.file.getChildFile (name), 48000.0, 1, frames,
                                  [] (int, int i) { return 0.5f * std::sin ((float) i * 0.05f); })
            .getFullPathName();
    }

    // Plain text under whatever name is given, so a sound extension gets it past the name check
    // and it fails when it is read.
    juce::String junk (const char* name)
    {
        const auto file = folder.file.getChildFile (name);
        file.replaceWithText ("not a sound at all, just some words that no reader takes for one");
        return file.getFullPathName();
    }

    // Sets the sounds directly on the processor. The name "old" lets a test tell a thread left
    // alone from one a drop has replaced, and the step lists checked later count on this adding no
    // undo step.
    void fill (std::initializer_list<int> slots)
    {
        for (const int slot : slots)
        {
            auto sound = testkit::makeSound (4800);
            sound->name = "old";
            processor.setThread (slot, sound);
        }
    }

    // JUCE lists the step that undo would take back first, so the names run from newest to oldest.
    juce::StringArray stepNames()
    {
        juce::StringArray names;
        for (const auto& name : processor.undoManager.getUndoDescriptions())
            names.add (stepDisplayName (name));
        return names;
    }

    // At the design height of 262, (106 - 53.6) / 33.85 - 0.55 is about 1.00, and 140 gives about
    // 2.00.
    static constexpr int row1 = 106, row2 = 140;   // heights whose rows round to 1 and 2

    testkit::TemporaryFolder folder { "orvo-drop-" };
};
} // namespace

TEST_F (ThreadViewDrop, FilesGoFirstUnderThePointerThenOntoEmptyThreadsInOrder)
{
    // Leaves slots 0 and 3 empty, the places where the second and third files should land.
    fill ({ 1, 2, 4 });
    const juce::StringArray files { wav ("rain.wav"), wav ("wind.wav"), wav ("sea.wav") };
    ASSERT_TRUE (view.isInterestedInFileDrag (files));

    view.fileDragEnter (files, 300, row1);
    view.filesDropped (files, 300, row1);

    // Read off the message thread: nothing has moved yet.
    EXPECT_EQ (threadName (1), "old");
    ASSERT_TRUE (settle (view));

    juce::StringArray names;
    for (int slot = 0; slot < 5; ++slot)
        names.add (threadName (slot));
    EXPECT_EQ (names, juce::StringArray ({ "wind", "rain", "old", "sea", "old" }));
    // Messages number the threads from 1 while slots count from 0, so the drop on slot 1 reports
    // THREAD 2.
    EXPECT_EQ (messages, juce::StringArray ({ "THREAD 2  |  RAIN  |  UNDO BRINGS BACK WHAT WAS THERE",
                                              "THREAD 1  |  WIND  |  UNDO BRINGS BACK WHAT WAS THERE",
                                              "THREAD 4  |  SEA  |  UNDO BRINGS BACK WHAT WAS THERE" }));
    EXPECT_EQ (stepNames(), juce::StringArray ({ "THREAD 4  sea", "THREAD 1  wind", "THREAD 2  rain" }));

    processor.undoManager.undo();
    processor.undoManager.undo();
    processor.undoManager.undo();
    // The last of the three undos takes back the first file placed, which had replaced a sound;
    // slot 0 was empty before and reads "-" again.
    EXPECT_EQ (threadName (1), "old");
    EXPECT_EQ (threadName (0), "-");
}

TEST_F (ThreadViewDrop, FilesThatDoNotReadSayWhyAndChangeNothing)
{
    // One file for each way to fail: text named as a sound, twice, a path where nothing was
    // written, and a name that is no sound file. The good one comes last, to show that the
    // failures before it do not stop the drop.
    const juce::StringArray files { junk ("broken.wav"), junk ("voice.m4a"), folder.file.getChildFile ("gone.flac").getFullPathName(),
                                    junk ("notes.txt"), wav ("rain.wav") };
    view.filesDropped (files, 300, row2);
    ASSERT_TRUE (settle (view));

    // The row stays the same until a file loads; the text file is not a sound file.
    EXPECT_EQ (messages, juce::StringArray ({ "THREAD 3  |  COULD NOT READ BROKEN.WAV",
                                              "THREAD 3  |  COULD NOT READ VOICE.M4A",
                                              "THREAD 3  |  COULD NOT READ GONE.FLAC",
                                              "THREAD 3  |  RAIN  |  UNDO BRINGS BACK WHAT WAS THERE" }));
    EXPECT_EQ (threadName (2), "rain");
    // The failed files leave no undo step behind.
    EXPECT_EQ (stepNames(), juce::StringArray ({ "THREAD 3  rain" }));

    // A drop of nothing the threads take is not even accepted.
    EXPECT_FALSE (view.isInterestedInFileDrag ({ junk ("notes.txt") }));
}

TEST_F (ThreadViewDrop, WithEveryThreadFullOnlyTheFirstFileLoads)
{
    fill ({ 0, 1, 2, 3, 4 });
    view.filesDropped ({ wav ("rain.wav"), wav ("wind.wav") }, 300, row2);
    ASSERT_TRUE (settle (view));

    EXPECT_EQ (threadName (2), "rain");
    // The second file finds no empty thread, so it is left out without a message and replaces
    // nothing.
    EXPECT_EQ (messages, juce::StringArray ({ "THREAD 3  |  RAIN  |  UNDO BRINGS BACK WHAT WAS THERE" }));
    EXPECT_EQ (stepNames().size(), 1);
}

TEST_F (ThreadViewDrop, ADropWhileLiveSwitchesToSampleInTheSameStep)
{
    set (pid::source, 1.0f);
    // Sends the change to LIVE through before the history is cleared, so that the steps counted
    // below belong to the drop alone.
    processor.flushParameterWrites();
    processor.undoManager.clearUndoHistory();
    view.filesDropped ({ wav ("rain.wav") }, 300, row2);
    ASSERT_TRUE (settle (view));

    EXPECT_LT (value (pid::source), 0.5f);
    EXPECT_EQ (stepNames().size(), 1);

    // A single undo must bring back both the LIVE setting and the empty thread.
    processor.undoManager.undo();
    EXPECT_GT (value (pid::source), 0.5f);
    EXPECT_EQ (threadName (2), "-");
}

TEST_F (ThreadViewDrop, AViewGoneWhileReadingPlacesNothing)
{
    juce::Array<juce::File> files;
    // 960000 frames in each of three files, so that reading is likely to be still under way when
    // the view goes.
    for (const auto* name : { "a.wav", "b.wav", "c.wav" })
        files.add (testkit::writeWav (folder.file.getChildFile (name), 48000.0, 2, 48000 * 20,
                                      [] (int, int i) { return (float) (i % 100) * 0.005f; }, 16));

    {
        // The inner scope destroys this view 5 ms after the reading starts, while the processor
        // lives on.
        ThreadView another { processor };
        another.fillThreads (files, 0);
        juce::Thread::sleep (5);
    }

    // Gives results that arrive late the chance to be delivered; without this the checks below
    // could pass too early.
    testkit::pumpMessages (200);
    EXPECT_EQ (processor.firstFreeThread(), 0);
    EXPECT_FALSE (processor.undoManager.canUndo());
}
