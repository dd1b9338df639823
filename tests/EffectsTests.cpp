// COLOR, ECHO and SPACE, driven over the engine's drop sum by the engine's own effect
// chain, as a render call runs it after the drops.
#include "TestAccess.h"
#include "engine/DelayLine.h"
#include "engine/GrainEngine.h"
#include "params/ParamTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

using orvo::velunor::GrainEngine;
using orvo::velunor::TestAccess;
namespace pid = orvo::velunor::pid;

namespace
{
    constexpr double effectsRate = 48000.0;
    constexpr int block = 64;

    struct Stereo
    {
        std::vector<float> l, r;

        explicit Stereo (size_t length = 0) : l (length, 0.0f), r (length, 0.0f) {}
        size_t size() const { return l.size(); }
    };

    Stereo impulse (size_t length, float height = 1.0f)
    {
        Stereo s (length);
        s.l[0] = s.r[0] = height;
        return s;
    }

    Stereo stereoNoise (size_t length, float amplitude, juce::int64 seed)
    {
        juce::Random random (seed);
        Stereo s (length);
        for (size_t i = 0; i < length; ++i)
        {
            s.l[i] = amplitude * (2.0f * random.nextFloat() - 1.0f);
            s.r[i] = amplitude * (2.0f * random.nextFloat() - 1.0f);
        }
        return s;
    }

    /** Index of the first sample of either channel whose magnitude exceeds `above`, or -1. */
    int firstSound (const Stereo& s, float above = 0.0f)
    {
        for (size_t i = 0; i < s.size(); ++i)
            if (std::abs (s.l[i]) > above || std::abs (s.r[i]) > above)
                return (int) i;
        return -1;
    }

    struct EffectsTest : ::testing::Test
    {
        EffectsTest()
        {
            engine.prepare (effectsRate, 512);
            values[(size_t) pid::colorOn] = 0.0f;
            values[(size_t) pid::echoOn] = 0.0f;
            values[(size_t) pid::spaceOn] = 0.0f;
        }

        float& value (int index) { return values[(size_t) index]; }

        /** COLOR and the effect path over one sub-block; the drops after the wet sum
            was added land in `out`. */
        void processBlock (const Stereo& in, Stereo& out, size_t start, int n)
        {
            std::copy_n (in.l.begin() + (std::ptrdiff_t) start, n, inside.dropsL.begin());
            std::copy_n (in.r.begin() + (std::ptrdiff_t) start, n, inside.dropsR.begin());

            inside.schedule.bpm = tempo;
            TestAccess::runEffectStages (engine, values.data(), n);

            std::copy_n (inside.dropsL.begin(), n, out.l.begin() + (std::ptrdiff_t) start);
            std::copy_n (inside.dropsR.begin(), n, out.r.begin() + (std::ptrdiff_t) start);
        }

        Stereo process (const Stereo& in)
        {
            Stereo out (in.size());
            for (size_t start = 0; start < in.size(); start += block)
                processBlock (in, out, start, (int) std::min<size_t> (block, in.size() - start));
            return out;
        }

        std::unique_ptr<GrainEngine> enginePtr = std::make_unique<GrainEngine>();
        GrainEngine& engine = *enginePtr;
        TestAccess::EngineView inside = TestAccess::of (engine);
        std::array<float, orvo::velunor::numParams> values = orvo::velunor::defaultValues();
        double tempo = 120.0;
    };

    double rms (const std::vector<float>& v, size_t from)
    {
        double sum = 0.0;
        for (size_t i = from; i < v.size(); ++i)
            sum += (double) v[i] * v[i];
        return std::sqrt (sum / (double) (v.size() - from));
    }
}

//==============================================================================
TEST_F (EffectsTest, EffectsOffOrAtMixZeroLeaveTheDropsAsTheyAre)
{
    struct Case
    {
        const char* name;
        bool echo, space;
        int echoType, spaceType;
    };

    const Case cases[] {
        { "all off", false, false, 0, 0 },
        { "ECHO TAPE at mix 0", true, false, 0, 0 },
        { "ECHO REVERSE at mix 0", true, false, 3, 0 },
        { "SPACE HALL at mix 0", false, true, 0, 0 },
        { "SPACE SHIMMER at mix 0", false, true, 0, 4 },
        { "both at mix 0", true, true, 2, 3 },
    };

    const auto in = stereoNoise (9600, 0.5f, 7);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        engine.reset();
        value (pid::echoOn) = c.echo ? 1.0f : 0.0f;
        value (pid::spaceOn) = c.space ? 1.0f : 0.0f;
        value (pid::echoType) = (float) c.echoType;
        value (pid::spaceType) = (float) c.spaceType;
        value (pid::echoMix) = 0.0f;
        value (pid::spaceMix) = 0.0f;
        value (pid::echoFeedback) = 1.0f;

        const auto out = process (in);
        EXPECT_EQ (out.l, in.l);
        EXPECT_EQ (out.r, in.r);
    }
}

