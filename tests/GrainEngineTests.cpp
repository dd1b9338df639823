/*
 * Drives a grain engine through prepare(), render() and reset(), and checks it both from outside
 * and through inside, a view of its working state that the tests read and write directly. The
 * usual path is to set parameters in values, put a sound, a command or hand-made state in place,
 * render a short block, then compare. Order matters: sounds, record commands and auditions are
 * only taken over during a render call, so a test that needs them in force renders once before it
 * goes on. The later tests feed broken, huge or very long input and extreme sample rates, and some
 * build engines of their own so that nothing carries over from the fixture's.
 */
#include "EngineTestKit.h"

#include <cmath>
#include <limits>
#include <memory>

using namespace enginetest;

namespace
{
    // GoogleTest builds a new fixture for every TEST_F, so a test may change values, context and
    // the engine's state freely without putting them back.
    struct GrainEngineTest : EngineFixture
    {
        GrainEngineTest()
        {
            // A plug-in with the transport stopped and KEYS off: nothing is born, so
            // the pool holds only what a test puts there. SPACE stays on, as a fresh
            // engine has it, so broken input is checked through it too.
            noBirths();
            values[pid::spaceOn] = orvo::velunor::defaultValues()[pid::spaceOn];
        }

        // Feeds silence: the two zeros are the left and right input levels. Tests that need a
        // signal call renderSlice() with levels or fill a buffer themselves.
        void renderBlock (int numSamples = 64, int channels = 2) { renderSlice (numSamples, 0.0f, 0.0f, channels); }

        /** A drop that lasts far longer than any test renders. */
        void addGrain (int index, int thread, bool live) { placeDrop (index, thread, 0.0, 1.0, 1 << 20).live = live; }
    };
}

//==============================================================================
TEST_F (GrainEngineTest, TablesHaveTheirDefiningPoints)
{
    // Each table has 1025 points, index i standing for x = i / 1024, so that both ends, x = 0 and
    // x = 1, have a point of their own.
    const auto& shapes = inside.shapes;
    const auto& soft = shapes[0];
    const auto& drop = shapes[1];
    const auto& swell = shapes[2];
    const auto& glass = shapes[3];

    EXPECT_FLOAT_EQ (soft[0], 0.0f);
    EXPECT_FLOAT_EQ (soft[512], 1.0f);
    EXPECT_NEAR (soft[1024], 0.0f, 1e-6f);
    EXPECT_NEAR (soft[256], 0.5f, 1e-6f);

    // DROP starts and ends at zero. Index 40 is x = 0.0391, still inside the attack, and index 41
    // is x = 0.04004, the first point past it, which is why the formula below is checked there.
    EXPECT_FLOAT_EQ (drop[0], 0.0f);
    EXPECT_FLOAT_EQ (drop[1024], 0.0f);
    // x = 0.04 ends DROP's attack: the decay alone is left (times 1 - x^3).
    EXPECT_NEAR (drop[41], std::exp (-4.5f * 41.0f / 1024.0f) * (1.0f - std::pow (41.0f / 1024.0f, 3.0f)), 1e-6f);

    // GLASS: rises over the first 3 %, falls over the last, flat between.
    EXPECT_FLOAT_EQ (glass[0], 0.0f);
    EXPECT_FLOAT_EQ (glass[1024], 0.0f);
    // 3 % of 1024 is 30.72, so index 30 is still rising and 31 is the first flat point. At the
    // other end 1024 - 30.72 = 993.28, so 993 is the last flat point and 994 already falls.
    EXPECT_LT (glass[30], 1.0f);
    EXPECT_FLOAT_EQ (glass[31], 1.0f);
    EXPECT_FLOAT_EQ (glass[993], 1.0f);
    EXPECT_LT (glass[994], 1.0f);

    for (int i = 0; i <= 1024; ++i)
    {
        // SWELL must be DROP read backwards and GLASS its own mirror image, bit for bit, hence the
        // exact compare. ASSERT stops at the first bad index instead of reporting up to 1025 of
        // them.
        ASSERT_EQ (swell[(size_t) i], drop[(size_t) (1024 - i)]) << i;
        ASSERT_EQ (glass[(size_t) i], glass[(size_t) (1024 - i)]) << i;
    }
}

