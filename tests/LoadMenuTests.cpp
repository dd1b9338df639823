// The LOAD key's menu, the thread menus and the sound chooser, walked and answered
// without a window; the switch to the MAP and the source line over the threads.

#include "EditorTestKit.h"
#include "ThreadViewTestKit.h"
#include "editor/OrvoVelunorEditor.h"

namespace
{
using namespace threadkit;

/** A menu as lines: "[id] text", with " (off)" and " (ticked)" where they apply, "== "
    before a section header and "--" for a separator. */
juce::StringArray linesOf (const juce::PopupMenu& menu)
{
    juce::StringArray lines;
    // The iterator stays on the menu's top level, so rows inside a submenu would not be listed. It
    // starts before the first item, so next() has to succeed before getItem() is read.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        // Separators and headers are sorted out first because they carry no id to choose; in the
        // last branch they would read as rows with id 0.
        if (item.isSeparator)
            lines.add ("--");
        else if (item.isSectionHeader)
            lines.add ("== " + item.text);
        else
            lines.add ("[" + juce::String (item.itemID) + "] " + item.text + (item.isEnabled ? "" : " (off)")
                       + (item.isTicked ? " (ticked)" : ""));
    }
    return lines;
}

/** A chooser that answers later, when the test says what the user picked. */
struct ChooserStandIn
{
    void attach (OrvoVelunorEditor& editor)
    {
        editor.chooseFiles = [this] (const ChooserRequest& request, std::function<void (const juce::Array<juce::File>&)> done)
        {
            requests.push_back (request);
            answer = std::move (done);
        };
    }

    std::vector<ChooserRequest> requests;
    // Only the newest request's callback is kept, and calling it does not clear it. A test can
    // therefore answer one request twice, or answer it after the editor has closed.
    std::function<void (const juce::Array<juce::File>&)> answer;
};

struct LoadMenus : ::testing::Test
{
    LoadMenus() { processor.setThread (0, nullptr); }   // the built-in sound a new processor starts with

    // Runs `fn` on an open editor and its thread view. A failed ASSERT in here leaves only the
    // lambda: `fn` is skipped, but the test carries on after withEditor, so checks placed there
    // still run.
    void withEditor (const std::function<void (OrvoVelunorEditor&, ThreadView&)>& fn)
    {
        testkit::openEditor (processor, [&] (juce::AudioProcessorEditor& e)
        {
            auto& editor = dynamic_cast<OrvoVelunorEditor&> (e);
            auto* view = editorkit::childOfType<ThreadView> (editor);
            ASSERT_NE (view, nullptr);
            // The messages gather in the fixture, not in the view, so they can be compared as one
            // list in the order they came.
            view->onMessage = [this] (const juce::String& text) { messages.add (text); };
            fn (editor, *view);
        });
    }

    // Hands a sound straight to the processor, past the chooser and the file reader. `slot` counts
    // from 0, while menus and undo steps count threads from 1.
    void put (int slot, const char* name, const juce::File& file = {})
    {
        auto sound = testkit::makeSound (4800);
        sound->name = name;
        sound->path = file.getFullPathName();
        processor.setThread (slot, sound);
    }

    juce::File wav (const char* name)
    {
        // A ramp that repeats every 48 samples: i = 0 gives -0.5, i = 47 gives 47/48 - 0.5, about
        // 0.479, and i = 48 starts again at -0.5.
        return testkit::writeWav (folder.file.getChildFile (name), 48000.0, 1, 4800,
                                  [] (int, int i) { return (float) (i % 48) / 48.0f - 0.5f; });
    }

    juce::String threadName (int slot) { return threadkit::threadName (processor, slot); }
    juce::String newestStep() const { return threadkit::newestStep (processor.undoManager); }
    // The parameter's value in its own units, not normalised: with thread 2 playing, pid::thread
    // reads 1.0.
    float value (int index) const { return processor.rawValues[index]->load(); }

