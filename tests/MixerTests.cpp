// The end of the chain: MIXER, the audition of MAP sounds, take writing, the limiter and
// the guard against a broken state.

#include "EngineTestKit.h"
#include "engine/Sample.h"

using namespace enginetest;

namespace
{
    struct MixerTest : EngineFixture
    {
        /** Feeds the mixer one flat stereo drop (L 0.3, R 0.1) in the steady middle of
            its GLASS shape, and no births, so each knob's effect on it can be read off. */
        void feedFlatDrop()
        {
            noBirths();
            setSlot (0, makeConstant (1000, 0.3f, 0.1f));
        }

        /** Renders numSamples of the flat drop placed anew. */
        juce::AudioBuffer<float> renderDrop (int numSamples)
        {
            auto& g = placeDrop (0, 0, 0.0, 1.0, 1 << 20);
            g.shape = 3;
            g.age = 1 << 16;

            juce::AudioBuffer<float> out (2, numSamples);
            for (int start = 0; start < numSamples; start += 64)
            {
                const auto slice = renderSlice (64);
                for (int c = 0; c < 2; ++c)
                    out.copyFrom (c, start, slice, c, 0, 64);
            }
            return out;
        }
    };
}

//==============================================================================
TEST_F (MixerTest, DryInputPassesTheLimiter)
{
    // KEYS on and no key: no drops, only the input through DRY at MIX 0.
    values[pid::mix] = 0.0f;
    values[pid::dryOn] = 1.0f;

    struct Case { float in; float out; };
    const Case cases[] {
        { 0.5f, 0.5f },
        { 0.89f, 0.89f },
        { 1.0f, 0.973775f },
        { -1.0f, -0.973775f },
        { 4.0f, 1.0f },         // the tanh curve has reached the ceiling in floats
        { 1.0e30f, 1.0f },
    };

    for (const auto& c : cases)
    {
        const auto out = renderSlice (64, c.in, c.in);
        for (int j = 0; j < 64; ++j)
        {
            ASSERT_NEAR (out.getSample (0, j), c.out, 2e-6f) << c.in;
            ASSERT_LE (std::abs (out.getSample (0, j)), 1.0f) << c.in;
        }
    }

    // Below the knee the path is exact.
    EXPECT_EQ (renderSlice (64, 0.5f, -0.25f).getSample (1, 7), -0.25f);
    EXPECT_EQ (renderSlice (64, 0.89f, 0.0f).getSample (0, 7), 0.89f);

    // A mono slice serves as both inputs and receives the mono sum.
    EXPECT_EQ (renderSlice (64, 0.5f, 0.0f, 1).getSample (0, 9), 0.5f);
}

TEST_F (MixerTest, LoudVolumeStaysBelowFullScale)
{
    values[pid::mix] = 0.0f;
    values[pid::dryOn] = 1.0f;
    values[pid::output] = 12.0f;
    const auto out = renderSlice (64, 1.0f, -1.0f);
    for (int j = 0; j < 64; ++j)
    {
        EXPECT_LE (out.getSample (0, j), 1.0f);
        EXPECT_GE (out.getSample (1, j), -1.0f);
        EXPECT_GT (out.getSample (0, j), 0.99f);
    }
}