//==============================================================================
TEST_F (GrainEngineTest, EmptyCallChangesNothing)
{
    const auto sound = makeSound (1000);
    engine.threads[0] = sound;
    engine.recordCommand = GrainEngine::commandStartInput;
    // Each thing set up here would be changed by an ordinary call: the slot would be taken over,
    // the command removed and the meter would fall on silence. If they all stand afterwards, the
    // call did nothing.
    inside.inMeter = 0.5f;

    // A buffer can be empty in two ways, channels without samples or samples without channels, and
    // both must be left alone.
    juce::AudioBuffer<float> noSamples (2, 0);
    engine.render (values.data(), noSamples, context);
    juce::AudioBuffer<float> noChannels (0, 64);
    engine.render (values.data(), noChannels, context);

    EXPECT_EQ (inside.activeThreads[0], nullptr);
    EXPECT_EQ (engine.recordCommand.load(), GrainEngine::commandStartInput);
    EXPECT_EQ (engine.recordState.load(), GrainEngine::recordIdle);
    EXPECT_FLOAT_EQ (inside.inMeter, 0.5f);
}

TEST_F (GrainEngineTest, ReplacingASlotStopsOnlyItsDrops)
{
    engine.threads[2] = makeSound (1000);
    engine.threads[3] = makeSound (1000);
    // Takes both sounds over before any drop exists. The later replacement is then the only change
    // the engine sees, so slot 3 gives it no reason to stop anything.
    renderBlock();
    ASSERT_EQ (inside.activeThreads[2], engine.threads[2]);

    // Drops 0 and 4 read slot 2 and must stop. Drop 1 reads slot 3 and must go on, as must the two
    // LIVE ones, even number 3, which carries the number of the replaced slot. That takes the
    // count from 5 to 3.
    addGrain (0, 2, false);
    addGrain (1, 3, false);
    addGrain (2, 0, true);     // LIVE drops report slot 0 ...
    addGrain (3, 2, true);     // ... or any slot: they never read a thread sound
    addGrain (4, 2, false);
    ASSERT_EQ (inside.activeGrains, 5);

    const auto replacement = makeSound (2000);
    {
        // The message thread holds the lock: the take-over waits for a later call.
        const juce::SpinLock::ScopedLockType held (engine.threadLock);
        // juce::SpinLock is not re-entrant, and this same thread holds it while rendering. The
        // call returns only because the engine doesn't wait for the lock; a blocking lock in
        // render() would hang the test here.
        engine.threads[2] = replacement;
        renderBlock();
        EXPECT_NE (inside.activeThreads[2], replacement);
        EXPECT_TRUE (inside.grains[0].active);
        EXPECT_EQ (inside.activeGrains, 5);
    }

    // The lock went with the scope above, so this call can take the new sound over and stop its
    // drops in one go. Stopping them without the take-over, or the reverse, would leave drops
    // reading a sound they weren't placed on.
    renderBlock();
    EXPECT_EQ (inside.activeThreads[2], replacement);
    EXPECT_EQ (inside.activeThreads[3], engine.threads[3]);
    EXPECT_FALSE (inside.grains[0].active);
    EXPECT_TRUE (inside.grains[1].active);
    EXPECT_TRUE (inside.grains[2].active);
    EXPECT_TRUE (inside.grains[3].active);
    EXPECT_FALSE (inside.grains[4].active);
    EXPECT_EQ (inside.activeGrains, 3);
}

TEST_F (GrainEngineTest, RecorderMailboxRunsWhileTheThreadLockIsBusy)
{
    // Held for the whole test: a record command must not depend on the thread sounds being free,
    // or a busy message thread would delay the start of a take.
    const juce::SpinLock::ScopedLockType held (engine.threadLock);
    engine.recordCommand = GrainEngine::commandStartMap;
    renderBlock();
    EXPECT_EQ (engine.recordCommand.load(), GrainEngine::commandNone);
    EXPECT_EQ (engine.recordState.load(), GrainEngine::recordRunning);
    EXPECT_FALSE (engine.recordFromInput);
}