    // Belongs to the fixture, so it outlives the editor that withEditor opens, and a test can
    // still check the threads once that editor is gone.
    OrvoVelunorProcessor processor;
    testkit::TemporaryFolder folder { "orvo-load-" };
    juce::StringArray messages;
};
} // namespace

//==============================================================================
TEST_F (LoadMenus, TheLoadMenuListsTheThreads)
{
    // Slots 0 and 2 are filled so that the first free one, slot 1, lies between them. The menu has
    // to mark THREAD 2 as next and name it in the record row too.
    put (0, "Rain");
    put (2, "Sea");

    withEditor ([&] (OrvoVelunorEditor& editor, ThreadView&)
    {
        EXPECT_EQ (linesOf (editor.loadMenu (processor.firstFreeThread())),
                   juce::StringArray ({ "== THE FIVE THREADS  (or drop files on a thread)",
                                        "[1] LOAD ONTO THREAD 1   (RAIN)",
                                        "[2] LOAD ONTO THREAD 2   (EMPTY)  < NEXT EMPTY",
                                        "[3] LOAD ONTO THREAD 3   (SEA)",
                                        "[4] LOAD ONTO THREAD 4   (EMPTY)",
                                        "[5] LOAD ONTO THREAD 5   (EMPTY)",
                                        "--",
                                        "[20] RECORD THE INPUT ONTO THREAD 2  (waits for sound)",
                                        "[22] OPEN THE MAP  (drag across your sounds)",
                                        "--",
                                        "[23] SOURCE: LIVE  (the input becomes one thread)" }));

        // Full, recording and LIVE.
        for (int slot = 0; slot < 5; ++slot)
            put (slot, "Full");
        // Set by hand, since the menu only reads this state. It switches the record row off and
        // brings in row 21, which the first list does not have.
        processor.engine.recordState = GrainEngine::recordRunning;
        testkit::setPlain (*processor.params[pid::source], 1.0f);

        const auto lines = linesOf (editor.loadMenu (processor.firstFreeThread()));
        // StringArray::contains compares whole lines, so the lines are joined to look for a part
        // of one. The checks below want whole lines, with their "(off)" and "(ticked)" endings.
        EXPECT_FALSE (lines.joinIntoString ("\n").contains ("NEXT EMPTY"));
        EXPECT_TRUE (lines.contains ("[20] RECORD THE INPUT ONTO THREAD 1  (waits for sound) (off)"));
        EXPECT_TRUE (lines.contains ("[21] STOP RECORDING"));
        EXPECT_TRUE (lines.contains ("[23] SOURCE: LIVE  (the input becomes one thread) (ticked)"));
    });
}

TEST_F (LoadMenus, LoadMenuResults)
{
    processor.map.setFolder (folder.file);   // so that opening the MAP asks for no folder

    withEditor ([&] (OrvoVelunorEditor& editor, ThreadView& view)
    {
        // The second argument is the free slot the menu was built with, counted from 0. Row 20
        // records into it, so 3 here means thread 4.
        editor.loadMenuChosen (20, 3);
        EXPECT_EQ (processor.engine.recordCommand.load(), GrainEngine::commandStartInput);
        EXPECT_EQ (processor.takeSlot, 3);

        editor.loadMenuChosen (20, -1);   // every thread full: the first
        EXPECT_EQ (processor.takeSlot, 0);

        editor.loadMenuChosen (21, -1);
        EXPECT_EQ (processor.engine.recordCommand.load(), GrainEngine::commandStop);

        editor.loadMenuChosen (23, 0);
        EXPECT_GT (value (pid::source), 0.5f);
        EXPECT_EQ (newestStep(), "SOURCE  LIVE");
        // The same row switches both ways, and each switch is an undo step of its own. The single
        // undo below therefore takes back only the return to SAMPLE and leaves LIVE on.
        editor.loadMenuChosen (23, 0);
        EXPECT_LT (value (pid::source), 0.5f);
        EXPECT_EQ (newestStep(), "SOURCE  SAMPLE");
        processor.undoManager.undo();
        EXPECT_GT (value (pid::source), 0.5f);

        // Emptied first, so that a step found below could only come from the unknown ids.
        processor.undoManager.clearUndoHistory();
        // 0 is what a menu closed without a choice gives; 6 and 19 lie just outside the ids in
        // use, 1 to 5 and 20 to 23.
        for (const int unknown : { 0, 6, 19, 99 })
            editor.loadMenuChosen (unknown, 0);
        EXPECT_FALSE (processor.undoManager.canUndo());
        EXPECT_TRUE (view.isVisible());

        // Comes last because it hides the thread view, which the check above needs to find
        // visible.
        editor.loadMenuChosen (22, 0);
        EXPECT_FALSE (view.isVisible());
    });
}

