// VAIVÉN and the LFOs inside the processor: shores as undo steps and their hand-over to
// the audio side, the ferry and the tide driven by the host's transport, and the LFO
// clock.
#include "TestAccess.h"
#include "TestKit.h"
#include "processor/OrvoVelunorProcessor.h"
#include "processor/StepNames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace orvo::velunor;
using namespace testkit;

namespace
{
    struct VaivenProcessorTest : ::testing::Test
    {
        static constexpr double rate = 48000.0;
        static constexpr int blockLength = 480;   // 10 ms

        VaivenProcessorTest()
        {
            processor.setPlayHead (&playHead);
            processor.prepareToPlay (rate, blockLength);
            buffer.clear();
        }

        ~VaivenProcessorTest() override { processor.setPlayHead (nullptr); }

        void set (int index, float plain) { setPlain (*processor.params[index], plain); }

        void process (int blocks = 1)
        {
            for (int i = 0; i < blocks; ++i)
            {
                buffer.clear();
                juce::MidiBuffer midi;
                processor.processBlock (buffer, midi);
            }
        }

        void hostAt (double ppq, bool playing, double bpm = 120.0)
        {
            playHead.info->setPpqPosition (ppq);
            playHead.info->setIsPlaying (playing);
            playHead.info->setBpm (bpm);
        }

        static OrvoVelunorProcessor::Shore shoreWith (const juce::String& name, int index, float value)
        {
            OrvoVelunorProcessor::Shore s { name, defaultValues() };
            s.values[(size_t) index] = value;
            return s;
        }

        float heard (int index) const { return processor.heardValues[index].load(); }
        float ferry() const { return processor.shownFerry.load(); }

        OrvoVelunorProcessor processor;
        TestAccess::ProcessorView inside = TestAccess::of (processor);
        HostPlayHead playHead;   // the test sets its position between blocks
        juce::AudioBuffer<float> buffer { 2, blockLength };
    };
}

//==============================================================================
TEST_F (VaivenProcessorTest, ShoreChangesAreUndoStepsOnTheAudioSideToo)
{
    auto& blend = inside.shoreBlend;
    const int before = blend.generation;

    auto next = processor.shores;
    next[2] = shoreWith ("DEEP", pid::size, 1000.0f);
    processor.changeShores (next, "SHORE C");

    EXPECT_EQ (blend.generation, before + 7);
    ASSERT_TRUE (processor.shores[2].has_value());
    EXPECT_TRUE (blend.present[2]);
    EXPECT_EQ (stepDisplayName (processor.undoManager.getUndoDescription()), "SHORE C");

    ASSERT_TRUE (processor.undoManager.undo());
    EXPECT_FALSE (processor.shores[2].has_value());
    EXPECT_FALSE (blend.present[2]);
    EXPECT_EQ (blend.generation, before + 14);

    ASSERT_TRUE (processor.undoManager.redo());
    ASSERT_TRUE (processor.shores[2].has_value());
    EXPECT_EQ (processor.shores[2]->name, "DEEP");
    EXPECT_EQ (processor.shores[2]->values[(size_t) pid::size], 1000.0f);
    EXPECT_TRUE (blend.present[2]);
    EXPECT_FLOAT_EQ (blend.published[2][(size_t) pid::size], processor.params[pid::size]->convertTo0to1 (1000.0f));
}

TEST_F (VaivenProcessorTest, ShoreAIsNeverPublishedAndDamagedValuesAreCleaned)
{
    OrvoVelunorProcessor::ShoreArray next;
    next[0] = shoreWith ("A", pid::size, 1000.0f);
    next[1] = shoreWith ("B", pid::size, std::numeric_limits<float>::quiet_NaN());
    next[1]->values[(size_t) pid::pitch] = 400.0f;
    next[1]->values[(size_t) pid::spray] = -std::numeric_limits<float>::infinity();
    next[1]->values[(size_t) pid::echoType] = 77.0f;
    next[1]->values[(size_t) pid::grid] = 2.7f;
    processor.setShores (next);

    EXPECT_TRUE (processor.shores[0].has_value());   // kept, but shore A stays the knobs
    EXPECT_FALSE (inside.shoreBlend.present[0]);

    const auto& specs = paramSpecs();
    const auto& b = processor.shores[1]->values;
    EXPECT_EQ (b[(size_t) pid::size], specs[(size_t) pid::size].defaultValue);
    EXPECT_EQ (b[(size_t) pid::pitch], 24.0f);
    EXPECT_EQ (b[(size_t) pid::spray], specs[(size_t) pid::spray].defaultValue);
    EXPECT_EQ (b[(size_t) pid::echoType], specs[(size_t) pid::echoType].max);
    EXPECT_EQ (b[(size_t) pid::grid], 2.0f);   // read as GRID 2 by the engine, so stored as 2

    for (float v : inside.shoreBlend.published[1])
        EXPECT_TRUE (v >= 0.0f && v <= 1.0f);

    // Emptying everything withdraws B..H, one generation each.
    const int before = inside.shoreBlend.generation;
    processor.setShores ({});
    EXPECT_EQ (inside.shoreBlend.generation, before + 7);
    EXPECT_FALSE (inside.shoreBlend.present[1]);
}