//==============================================================================
TEST_F (GrainEngineTest, RecorderCommands)
{
    struct Case
    {
        const char* name;
        int startCommand;      // command that begins the take
        // The deciding length is 64 frames: a stopped take of 64 is dropped and one of 65 is kept.
        // A cancel drops the take at whatever length.
        int framesBeforeEnd;   // recorded frames, set by hand, when the end command arrives
        int endCommand;
        int expectedState;
    };

    const Case cases[] {
        { "short take dropped", GrainEngine::commandStartInput, 64, GrainEngine::commandStop, GrainEngine::recordIdle },
        { "take from input kept", GrainEngine::commandStartInput, 65, GrainEngine::commandStop, GrainEngine::recordFinished },
        { "take from MAP kept", GrainEngine::commandStartMap, 4000, GrainEngine::commandStop, GrainEngine::recordFinished },
        { "cancel while armed", GrainEngine::commandStartInput, 0, GrainEngine::commandCancel, GrainEngine::recordIdle },
        { "cancel while running", GrainEngine::commandStartMap, 4000, GrainEngine::commandCancel, GrainEngine::recordIdle },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Needed because a case may leave the state at recordFinished, which would hold back the
        // next start command. The 123 is a stale count that the start has to clear.
        engine.recordState = GrainEngine::recordIdle;
        engine.recordedFrames = 123;

        engine.recordCommand = c.startCommand;
        // One sample only, so that the start adds at most one frame to the count checked below.
        renderBlock (1);
        EXPECT_EQ (engine.recordState.load(), c.startCommand == GrainEngine::commandStartInput ? GrainEngine::recordArmed
                                                                                               : GrainEngine::recordRunning);
        EXPECT_EQ (engine.recordFromInput, c.startCommand == GrainEngine::commandStartInput);
        EXPECT_LE (engine.recordedFrames.load(), 1);

        // The end command acts before the block's own sample could be recorded. That is why the
        // take from MAP still has exactly 4000 frames after one more sample, and why a count of 64
        // doesn't grow to 65 and pass as long enough.
        engine.recordedFrames = c.framesBeforeEnd;
        engine.recordCommand = c.endCommand;
        renderBlock (1);
        EXPECT_EQ (engine.recordCommand.load(), GrainEngine::commandNone);
        EXPECT_EQ (engine.recordState.load(), c.expectedState);
        if (c.endCommand == GrainEngine::commandCancel)
        {
            EXPECT_EQ (engine.recordedFrames.load(), 0);
        }
        if (c.expectedState == GrainEngine::recordFinished)
        {
            EXPECT_EQ (engine.recordedFrames.load(), c.framesBeforeEnd);
        }
    }
}

TEST_F (GrainEngineTest, StopAndCancelWhileIdleChangeNothing)
{
    // 99 is none of the commands, yet it must be removed as well, or it would sit in the mailbox.
    // The 500 frames are more than a kept take needs, so a stop that looked only at the count
    // would wrongly finish one.
    for (int command : { (int) GrainEngine::commandStop, (int) GrainEngine::commandCancel, 99 })
    {
        engine.recordedFrames = 500;
        engine.recordCommand = command;
        renderBlock();
        EXPECT_EQ (engine.recordCommand.load(), GrainEngine::commandNone) << command;
        EXPECT_EQ (engine.recordState.load(), GrainEngine::recordIdle) << command;
    }
}