//==============================================================================
TEST_F (EffectsTest, ColorOffPassesTheDropsWhateverItsKnobs)
{
    value (pid::tone) = 200.0f;
    value (pid::resonance) = 1.0f;
    value (pid::drive) = 1.0f;
    value (pid::bits) = 1.0f;

    const auto in = stereoNoise (2048, 0.8f, 3);
    const auto out = process (in);
    EXPECT_EQ (out.l, in.l);
    EXPECT_EQ (out.r, in.r);
}

TEST_F (EffectsTest, ToneLowPassSnapsAfterPrepareAndGlidesAfterwards)
{
    value (pid::colorOn) = 1.0f;
    value (pid::tone) = 200.0f;
    value (pid::resonance) = 0.0f;
    value (pid::drive) = 0.0f;
    value (pid::bits) = 0.0f;

    Stereo sine (4800);
    for (size_t i = 0; i < sine.size(); ++i)
        sine.l[i] = sine.r[i] = 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * 5000.0 * (double) i / effectsRate);

    // The first block already filters at 200 Hz: no glide down from the default tone.
    Stereo out (sine.size());
    processBlock (sine, out, 0, block);
    EXPECT_EQ (inside.color.toneSmoothed, 200.0f);

    for (size_t start = block; start < sine.size(); start += block)
        processBlock (sine, out, start, block);

    // Past the filter's first 10 ms the 5 kHz sine is more than 50 dB down.
    const double ratio = rms (out.l, 480) / rms (sine.l, 480);
    EXPECT_LT (20.0 * std::log10 (ratio), -50.0);
    EXPECT_EQ (out.l, out.r);

    // A later jump glides with a 20 ms time constant instead.
    value (pid::tone) = 20000.0f;
    processBlock (sine, out, 0, block);
    const float expected = 200.0f + 19800.0f * (1.0f - std::exp (-64.0f / 960.0f));
    EXPECT_NEAR (inside.color.toneSmoothed, expected, 0.5f);
}

TEST_F (EffectsTest, DriveAndBitReduction)
{
    value (pid::colorOn) = 1.0f;
    value (pid::tone) = 20000.0f;
    value (pid::resonance) = 0.0f;

    // DRIVE 1: 0.5 stays 0.5, 1 comes out at 0.5 tanh 8 / tanh 4; the low-pass passes DC.
    value (pid::drive) = 1.0f;
    value (pid::bits) = 0.0f;
    Stereo level (4096);
    std::fill (level.l.begin(), level.l.end(), 0.5f);
    std::fill (level.r.begin(), level.r.end(), 1.0f);
    auto out = process (level);
    EXPECT_NEAR (out.l.back(), 0.5f, 1e-5f);
    EXPECT_NEAR (out.r.back(), 0.5f * std::tanh (8.0f) / std::tanh (4.0f), 1e-5f);

    // BITS 1: steps of 2^-3.5, a new value every 15 samples, while the filter keeps
    // following the ramp in between.
    engine.reset();
    value (pid::drive) = 0.0f;
    value (pid::bits) = 1.0f;
    Stereo ramp (1500);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp.l[i] = ramp.r[i] = -0.9f + 1.8f * (float) i / (float) ramp.size();
    out = process (ramp);

    const float levels = std::exp2 (3.5f);
    int changes = 0;
    for (size_t i = 1; i < out.size(); ++i)
    {
        const float steps = out.l[i] * levels;
        ASSERT_NEAR (steps, std::round (steps), 1e-3f) << i;
        if (std::not_equal_to<float>() (out.l[i], out.l[i - 1]))
        {
            ASSERT_EQ ((i + 1) % 15, 0u) << i;     // the counter reaches 15 on every 15th sample
            ++changes;
        }
    }
    EXPECT_GT (changes, 10);
}