TEST_F (VaivenProcessorTest, BlendIsHeardWhileTheKnobsStayPut)
{
    OrvoVelunorProcessor::ShoreArray next;
    next[1] = shoreWith ("B", pid::size, 1000.0f);
    next[1]->values[(size_t) pid::output] = -20.0f;   // a kept parameter
    next[1]->values[(size_t) pid::colorOn] = 1.0f;
    processor.setShores (next);

    set (pid::size, 140.0f);
    set (pid::output, 3.0f);
    set (pid::colorOn, 0.0f);
    set (pid::vaivenOn, 1.0f);
    set (pid::vaivenPos, 0.5f);
    set (pid::vaivenCrossing, 0.0f);   // CUT
    process();

    EXPECT_NEAR (heard (pid::size), 421.1f, 0.5f);
    EXPECT_EQ (heard (pid::output), processor.rawValues[pid::output]->load());
    EXPECT_EQ (heard (pid::colorOn), 1.0f);   // f = 0.5 takes the second shore's switch
    EXPECT_NEAR (processor.rawValues[pid::size]->load(), 140.0f, 0.01f);

    // A busy lock delays new shores by a block rather than waiting for them.
    {
        const juce::SpinLock::ScopedLockType busy (inside.shoreBlend.lock);
        inside.shoreBlend.present[1] = false;
        ++inside.shoreBlend.generation;
        process();
    }
    EXPECT_NEAR (heard (pid::size), 421.1f, 0.5f);
    process();
    EXPECT_NEAR (heard (pid::size), 140.0f, 0.01f);
}

TEST_F (VaivenProcessorTest, FerryGlidesOneShorePerCrossing)
{
    // Host stopped at 120 BPM: CROSSING 1 BAR is 2 s per neighbour, whatever the route.
    hostAt (0.0, false);
    set (pid::vaivenOn, 1.0f);
    set (pid::vaivenRoute, 3.0f);        // 5 SHORES
    set (pid::vaivenCrossing, 4.0f);     // 1 BAR
    set (pid::vaivenPos, 0.0f);
    process();
    EXPECT_EQ (ferry(), 0.0f);

    set (pid::vaivenPos, 1.0f);
    process (100);
    EXPECT_NEAR (ferry(), 0.125f, 1.0e-4f);
    process (100);
    EXPECT_NEAR (ferry(), 0.25f, 1.0e-4f);

    set (pid::vaivenCrossing, 2.0f);     // 1/4: 0.5 s per neighbour
    process (50);
    EXPECT_NEAR (ferry(), 0.5f, 1.0e-4f);

    set (pid::vaivenCrossing, 0.0f);     // CUT lands at once
    set (pid::vaivenPos, 0.1f);
    process();
    EXPECT_FLOAT_EQ (ferry(), 0.1f);

    // Off, the ferry and the puck follow the knobs whatever CROSSING says.
    set (pid::vaivenCrossing, 8.0f);
    set (pid::vaivenOn, 0.0f);
    set (pid::vaivenPos, 0.9f);
    set (pid::vaivenPadX, 0.3f);
    process();
    EXPECT_FLOAT_EQ (ferry(), 0.9f);
    EXPECT_FLOAT_EQ (processor.shownPuckX.load(), 0.3f);
}

TEST_F (VaivenProcessorTest, PuckGlidesAlongTheStraightLine)
{
    hostAt (0.0, false);
    set (pid::vaivenOn, 1.0f);
    set (pid::vaivenPad, 1.0f);
    set (pid::vaivenCrossing, 4.0f);   // 1 BAR: a side of the square per 2 s
    set (pid::vaivenPadX, 0.0f);
    set (pid::vaivenPadY, 0.0f);
    process();

    set (pid::vaivenPadX, 0.6f);
    set (pid::vaivenPadY, 0.8f);
    process (100);
    EXPECT_NEAR (processor.shownPuckX.load(), 0.3f, 1.0e-4f);
    EXPECT_NEAR (processor.shownPuckY.load(), 0.4f, 1.0e-4f);
    process (101);
    EXPECT_FLOAT_EQ (processor.shownPuckX.load(), 0.6f);
    EXPECT_FLOAT_EQ (processor.shownPuckY.load(), 0.8f);
}