TEST_F (GrainEngineTest, FinishedTakeWaitsForTheTimer)
{
    // Starting from MAP leaves recordFromInput false, so the check further down can tell that the
    // waiting start from the input hasn't touched it yet.
    engine.recordCommand = GrainEngine::commandStartMap;
    renderBlock (1);
    engine.recordedFrames = 1000;
    engine.recordCommand = GrainEngine::commandStop;
    renderBlock (1);
    ASSERT_EQ (engine.recordState.load(), GrainEngine::recordFinished);

    // Stop and cancel are taken but cannot touch the finished take.
    for (int command : { (int) GrainEngine::commandStop, (int) GrainEngine::commandCancel })
    {
        engine.recordCommand = command;
        renderBlock();
        EXPECT_EQ (engine.recordCommand.load(), GrainEngine::commandNone);
        EXPECT_EQ (engine.recordState.load(), GrainEngine::recordFinished);
        EXPECT_EQ (engine.recordedFrames.load(), 1000);
    }

    // A new start stays in the mailbox until the timer has collected the take.
    engine.recordCommand = GrainEngine::commandStartInput;
    renderBlock();
    renderBlock();
    EXPECT_EQ (engine.recordCommand.load(), GrainEngine::commandStartInput);
    EXPECT_EQ (engine.recordState.load(), GrainEngine::recordFinished);
    EXPECT_EQ (engine.recordedFrames.load(), 1000);
    EXPECT_FALSE (engine.recordFromInput);

    // Plays the timer's part: the state goes back to idle only if it is still recordFinished. From
    // then on the engine may overwrite the take, and the waiting start is accepted by the next
    // render.
    int expected = GrainEngine::recordFinished;
    ASSERT_TRUE (engine.recordState.compare_exchange_strong (expected, GrainEngine::recordIdle));
    renderBlock();
    EXPECT_EQ (engine.recordCommand.load(), GrainEngine::commandNone);
    EXPECT_EQ (engine.recordState.load(), GrainEngine::recordArmed);
    EXPECT_EQ (engine.recordedFrames.load(), 0);
    EXPECT_TRUE (engine.recordFromInput);
}

//==============================================================================
TEST_F (GrainEngineTest, NewAuditionPushesThePlayingOneOut)
{
    const auto first = makeSound (48000);
    const auto second = makeSound (48000);

    engine.audition = first;
    engine.auditionChanged = true;
    renderBlock (1);
    ASSERT_EQ (inside.auditionNow, first);
    EXPECT_FALSE (engine.auditionChanged);

    // Puts the first sound in mid-play and fully faded in. On the take-over its position must move
    // to auditionOldPos, while the new sound starts at 0 with the fade back at 0, so that one can
    // blend into the other.
    inside.auditionPos = 1234.0;
    inside.auditionFade = 1.0f;
    engine.audition = second;
    engine.auditionChanged = true;
    renderBlock (1);

    EXPECT_EQ (inside.auditionOld, first);
    EXPECT_EQ (inside.auditionNow, second);
    EXPECT_EQ (engine.audition, second);     // the pending slot keeps its own copy
    EXPECT_FALSE (engine.auditionChanged);
    // One sample may have played since the take-over.
    EXPECT_NEAR (inside.auditionOldPos, 1234.0, 1.01);
    EXPECT_NEAR (inside.auditionPos, 0.0, 1.01);
    EXPECT_NEAR (inside.auditionFade, 0.0f, 0.01f);
}