//==============================================================================
TEST_F (EffectsTest, EchoQuarterAtOneTwentyLagsAndPingPongs)
{
    value (pid::echoOn) = 1.0f;
    value (pid::echoType) = 0.0f;       // TAPE
    value (pid::echoTime) = 5.0f;       // 1/4
    value (pid::echoWow) = 0.0f;
    value (pid::echoFeedback) = 0.8f;
    value (pid::echoMix) = 1.0f;

    const auto out = process (impulse (72000 + 512));
    EXPECT_EQ (inside.echo.delay, 24000.0);

    // The drops enter the left line in mono; the first echo is heard on the left after
    // one delay, exactly, the second on the right after two.
    for (int i = 1; i < 24000; ++i)
        ASSERT_EQ (out.l[(size_t) i], 0.0f) << i;
    EXPECT_FLOAT_EQ (out.l[24000], 1.0f);
    for (int i = 24001; i < 72000; ++i)
        ASSERT_EQ (out.l[(size_t) i], 0.0f) << i;

    for (int i = 1; i < 48000; ++i)
        ASSERT_EQ (out.r[(size_t) i], 0.0f) << i;
    EXPECT_NE (out.r[48000], 0.0f);

    // The third comes back on the left.
    EXPECT_NE (out.l[72000], 0.0f);
}

TEST_F (EffectsTest, ReverseEchoPlaysThePastBackwardsAtNormalSpeed)
{
    value (pid::echoOn) = 1.0f;
    value (pid::echoType) = 3.0f;       // REVERSE
    value (pid::echoTime) = 5.0f;       // 1/4 at 120 BPM: windows of 24000 samples
    value (pid::echoFeedback) = 0.0f;
    value (pid::echoMix) = 1.0f;

    // A loud pulse, then a soft one 200 samples later.
    Stereo in (30000);
    for (int i = 0; i < 8; ++i)
    {
        in.l[(size_t) i] = in.r[(size_t) i] = 1.0f;
        in.l[(size_t) (200 + i)] = in.r[(size_t) (200 + i)] = 0.5f;
    }
    auto out = process (in);
    for (size_t i = 0; i < 208; ++i)
        out.l[i] -= in.l[i];

    auto firstAbove = [&] (size_t from) {
        for (size_t i = from; i < out.size(); ++i)
            if (std::abs (out.l[i]) > 0.1f)
                return i;
        return out.size();
    };
    auto peak = [&] (size_t from) {
        float p = 0.0f;
        for (size_t i = from; i < from + 12 && i < out.size(); ++i)
            p = std::max (p, std::abs (out.l[i]));
        return p;
    };

    // The soft pulse comes back first, the loud one 200 samples after it.
    const size_t soft = firstAbove (208);
    ASSERT_LT (soft, out.size());
    const size_t loud = firstAbove (soft + 20);
    ASSERT_LT (loud, out.size());
    EXPECT_NEAR ((double) loud - (double) soft, 200.0, 2.0);
    EXPECT_NEAR (peak (loud) / peak (soft), 2.0f, 0.1f);
}

TEST_F (EffectsTest, EchoDelayIsCutToTheLine)
{
    value (pid::echoOn) = 1.0f;
    value (pid::echoTime) = 7.0f;       // 1/2
    tempo = 40.0;                       // 3 s

    const int line = (int) inside.echo.lineL.size();
    EXPECT_EQ (line, 192016);

    struct Case { int type; double delay; };
    for (const auto c : { Case { 0, 144000.0 }, Case { 1, 144000.0 }, Case { 2, 144000.0 }, Case { 3, 96000.0 } })
    {
        SCOPED_TRACE (c.type);
        value (pid::echoType) = (float) c.type;
        process (Stereo (block));
        EXPECT_EQ (inside.echo.delay, c.delay);
    }
}

TEST_F (EffectsTest, EchoTypeChangeOrRestartSilencesTheTail)
{
    value (pid::echoOn) = 1.0f;
    value (pid::echoTime) = 0.0f;       // 1/16: 6000 samples at 120 BPM
    value (pid::echoFeedback) = 1.0f;
    value (pid::echoMix) = 1.0f;

    enum How { typeChange, offAndOn, engineReset };

    struct Case
    {
        const char* name;
        int from, to;
        How how;
    };

    const Case cases[] {
        { "TAPE to BUCKET", 0, 2, typeChange },
        { "REVERSE to DIGITAL", 3, 1, typeChange },
        { "DIGITAL off and on", 1, 1, offAndOn },
        { "BUCKET through a reset", 2, 2, engineReset },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        value (pid::echoType) = (float) c.from;
        process (Stereo (block));
        const auto tail = process (impulse (30000));
        ASSERT_GT (rms (tail.l, 24000) + rms (tail.r, 24000), 1e-5);

        if (c.how == offAndOn)
        {
            value (pid::echoOn) = 0.0f;
            process (Stereo (block));
            value (pid::echoOn) = 1.0f;
        }
        else if (c.how == engineReset)
        {
            engine.reset();
        }
        value (pid::echoType) = (float) c.to;
        EXPECT_EQ (firstSound (process (Stereo (5900))), -1);
    }
}