TEST_F (LoadMenus, LoadingThroughTheChooser)
{
    // Declared outside withEditor, so that it still holds the last callback when the editor has
    // closed.
    ChooserStandIn chooser;
    const auto rain = wav ("rain.wav");
    // The ending fits the chooser's patterns but the content is plain text, so the failure comes
    // from reading the file, not from its name.
    auto broken = folder.file.getChildFile ("broken.aiff");
    broken.replaceWithText ("no sound in here");

    withEditor ([&] (OrvoVelunorEditor& editor, ThreadView& view)
    {
        chooser.attach (editor);

        // No thread has a file on disk: the chooser opens in the music folder.
        editor.loadMenuChosen (3, 0);
        ASSERT_EQ (chooser.requests.size(), 1u);
        EXPECT_EQ (chooser.requests[0].title, "A sound for thread 3");
        EXPECT_EQ (chooser.requests[0].folder, juce::File::getSpecialLocation (juce::File::userMusicDirectory));
        EXPECT_EQ (chooser.requests[0].patterns, "*.wav;*.aif;*.aiff;*.flac;*.ogg;*.mp3;*.caf;*.m4a");
        EXPECT_EQ (chooser.requests[0].flags, juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles);

        // An empty list stands for a cancelled chooser. It must leave no message, which the full
        // list of messages compared further down would show.
        chooser.answer ({});   // cancelled
        chooser.answer ({ rain });
        ASSERT_TRUE (settle (view));
        EXPECT_EQ (threadName (2), "rain");
        EXPECT_EQ (newestStep(), "THREAD 3  rain");

        // The next chooser starts in the folder of a thread's file.
        editor.threadMenuChosen (1, editor.threadMenuFacts (4));
        // Slot 4 gives the title "thread 5". Thread 3 is by now the only one with a file on disk,
        // so its folder is the one expected.
        ASSERT_EQ (chooser.requests.size(), 2u);
        EXPECT_EQ (chooser.requests[1].title, "A sound for thread 5");
        EXPECT_EQ (chooser.requests[1].folder, folder.file);

        chooser.answer ({ broken });
        ASSERT_TRUE (settle (view));
        // A file that cannot be read leaves the thread as it was, here empty, and is told only
        // through a message.
        EXPECT_EQ (threadName (4), "-");
        EXPECT_EQ (messages, juce::StringArray ({ "THREAD 3  |  RAIN  |  UNDO BRINGS BACK WHAT WAS THERE",
                                                  "THREAD 5  |  COULD NOT READ BROKEN.AIFF" }));

        // Loading while LIVE switches back to SAMPLE.
        testkit::setPlain (*processor.params[pid::source], 1.0f);
        editor.loadMenuChosen (5, 0);
        chooser.answer ({ rain });
        ASSERT_TRUE (settle (view));
        EXPECT_EQ (threadName (4), "rain");
        EXPECT_LT (value (pid::source), 0.5f);

        // Left unanswered on purpose: its callback is the one called after the editor has closed.
        editor.loadMenuChosen (1, 0);
    });

    // The chooser answers after the editor has gone: nothing happens.
    chooser.answer ({ rain });
    // Gives anything the late answer might have posted time to run; without the wait, a load that
    // did start could be missed by the check below.
    testkit::pumpMessages (50);
    EXPECT_EQ (threadName (0), "-");
}

