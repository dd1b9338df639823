// The MAP: folder scan and analysis on the worker threads, layout, nearest entries,
// loading into the cache with its trimming, and the audition of MAP sounds.
#include "SoundFileKit.h"
#include "StarvedThreads.h"
#include "TestKit.h"
#include "engine/SoundMap.h"
#include "processor/OrvoVelunorProcessor.h"
#include "processor/ProductFiles.h"
#include "soundfiles/SoundFormats.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace orvo::velunor;
using testkit::eventually;
using testkit::patchChunkField;

namespace
{
using MonoFill = std::function<float (int index)>;

constexpr double pi = 3.14159265358979323846;

MonoFill sine (double hz, double rate, double amplitude = 0.5)
{
    return [=] (int i) { return (float) (amplitude * std::sin (2.0 * pi * hz * i / rate)); };
}

struct SoundMapTest : ::testing::Test
{
    void SetUp() override
    {
        ASSERT_TRUE (root.isDirectory());
        registerSoundFormats (formats);
    }

    juce::File folder (const juce::String& name)
    {
        auto dir = root.getChildFile (name);
        dir.createDirectory();
        return dir;
    }

    /** A mono WAV file. */
    static juce::File writeWav (const juce::File& file, double rate, int frames, const MonoFill& fill, int bits = 32)
    {
        return testkit::writeWav (file, rate, 1, frames, [&] (int, int i) { return fill (i); }, bits);
    }

    // Many small, distinct, usable sounds.
    static void fillWithTinySounds (const juce::File& dir, int count)
    {
        for (int n = 0; n < count; ++n)
            writeWav (dir.getChildFile (juce::String::formatted ("s%05d.wav", n)), 8000.0, 64,
                      sine (100.0 + n, 8000.0), 16);
    }

    static bool waitReady (Map& map) { return eventually ([&] { return map.ready.load(); }); }

    static bool waitIdle (Map& map) { return eventually ([&] { return map.pool.getNumJobs() == 0; }); }

    static Map::Entry entryAt (float x, float y, const juce::String& path = {})
    {
        Map::Entry e;
        e.path = path;
        e.x = x;
        e.y = y;
        return e;
    }

    /** A short silent sound for the cache. */
    static SamplePtr makeSound() { return testkit::makeSound (64, 1); }

    testkit::TemporaryFolder temporary { "orvo-map-tests-" };
    const juce::File root = temporary.file;
    juce::AudioFormatManager formats;
};
} // namespace

//==============================================================================
TEST_F (SoundMapTest, ScanRanksBrightnessAcrossAndPunchUpwards)
{
    const auto dir = folder ("sounds");
    const double rate = 44100.0;

    // Dark and punchy: a low hit that dies away, ten seconds long.
    writeWav (dir.getChildFile ("1-hit.wav"), rate, 10 * 44100,
              [&] (int i) { return (float) (0.9 * std::exp (-i / (0.05 * rate)) * std::sin (2.0 * pi * 150.0 * i / rate)); });
    // Middle: a steady tone, in a folder further down.
    writeWav (dir.getChildFile ("sub").getChildFile ("2-tone.wav"), rate, 44100, sine (1000.0, rate));
    // Bright and soft: a high tone that swells, its peak long after the first 30 ms.
    writeWav (dir.getChildFile ("3-swell.WAV"), rate, 44100,
              [&] (int i) { return (float) ((double) i / 44100.0 * std::sin (2.0 * pi * 6000.0 * i / rate)); });
    // Counted but never entries: too short, silent; not even counted: a text file.
    writeWav (dir.getChildFile ("4-click.wav"), rate, 63, sine (1000.0, rate));
    writeWav (dir.getChildFile ("5-silence.wav"), rate, 4410, [] (int) { return 0.0f; });
    dir.getChildFile ("notes.txt").replaceWithText ("not a sound");

    Map map;
    map.setFolder (dir);
    ASSERT_TRUE (waitReady (map));

    EXPECT_EQ (map.found.load(), 5);
    EXPECT_EQ (map.listened.load(), 5);

    const auto entries = map.copyEntries();
    ASSERT_EQ (entries.size(), 3u);

    // In path order: "1-hit", "3-swell", then "sub/2-tone".
    const auto& hit = entries[0];
    const auto& swell = entries[1];
    const auto& tone = entries[2];
    EXPECT_TRUE (hit.path.endsWith ("1-hit.wav"));
    EXPECT_TRUE (swell.path.endsWith ("3-swell.WAV"));
    EXPECT_TRUE (tone.path.endsWith ("2-tone.wav"));

    EXPECT_FLOAT_EQ (hit.x, 0.0f);
    EXPECT_FLOAT_EQ (tone.x, 0.5f);
    EXPECT_FLOAT_EQ (swell.x, 1.0f);
    EXPECT_FLOAT_EQ (swell.y, 0.0f);
    EXPECT_FLOAT_EQ (tone.y, 0.5f);
    EXPECT_FLOAT_EQ (hit.y, 1.0f);

    // A steady sine: the step energy against the signal energy is 2 sin (pi f / rate),
    // and it reaches its peak at once, so punch is the crest factor, root two.
    EXPECT_NEAR (tone.brightness, 2.0 * std::sin (pi * 1000.0 / rate), 1.0e-3);
    EXPECT_NEAR (tone.punch, std::sqrt (2.0), 1.0e-3);

    EXPECT_NEAR (hit.seconds, 10.0f, 1.0e-4f);   // the whole file, not the two seconds read
    EXPECT_NEAR (tone.seconds, 1.0f, 1.0e-4f);
}