//==============================================================================
TEST_F (EffectsTest, SpaceLinesAtFortyEightKilohertz)
{
    const auto& s = inside.space;
    EXPECT_EQ (s.predelayLine.size(), 12488u);
    const std::array<size_t, 4> diffusers { 229, 172, 611, 447 };
    for (size_t d = 0; d < diffusers.size(); ++d)
        EXPECT_EQ (s.diffusers[d].size(), diffusers[d]) << d;

    const std::array<size_t, 8> lines { 3200, 3981, 4404, 4678, 5692, 6304, 7234, 7783 };
    for (size_t k = 0; k < lines.size(); ++k)
        EXPECT_EQ (s.lines[k].size(), lines[k]) << k;
    EXPECT_EQ (s.shimmerLine.size(), 4808u);
}

TEST_F (EffectsTest, SpacePredelayAndShortestLineLeaveTheStartUntouched)
{
    value (pid::spaceOn) = 1.0f;
    value (pid::spaceMix) = 1.0f;
    value (pid::spaceSize) = 0.5f;      // where the size glide starts: the scale holds still

    constexpr double offsets[6] { 0.4, 0.22, 0.35, 0.18, 0.6, 0.8 };
    constexpr double spans[6] { 1.8, 0.55, 0.75, 0.3, 1.55, 1.4 };
    constexpr int predelay = 576;       // 12 ms

    for (int type = 0; type < 6; ++type)
    {
        SCOPED_TRACE (type);
        value (pid::spaceType) = (float) type;
        const auto in = impulse (6000);
        const auto out = process (in);

        // Nothing comes back before the impulse has crossed the predelay and the
        // shortest network line (less the modulation swing); then it does.
        const double shortest = 29.7 * (offsets[type] + spans[type] * 0.5) * effectsRate / 1000.0;
        const int earliest = predelay + (int) shortest - 40;
        for (int i = 0; i < earliest; ++i)
        {
            ASSERT_EQ (out.l[(size_t) i], in.l[(size_t) i]) << i;
            ASSERT_EQ (out.r[(size_t) i], in.r[(size_t) i]) << i;
        }

        auto wet = out;
        wet.l[0] -= 1.0f;
        wet.r[0] -= 1.0f;
        const int first = firstSound (wet);
        EXPECT_GE (first, earliest);
        EXPECT_LE (first, predelay + (int) shortest + 40);
    }
}

TEST_F (EffectsTest, DecayIsHeldWithinTheTypesRange)
{
    value (pid::spaceOn) = 1.0f;
    value (pid::spaceMix) = 1.0f;
    value (pid::spaceSize) = 0.5f;      // where the size glide rests, so every render starts alike

    struct Case
    {
        const char* name;
        int type;
        float decay, same, different;
    };

    const Case cases[] {
        { "ROOM stops at 2.5 s", 1, 20.0f, 2.5f, 2.0f },
        { "SPRING stops at 6 s", 3, 20.0f, 6.0f, 5.0f },
        { "0.1 s counts as 0.2 s", 0, 0.1f, 0.2f, 0.3f },
    };

    const auto in = stereoNoise (2000, 0.5f, 11);
    Stereo input (24000);
    std::copy (in.l.begin(), in.l.end(), input.l.begin());
    std::copy (in.r.begin(), in.r.end(), input.r.begin());

    auto renderWith = [&] (int type, float decay)
    {
        engine.reset();
        value (pid::spaceType) = (float) type;
        value (pid::spaceDecay) = decay;
        return process (input);
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto capped = renderWith (c.type, c.decay);
        const auto same = renderWith (c.type, c.same);
        const auto different = renderWith (c.type, c.different);
        EXPECT_EQ (capped.l, same.l);
        EXPECT_EQ (capped.r, same.r);
        EXPECT_NE (capped.l, different.l);
    }
}