TEST_F (LoadMenus, ThreadMenuContents)
{
    put (0, "Rain");
    // Slot 3 holds no sound, only the path of a file that does not exist, which sets its menu
    // apart from that of a plain empty thread.
    processor.missingPaths[3] = folder.file.getChildFile ("lost.wav").getFullPathName();

    withEditor ([&] (OrvoVelunorEditor& editor, ThreadView&)
    {
        const auto menuOf = [&] (int thread) { return linesOf (editor.threadMenu (editor.threadMenuFacts (thread))); };
        // The rows that read the same for a filled and an empty thread.
        const juce::StringArray tail { "[4] RECORD FROM THE MAP  (drag across your sounds)",
                                       "[5] VADOV  (THE FACTORY THREAD)",
                                       "--" };

        auto expected = juce::StringArray ({ "== THREAD 1  RAIN", "[1] LOAD A SOUND FILE...",
                                             "[3] RECORD THE INPUT  (waits for sound; press again to stop)" });
        expected.addArray (tail);
        expected.addArray ({ "[6] PLAY THIS THREAD  (THREAD 1)", "[7] CLEAR  (UNDO brings it back)" });
        EXPECT_EQ (menuOf (0), expected);

        expected = { "== THREAD 2  (EMPTY)", "[1] LOAD A SOUND FILE...",
                     "[3] RECORD THE INPUT  (waits for sound; press again to stop)" };
        expected.addArray (tail);
        expected.addArray ({ "[6] PLAY THIS THREAD  (THREAD 2) (off)", "[7] CLEAR  (UNDO brings it back) (off)" });
        EXPECT_EQ (menuOf (1), expected);

        // A file the restored state named and that was not found can be looked for, or cleared.
        const auto missing = menuOf (3);
        // Row 2 appears only for a missing file. It comes third, after the header and the LOAD
        // row, and shows the file's name in capitals without its folder.
        EXPECT_EQ (missing[2], "[2] FIND LOST.WAV AGAIN...");
        // CLEAR stays on although the thread is empty, because there is a missing path to forget;
        // thread 2 above has it off.
        EXPECT_EQ (missing[missing.size() - 1], "[7] CLEAR  (UNDO brings it back)");

        // A take under way into thread 1: only that thread can stop it, no other can start one.
        processor.takeSlot = 0;
        processor.engine.recordState = GrainEngine::recordArmed;
        // Armed already counts as a take under way, before any sound has come in. Row 3 keeps its
        // id but turns into a stop for the thread in takeSlot.
        EXPECT_TRUE (menuOf (0).contains ("[3] STOP RECORDING"));
        EXPECT_TRUE (menuOf (1).contains ("[3] RECORD THE INPUT  (waits for sound; press again to stop) (off)"));
    });
}