TEST_F (SoundMapTest, FewSoundsSitAtTheEdgesOfTheGrid)
{
    const auto dir = folder ("one");
    writeWav (dir.getChildFile ("a.wav"), 48000.0, 4800, sine (440.0, 48000.0));

    Map map;
    map.setFolder (dir);
    ASSERT_TRUE (waitReady (map));
    auto entries = map.copyEntries();
    ASSERT_EQ (entries.size(), 1u);
    EXPECT_FLOAT_EQ (entries[0].x, 0.5f);
    EXPECT_FLOAT_EQ (entries[0].y, 0.5f);

    // A second sound: the folder is the same but the map already holds it, so nothing
    // happens until another folder has been chosen.
    writeWav (dir.getChildFile ("b.wav"), 48000.0, 4800, sine (3000.0, 48000.0));
    map.setFolder (dir);
    EXPECT_TRUE (map.ready.load());
    EXPECT_EQ (map.getNumEntries(), 1);

    map.setFolder ({});
    EXPECT_TRUE (map.ready.load());
    EXPECT_EQ (map.getNumEntries(), 0);

    map.setFolder (dir);
    ASSERT_TRUE (waitReady (map));
    entries = map.copyEntries();
    ASSERT_EQ (entries.size(), 2u);
    EXPECT_FLOAT_EQ (entries[0].x, 0.0f);   // 440 Hz is the darker
    EXPECT_FLOAT_EQ (entries[1].x, 1.0f);
}

TEST_F (SoundMapTest, SameFolderWithoutEntriesIsScannedAgain)
{
    const auto dir = folder ("quiet");
    writeWav (dir.getChildFile ("silence.wav"), 48000.0, 4800, [] (int) { return 0.0f; });

    Map map;
    map.setFolder (dir);
    ASSERT_TRUE (waitReady (map));
    EXPECT_EQ (map.getNumEntries(), 0);
    EXPECT_EQ (map.found.load(), 1);

    writeWav (dir.getChildFile ("tone.wav"), 48000.0, 4800, sine (440.0, 48000.0));
    map.setFolder (dir);
    ASSERT_TRUE (waitReady (map));
    EXPECT_EQ (map.getNumEntries(), 1);
}