TEST_F (EffectsTest, SpaceTypeChangeOrResetRestartsFromSilence)
{
    value (pid::spaceOn) = 1.0f;
    value (pid::spaceMix) = 1.0f;
    value (pid::spaceDecay) = 20.0f;
    value (pid::spaceType) = 0.0f;

    auto tail = process (impulse (12000));
    ASSERT_GT (rms (tail.l, 10000), 1e-5);
    value (pid::spaceType) = 5.0f;
    EXPECT_EQ (firstSound (process (Stereo (2000))), -1);

    tail = process (impulse (12000));
    ASSERT_GT (rms (tail.l, 10000), 1e-5);
    engine.reset();
    EXPECT_EQ (firstSound (process (Stereo (2000))), -1);
}

TEST_F (EffectsTest, SpaceSizeGlidesWithATwoHertzPole)
{
    value (pid::spaceOn) = 1.0f;
    value (pid::spaceSize) = 1.0f;
    ASSERT_EQ (inside.space.sizeSmoothed, 0.5f);

    // One time constant of a 2 Hz one-pole is about 80 ms.
    process (Stereo ((size_t) (effectsRate / (juce::MathConstants<double>::twoPi * 2.0))));
    EXPECT_NEAR (inside.space.sizeSmoothed, 0.5f + 0.5f * (1.0f - std::exp (-1.0f)), 0.005f);
}

//==============================================================================
TEST_F (EffectsTest, HotInputAtFullFeedbackStaysFinite)
{
    value (pid::colorOn) = 1.0f;
    value (pid::tone) = 20000.0f;
    value (pid::resonance) = 1.0f;
    value (pid::drive) = 1.0f;
    value (pid::bits) = 0.0f;
    value (pid::echoOn) = 1.0f;
    value (pid::echoTime) = 0.0f;
    value (pid::echoFeedback) = 1.0f;
    value (pid::echoWow) = 1.0f;
    value (pid::echoMix) = 1.0f;
    value (pid::spaceOn) = 1.0f;
    value (pid::spaceSize) = 1.0f;
    value (pid::spaceDecay) = 20.0f;
    value (pid::spaceMix) = 1.0f;

    auto in = stereoNoise (48000, 4.0f, 5);
    in.l.resize (96000, 0.0f);
    in.r.resize (96000, 0.0f);

    for (int echoType = 0; echoType < 4; ++echoType)
        for (int spaceType = 0; spaceType < 6; ++spaceType)
        {
            SCOPED_TRACE (testing::Message() << "echo " << echoType << ", space " << spaceType);
            value (pid::echoType) = (float) echoType;
            value (pid::spaceType) = (float) spaceType;
            const auto out = process (in);
            float peak = 0.0f;
            for (size_t i = 0; i < out.size(); ++i)
            {
                ASSERT_TRUE (std::isfinite (out.l[i]) && std::isfinite (out.r[i])) << i;
                peak = std::max ({ peak, std::abs (out.l[i]), std::abs (out.r[i]) });
            }
            EXPECT_LT (peak, 100.0f);
        }
}

TEST_F (EffectsTest, ADyingTailEndsInTrueSilenceWithoutSubnormals)
{
    // Checked without flush-to-zero, as a host that forgot to switch it on would run.
    value (pid::echoOn) = 1.0f;
    value (pid::echoTime) = 0.0f;       // 1/16 at 480 BPM: many passes a second
    value (pid::echoFeedback) = 1.0f;
    value (pid::echoMix) = 1.0f;
    value (pid::spaceOn) = 1.0f;
    value (pid::spaceDecay) = 20.0f;
    value (pid::spaceMix) = 1.0f;
    tempo = 480.0;

    auto subnormal = [] (float x) { return std::fpclassify (x) == FP_SUBNORMAL; };
    auto lineState = [&] (const std::vector<float>& line, bool& anySound)
    {
        for (const float x : line)
        {
            if (subnormal (x))
                return false;
            anySound = anySound || std::fpclassify (x) != FP_ZERO;
        }
        return true;
    };

    struct Case { int echoType, spaceType; };
    for (const auto c : { Case { 0, 0 }, Case { 1, 5 }, Case { 2, 3 }, Case { 3, 4 } })
    {
        SCOPED_TRACE (testing::Message() << "echo " << c.echoType << ", space " << c.spaceType);
        value (pid::echoType) = (float) c.echoType;
        value (pid::spaceType) = (float) c.spaceType;

        // A faint start, so that the tail reaches the bottom within a bounded time.
        process (impulse (block, 1.0e-18f));

        const Stereo silence (4800);
        bool silent = false;
        for (int tenth = 0; tenth < 600 && ! silent; ++tenth)
        {
            const auto out = process (silence);
            for (size_t i = 0; i < out.size(); ++i)
                ASSERT_FALSE (subnormal (out.l[i]) || subnormal (out.r[i])) << tenth << ", " << i;

            bool sound = false;
            ASSERT_TRUE (lineState (inside.echo.lineL, sound) && lineState (inside.echo.lineR, sound)) << tenth;
            for (const auto& line : inside.space.lines)
                ASSERT_TRUE (lineState (line, sound)) << tenth;
            for (const auto& line : inside.space.diffusers)
                ASSERT_TRUE (lineState (line, sound)) << tenth;
            ASSERT_TRUE (lineState (inside.space.shimmerLine, sound)) << tenth;
            silent = ! sound && firstSound (out) < 0;
        }
        EXPECT_TRUE (silent);
    }
}

