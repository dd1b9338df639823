// The display block the engine publishes at the end of every render call: what the
// user interface copies and draws from.
#include "EngineTestKit.h"

#include <algorithm>
#include <utility>

using namespace enginetest;

namespace
{
    // Tests read the block through copyDisplay, the same way a reader does, so the copy is covered
    // along with what render publishes.
    struct DisplayTest : EngineFixture
    {
        /** The block as a reader copies it. */
        GrainEngine::Display shown()
        {
            GrainEngine::Display copy;
            engine.copyDisplay (copy);
            return copy;
        }
    };
}

TEST_F (DisplayTest, SourceSecondsVoicesAndDropsAfterABlock)
{
    // A 2 s thread at 44.1 kHz on a 48 kHz engine, played by one key.
    setSlot (1, makeSound (88200, 1, [] (int, int i) { return (float) std::sin (0.06 * i); }, 44100.0));
    // A whole number puts the choice exactly on slot 1, the only loaded one, so every drop below
    // must report thread 1.
    values[pid::thread] = 1.0f;
    values[pid::keysOn] = 1.0f;
    // 200 drops a second is one per 240 samples on average. The 2560 samples rendered below hold
    // about ten, each 4800 long, so drops are still sounding when the block is read.
    values[pid::density] = 200.0f;
    values[pid::size] = 100.0f;

    const juce::uint8 noteOn[] { 0x90, 60, 100 };
    engine.handleKeyMessage (noteOn, 3);
    for (int i = 0; i < 40; ++i)
        renderSlice (64);

    const auto d = shown();
    EXPECT_TRUE (d.hasSource);
    EXPECT_EQ (d.liveSource, 0);
    // The length follows the sound's own rate, not the engine's: 88200 / 44100 = 2 s.
    EXPECT_NEAR (d.sourceSeconds, 2.0, 1.0e-9);
    EXPECT_EQ (d.soundingVoices, 1);
    EXPECT_TRUE (d.sounding);
    EXPECT_FLOAT_EQ (d.thread, 1.0f);
    EXPECT_EQ (d.slotHasSound, (std::array<bool, 5> { false, true, false, false, false }));
    // Both lengths are in engine samples: 100 ms is 4800, the 2 s sound is 96000, so the fraction
    // is 0.05.
    EXPECT_FLOAT_EQ (d.sizeFraction, (float) (100.0 * 48.0 / 96000.0));

    ASSERT_GT (inside.activeGrains, 0);
    EXPECT_EQ (d.activeGrains, inside.activeGrains);
    // activeGrains counts the whole pool, while the list of drops stops at 64 entries.
    EXPECT_EQ (d.grainCount, std::min (inside.activeGrains, 64));
    EXPECT_EQ (d.grainsSpawned, inside.grainsSpawned);
    for (int i = 0; i < d.grainCount; ++i)
    {
        EXPECT_EQ (d.grains[(size_t) i].thread, 1);
        EXPECT_GE (d.grains[(size_t) i].position, 0.0f);
        EXPECT_LT (d.grains[(size_t) i].position, 1.0f);
        EXPECT_GE (d.grains[(size_t) i].loudness, 0.0f);
    }
}

TEST_F (DisplayTest, WithoutASourceTheSizeIsInSamples)
{
    noBirths();
    values[pid::size] = 50.0f;
    renderSlice (64);

    const auto d = shown();
    EXPECT_FALSE (d.hasSource);
    // With no source the length stands at a single sample, which keeps the division for
    // sizeFraction away from zero: 50 ms gives 2400 / 1.
    EXPECT_DOUBLE_EQ (d.sourceSeconds, 1.0 / 48000.0);
    EXPECT_FLOAT_EQ (d.sizeFraction, 2400.0f);
    EXPECT_EQ (d.grainCount, 0);
    EXPECT_FALSE (d.sounding);
    EXPECT_EQ (d.slotHasSound, (std::array<bool, 5> {}));
}