TEST_F (SoundMapTest, UnusableFilesGiveNoEntry)
{
    const auto dir = folder ("files");
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const auto inf = std::numeric_limits<float>::infinity();

    struct Case { const char* name; int frames; MonoFill fill; bool usable; };
    const Case cases[] = {
        { "63.wav",       63,   sine (440.0, 48000.0),                        false },
        { "64.wav",       64,   sine (440.0, 48000.0),                        true },
        { "silence.wav",  4800, [] (int) { return 0.0f; },                    false },
        { "whisper.wav",  4800, [] (int) { return 0.00005f; },                false },
        { "nan.wav",      4800, [&] (int i) { return i == 100 ? nan : 0.5f; }, false },
        { "inf.wav",      4800, [&] (int i) { return i == 100 ? inf : 0.5f; }, false },
    };

    for (const auto& c : cases)
    {
        const auto file = writeWav (dir.getChildFile (c.name), 48000.0, c.frames, c.fill);
        EXPECT_EQ (Map::analyse (file, formats).has_value(), c.usable) << c.name;
    }

    // Headers that claim a rate no recording has: the sample-rate field of "fmt ".
    for (const juce::uint32 rate : { 0u, 100u, 4000000000u })
    {
        const auto file = writeWav (dir.getChildFile ("rate.wav"), 48000.0, 4800, sine (440.0, 48000.0));
        ASSERT_TRUE (patchChunkField (file, "fmt ", 12, rate));
        EXPECT_FALSE (Map::analyse (file, formats).has_value()) << rate;
    }

    dir.getChildFile ("fake.wav").replaceWithText ("RIFF? no");
    EXPECT_FALSE (Map::analyse (dir.getChildFile ("fake.wav"), formats).has_value());
    EXPECT_FALSE (Map::analyse (dir.getChildFile ("missing.wav"), formats).has_value());
}

#if ! JUCE_WINDOWS
TEST_F (SoundMapTest, LinksAreFollowedButEveryFolderIsWalkedOnce)
{
    const auto dir = folder ("linked");
    writeWav (dir.getChildFile ("a.wav"), 8000.0, 800, sine (200.0, 8000.0));
    writeWav (dir.getChildFile ("sub").getChildFile ("b.wav"), 8000.0, 800, sine (900.0, 8000.0));
    const auto elsewhere = folder ("elsewhere");
    writeWav (elsewhere.getChildFile ("c.wav"), 8000.0, 800, sine (2000.0, 8000.0));

    ASSERT_TRUE (dir.createSymbolicLink (dir.getChildFile ("sub").getChildFile ("up"), true));   // a cycle
    ASSERT_TRUE (dir.getChildFile ("sub").createSymbolicLink (dir.getChildFile ("again"), true)); // twice
    ASSERT_TRUE (elsewhere.createSymbolicLink (dir.getChildFile ("out"), true));                  // outside

    Map map;
    map.setFolder (dir);
    ASSERT_TRUE (waitReady (map));
    EXPECT_EQ (map.found.load(), 3);
    EXPECT_EQ (map.getNumEntries(), 3);
}
#endif

TEST_F (SoundMapTest, AtMost3000FilesArePublishedInGrowingSteps)
{
    const auto dir = folder ("many");
    fillWithTinySounds (dir, Map::maxFiles + 1);

    Map map;
    map.setFolder (dir);

    // While the scan runs, every publication keeps the earlier entries in their places.
    std::vector<Map::Entry> seen;
    bool stable = true, stepped = true;
    const bool done = eventually ([&]
    {
        const bool finished = map.ready.load();
        const auto now = map.copyEntries();
        if (! finished)
            stepped = stepped && now.size() % Map::publishEvery == 0;
        for (size_t i = 0; i < std::min (seen.size(), now.size()); ++i)
            stable = stable && seen[i].path == now[i].path;
        stable = stable && now.size() >= seen.size();
        seen = now;
        return finished;
    });

    ASSERT_TRUE (done);
    EXPECT_TRUE (stable);
    EXPECT_TRUE (stepped);
    EXPECT_EQ (map.found.load(), Map::maxFiles);
    EXPECT_EQ (map.listened.load(), Map::maxFiles);
    EXPECT_EQ (map.getNumEntries(), Map::maxFiles);
}