//==============================================================================
TEST_F (EffectsTest, ToneIsHeldWithinItsRangeAndBelowTheRatesLimit)
{
    value (pid::colorOn) = 1.0f;
    value (pid::resonance) = 0.5f;
    value (pid::drive) = 0.0f;
    value (pid::bits) = 0.0f;

    struct Case
    {
        const char* name;
        double sampleRate;
        float tone, heardAs;
    };

    const Case cases[] {
        { "below the range", 48000.0, 50.0f, 200.0f },
        { "above the range", 48000.0, 30000.0f, 20000.0f },
        { "20 kHz at 44.1 kHz", 44100.0, 20000.0f, 19845.0f },
    };

    const auto in = stereoNoise (2048, 0.5f, 13);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        engine.prepare (c.sampleRate, 512);
        value (pid::tone) = c.tone;
        const auto out = process (in);

        engine.reset();
        value (pid::tone) = c.heardAs;
        const auto same = process (in);
        EXPECT_EQ (out.l, same.l);
        EXPECT_EQ (out.r, same.r);
    }
}

TEST_F (EffectsTest, ColorFollowsTheDrivenResonantLowPass)
{
    value (pid::colorOn) = 1.0f;
    value (pid::tone) = 3000.0f;
    value (pid::resonance) = 0.7f;
    value (pid::drive) = 0.5f;
    value (pid::bits) = 0.0f;

    const auto in = stereoNoise (4096, 0.8f, 17);
    const auto out = process (in);

    // The same chain in double: tanh drive normalised at 0.5, then the trapezoidal
    // state-variable low-pass with damping 2 - 1.85 RESONANCE.
    const double g = std::tan (juce::MathConstants<double>::pi * 3000.0 / effectsRate);
    const double k = 2.0 - 1.85 * (double) 0.7f;
    const double a1 = 1.0 / (1.0 + g * (g + k));
    const double driveGain = 1.0 + 7.0 * 0.5;
    const double driveNorm = 0.5 / std::tanh (0.5 * driveGain);

    double s1 = 0.0, s2 = 0.0;
    for (size_t i = 0; i < in.size(); ++i)
    {
        const double x = std::tanh ((double) in.l[i] * driveGain) * driveNorm;
        const double band = (s1 + g * (x - s2)) * a1;
        const double low = s2 + g * band;
        s1 = 2.0 * band - s1;
        s2 = 2.0 * low - s2;
        ASSERT_NEAR (out.l[i], low, 1e-4) << i;
    }
}

TEST_F (EffectsTest, FractionalHoldAlternatesBetweenItsNeighbours)
{
    value (pid::colorOn) = 1.0f;
    value (pid::tone) = 20000.0f;
    value (pid::resonance) = 0.0f;
    value (pid::drive) = 0.0f;
    value (pid::bits) = 0.5f;           // hold 1 + 14 x 0.25 = 4.5 samples

    Stereo ramp (64);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp.l[i] = ramp.r[i] = -0.5f + 0.02f * (float) i;
    const auto out = process (ramp);

    // A new value after 5 samples, then 4, then 5 ...
    std::vector<size_t> takes;
    for (size_t i = 1; i < out.size(); ++i)
        if (std::not_equal_to<float>() (out.l[i], out.l[i - 1]))
            takes.push_back (i);
    EXPECT_EQ (takes, (std::vector<size_t> { 4, 8, 13, 17, 22, 26, 31, 35, 40, 44, 49, 53, 58, 62 }));
}