TEST_F (LoadMenus, ThreadMenuResults)
{
    put (1, "Rain");
    processor.map.setFolder (folder.file);

    withEditor ([&] (OrvoVelunorEditor& editor, ThreadView&)
    {
        auto* map = editorkit::childOfType<MapView> (editor);
        ASSERT_NE (map, nullptr);

        // The facts are gathered anew for each choice, as the steps below change the threads and
        // the recording state that they describe.
        editor.threadMenuChosen (5, editor.threadMenuFacts (3));
        EXPECT_EQ (threadName (3), "VADOV (FACTORY THREAD)");
        EXPECT_EQ (newestStep(), "THREAD 4  VADOV");

        editor.threadMenuChosen (6, editor.threadMenuFacts (1));
        EXPECT_FLOAT_EQ (value (pid::thread), 1.0f);
        EXPECT_EQ (newestStep(), "THREAD  2");

        editor.threadMenuChosen (7, editor.threadMenuFacts (1));
        EXPECT_EQ (threadName (1), "-");
        EXPECT_EQ (newestStep(), "THREAD 2  EMPTY");
        processor.undoManager.undo();
        EXPECT_EQ (threadName (1), "Rain");

        // Clearing a thread whose file was not found forgets the file.
        processor.missingPaths[4] = "/gone/lost.wav";
        editor.threadMenuChosen (7, editor.threadMenuFacts (4));
        EXPECT_TRUE (processor.missingPaths[4].isEmpty());

        editor.threadMenuChosen (3, editor.threadMenuFacts (2));
        EXPECT_EQ (processor.engine.recordCommand.load(), GrainEngine::commandStartInput);
        EXPECT_EQ (processor.takeSlot, 2);

        // Set by hand to stand for the engine having taken the start command. With takeSlot still
        // 2, the same row 3 on the same thread now has to stop the take.
        processor.engine.recordState = GrainEngine::recordArmed;
        editor.threadMenuChosen (3, editor.threadMenuFacts (2));
        EXPECT_EQ (processor.engine.recordCommand.load(), GrainEngine::commandStop);

        editor.threadMenuChosen (4, editor.threadMenuFacts (2));
        EXPECT_TRUE (map->isVisible());
        // The map gets the thread whose menu was used, not the first empty one, which would be
        // slot 0 here.
        EXPECT_EQ (map->targetThread, 2);
        EXPECT_TRUE (map->recordOn);
    });
}

TEST_F (LoadMenus, TheMapTakesTheFirstEmptyThreadOrTheCurrentOne)
{
    processor.map.setFolder (folder.file);
    put (0, "Rain");
    put (1, "Sea");

    withEditor ([&] (OrvoVelunorEditor& editor, ThreadView& view)
    {
        auto* map = editorkit::childOfType<MapView> (editor);
        editor.showMap (true);
        // Slots 0 and 1 are filled, so the first empty one is slot 2.
        EXPECT_EQ (map->targetThread, 2);
        EXPECT_TRUE (map->isVisible());
        EXPECT_FALSE (view.isVisible());

        for (int slot = 0; slot < 5; ++slot)
            put (slot, "Full");
        // With no thread empty, the current one is taken. 2.6 must come out as the nearest slot,
        // 3; cutting off the fraction would give 2.
        testkit::setPlain (*processor.params[pid::thread], 2.6f);
        editor.showMap (true);
        EXPECT_EQ (map->targetThread, 3);

        editor.showMap (false);
        EXPECT_FALSE (map->isVisible());
        EXPECT_TRUE (view.isVisible());
    });
}

TEST_F (LoadMenus, TheSourceLine)
{
    withEditor ([&] (OrvoVelunorEditor& editor, ThreadView& view)
    {
        // The line a tick hands the thread view.
        const auto lineAfterATick = [&]
        {
            // Ticks by hand instead of waiting for the timer. Going through juce::Timer, where
            // timerCallback is public, works whatever access the editor gives its override.
            dynamic_cast<juce::Timer&> (editor).timerCallback();
            return view.sourceText;
        };

        const auto& thread = *processor.params[pid::thread];
        // getText takes a normalised value, so 0.0 stands for the first thread and 8 is the
        // longest text allowed. That thread was emptied by the fixture, hence the length of 0.0 S.
        EXPECT_EQ (lineAfterATick(), "THREAD " + thread.getText (0.0f, 8) + "  0.0 S     140 MS  14.0 / S");

        testkit::setPlain (*processor.params[pid::source], 1.0f);
        // LIVE replaces only the thread's name and length; the two figures after them stay.
        EXPECT_EQ (lineAfterATick(), "LIVE  |  THE LAST 8 S OF THE INPUT     140 MS  14.0 / S");

        testkit::setPlain (*processor.params[pid::grid], 3.0f);
        // A grid adds its own ending after the rate; the two lines above, read before it was set,
        // have none.
        EXPECT_EQ (lineAfterATick(), "LIVE  |  THE LAST 8 S OF THE INPUT     140 MS  14.0 / S  ON 1/16");
    });
}