TEST_F (DisplayTest, TheFirst64ActiveDropsInPoolOrder)
{
    noBirths();
    setSlot (0, makeConstant (48000, 0.1f, 0.1f));

    // 100 drops with a gap in the pool; each marked by its index.
    for (int k = 0; k < 100; ++k)
    {
        // Fills indices 0 to 49 and 70 to 119, so the 64 published drops must be 0 to 49 followed
        // by 70 to 83.
        const int index = k < 50 ? k : k + 20;
        auto& g = placeDrop (index, 0, 12000.0, 1.0, 100000);
        g.startPosition = (float) index / 1000.0f;
    }
    renderSlice (64);

    const auto d = shown();
    EXPECT_EQ (d.activeGrains, 100);
    ASSERT_EQ (d.grainCount, 64);
    for (int k = 0; k < 64; ++k)
        EXPECT_FLOAT_EQ (d.grains[(size_t) k].startPosition, (float) (k < 50 ? k : k + 20) / 1000.0f) << k;

    // Read position across the 48000-sample sound after 64 samples at unity speed.
    EXPECT_FLOAT_EQ (d.grains[0].position, (float) ((12000.0 + 64.0) / 48000.0));
}

TEST_F (DisplayTest, LoudnessFollowsShapeGainsAndLevel)
{
    noBirths();
    setSlot (0, makeConstant (48000, 0.1f, 0.1f));

    // SOFT at half its length peaks at 1; both gains 1 and a held key: 2 x 1.25.
    auto& g = placeDrop (0, 0, 0.0, 1.0, 128);
    // Set after the drop has its gains and increment, so these three are only passed through to
    // the display: the gains stay 1 and the loudness is still 2.5.
    g.pan = 0.25f;
    g.pitch = -3.0f;
    g.reverse = true;
    renderSlice (64);

    auto d = shown();
    ASSERT_EQ (d.grainCount, 1);
    EXPECT_NEAR (d.grains[0].loudness, 2.5f, 1.0e-5f);
    EXPECT_FLOAT_EQ (d.grains[0].pan, 0.25f);
    EXPECT_FLOAT_EQ (d.grains[0].pitch, -3.0f);
    EXPECT_TRUE (d.grains[0].reverse);

    // The key's level scales it; at 3/4 of its length SOFT stands at one half.
    inside.voices[0].level = 0.5f;
    // 64 + 32 = 96 of 128 samples, and loudness is taken at the age reached by the end of the
    // block: 2.5 x 0.5 x 0.5 = 0.625.
    renderSlice (32);
    d = shown();
    ASSERT_EQ (d.grainCount, 1);
    EXPECT_NEAR (d.grains[0].loudness, 2.5f * 0.5f * 0.5f, 1.0e-5f);
}

TEST_F (DisplayTest, LiveDropsCountBackFromTheWriteHead)
{
    values[pid::source] = 1.0f;
    values[pid::keysOn] = 1.0f;     // the drop's own key is the only one held
    // Writes 6400 samples first, so that a drop 2000 behind the head reads written input.
    for (int i = 0; i < 100; ++i)
        renderSlice (64, 0.2f, 0.2f);

    const double ring = inside.liveLength;
    auto positionOf = [&] (double behind, double increment)
    {
        auto& g = placeDrop (0, 0, inside.liveWrite - behind, increment, 1000000);
        // Must be set before the next render: slot 0 is empty, and a drop that is not live ends
        // when its slot has no sound.
        g.live = true;
        renderSlice (64, 0.2f, 0.2f);
        const float first = shown().grains[0].position;
        for (int i = 0; i < 20; ++i)
            renderSlice (64, 0.2f, 0.2f);
        const float later = shown().grains[0].position;
        // Retired by hand, flag and count together, so that the next call can place its drop at
        // index 0 again.
        g.active = false;
        --inside.activeGrains;
        return std::make_pair (first, later);
    };

    // Drop and head move together at unity speed; slower falls back, faster catches up.
    const auto unity = positionOf (64.0, 1.0);
    // The head stands at 1, so a drop 64 samples behind it shows 64 / ring below that.
    EXPECT_NEAR (unity.first, 1.0 - 64.0 / ring, 1.0e-6);
    EXPECT_NEAR (unity.second, unity.first, 1.0e-6);
    const auto slower = positionOf (2000.0, 0.5);
    EXPECT_LT (slower.second, slower.first);
    // Over the 21 blocks (1344 samples) the drop gains 672 on the head, which leaves it 1328
    // behind and still below 1.
    const auto faster = positionOf (2000.0, 1.5);
    EXPECT_GT (faster.second, faster.first);
    EXPECT_LE (faster.second, 1.0f);

    const auto d = shown();
    EXPECT_EQ (d.liveSource, 1);
    EXPECT_TRUE (d.hasSource);
    EXPECT_DOUBLE_EQ (d.sourceSeconds, 8.0);
    // About 10400 samples have been written into an 8 s ring, so the head has not wrapped and its
    // index is also the amount filled.
    EXPECT_FLOAT_EQ (d.liveFill, (float) inside.liveWrite / (float) inside.liveLength);
    EXPECT_GT (*std::max_element (d.liveOverview.begin(), d.liveOverview.end()), 0.19f);
}