TEST_F (MixerTest, MixAndDryDecideWhatIsHeard)
{
    struct Case { const char* name; float mix; bool dry; float expected; };
    const Case cases[] {
        { "MIX 0 without DRY is silent", 0.0f, false, 0.0f },
        { "MIX 0 with DRY is the input", 0.0f, true, 0.3f },
        { "MIX 1 with DRY has no input", 1.0f, true, 0.0f },
        { "MIX 0.25 with DRY", 0.25f, true, 0.225f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        engine.reset();
        values[pid::mix] = c.mix;
        values[pid::dryOn] = c.dry ? 1.0f : 0.0f;
        const auto out = renderSlice (64, 0.3f, 0.3f);
        EXPECT_NEAR (out.getSample (0, 40), c.expected, 1e-6f);
    }
}

TEST_F (MixerTest, WidthVolumeMixAndLowCutShapeTheDrops)
{
    feedFlatDrop();
    values[pid::lowCut] = 20.0f;
    const auto plain = renderDrop (256);

    // LOW CUT: a one-pole high-pass from a zero state: the first sample of a flat
    // signal comes through times alpha.
    const float alpha = std::exp (-2.0f * juce::MathConstants<float>::pi * 20.0f / 48000.0f);
    EXPECT_NEAR (plain.getSample (0, 0), 0.3f * alpha, 1e-6f);
    EXPECT_NEAR (plain.getSample (1, 0), 0.1f * alpha, 1e-6f);

    struct Case
    {
        const char* name;
        int param;
        float value;
        std::function<void (float pl, float pr, float l, float r)> check;
    };

    const Case cases[] {
        { "WIDTH 0 is mono", pid::width, 0.0f, [] (float, float, float l, float r) { EXPECT_EQ (l, r); } },
        { "WIDTH 2 doubles the side", pid::width, 2.0f, [] (float pl, float pr, float l, float r) {
              EXPECT_NEAR (l + r, pl + pr, 1e-6f);
              EXPECT_NEAR (l - r, 2.0f * (pl - pr), 1e-6f);
          } },
        { "VOLUME -6 dB", pid::output, -6.0f, [] (float pl, float pr, float l, float r) {
              EXPECT_NEAR (l, pl * std::pow (10.0f, -0.3f), 1e-6f);
              EXPECT_NEAR (r, pr * std::pow (10.0f, -0.3f), 1e-6f);
          } },
        { "MIX 0.5 without DRY halves", pid::mix, 0.5f, [] (float pl, float pr, float l, float r) {
              EXPECT_NEAR (l, 0.5f * pl, 1e-6f);
              EXPECT_NEAR (r, 0.5f * pr, 1e-6f);
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        engine.reset();
        const float saved = values[(size_t) c.param];
        values[(size_t) c.param] = c.value;
        const auto out = renderDrop (256);
        values[(size_t) c.param] = saved;

        for (int j : { 0, 100, 255 })
            c.check (plain.getSample (0, j), plain.getSample (1, j), out.getSample (0, j), out.getSample (1, j));
    }

    // A high LOW CUT takes the flat drop away within a few hundred samples.
    engine.reset();
    values[pid::lowCut] = 1000.0f;
    const auto cut = renderDrop (512);
    EXPECT_LT (std::abs (cut.getSample (0, 511)), 1e-6f);
    EXPECT_GT (std::abs (plain.getSample (0, 255)), 0.1f);
}

TEST_F (MixerTest, KnobMovesGlideAfterTheFirstSubBlock)
{
    values[pid::mix] = 0.0f;
    values[pid::dryOn] = 1.0f;
    renderSlice (64, 0.5f, 0.5f);

    // 0.002 of the way per sample, from the value the first sub-block snapped to.
    values[pid::output] = -24.0f;
    const auto out = renderSlice (64, 0.5f, 0.5f);
    const float target = std::pow (10.0f, -24.0f / 20.0f);
    float gain = 1.0f;
    for (int j = 0; j < 64; ++j)
    {
        gain += 0.002f * (target - gain);
        ASSERT_NEAR (out.getSample (0, j), 0.5f * gain, 1e-6f) << j;
    }
}

TEST_F (MixerTest, EffectsOffLeaveTheWetPairAlone)
{
    feedFlatDrop();
    values[pid::echoOn] = 0.0f;
    values[pid::spaceOn] = 0.0f;
    inside.wetL[3] = 123.0f;
    inside.wetR[60] = -7.0f;
    renderDrop (128);
    EXPECT_EQ (inside.wetL[3], 123.0f);
    EXPECT_EQ (inside.wetR[60], -7.0f);
}

//==============================================================================
TEST_F (MixerTest, AuditionFadesInCrossfadesAndEnds)
{
    // MIX 0 without DRY: nothing but the audition is heard, at 0.8.
    noBirths();
    values[pid::mix] = 0.0f;
    const float step = (float) (1.0 / (0.015 * 48000.0));

    const auto first = makeConstant (48000, 0.5f, -0.5f);
    engine.audition = first;
    engine.auditionChanged = true;

    float fade = 0.0f;
    for (int i = 0; i < 15; ++i)     // 960 samples: past the 720 of the fade
    {
        const auto out = renderSlice (64);
        for (int j = 0; j < 64; ++j)
        {
            fade = std::min (1.0f, fade + step);
            ASSERT_NEAR (out.getSample (0, j), 0.8f * 0.5f * fade, 1e-6f) << i << " " << j;
            ASSERT_NEAR (out.getSample (1, j), -0.8f * 0.5f * fade, 1e-6f);
        }
    }
    EXPECT_DOUBLE_EQ (inside.auditionPos, 960.0);

    // A second sound fades in while the first fades out, then the first is let go.
    const auto second = makeConstant (48000, 0.25f, 0.25f);
    engine.audition = second;
    engine.auditionChanged = true;
    fade = 0.0f;
    for (int i = 0; i < 12; ++i)
    {
        const auto out = renderSlice (64);
        for (int j = 0; j < 64; ++j)
        {
            fade = std::min (1.0f, fade + step);
            ASSERT_NEAR (out.getSample (0, j), 0.8f * (0.25f * fade + 0.5f * (1.0f - fade)), 1e-6f);
        }
    }
    EXPECT_EQ (inside.auditionOld, nullptr);
    EXPECT_EQ (inside.auditionNow, second);

    // A short sound plays once, then is released; the pending slot keeps its copy.
    const auto shortSound = makeConstant (100, 0.5f, 0.5f);
    engine.audition = shortSound;
    engine.auditionChanged = true;
    for (int i = 0; i < 13; ++i)
        renderSlice (64);
    EXPECT_EQ (inside.auditionNow, nullptr);
    EXPECT_EQ (inside.auditionOld, nullptr);
    EXPECT_EQ (engine.audition, shortSound);
    const auto after = renderSlice (64);
    EXPECT_EQ (after.getMagnitude (0, 64), 0.0f);
}

TEST_F (MixerTest, AuditionPlaysAtItsOwnRate)
{
    noBirths();
    engine.audition = makeConstant (48000, 0.5f, 0.5f, 44100.0);
    engine.auditionChanged = true;
    renderSlice (64);
    EXPECT_NEAR (inside.auditionPos, 64 * 0.91875, 1e-9);
}

//==============================================================================
TEST_F (MixerTest, TakeFromTheInputStartsWhenTheInputWakes)
{
    noBirths();
    engine.recordCommand = GrainEngine::commandStartInput;
    renderSlice (64);
    EXPECT_EQ (engine.recordState.load(), GrainEngine::recordArmed);

    // |L| + |R| of 0.004 does not wake it, 0.005 does, from that very sample.
    renderSlice (64, 0.002f, -0.002f);
    EXPECT_EQ (engine.recordState.load(), GrainEngine::recordArmed);
    EXPECT_EQ (engine.recordedFrames.load(), 0);

    juce::AudioBuffer<float> in (2, 64);
    in.clear();
    for (int j = 10; j < 64; ++j)
    {
        in.setSample (0, j, j == 10 ? 0.0025f : 0.01f * (float) j);
        in.setSample (1, j, j == 10 ? -0.0025f : -0.5f);
    }
    engine.render (values.data(), in, context);

    EXPECT_EQ (engine.recordState.load(), GrainEngine::recordRunning);
    ASSERT_EQ (engine.recordedFrames.load(), 54);
    EXPECT_EQ (engine.takeL[0], 0.0025f);
    EXPECT_EQ (engine.takeR[0], -0.0025f);
    EXPECT_EQ (engine.takeL[53], 0.63f);
    EXPECT_EQ (engine.takeR[53], -0.5f);
    EXPECT_NEAR (inside.takePeak, 0.63f, 1e-6f);
}

TEST_F (MixerTest, TakeFromTheMapRecordsTheAuditionBeforeItsLevel)
{
    noBirths();
    engine.recordCommand = GrainEngine::commandStartMap;
    renderSlice (64, 0.7f, 0.7f);
    EXPECT_EQ (engine.recordedFrames.load(), 64);
    EXPECT_EQ (engine.takeL[10], 0.0f);     // nothing auditioned: silence, not the input

    engine.audition = makeConstant (4800, 0.5f, 0.25f);
    engine.auditionChanged = true;
    for (int i = 0; i < 20; ++i)
        renderSlice (64);
    EXPECT_EQ (engine.recordedFrames.load(), 21 * 64);
    EXPECT_FLOAT_EQ (engine.takeL[20 * 64], 0.5f);
    EXPECT_FLOAT_EQ (engine.takeR[20 * 64], 0.25f);
}

TEST_F (MixerTest, FullTakeEndsByItself)
{
    noBirths();
    const int capacity = (int) engine.takeL.size();
    engine.recordCommand = GrainEngine::commandStartMap;
    renderSlice (1);
    engine.recordedFrames = capacity - 10;

    renderSlice (64);
    EXPECT_EQ (engine.recordState.load(), GrainEngine::recordFinished);
    EXPECT_EQ (engine.recordedFrames.load(), capacity);

    // A frame counter past the buffers (a take restarted on buffers since resized)
    // ends the take instead of writing beyond them.
    engine.recordState = GrainEngine::recordRunning;
    engine.recordedFrames = capacity + 100;
    renderSlice (64);
    EXPECT_EQ (engine.recordState.load(), GrainEngine::recordFinished);
    EXPECT_EQ (engine.recordedFrames.load(), capacity + 100);
}

//==============================================================================
TEST_F (MixerTest, NanInTheChainResetsOnceAndSilencesTheRestOfTheSubBlock)
{
    noBirths();
    values[pid::mix] = 0.0f;       // even a muted NaN is a NaN
    values[pid::dryOn] = 1.0f;

    auto bad = std::make_shared<Sample>();
    bad->buffer.setSize (1, 1000);
    bad->buffer.clear();
    bad->buffer.setSample (0, 510, std::numeric_limits<float>::quiet_NaN());
    setSlot (0, bad);
    placeDrop (0, 0, 500.0, 1.0, 4000);     // the NaN enters its neighbours at sample 8
    placeDrop (1, 0, 0.0, 1.0, 4000);
    inside.liveWritten = 99;

    const auto out = renderSlice (64, 0.5f, 0.5f);
    int firstSilent = -1;
    for (int j = 0; j < 64; ++j)
    {
        ASSERT_TRUE (std::isfinite (out.getSample (0, j)));
        if (firstSilent < 0 && std::fpclassify (out.getSample (0, j)) == FP_ZERO)
            firstSilent = j;
    }
    EXPECT_EQ (firstSilent, 8);
    for (int j = firstSilent; j < 64; ++j)
    {
        EXPECT_EQ (out.getSample (0, j), 0.0f) << j;
        EXPECT_EQ (out.getSample (1, j), 0.0f) << j;
    }

    // The reset stopped every drop; the next sub-block plays the input again.
    EXPECT_EQ (inside.activeGrains, 0);
    EXPECT_EQ (inside.liveWritten, 0u);
    const auto next = renderSlice (64, 0.5f, 0.5f);
    EXPECT_EQ (next.getSample (0, 0), 0.5f);
}

TEST_F (MixerTest, SoundsWithBrokenSamplesNeverReachTheOutputBroken)
{
    // Through the file loader, and handed to the engine directly.
    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("broken.wav");
    {
        juce::AudioBuffer<float> data (2, 4800);
        for (int i = 0; i < 4800; ++i)
        {
            const float v = i % 7 == 0 ? std::numeric_limits<float>::quiet_NaN()
                          : i % 11 == 0 ? std::numeric_limits<float>::infinity()
                                        : 0.3f * std::sin ((float) i * 0.05f);
            data.setSample (0, i, v);
            data.setSample (1, i, -v);
        }
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (new juce::FileOutputStream (file), 48000.0, 2, 32, {}, 0));
        ASSERT_NE (writer, nullptr);
        writer->writeFromAudioSampleBuffer (data, 0, 4800);
    }

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const auto loaded = orvo::velunor::loadSample (file, formats);
    file.deleteFile();
    ASSERT_NE (loaded, nullptr);

    auto raw = std::make_shared<Sample>();
    raw->buffer.setSize (2, 4800);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 4800; ++i)
            raw->buffer.setSample (c, i, i % 5 == 0 ? std::numeric_limits<float>::infinity() : 0.2f);

    values[pid::keysOn] = 0.0f;
    values[pid::density] = 60.0f;
    values[pid::echoOn] = 1.0f;
    values[pid::spaceOn] = 1.0f;

    for (const auto& sound : { loaded, SamplePtr (raw) })
    {
        setSlot (0, sound);
        for (int i = 0; i < 300; ++i)
        {
            const auto out = renderSlice (64, 0.1f, 0.1f);
            for (int c = 0; c < 2; ++c)
                for (int j = 0; j < 64; ++j)
                    ASSERT_TRUE (std::isfinite (out.getSample (c, j)) && std::abs (out.getSample (c, j)) <= 1.0f);
        }
    }
}
