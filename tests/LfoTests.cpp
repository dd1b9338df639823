// The three LFOs: waves at given song positions, the random waves' exact values, and how
// their offsets land on the targets.
#include "engine/Lfo.h"
#include "engine/ShoreBlend.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

using namespace orvo::velunor;

namespace
{
    /** The exact output of a random wave whose hash gave the 24-bit number m. */
    float randomValue (std::uint32_t m) { return (float) ((double) m / 8388608.0 - 1.0); }

    struct LfoTest : ::testing::Test
    {
        LfoTest()
        {
            base = defaultValues();
            for (int k = 0; k < Lfo::count; ++k)
                base[(size_t) pid::lfoOn (k)] = 0.0f;
        }

        void setLfo (int k, Lfo::Wave wave, int rate, int targetRow, float depth)
        {
            base[(size_t) pid::lfoOn (k)] = 1.0f;
            base[(size_t) pid::lfoWave (k)] = (float) wave;
            base[(size_t) pid::lfoRate (k)] = (float) rate;
            base[(size_t) pid::lfoTarget (k)] = (float) targetRow;
            base[(size_t) pid::lfoDepth (k)] = depth;
        }

        void run (double clock, int beatsPerBar = 4)
        {
            values = base;
            Lfo::apply (base.data(), values.data(), clock, beatsPerBar, outputs);
        }

        std::array<float, numParams> base {}, values {};
        float outputs[Lfo::count] {};
    };

    constexpr int rowPosition = 0, rowSize = 2, rowPitch = 6, rowPan = 10;
    constexpr int rateQuarter = 5, rateBar = 7;
}

//==============================================================================
TEST_F (LfoTest, RatesCountBeatsAndBars)
{
    const double beats[] = { 0.125, 0.25, 1.0 / 3.0, 0.5, 2.0 / 3.0, 1.0, 2.0, 4.0, 8.0, 16.0, 32.0, 64.0 };
    for (int i = 0; i < 12; ++i)
        EXPECT_DOUBLE_EQ (Lfo::beatsOf ((float) i, 4), beats[i]) << i;

    EXPECT_DOUBLE_EQ (Lfo::beatsOf (7.0f, 3), 3.0);    // 1 BAR in 3/4
    EXPECT_DOUBLE_EQ (Lfo::beatsOf (11.0f, 7), 112.0);
    EXPECT_DOUBLE_EQ (Lfo::beatsOf (-2.0f, 4), 0.125);  // held within the table
    EXPECT_DOUBLE_EQ (Lfo::beatsOf (30.0f, 4), 64.0);
}

TEST_F (LfoTest, PeriodicWavesAtGivenSongPositions)
{
    // RATE 1/4: one cycle per beat, so the fraction of the song position is the phase.
    struct Case { Lfo::Wave wave; double ppq; float value; };
    const Case cases[] = {
        { Lfo::sine, 8.0, 0.0f },   { Lfo::sine, 8.25, 1.0f },    { Lfo::sine, 3.75, -1.0f },
        { Lfo::triangle, 2.0, 0.0f }, { Lfo::triangle, 2.25, 1.0f }, { Lfo::triangle, 2.5, 0.0f }, { Lfo::triangle, 2.75, -1.0f },
        { Lfo::square, 1.0, 1.0f }, { Lfo::square, 1.49, 1.0f },  { Lfo::square, 1.5, -1.0f },   // strict at the half
        { Lfo::saw, 4.0, 1.0f },    { Lfo::saw, 4.75, -0.5f },
        { Lfo::ramp, 4.0, -1.0f },  { Lfo::ramp, 4.75, 0.5f },
        { Lfo::sine, -0.75, 1.0f },                                   // before the song starts
    };

    for (const auto& c : cases)
        EXPECT_NEAR (Lfo::valueAt ((float) c.wave, c.ppq, Lfo::beatsOf (rateQuarter, 4), Lfo::seedOf (0)), c.value, 1.0e-6f)
            << c.wave << " @ " << c.ppq;
}

TEST_F (LfoTest, RandomWavesAreExactAndRepeatWithTheSong)
{
    // The hash's 24-bit results for the three seeds, worked out by hand from its steps.
    struct Case { int lfo; std::int64_t cycle; std::uint32_t m; };
    const Case cases[] = {
        { 0, 0, 10344478 }, { 0, 1, 14680945 }, { 0, 5, 10909304 }, { 0, -1, 9913974 },
        { 1, 0, 11148898 }, { 1, 5, 2800742 },  { 1, -1, 4258845 },
        { 2, 0, 13147869 }, { 2, 1, 13970338 }, { 2, -1, 6029694 },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (Lfo::mix (c.cycle, Lfo::seedOf (c.lfo)), (float) c.m / 16777216.0f);
        EXPECT_EQ (Lfo::waveAt ((float) Lfo::random, 0.7f, c.cycle, Lfo::seedOf (c.lfo)), randomValue (c.m))
            << c.lfo << " " << c.cycle;
    }

    // 1 BAR in 3/4: cycle 5 spans beats 15..18 and holds one value throughout.
    const double bar = Lfo::beatsOf (rateBar, 3);
    for (double ppq : { 15.0, 16.2, 17.99 })
        EXPECT_EQ (Lfo::valueAt ((float) Lfo::random, ppq, bar, Lfo::seedOf (0)), randomValue (10909304)) << ppq;
    EXPECT_NE (Lfo::valueAt ((float) Lfo::random, 18.0, bar, Lfo::seedOf (0)), randomValue (10909304));
}

