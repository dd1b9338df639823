// The fast-forward of repeated additions against the additions themselves, bit for bit:
// the phases and clocks a sleeping instance steps on waking.
#include "engine/FastForward.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <random>

using orvo::velunor::fastForward::advance;
using orvo::velunor::fastForward::Period;
using orvo::velunor::fastForward::phase;

namespace
{
    double byHand (double x, const Period& period, std::uint64_t periods, bool wrap)
    {
        auto add = [wrap] (double v, double a) {
            const double sum = v + a;
            return wrap ? sum - std::floor (sum) : sum;
        };

        for (std::uint64_t p = 0; p < periods; ++p)
        {
            for (int i = 0; i < period.count; ++i)
                x = add (x, period.step);
            if (std::fpclassify (period.last) != FP_ZERO)
                x = add (x, period.last);
        }
        return x;
    }

    void expectSameBits (double expected, double actual)
    {
        EXPECT_EQ (std::bit_cast<std::uint64_t> (expected), std::bit_cast<std::uint64_t> (actual))
            << std::hexfloat << expected << " != " << actual;
    }
}

TEST (FastForward, PhasesOfTheEffectsLandOnTheStepByStepDouble)
{
    // Modulators that run through silence, at the rates hosts use, over minutes.
    struct Case { const char* name; double hz; };
    const Case cases[] { { "SPACE CLOUD", 0.17 }, { "SPACE", 0.31 }, { "TAPE wow", 0.55 },
                         { "BUCKET wow", 0.9 }, { "flutter", 6.3 }, { "SHIMMER", 1.0 / 0.045 } };

    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message() << c.name << " at " << rate);
            const double step = c.hz / rate;
            for (const double start : { 0.0, 0.123456789, 0.5, 1.0 - step / 3.0 })
                expectSameBits (byHand (start, { step }, 3'000'000, true), phase (start, step, 3'000'000));
        }
    }
}

TEST (FastForward, RandomStepsStartsAndCountsMatchTheAdditions)
{
    // Steps with few bits round halfway in some binade (the tie rounds to even and so
    // changes its increment once); negative steps walk a phase backwards through zero
    // and a clock through zero; periods mix two steps as a block cut into calls does.
    std::mt19937_64 random (20240611);
    auto unit = [&random] { return (double) (random() >> 11) * 0x1p-53; };

    for (int round = 0; round < 3000; ++round)
    {
        const bool wrap = round % 2 == 0;
        Period period;
        period.step = std::ldexp (1.0 + unit(), -(int) (3 + random() % 24));
        if (round % 5 == 0)
            period.step = std::ldexp (std::round (std::ldexp (period.step, 40)), -40);   // few bits
        if (round % 3 == 0)
            period.step = -period.step;
        if (! wrap && round % 4 == 1)
        {
            period.count = 1 + (int) (random() % 9);
            period.last = period.step * unit();
        }

        const double start = wrap ? unit() : (unit() - 0.3) * std::ldexp (1.0, (int) (random() % 20));
        const auto count = (std::uint64_t) (random() % 60'000);

        SCOPED_TRACE (testing::Message() << std::hexfloat << "start " << start << " step " << period.step
                                         << " last " << period.last << " x" << period.count << " count " << count);
        expectSameBits (byHand (start, period, count, wrap), advance (start, period, count, wrap));
    }
}

TEST (FastForward, EdgesKeepTheirValue)
{
    EXPECT_EQ (phase (0.25, 0.001, 0), 0.25);
    EXPECT_TRUE (std::isnan (phase (NAN, 0.001, 1'000'000'000)));

    // A step too small to move the value, or none, leaves it for good; a huge count is
    // then no work, in a binade or at zero.
    EXPECT_EQ (advance (1.0e6, { 1.0e-12 }, 1ull << 60, false), 1.0e6);
    EXPECT_EQ (phase (0.0, 0.0, 1ull << 60), 0.0);

    // Steps of half a turn and more wrap every step or two: stepped one by one.
    expectSameBits (byHand (0.1, { 0.75 }, 10'001, true), phase (0.1, 0.75, 10'001));
    expectSameBits (byHand (0.1, { -1.5 }, 10'001, true), phase (0.1, -1.5, 10'001));
}