TEST_F (SoundMapTest, FolderChosenMidScanIsAllThatShows)
{
    const auto before = folder ("before");
    fillWithTinySounds (before, 400);
    const auto after = folder ("after");
    fillWithTinySounds (after, 3);

    Map map;
    map.setFolder (before);
    ASSERT_TRUE (eventually ([&] { return map.listened.load() > 0 || map.ready.load(); }));
    map.setFolder (after);
    ASSERT_TRUE (waitReady (map));

    const auto entries = map.copyEntries();
    ASSERT_EQ (entries.size(), 3u);
    for (const auto& e : entries)
        EXPECT_TRUE (juce::File (e.path).isAChildOf (after)) << e.path;

    // Gone in the middle of a scan: the destructor waits for the job to end.
    map.setFolder (before);
}

// A scan blocked in its counting and a load blocked in its read are still running when
// setFolder returns, which does not wait for them; when they finally run on, the old
// folder must not come back, nor its counts.
TEST_F (SoundMapTest, JobsStillRunningAfterAFolderChangeLeaveNothingBehind)
{
    const auto old = folder ("old");
    fillWithTinySounds (old, 80);

    Map map;
    {
        // Both locks are re-entrant, so this thread can hold them and still drive the map.
        const juce::ScopedLock reading (map.readLock);
        const juce::ScopedLock listing (map.listLock);

        map.setFolder (old);
        map.entries.push_back (entryAt (0.5f, 0.5f, old.getChildFile ("s00000.wav").getFullPathName()));
        const int first = 0;
        map.request ({ &first, 1 });

        ASSERT_TRUE (eventually ([&]
        {
            const auto running = map.pool.getNamesOfRunningJobs();
            return running.contains ("load") && running.contains ("listen");
        }));

        map.setFolder (root.getChildFile ("nowhere"));
        EXPECT_TRUE (map.ready.load());
        EXPECT_TRUE (map.pool.getNamesOfRunningJobs().contains ("load"));
    }

    ASSERT_TRUE (waitIdle (map));
    const juce::ScopedLock lock (map.listLock);
    EXPECT_TRUE (map.entries.empty());
    EXPECT_TRUE (map.cache.empty());
    EXPECT_TRUE (map.pending.empty());
    EXPECT_TRUE (map.ready.load());
    EXPECT_EQ (map.listened.load(), 0);
}

//==============================================================================
TEST_F (SoundMapTest, NearestComesInOrderOfDistanceThenIndex)
{
    Map map;
    EXPECT_TRUE (map.nearest (0.5f, 0.5f, 3).empty());

    map.entries = { entryAt (0.0f, 0.0f), entryAt (1.0f, 1.0f), entryAt (0.5f, 0.5f),
                    entryAt (0.0f, 0.0f), entryAt (1.0f, 0.0f) };

    struct Case { float x, y; int k; std::vector<int> expected; };
    const Case cases[] = {
        { 0.0f, 0.0f, 10, { 0, 3, 2, 4, 1 } },   // more asked than there are: all of them
        { 1.0f, 0.5f, 2,  { 1, 2 } },            // three at the same distance: lowest first
        { 1.0f, 0.5f, 3,  { 1, 2, 4 } },
        { 0.9f, 0.9f, 1,  { 1 } },
        { 0.5f, 0.5f, 0,  {} },
        { 0.5f, 0.5f, -4, {} },
        { std::numeric_limits<float>::quiet_NaN(), 0.5f, 3, {} },
    };

    for (const auto& c : cases)
        EXPECT_EQ (map.nearest (c.x, c.y, c.k), c.expected) << c.x << ", " << c.y << " k " << c.k;
}