TEST_F (DisplayTest, ToneAndPlayPosition)
{
    noBirths();
    // Without SCAN the offset set by hand below stays where it is put during the render.
    values[pid::scan] = 0.0f;

    values[pid::colorOn] = 0.0f;
    // Set while COLOR is off, to show that the switch overrides it and the display stays at 1.
    values[pid::tone] = 2000.0f;
    renderSlice (16);
    EXPECT_EQ (shown().toneDisplay, 1.0f);

    values[pid::colorOn] = 1.0f;
    renderSlice (16);
    EXPECT_NEAR (shown().toneDisplay, 0.5f, 1.0e-6f);

    values[pid::position] = 0.75f;
    inside.scanOffset = 0.5;
    values[pid::spray] = 0.3f;
    renderSlice (16);
    // 0.75 + 0.5 = 1.25, which wraps to 0.25.
    EXPECT_NEAR (shown().playPosition, 0.25f, 1.0e-6f);
    EXPECT_FLOAT_EQ (shown().spray, 0.3f);
}

TEST_F (DisplayTest, TheTakeRecorderAndTheAudition)
{
    noBirths();
    engine.recordCommand = GrainEngine::commandStartInput;
    // Silent input leaves the recorder armed, and this block does not count towards the take's
    // length.
    renderSlice (64, 0.0f, 0.0f);
    EXPECT_EQ (shown().recordState, GrainEngine::recordArmed);

    renderSlice (64, 0.5f, -0.25f);
    renderSlice (32, 0.5f, -0.25f);
    auto d = shown();
    EXPECT_EQ (d.recordState, GrainEngine::recordRunning);
    // Only the two loud blocks count: 64 + 32 = 96 samples. The peak is the larger magnitude of
    // the two channels.
    EXPECT_FLOAT_EQ (d.recordSeconds, 96.0f / 48000.0f);
    EXPECT_FLOAT_EQ (d.takePeak, 0.5f);
    EXPECT_FALSE (d.auditionPresent);

    engine.handAudition (makeConstant (4800, 0.1f, 0.1f)).reset();
    // The audition shows only after a render, since that is when the block is published.
    renderSlice (16);
    EXPECT_TRUE (shown().auditionPresent);
}

TEST_F (DisplayTest, ABusyLockSkipsOnePublicationOnly)
{
    values[pid::source] = 1.0f;
    renderSlice (64, 0.1f, 0.1f);
    const float before = shown().liveFill;

    {
        // juce::SpinLock is not re-entrant and this thread holds it, so a render that waited for
        // the lock would hang here instead of skipping.
        const juce::SpinLock::ScopedLockType lock (engine.displayLock);
        renderSlice (64, 0.1f, 0.1f);
        // Read directly from the engine, because the lock is still held.
        EXPECT_EQ (engine.display.liveFill, before);
    }

    renderSlice (64, 0.1f, 0.1f);
    EXPECT_FLOAT_EQ (shown().liveFill, (float) inside.liveWrite / (float) inside.liveLength);
    EXPECT_GT (shown().liveFill, before);
}
