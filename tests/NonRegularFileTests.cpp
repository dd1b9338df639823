// Files that are not files: a named pipe or a device carrying a sound file's name is
// refused at once by every reader of sounds (loading, the MAP's scan, the thread view's
// reader, the restore of a song's threads), and a read that its thread was asked to stop
// stops.
#include "MessageLoop.h"
#include "SoundFileKit.h"
#include "TestKit.h"
#include "engine/SoundMap.h"
#include "processor/OrvoVelunorProcessor.h"
#include "processor/ProductFiles.h"
#include "views/SoundLoader.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace orvo::velunor;

namespace
{
struct NonRegularFileTest : ::testing::Test
{
    void SetUp() override
    {
        ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
        ASSERT_EQ (::symlink (pipe.getFullPathName().toRawUTF8(), pipeLink.getFullPathName().toRawUTF8()), 0);
        ASSERT_EQ (::symlink ("/dev/zero", zeroLink.getFullPathName().toRawUTF8()), 0);
    }

    testkit::TemporaryFolder temporary { "orvo-nonregular-tests-" };
    const juce::File folder = temporary.file;

    // Nobody ever writes into the pipe: opening it the ordinary way waits for a writer.
    const juce::File pipe = folder.getChildFile ("pipe.wav");
    const juce::File pipeLink = folder.getChildFile ("to the pipe.aiff");
    // Endless zeros: the ordinary way reads them as long as it is asked to.
    const juce::File zeroLink = folder.getChildFile ("zeros.flac");

    const juce::File strange[3] = { pipe, pipeLink, zeroLink };
};
} // namespace

TEST_F (NonRegularFileTest, LoadingAndTheMapScanRefuseThemAtOnce)
{
    const soundkit::Watchdog watchdog ("reading a pipe or a device", 60);

    for (const auto& f : strange)
        EXPECT_EQ (loadSample (f, basicFormats()), nullptr) << f.getFileName();

    Map map;
    map.setFolder (folder);
    ASSERT_TRUE (testkit::eventually ([&] { return map.ready.load(); }));
    EXPECT_EQ (map.found.load(), 3);
    EXPECT_EQ (map.listened.load(), 3);
    EXPECT_EQ (map.getNumEntries(), 0);
}

TEST_F (NonRegularFileTest, TheThreadViewsReaderRefusesThemAndCanStillBeClosed)
{
    const soundkit::Watchdog watchdog ("the thread view's reader", 60);

    std::vector<std::pair<juce::String, bool>> results;
    {
        ui::SoundLoader loader;
        loader.load ({ pipe, pipeLink, zeroLink }, [&] (const juce::File& f, SamplePtr sound)
        {
            results.emplace_back (f.getFileName(), sound != nullptr);
            return true;
        });
        ASSERT_TRUE (testkit::eventually ([&]
        {
            testkit::pumpMessages (5);
            return ! loader.isBusy();
        }));
    }

    ASSERT_EQ (results.size(), 3u);
    for (const auto& [name, gotSound] : results)
        EXPECT_FALSE (gotSound) << name;
}

TEST_F (NonRegularFileTest, ARestoredThreadWhoseFileBecameAPipeIsMissingNotAwaited)
{
    const auto sound = folder.getChildFile ("sound.wav");
    testkit::writeWav (sound, 48000.0, 2, 4800, [] (int c, int i) { return 0.1f * (float) (c + 1) * std::sin (0.01f * (float) i); });

    OrvoVelunorProcessor processor;
    ASSERT_TRUE (processor.loadThread (sound, 1));
    juce::MemoryBlock state;
    processor.getStateInformation (state);

    ASSERT_TRUE (sound.deleteFile());
    ASSERT_EQ (::mkfifo (sound.getFullPathName().toRawUTF8(), 0600), 0);

    const soundkit::Watchdog watchdog ("restoring a thread from a pipe", 60);
    processor.setStateInformation (state.getData(), (int) state.getSize());

    EXPECT_EQ (processor.engine.threads[1], nullptr);
    EXPECT_EQ (processor.missingPaths[1], sound.getFullPathName());
}

//==============================================================================
namespace
{
// Waits until it is told to stop, then loads: what a job finds when the MAP goes while
// it reads.
struct LoadAfterStop final : WorkerPool::Job
{
    LoadAfterStop (juce::File f, std::atomic<bool>& s, std::atomic<bool>& l)
        : WorkerPool::Job ("load after stop"), file (std::move (f)), started (s), loaded (l) {}

    void run() override
    {
        started = true;
        while (! shouldExit())
            juce::Thread::sleep (1);
        loaded = loadSample (file, basicFormats()) != nullptr;
    }

    const juce::File file;
    std::atomic<bool>& started;
    std::atomic<bool>& loaded;
};
} // namespace

TEST_F (NonRegularFileTest, AReadIsDroppedWhenItsThreadWasAskedToStop)
{
    const auto sound = testkit::writeWav (folder.getChildFile ("long.wav"), 48000.0, 2, 10 * 48000,
                                          [] (int, int i) { return 0.25f * std::sin (0.01f * (float) i); }, 16);

    // The message thread is never asked to stop: it reads the whole file.
    ASSERT_NE (loadSample (sound, basicFormats()), nullptr);

    std::atomic<bool> started { false }, loaded { true };
    WorkerPool pool ("reader", 1);
    pool.add (std::make_unique<LoadAfterStop> (sound, started, loaded));
    ASSERT_TRUE (testkit::eventually ([&] { return started.load(); }));
    EXPECT_TRUE (pool.stopAll (-1));
    EXPECT_FALSE (loaded.load());

    struct Reader final : juce::Thread
    {
        explicit Reader (juce::File f) : juce::Thread ("reader"), file (std::move (f)) {}
        void run() override
        {
            while (! threadShouldExit())
                juce::Thread::sleep (1);
            loaded = loadSample (file, basicFormats()) != nullptr;
        }
        const juce::File file;
        std::atomic<bool> loaded { true };
    } reader (sound);

    ASSERT_TRUE (reader.startThread());
    reader.signalThreadShouldExit();
    reader.waitForThreadToExit (-1);
    EXPECT_FALSE (reader.loaded.load());
}