TEST_F (SoundMapTest, RequestsQueueOnceAndTrimTheCacheTo48)
{
    Map map;
    for (int i = 0; i < 60; ++i)
        map.entries.push_back (entryAt (0.0f, 0.0f, root.getChildFile ("gone" + juce::String (i) + ".wav").getFullPathName()));

    const auto fillCache = [&]
    {
        map.cache.clear();
        for (int i = 0; i <= Map::cacheSize; ++i)
            map.cache[i] = makeSound();
    };

    {
        // Holding the read lock keeps the loads waiting, so their jobs can be counted.
        const juce::ScopedLock reading (map.readLock);

        fillCache();
        const std::vector<int> fresh { 50, 51, 52, 53, 54, 55 };
        map.request (fresh);
        EXPECT_EQ (map.pool.getNumJobs(), 6);
        EXPECT_EQ (map.pending, (std::set<int> { 50, 51, 52, 53, 54, 55 }));
        EXPECT_EQ (map.cache.size(), (size_t) Map::cacheSize);
        EXPECT_EQ (map.cache.count (0), 0u);   // the lowest index went
        EXPECT_EQ (map.cache.count (1), 1u);

        // Pending, cached or out of range: no job.
        const std::vector<int> again { 50, 10, -1, 60, 1000 };
        map.request (again);
        EXPECT_EQ (map.pool.getNumJobs(), 6);
    }

    // The files are missing: each index leaves pending, and nothing is cached for it.
    ASSERT_TRUE (waitIdle (map));
    EXPECT_TRUE (map.pending.empty());
    EXPECT_EQ (map.cache.count (50), 0u);

    // Every cached sound asked for again: none may go, even past the limit.
    fillCache();
    std::vector<int> all;
    for (int i = 0; i <= Map::cacheSize; ++i)
        all.push_back (i);
    map.request (all);
    EXPECT_EQ (map.cache.size(), (size_t) Map::cacheSize + 1);
    EXPECT_EQ (map.pool.getNumJobs(), 0);
}

//==============================================================================
TEST_F (SoundMapTest, AuditionWaitsForTheCacheAndEndsWithTheFolder)
{
    OrvoVelunorProcessor processor;
    auto& map = processor.map;
    auto& engine = processor.engine;

    // No "Map Folder.txt" in a fresh home: the map starts empty and ready.
    EXPECT_EQ (map.getFolder(), juce::File());
    EXPECT_TRUE (map.ready.load());

    const auto dir = folder ("audition");
    writeWav (dir.getChildFile ("a.wav"), 48000.0, 4800, sine (300.0, 48000.0));
    writeWav (dir.getChildFile ("b.wav"), 48000.0, 4800, sine (3000.0, 48000.0));
    map.setFolder (dir);
    ASSERT_TRUE (waitReady (map));
    ASSERT_EQ (map.getNumEntries(), 2);

    processor.auditionMapSound (0);
    EXPECT_EQ (processor.auditionIndex, 0);
    EXPECT_EQ (processor.auditionWanted, 0);
    EXPECT_EQ (engine.audition, nullptr);

    ASSERT_TRUE (eventually ([&] { return processor.finishWaitingAudition(); }));
    const auto first = map.cachedSound (0);
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first->name, "a");
    EXPECT_EQ (engine.audition, first);
    EXPECT_TRUE (engine.auditionChanged);
    EXPECT_EQ (processor.auditionWanted, -1);

    engine.auditionChanged = false;
    processor.auditionMapSound (0);   // the same index again: nothing
    EXPECT_FALSE (engine.auditionChanged);

    processor.stopAudition();
    EXPECT_EQ (engine.audition, nullptr);
    EXPECT_TRUE (engine.auditionChanged);
    EXPECT_EQ (processor.auditionIndex, -1);

    processor.auditionMapSound (0);   // now cached: handed over at once
    EXPECT_EQ (engine.audition, first);
    EXPECT_EQ (processor.auditionWanted, -1);

    // A sound that cannot load keeps waiting; another index still works.
    ASSERT_TRUE (dir.getChildFile ("b.wav").deleteFile());
    processor.auditionMapSound (1);
    EXPECT_EQ (processor.auditionWanted, 1);
    ASSERT_TRUE (waitIdle (map));
    EXPECT_FALSE (processor.finishWaitingAudition());
    EXPECT_EQ (processor.auditionWanted, 1);
    processor.auditionMapSound (0);
    EXPECT_EQ (engine.audition, first);
    EXPECT_EQ (processor.auditionWanted, -1);

    processor.auditionMapSound (-1);
    EXPECT_EQ (engine.audition, nullptr);
    processor.auditionMapSound (0);
    EXPECT_EQ (engine.audition, first);

    // Another folder: its index 0 is another sound, so the audition ends.
    map.setFolder (folder ("empty"));
    EXPECT_EQ (engine.audition, nullptr);
    EXPECT_EQ (processor.auditionIndex, -1);
    EXPECT_EQ (processor.auditionWanted, -1);
}