TEST_F (GrainEngineTest, ResetClearsTheWorkingStateAndKeepsTheRest)
{
    const auto slot = makeSound (1000);
    const auto pending = makeSound (1000);
    // No render runs in this test, so the slot and the engine's own copy of it are both set by
    // hand.
    engine.threads[1] = slot;
    inside.activeThreads[1] = slot;
    engine.audition = pending;
    engine.auditionChanged = true;
    // From here to the meters, state is made dirty so that a reset has something to clear. Two
    // values in this stretch are expected to survive it: echo.lastType and space.sizeSmoothed.
    inside.auditionNow = makeSound (1000);
    inside.auditionOld = makeSound (1000);

    addGrain (7, 1, false);
    inside.grainsSpawned = 40;
    inside.liveL[5] = inside.liveR[9] = 0.5f;
    inside.liveWrite = 77;
    inside.liveWritten = 77;
    inside.liveOverview[3] = 0.5f;
    inside.voices[4].stage = 3;
    inside.voices[4].note = 64;
    inside.freeStream.burstLeft = 3;
    inside.freeGate = 0.7f;
    inside.color.filterL[1] = inside.color.heldR = inside.color.holdCounter = 0.3f;
    inside.mixer.lowCutState[0] = 0.2f;
    inside.color.toneSmoothed = 5000.0f;
    inside.mixer.mixSmoothed = inside.mixer.volumeSmoothed = inside.mixer.widthSmoothed = 0.5f;
    inside.echo.lineL[10] = 0.4f;
    inside.echo.writeIndex = 12;
    inside.echo.lastType = 2;
    inside.space.lines[5][3] = 0.4f;
    inside.space.sizeSmoothed = 0.8f;
    inside.lastStep = 12;
    inside.scanOffset = 0.25;
    inside.outMeter = inside.inMeter = 0.6f;

    // These must come through the reset unchanged: clock, random state, drop rate, the held MIDI
    // state, the freeze fade and a running take.
    inside.clock = 33.0;
    inside.randomState = 999;
    inside.dropRate = 20.0;
    inside.noteCounter = 9;
    inside.sustain = true;
    inside.pitchBend = 1.5f;
    inside.freezeFade = 0.4f;
    engine.recordState = GrainEngine::recordRunning;
    engine.recordedFrames = 300;

    engine.reset();

    EXPECT_FALSE (inside.grains[7].active);
    EXPECT_EQ (inside.activeGrains, 0);
    EXPECT_EQ (inside.grainsSpawned, 0u);
    EXPECT_EQ (inside.liveL[5], 0.5f);   // left as it is: it reads as silence until overwritten
    EXPECT_EQ (inside.liveWrite, 0);
    // This count is what silences the old ring. With nothing written since the reset, samples such
    // as the 0.5 above don't count as input, and 384000 points per channel needn't be zeroed.
    EXPECT_EQ (inside.liveWritten, 0u);
    EXPECT_EQ (inside.liveOverview[3], 0.0f);
    EXPECT_EQ (inside.liveLength, 384000);
    EXPECT_EQ (inside.voices[4].stage, 0);
    EXPECT_EQ (inside.voices[4].note, -1);
    // Not everything returns to zero: a burst interval and a velocity rest at 1.
    EXPECT_EQ (inside.voices[4].burstInterval, 1.0);
    EXPECT_EQ (inside.freeStream.burstLeft, 0);
    EXPECT_EQ (inside.freeStream.velocity, 1.0f);
    EXPECT_EQ (inside.freeGate, 0.0f);
    EXPECT_EQ (inside.color.filterL[1], 0.0f);
    EXPECT_EQ (inside.color.heldR, 0.0f);
    EXPECT_EQ (inside.color.holdCounter, 0.0f);
    EXPECT_EQ (inside.mixer.lowCutState[0], 0.0f);
    // Only the sign is checked. These four smoothers are left below zero rather than at zero,
    // unlike space.sizeSmoothed further down, which keeps its 0.8.
    EXPECT_LT (inside.color.toneSmoothed, 0.0f);
    EXPECT_LT (inside.mixer.mixSmoothed, 0.0f);
    EXPECT_LT (inside.mixer.volumeSmoothed, 0.0f);
    EXPECT_LT (inside.mixer.widthSmoothed, 0.0f);
    EXPECT_EQ (inside.echo.written, 0);   // nothing written since the clear: the old tail reads as silence
    EXPECT_EQ (inside.echo.writeIndex, 0);
    EXPECT_EQ (inside.echo.lastType, 2);
    EXPECT_EQ (inside.space.written, 0);
    EXPECT_FLOAT_EQ (inside.space.sizeSmoothed, 0.8f);
    // The smallest 64-bit number rather than 0, since 0 could be a real step and would look as if
    // it had already been played.
    EXPECT_EQ (inside.lastStep, std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ (inside.scanOffset, 0.0);
    EXPECT_EQ (inside.auditionNow, nullptr);
    EXPECT_EQ (inside.auditionOld, nullptr);
    EXPECT_EQ (inside.outMeter, 0.0f);
    EXPECT_EQ (inside.inMeter, 0.0f);

    // Sounds waiting in the slots and the pending audition stay, while the auditions that were
    // playing are dropped. With auditionChanged still set, the pending one can be taken over by
    // the next render.
    EXPECT_EQ (engine.threads[1], slot);
    EXPECT_EQ (inside.activeThreads[1], slot);
    EXPECT_EQ (engine.audition, pending);
    EXPECT_TRUE (engine.auditionChanged);
    EXPECT_EQ (inside.clock, 33.0);
    EXPECT_EQ (inside.randomState, 999u);
    EXPECT_EQ (inside.dropRate, 20.0);
    EXPECT_EQ (inside.noteCounter, 9u);
    EXPECT_TRUE (inside.sustain);
    EXPECT_EQ (inside.pitchBend, 1.5f);
    EXPECT_EQ (inside.freezeFade, 0.4f);
    EXPECT_EQ (engine.recordState.load(), GrainEngine::recordRunning);
    EXPECT_EQ (engine.recordedFrames.load(), 300);
    EXPECT_EQ (engine.takeL.size(), (size_t) (48000 * 60));
}

TEST_F (GrainEngineTest, AfterAResetTheRingsOldInputIsNeverHeard)
{
    // Free LIVE drops, long, pitched up and often reversed: right after a reset they
    // reach far behind the write head, into the ring's far end.
    values[pid::source] = 1.0f;
    values[pid::keysOn] = 0.0f;
    values[pid::size] = 600.0f;
    values[pid::density] = 60.0f;
    values[pid::pitch] = 12.0f;
    values[pid::reverse] = 0.5f;
    values[pid::spray] = 1.0f;
    context.plugin = false;

    GrainEngine zeroed;   // the same engine, with its ring zeroed by hand at the reset
    zeroed.prepare (48000.0, 64);
    auto zeroedInside = TestAccess::of (zeroed);

    juce::Random random (7);
    // The outputs are compared exactly, so both engines must get the same calls in the same order.
    // The random state survives a reset, and one extra render on either side would set their drops
    // apart.
    auto renderBoth = [&] (int blocks) {
        for (int b = 0; b < blocks; ++b)
        {
            juce::AudioBuffer<float> a (2, 512), z (2, 512);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 512; ++i)
                    a.setSample (c, i, random.nextFloat() - 0.5f);
            // render() writes its output over the input, so the copy has to be made before the
            // first engine runs.
            z.makeCopyOf (a);
            engine.render (values.data(), a, context);
            zeroed.render (values.data(), z, context);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 512; ++i)
                    ASSERT_EQ (a.getSample (c, i), z.getSample (c, i)) << "block " << b << " sample " << i;
        }
    };

    // The ring holds 384000 samples. 3 s gives 281 blocks or 143872 samples, which fill part of
    // it; 9 s gives 843 blocks or 431616 samples, which go past its end.
    for (int seconds : { 3, 9 })   // a ring part-filled, then one that has wrapped
    {
        SCOPED_TRACE (seconds);
        renderBoth (seconds * 48000 / 512);

        engine.reset();
        zeroed.reset();
        std::fill (zeroedInside.liveL.begin(), zeroedInside.liveL.end(), 0.0f);
        std::fill (zeroedInside.liveR.begin(), zeroedInside.liveR.end(), 0.0f);
        // Makes sure the tested ring still holds old noise. If it were silent, the two engines
        // would agree whatever the reset did.
        EXPECT_GT (juce::FloatVectorOperations::findMaximum (inside.liveL.data(), inside.liveLength), 0.0f);

        // 4 s is 375 blocks or 192000 samples, half the ring, so old input remains in the other
        // half throughout and any read of it would show up as a difference.
        renderBoth (4 * 48000 / 512);
        EXPECT_GT (inside.grainsSpawned, 100u);
        // An ASSERT inside the lambda only leaves the lambda, so the test has to stop here by
        // itself.
        if (HasFatalFailure())
            return;
    }
}