TEST_F (LfoTest, DriftGlidesFromThisCyclesValueToTheNext)
{
    const auto seed = Lfo::seedOf (0);   // DRIFT uses its LFO's own seed, as RANDOM does
    const float a = randomValue (10344478), b = randomValue (14680945);

    EXPECT_EQ (Lfo::waveAt ((float) Lfo::drift, 0.0f, 0, seed), a);
    EXPECT_NEAR (Lfo::waveAt ((float) Lfo::drift, 0.5f, 0, seed), 0.5f * (a + b), 1.0e-6f);
    EXPECT_NEAR (Lfo::waveAt ((float) Lfo::drift, 0.999f, 0, seed), b, 1.0e-4f);
    EXPECT_EQ (Lfo::waveAt ((float) Lfo::drift, 0.0f, 1, seed), b);   // no jump into the next cycle

    EXPECT_EQ (Lfo::waveAt (9.0f, 0.0f, 0, seed), a);   // waves past the list count as DRIFT
}

TEST_F (LfoTest, PhasesPastAnyCycleCountReadAsTheSongsStart)
{
    // A clock no cycle count can hold (a host's rate of next to nothing makes one) reads
    // as the start of the song, as one that is no number does.
    const double quarter = Lfo::beatsOf (rateQuarter, 4);
    for (const auto wave : { Lfo::sine, Lfo::random, Lfo::drift })
        for (const double clock : { 1.0e19, -1.0e19, 1.0e300, -1.0e300, std::numeric_limits<double>::quiet_NaN(),
                                    std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity() })
            EXPECT_EQ (Lfo::valueAt ((float) wave, clock, quarter, Lfo::seedOf (1)),
                       Lfo::valueAt ((float) wave, 0.0, quarter, Lfo::seedOf (1))) << wave << " @ " << clock;
}

//==============================================================================
TEST_F (LfoTest, OffsetsSwingAroundTheKnobInNormalisedSpace)
{
    base[(size_t) pid::pitch] = 0.0f;
    setLfo (0, Lfo::sine, rateQuarter, rowPitch, 1.0f);

    run (0.25);
    EXPECT_NEAR (values[(size_t) pid::pitch], 24.0f, 1.0e-4f);
    run (0.75);
    EXPECT_NEAR (values[(size_t) pid::pitch], -24.0f, 1.0e-4f);

    // A negative depth turns the wave over.
    base[(size_t) pid::lfoDepth (0)] = -0.5f;
    run (0.25);
    EXPECT_NEAR (values[(size_t) pid::pitch], -12.0f, 1.0e-4f);
}

TEST_F (LfoTest, TwoLfosOnOneTargetAddBeforeTheyAreHeld)
{
    setLfo (0, Lfo::square, rateQuarter, rowPan, 1.0f);
    setLfo (1, Lfo::saw, rateQuarter, rowPan, 1.0f);

    run (0.0);
    EXPECT_EQ (values[(size_t) pid::pan], paramSpecs()[(size_t) pid::pan].max);

    // Square +1 and ramp -1 cancel out: PAN stays exactly where it is.
    base[(size_t) pid::lfoWave (1)] = (float) Lfo::ramp;
    run (0.0);
    EXPECT_EQ (values[(size_t) pid::pan], base[(size_t) pid::pan]);
}

TEST_F (LfoTest, DepthZeroAndSwitchedOffLfosLeaveTargetsBitIdentical)
{
    // A value whose trip through SIZE's skewed travel would not come back exactly.
    float size = 100.0f;
    while (size < 2000.0f && juce::exactlyEqual (fromNormalised (pid::size, toNormalised (pid::size, size)), size))
        size += 0.37f;
    ASSERT_LT (size, 2000.0f);
    base[(size_t) pid::size] = size;

    setLfo (0, Lfo::sine, rateQuarter, rowSize, 0.0f);
    setLfo (1, Lfo::random, rateQuarter, rowPosition, 1.0f);
    base[(size_t) pid::lfoOn (1)] = 0.0f;   // off: its scope moves, its target does not

    run (0.25);
    EXPECT_EQ (std::memcmp (values.data(), base.data(), sizeof (float) * numParams), 0);
    EXPECT_NEAR (outputs[0], 1.0f, 1.0e-6f);
    EXPECT_EQ (outputs[1], randomValue (11148898));
}