//==============================================================================
TEST_F (EffectsTest, FirstEchoesCarryEachTypesFeedbackFilters)
{
    value (pid::echoOn) = 1.0f;
    value (pid::echoTime) = 5.0f;       // 1/4 at 120 BPM: 24000 samples
    value (pid::echoWow) = 0.0f;
    value (pid::echoFeedback) = 0.8f;
    value (pid::echoMix) = 1.0f;

    /** One side's feedback filters in double: low-pass (twice for BUCKET), then the
        difference to a second low-pass, a high-pass. */
    struct Filters
    {
        double a, b;
        bool twoPoles;
        double low = 0.0, low2 = 0.0, high = 0.0;

        double operator() (double y)
        {
            low += (y - low) * (1.0 - a);
            double s = low;
            if (twoPoles)
            {
                low2 += (s - low2) * (1.0 - a);
                s = low2;
            }
            high += (s - high) * (1.0 - b);
            return s - high;
        }
    };

    auto pole = [] (double hz) { return std::exp (-juce::MathConstants<double>::twoPi * hz / effectsRate); };
    auto soft = [] (double v, double drive) {
        const double z = std::clamp (v * drive, -3.0, 3.0);
        return z * (27.0 + z * z) / (27.0 + 9.0 * z * z) / drive;
    };

    struct Case
    {
        const char* name;
        int type;
        double lowHz, highHz;
        bool twoPoles;
        double drive;                   // 0: DIGITAL's hard clip
    };

    const Case cases[] {
        { "TAPE", 0, 4500.0, 90.0, false, 1.1 },
        { "DIGITAL", 1, 4500.0, 30.0, false, 0.0 },
        { "BUCKET", 2, 3000.0, 140.0, true, 1.8 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        engine.reset();
        value (pid::echoType) = (float) c.type;
        const auto out = process (impulse (48000 + 64));

        Filters left { pole (c.lowHz), pole (c.highHz), c.twoPoles };
        Filters right = left;
        const double hLeft = left (1.0);
        const double v = 0.8 * hLeft;
        const double fedBack = c.drive > 0.0 ? soft (v, c.drive) : std::clamp (v, -2.0, 2.0);

        // The first echo is the delay read, except BUCKET's, which is heard through its
        // filters; the right line holds the left side's feedback value.
        const bool bucket = c.type == 2;
        EXPECT_NEAR (out.l[24000], bucket ? hLeft : 1.0, 1e-6);
        EXPECT_NEAR (out.r[48000], bucket ? right (fedBack) : fedBack, 1e-6);
    }
}

TEST_F (EffectsTest, FeedbackNeverPassesItsTypesCeiling)
{
    value (pid::echoOn) = 1.0f;
    value (pid::echoTime) = 0.0f;       // 1/16: 6000 samples at 120 BPM
    value (pid::echoFeedback) = 1.0f;
    value (pid::echoMix) = 1.0f;

    struct Case { const char* name; int type; float ceiling; };
    const Case cases[] {
        { "TAPE", 0, 1.0f / 1.1f },
        { "DIGITAL", 1, 2.0f },
        { "BUCKET", 2, 1.0f / 1.8f },
        { "REVERSE", 3, 1.0f / 1.1f },
    };

    const auto in = stereoNoise (12000, 50.0f, 19);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        engine.reset();
        value (pid::echoType) = (float) c.type;
        process (in);

        // The right line holds nothing but the left side's feedback values. The soft
        // curve peaks where it is flat, so single precision may land a hair above it.
        float peak = 0.0f;
        for (const float x : inside.echo.lineR)
            peak = std::max (peak, std::abs (x));
        EXPECT_LE (peak, c.ceiling * (1.0f + 1.0e-6f));
        EXPECT_GT (peak, 0.99f * c.ceiling);
    }
}

//==============================================================================
TEST_F (EffectsTest, SpaceFirstReflectionCarriesTheNetworksGains)
{
    value (pid::spaceOn) = 1.0f;
    value (pid::spaceType) = 0.0f;      // HALL
    value (pid::spaceSize) = 0.5f;      // where the size glide rests: scale 0.4 + 1.8 x 0.5
    value (pid::spaceDecay) = 1.0f;
    value (pid::spaceMix) = 1.0f;

    const auto out = process (impulse (3000));

    // The impulse leaves the 12 ms predelay at 576, passes the four diffusers' direct
    // paths (-g each), enters line 1 with sign -1 at 0.35, and is read back 37.1 ms x
    // scale later between two samples; the damping low-pass (c = 0.6175) and the decay
    // gain follow, and the right output takes 0.3 of it. Line 1 is the first heard on
    // the right; nothing reaches that side before.
    const double scale = 0.4 + 1.8 * 0.5;
    const double delay = 37.1 * scale * effectsRate / 1000.0;
    const double written = -0.35 * std::pow ((double) 0.65f, 4.0);
    const int first = 576 + (int) delay;
    const double f = (double) first - delay - 575.0;
    const double c = (double) 0.6175f;
    const double gain = std::pow (10.0, -3.0 * delay / effectsRate);

    for (int i = 1; i < first; ++i)
        ASSERT_EQ (out.r[(size_t) i], 0.0f) << i;

    const double damp1 = c * f * written;
    const double damp2 = damp1 + ((1.0 - f) * written - damp1) * c;
    EXPECT_NEAR (out.r[(size_t) first], 0.3 * gain * damp1, 1e-6 * std::abs (damp1));
    EXPECT_NEAR (out.r[(size_t) first + 1], 0.3 * gain * damp2, 1e-6 * std::abs (damp2));
}