TEST_F (GrainEngineTest, HugeFiniteInputIsHeldToARangeAndNormalInputPassesUntouched)
{
    // Every effect on, taking LIVE drops of the input: the guard must never find a NaN.
    values[pid::source] = 1.0f;
    values[pid::keysOn] = 0.0f;
    values[pid::density] = 60.0f;
    for (int id : { pid::colorOn, pid::echoOn, pid::spaceOn, pid::drive, pid::resonance, pid::echoFeedback, pid::spaceMix })
        values[(size_t) id] = 1.0f;
    context.plugin = false;

    // 3.0e38 is just under the largest float, about 3.4e38, so even doubling it overflows to
    // infinity, and so does squaring 1.0e30. The signal flips sign on every sample and the
    // channels run opposite to each other.
    for (float huge : { 1.0e30f, -1.0e30f, 3.0e38f })
    {
        SCOPED_TRACE (huge);
        for (int b = 0; b < 40; ++b)
        {
            juce::AudioBuffer<float> out (2, 512);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 512; ++i)
                    out.setSample (c, i, (i + c) % 2 == 0 ? huge : -huge);
            engine.render (values.data(), out, context);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 512; ++i)
                    ASSERT_TRUE (std::isfinite (out.getSample (c, i)));
        }
        EXPECT_GT (inside.grainsSpawned, 20u);   // never reset by the guard
        // Held at the limit, not set to zero as NaN and infinity are. The sign depends on which
        // huge value is running, so only the size is compared.
        EXPECT_EQ (std::abs (inside.inputL[0]), GrainEngine::largestInput);
    }

    // Loud but sane input reaches the engine as it is.
    for (float loud : { 0.5f, -1.0f, 16.0f, -GrainEngine::largestInput })
    {
        // The limit itself is among these levels, so a sample exactly at largestInput must pass
        // unchanged.
        renderSlice (64, loud, -loud);
        EXPECT_EQ (inside.inputL[0], loud);
        EXPECT_EQ (inside.inputR[0], -loud);
    }
}