// The walk takes files only, hidden ones included: a folder named like a sound is walked
// into, not collected, and a dot in front of a name hides nothing from the MAP.
TEST_F (SoundMapTest, HiddenSoundsCountAndFoldersNamedLikeSoundsAreWalked)
{
    const auto dir = folder ("hidden");
    writeWav (dir.getChildFile (".quiet.wav"), 8000.0, 800, sine (300.0, 8000.0));
    writeWav (dir.getChildFile (".attic").getChildFile ("b.aiff.wav"), 8000.0, 800, sine (900.0, 8000.0));
    writeWav (dir.getChildFile ("kit.wav").getChildFile ("c.wav"), 8000.0, 800, sine (2000.0, 8000.0));

    Map map;
    map.setFolder (dir);
    ASSERT_TRUE (waitReady (map));
    EXPECT_EQ (map.found.load(), 3);

    const auto entries = map.copyEntries();
    ASSERT_EQ (entries.size(), 3u);
    for (const auto& e : entries)
        EXPECT_TRUE (juce::File (e.path).existsAsFile()) << e.path;
}

// The remembered folder is scanned while the processor is made, before anyone opens a
// window: damaged sounds there (one that divides by zero, ones that read for ever) must
// neither end the program nor keep it from closing.
TEST_F (SoundMapTest, DamagedSoundsInTheRememberedFolderLeaveTheProcessorWhole)
{
    using namespace soundkit;
    const auto dir = folder ("remembered");
    write (dir.getChildFile ("zero bits.aiff"), aiffHeader (1, 1000, 0, 44100.0, false));
    write (dir.getChildFile ("2000 x 32.wav"), wavHeader (1, 2000, 44100, 44100 * 8000, 8000, 32, 800000));
    write (dir.getChildFile ("1441 x 32.aiff"), aiffHeader (1441, 1000, 32, 44100.0, true, noise (64, 1)));
    write (dir.getChildFile ("65535 x 16.aif"), aiffHeader (65535, 1000, 16, 44100.0, true, noise (64, 2)));
    write (dir.getChildFile ("mono 65535 bits.wav"), wavHeader (1, 1, 44100, 44100 * 8191, 8191, 65535, 819100));
    writeWav (dir.getChildFile ("fine.wav"), 8000.0, 800, sine (440.0, 8000.0));

    const auto remembered = mapFolderFile();
    remembered.getParentDirectory().createDirectory();
    ASSERT_TRUE (remembered.replaceWithText (dir.getFullPathName()));

    const Watchdog watchdog ("making and closing a processor over damaged sounds", 60);
    {
        OrvoVelunorProcessor processor;
        ASSERT_TRUE (waitReady (processor.map));
        EXPECT_EQ (processor.map.found.load(), 6);
        ASSERT_EQ (processor.map.getNumEntries(), 1);
        EXPECT_TRUE (processor.map.copyEntries()[0].path.endsWith ("fine.wav"));
    }
}

//==============================================================================
// A machine so busy that it gives the MAP's workers no time while a processor closes,
// idle or in the middle of a scan: closing waits for them, however long. A worker killed
// instead takes the whole host with it.
TEST_F (SoundMapTest, ClosingWaitsForWorkersTheMachineStarves)
{
    const auto scanned = folder ("scanned");
    fillWithTinySounds (scanned, 1500);

    for (const bool scanning : { false, true })
    {
        SCOPED_TRACE (scanning ? "scanning" : "idle");
        const auto remembered = mapFolderFile();
        remembered.getParentDirectory().createDirectory();
        ASSERT_TRUE (remembered.replaceWithText (scanning ? scanned.getFullPathName() : juce::String()));

        const auto before = testkit::threadsOfThisProcess();
        auto processor = std::make_unique<OrvoVelunorProcessor>();
        const auto made = testkit::threadsMadeSince (before);
        ASSERT_GE (made.size(), 2u);   // the MAP's two workers at least
        EXPECT_TRUE (testkit::closeWaitsForStarved (made, std::chrono::milliseconds (2000), [&] { processor.reset(); }));
    }
}