TEST_F (VaivenProcessorTest, TideFollowsTheSongWhileTheHostPlays)
{
    set (pid::vaivenOn, 1.0f);
    set (pid::vaivenTide, 1.0f);
    set (pid::vaivenTideRate, 2.0f);    // 1 BAR = 4 beats
    set (pid::vaivenTideShape, 1.0f);   // RAMP: the ferry is the phase

    struct Step { double ppq; float ferry; };
    const Step steps[] = { { 5.0, 0.25f }, { 8.0, 0.0f }, { 1.5, 0.375f }, { 1003.0, 0.75f }, { -1.0, 0.75f } };
    for (const auto& s : steps)
    {
        hostAt (s.ppq, true);
        process();
        EXPECT_FLOAT_EQ (ferry(), s.ferry) << s.ppq;
    }

    // SINE at song position 8: at shore A.
    set (pid::vaivenTideShape, 0.0f);
    hostAt (8.0, true);
    process();
    EXPECT_NEAR (ferry(), 0.0f, 1.0e-6f);

    // Stopped, the tide runs on freely from where it stood: 10 ms at 120 BPM.
    set (pid::vaivenTideShape, 1.0f);
    hostAt (1.0, false);
    process();
    const float start = ferry();
    process (10);
    EXPECT_NEAR (ferry() - start, 0.2f / 4.0f, 1.0e-4f);
}

//==============================================================================
TEST_F (VaivenProcessorTest, LfosFollowThePlayingHostAndFreezeWhenItStops)
{
    set (pid::lfo1On, 1.0f);
    set (pid::lfo1Wave, 5.0f);     // RANDOM
    set (pid::lfo1Rate, 0.0f);     // 1/32: a new value every 1/8 beat
    set (pid::lfo2On, 1.0f);
    set (pid::lfo2Wave, 0.0f);     // SINE
    set (pid::lfo2Rate, 5.0f);     // 1/4

    hostAt (10.0, true);
    process();
    // Set to the song position, then advanced by the block: 10 ms at 120 BPM.
    EXPECT_NEAR (inside.lfoClock, 10.0 + 0.02, 1.0e-12);
    // The last slice started 448 samples in, at beat 10.01866...
    EXPECT_NEAR (processor.lfoValues[1].load(), std::sin (juce::MathConstants<double>::twoPi * (448.0 / 24000.0)), 1.0e-5);

    hostAt (10.0, false);
    process();
    const double frozen = inside.lfoClock;
    const float random = processor.lfoValues[0].load(), sine = processor.lfoValues[1].load();
    process (5);
    EXPECT_EQ (inside.lfoClock, frozen);
    EXPECT_EQ (processor.lfoValues[0].load(), random);
    EXPECT_EQ (processor.lfoValues[1].load(), sine);
}

TEST_F (VaivenProcessorTest, DepthZeroLeavesTheTargetBitIdentical)
{
    set (pid::size, 137.3f);
    const float knob = processor.rawValues[pid::size]->load();
    set (pid::lfo1On, 1.0f);
    set (pid::lfo1Target, 2.0f);   // SIZE
    set (pid::lfo1Depth, 0.0f);
    hostAt (3.3, true);
    process();
    EXPECT_EQ (heard (pid::size), knob);

    set (pid::lfo1Depth, 1.0f);
    process();
    EXPECT_NE (heard (pid::size), knob);
    EXPECT_EQ (processor.rawValues[pid::size]->load(), knob);   // the knob itself never moves
}

TEST_F (VaivenProcessorTest, LfoClockRunsOnTheEnginesBeatsAtTempo)
{
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    OrvoVelunorProcessor standalone;
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

    auto set = [&] (int index, float plain) { setPlain (*standalone.params[index], plain); };
    set (pid::tempo, 90.0f);
    set (pid::lfo1On, 1.0f);
    standalone.prepareToPlay (48000.0, 480);

    juce::AudioBuffer<float> audio (2, 480);
    juce::MidiBuffer midi;
    for (int i = 0; i < 10; ++i)
    {
        audio.clear();
        standalone.processBlock (audio, midi);
    }

    // 100 ms at 90 BPM is 0.15 beats, whatever a transport might say.
    const double lfoClock = TestAccess::of (standalone).lfoClock;
    EXPECT_EQ (lfoClock, standalone.engine.getClock());
    EXPECT_NEAR (lfoClock, 0.15, 1.0e-6);
}