//==============================================================================
TEST_F (GrainEngineTest, SizesFollowTheRate)
{
    // The range runs from 1 kHz to 768 kHz; a rate outside it leaves the sizes of 48 kHz.
    struct Case { double rate; double engineRate; int live; int take; int echo; };
    const Case cases[] {
        { 48000.0, 48000.0, 384000, 2880000, 192016 },
        { 192000.0, 192000.0, 1536000, 5760000, 768016 },
        { 1000.0, 1000.0, 8000, 60000, 4016 },
        { 768000.0, 768000.0, 6144000, 5760000, 3072016 },
        { 1.0e9, 48000.0, 384000, 2880000, 192016 },
        { 2.0e8, 48000.0, 384000, 2880000, 192016 },
        { 1.0e12, 48000.0, 384000, 2880000, 192016 },
        { 1.0e-300, 48000.0, 384000, 2880000, 192016 },
        { 100.0, 48000.0, 384000, 2880000, 192016 },
        { 768001.0, 48000.0, 384000, 2880000, 192016 },
        { 0.0, 48000.0, 384000, 2880000, 192016 },
        { -44100.0, 48000.0, 384000, 2880000, 192016 },
        { std::numeric_limits<double>::quiet_NaN(), 48000.0, 384000, 2880000, 192016 },
        { std::numeric_limits<double>::infinity(), 48000.0, 384000, 2880000, 192016 },
    };

    // The NaN row needs care when the range check is changed: every ordered comparison with NaN is
    // false, so a check that only rejects rates below or above the limits would let it through.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.rate);
        // A new engine for each rate, so that its sizes can't be left over from the row before.
        auto fresh = std::make_unique<GrainEngine>();
        fresh->prepare (c.rate, 512);
        const auto freshInside = TestAccess::of (*fresh);
        EXPECT_EQ (fresh->getSampleRate(), c.engineRate);
        EXPECT_EQ (freshInside.liveLength, c.live);
        EXPECT_EQ ((int) freshInside.liveL.size(), c.live);
        EXPECT_EQ ((int) fresh->takeR.size(), c.take);
        EXPECT_EQ ((int) freshInside.echo.lineR.size(), c.echo);
        EXPECT_EQ (freshInside.echo.sampleRate, c.engineRate);
        EXPECT_EQ (freshInside.space.sampleRate, c.engineRate);
        // The working buffers stay at 256 samples whatever the rate and although 512 was asked
        // for: longer blocks are rendered in pieces of that size.
        EXPECT_EQ (freshInside.dropsL.size(), 256u);
        EXPECT_EQ (freshInside.spaceInR.size(), 256u);
    }
}