//==============================================================================
// The ring under ECHO and SPACE, against a plain history of what was pushed since the
// restart: older values, left in the slots by a restart, must read as silence, and
// pushZeros() must land where as many pushes of zero would, however far it wraps. Two
// lines of different lengths restart together, as a stage's lines do: the shorter one
// must read whole once it has wrapped, while the group's count still climbs.
TEST (DelayLineTest, ReadsWhatWasPushedSinceTheRestart)
{
    using orvo::velunor::DelayLine;

    for (const int length : { 1, 3, 16 })
    {
        juce::Random random (length);
        DelayLine line, longer;
        DelayLine::Group group { line, longer };
        const int longest = 2 * length + 5;
        line.setLength (length);
        longer.setLength (longest);
        for (int i = 0; i < 2 * longest + 1; ++i)
        {
            line.push (99.0f);      // a stale tail that the restart must hide
            longer.push (99.0f);
        }
        group.restart();

        std::vector<float> history;
        auto expected = [&history] (int d) { return d <= (int) history.size() ? history[history.size() - (size_t) d] : 0.0f; };

        for (int step = 0; step < 60; ++step)
        {
            if (random.nextInt (3) != 0)
            {
                const auto x = (float) (step + 1) * (random.nextBool() ? 1.0f : -1.0f);
                line.push (x);
                longer.push (x);
                group.step();
                history.push_back (x);
            }
            else
            {
                // Sometimes the caller knows that the newest samples hold zero already.
                int quiet = 0;
                while (quiet < (int) history.size() && juce::exactlyEqual (history[history.size() - 1 - (size_t) quiet], 0.0f))
                    ++quiet;
                const int n = random.nextInt (3 * length + 1);
                const int known = random.nextBool() ? quiet : 0;
                line.pushZeros (n, known);
                longer.pushZeros (n, known);
                group.skip (n);
                history.insert (history.end(), (size_t) n, 0.0f);
            }

            ASSERT_EQ (group.count(), std::min (longest, (int) history.size())) << length << " step " << step;
            for (const auto* read : { &line, &longer })
            {
                const int slots = read->length();
                for (int d = 1; d <= slots; ++d)
                    ASSERT_EQ (group.tap (*read, d), expected (d)) << slots << " step " << step << " distance " << d;
                ASSERT_EQ (group.oldest (*read), expected (slots)) << slots << " step " << step;
                for (int d = 1; d < slots; ++d)
                {
                    const float older = expected (d + 1), newer = expected (d);
                    ASSERT_EQ (group.readLinear (*read, d + 0.75), older + 0.25f * (newer - older)) << slots << " step " << step;
                }
            }
        }
    }
}

// Both reads through a ramp (the value pushed d samples ago is count - d) give the ramp
// back between its samples, wherever the head stands: a slot taken on the wrong side of
// the wrap would break it.
TEST (DelayLineTest, InterpolatedReadsFollowARampAcrossTheWrap)
{
    using orvo::velunor::DelayLine;

    constexpr int length = 16;
    for (const int count : { length, length + 5, 3 * length - 1 })
    {
        DelayLine line;
        DelayLine::Group group { line };
        line.setLength (length);
        group.restart();
        for (int i = 0; i < count; ++i)
        {
            line.push ((float) i);
            group.step();
        }

        for (double d = 1.5; d < length; d += 0.5)
            EXPECT_EQ (group.readLinear (line, d), (float) (count - d)) << count << " distance " << d;
        for (double d = 2.0; d <= length - 2; d += 0.5)
            EXPECT_EQ (group.readHermite (line, line.around (d)), (float) (count - d)) << count << " distance " << d;
    }
}