TEST_F (GrainEngineTest, NewTakeSizeCancelsTheTakeButTheSameSizeKeepsIt)
{
    auto fresh = std::make_unique<GrainEngine>();
    fresh->prepare (48000.0, 512);
    fresh->takeL[10] = 0.5f;
    fresh->recordState = GrainEngine::recordFinished;
    fresh->recordedFrames = 100;

    // Only the block size changes, so the take buffers keep their 2880000 frames and a finished
    // take that hasn't been collected survives.
    fresh->prepare (48000.0, 128);
    EXPECT_EQ (fresh->recordState.load(), GrainEngine::recordFinished);
    EXPECT_EQ (fresh->recordedFrames.load(), 100);
    EXPECT_EQ (fresh->takeL[10], 0.5f);

    // The take size is now 44100 * 60 = 2646000 frames. A take made for the old buffers can't be
    // kept, so state and count go back to idle and zero together.
    fresh->prepare (44100.0, 128);
    EXPECT_EQ (fresh->recordState.load(), GrainEngine::recordIdle);
    EXPECT_EQ (fresh->recordedFrames.load(), 0);
    EXPECT_EQ (fresh->takeL.size(), (size_t) (44100 * 60));
}

TEST_F (GrainEngineTest, BeforePrepareIsSilentAndHarmless)
{
    auto unprepared = std::make_unique<GrainEngine>();
    const auto defaults = orvo::velunor::defaultValues();
    unprepared->recordCommand = GrainEngine::commandStartInput;

    for (int channels : { 1, 2 })
    {
        juce::AudioBuffer<float> buffer (channels, 300);
        for (int c = 0; c < channels; ++c)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (c), 0.5f, 300);

        // The input of 0.5 must not pass through: without prepare() there are no buffers to work
        // with, and the output is cleared.
        unprepared->render (defaults.data(), buffer, {});
        for (int c = 0; c < channels; ++c)
            EXPECT_EQ (buffer.getMagnitude (c, 0, 300), 0.0f);
    }

    // The mailbox waits for a prepared engine instead of arming a take with no buffer.
    EXPECT_EQ (unprepared->recordState.load(), GrainEngine::recordIdle);
}

TEST_F (GrainEngineTest, BrokenInputIsCleanedAndTheOutputStaysFinite)
{
    for (int channels : { 1, 2 })
    {
        juce::AudioBuffer<float> buffer (channels, 300);   // more than one sub-block
        for (int c = 0; c < channels; ++c)
        {
            auto* data = buffer.getWritePointer (c);
            for (int j = 0; j < 300; ++j)
                data[j] = (j % 3 == 0) ? std::numeric_limits<float>::quiet_NaN()
                        : (j % 3 == 1) ? std::numeric_limits<float>::infinity()
                                       : -std::numeric_limits<float>::infinity();
        }

        engine.render (values.data(), buffer, context);

        for (int c = 0; c < channels; ++c)
            for (int j = 0; j < 300; ++j)
                ASSERT_TRUE (std::isfinite (buffer.getSample (c, j))) << c << " " << j;
        // Broken samples become 0, and as no drop is born here the output is exact silence, not
        // merely finite. Infinity is therefore not treated like a huge finite sample, which is
        // held at largestInput.
        EXPECT_EQ (buffer.getMagnitude (0, 300), 0.0f);
        EXPECT_EQ (inside.inMeter, 0.0f);
        // 300 samples run as 256 and then 44, and the second piece overwrites the start of the
        // input buffers. inputR must be clean in mono too.
        for (int j = 0; j < 44; ++j)   // the last sub-block's cleaned input
        {
            EXPECT_EQ (inside.inputL[(size_t) j], 0.0f);
            EXPECT_EQ (inside.inputR[(size_t) j], 0.0f);
        }
        // A NaN stored in the ring would do its harm later, when a LIVE drop reads it, so the
        // whole ring is checked.
        for (float v : inside.liveL)
            ASSERT_TRUE (std::isfinite (v));
    }
}

TEST_F (GrainEngineTest, MetersFollowTheInput)
{
    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    // One negative sample in the right channel only: the meter must take the larger channel and
    // ignore the sign, and rise to the peak within the call.
    buffer.setSample (1, 10, -0.75f);
    engine.render (values.data(), buffer, context);
    EXPECT_FLOAT_EQ (inside.inMeter, 0.75f);

    // Silence lets the meter fall gradually: one call of 64 samples takes it to 0.75 * 0.9 =
    // 0.675.
    renderBlock();
    EXPECT_FLOAT_EQ (inside.inMeter, 0.675f);
}
