// How a sounding drop reaches the drop sum: envelope, interpolation, wrapping, pitch,
// pan, and when it ends.

#include "EngineTestKit.h"

using namespace enginetest;

using DropRenderingTest = EngineFixture;

namespace
{
    float softAt (int age, int length)
    {
        return 0.5f - 0.5f * std::cos (juce::MathConstants<float>::twoPi * (float) age / (float) length);
    }
}

TEST_F (DropRenderingTest, DropFollowsItsShapeOverAnInterpolatedStretch)
{
    noBirths();
    // A ramp reads back exactly between its samples, whatever the interpolation's
    // curvature, so any error here is the envelope's or the read position's.
    setSlot (1, makeSound (1000, 2, [] (int c, int i) { return (c == 0 ? 0.001f : -0.002f) * (float) i; }));
    auto& g = placeDrop (5, 1, 100.25, 0.5, 240);
    g.gainR = 0.5f;

    for (int slice = 0; slice < 4; ++slice)
    {
        renderSlice (64);
        for (int j = 0; j < 64; ++j)
        {
            const int age = slice * 64 + j;
            const float read = (float) (100.25 + 0.5 * age);
            const float e = age < 240 ? softAt (age, 240) : 0.0f;
            ASSERT_NEAR (inside.dropsL[(size_t) j], 0.001f * read * e, 2e-6f) << age;
            ASSERT_NEAR (inside.dropsR[(size_t) j], -0.002f * read * 0.5f * e, 2e-6f) << age;
        }

        if (slice == 1)
        {
            // Age 120 of 240 is the top of SOFT: exactly the interpolated value.
            EXPECT_FLOAT_EQ (inside.dropsL[56], 0.001f * 160.25f);
        }
    }

    // 240 samples played: the fourth slice found it finished.
    EXPECT_FALSE (inside.grains[5].active);
    EXPECT_EQ (inside.activeGrains, 0);
}

TEST_F (DropRenderingTest, InterpolationIsTheCatmullRomCurveInSinglePrecision)
{
    noBirths();
    juce::Random random (11);
    const auto sound = makeSound (500, 2, [&] (int, int) { return random.nextFloat() * 2.0f - 1.0f; });
    setSlot (3, sound);

    // GLASS in its flat middle and a held voice: the envelope is exactly 1, so every
    // sample is the interpolated value times its gain, to the bit.
    auto& g = placeDrop (0, 3, 480.3, 0.37, 100000);
    g.shape = 3;
    g.age = 50000;
    g.gainL = 0.7f;
    g.gainR = 0.3f;

    double position = 480.3;
    for (int slice = 0; slice < 3; ++slice)
    {
        renderSlice (64);
        for (int j = 0; j < 64; ++j)
        {
            const double pos = position - std::floor (position / 500.0) * 500.0;
            const int k = (int) pos;
            const auto f = (float) (pos - k);
            auto at = [&] (int c, int i) { return sound->buffer.getSample (c, ((i % 500) + 500) % 500); };
            for (int c = 0; c < 2; ++c)
            {
                const float expected = catmullRom (at (c, k - 1), at (c, k), at (c, k + 1), at (c, k + 2), f)
                                       * (c == 0 ? 0.7f : 0.3f) * 1.0f;
                ASSERT_EQ ((c == 0 ? inside.dropsL : inside.dropsR)[(size_t) j], expected) << slice << " " << j;
            }
            position += 0.37;
        }
    }
}

TEST_F (DropRenderingTest, DropBornInsideASubBlockStartsThere)
{
    noBirths();
    setSlot (0, makeConstant (1000, 0.5f, 0.5f));
    auto& g = placeDrop (0, 0, 10.0, 1.0, 1000);
    g.offset = 10;

    renderSlice (64);
    for (int j = 0; j <= 10; ++j)
        EXPECT_EQ (inside.dropsL[(size_t) j], 0.0f) << j;     // SOFT is 0 at age 0 too
    EXPECT_GT (inside.dropsL[11], 0.0f);
    EXPECT_EQ (g.age, 54);
    EXPECT_EQ (g.offset, 0);
    EXPECT_DOUBLE_EQ (g.position, 64.0);
}

TEST_F (DropRenderingTest, ReadingWrapsAroundTheEndOfTheSound)
{
    noBirths();
    // Ten whole periods: read across the seam the sound continues smoothly.
    const int length = 4800;
    setSlot (0, makeSine (length, 100.0));
    auto& g = placeDrop (0, 0, length - 50.0, 4.0, 10000);
    g.shape = 3;          // GLASS: flat once past its first 3 %
    g.age = 500;

    renderSlice (64);
    for (int j = 0; j < 64; ++j)
    {
        const double pos = std::fmod (length - 50.0 + 4.0 * j, (double) length);
        const auto expected = (float) std::sin (2.0 * juce::MathConstants<double>::pi * pos / 480.0);
        ASSERT_NEAR (inside.dropsL[(size_t) j], expected, 1e-4f) << j;
    }

    // Reading backwards past the start continues at the end.
    auto& back = placeDrop (0, 0, 20.0, -1.0, 10000);
    back.shape = 3;
    back.age = 500;
    renderSlice (64);
    for (int j = 0; j < 64; ++j)
    {
        const double pos = std::fmod (20.0 - j + length, (double) length);
        const auto expected = (float) std::sin (2.0 * juce::MathConstants<double>::pi * pos / 480.0);
        ASSERT_NEAR (inside.dropsL[(size_t) j], expected, 1e-4f) << j;
    }
}

TEST_F (DropRenderingTest, EmptiedSlotEndsItsDrops)
{
    noBirths();
    setSlot (2, makeConstant (1000, 0.5f, 0.5f));
    placeDrop (0, 2, 0.0, 1.0, 100000);
    placeDrop (1, 2, 0.0, 1.0, 100000).live = true;
    renderSlice (64);
    ASSERT_EQ (inside.activeGrains, 2);

    setSlot (2, nullptr);
    renderSlice (64);
    EXPECT_FALSE (inside.grains[0].active);
    EXPECT_TRUE (inside.grains[1].active);
    EXPECT_EQ (inside.activeGrains, 1);
}

//==============================================================================
TEST_F (DropRenderingTest, KeyAnOctaveUpDoublesTheFrequency)
{
    setSlot (0, makeSine (2 * 48000, 1000.0));
    values[pid::size] = 2000.0f;
    values[pid::density] = 0.5f;      // one drop in the first two seconds
    values[pid::chaos] = 0.0f;
    values[pid::spray] = 0.0f;

    const juce::uint8 noteOn[] { 0x90, 72, 127 };
    engine.handleKeyMessage (noteOn, 3);

    std::vector<float> out;
    while (out.size() < 36000)
    {
        const auto slice = renderSlice (64);
        out.insert (out.end(), slice.getReadPointer (0), slice.getReadPointer (0) + 64);
    }
    ASSERT_EQ (inside.grainsSpawned, 1u);

    int crossings = 0;
    for (size_t i = 12000; i < 36000; ++i)
        crossings += (out[i - 1] < 0.0f) != (out[i] < 0.0f) ? 1 : 0;

    // Half a second at 2 kHz crosses zero 2000 times.
    EXPECT_NEAR (crossings, 2000, 2);
}

TEST_F (DropRenderingTest, MonoSoundAtCentrePanIsEqualOnBothSides)
{
    values[pid::keysOn] = 0.0f;
    values[pid::pan] = 0.0f;
    values[pid::density] = 60.0f;
    setSlot (0, makeSine (48000, 330.0));

    float loudest = 0.0f;
    for (int i = 0; i < 150; ++i)
    {
        const auto out = renderSlice (64);
        for (int j = 0; j < 64; ++j)
        {
            ASSERT_EQ (out.getSample (0, j), out.getSample (1, j)) << i << " " << j;
            loudest = std::max (loudest, std::abs (out.getSample (0, j)));
        }
    }
    EXPECT_GT (loudest, 0.05f);
}

TEST_F (DropRenderingTest, PanSpreadsByTheConstantPowerLaw)
{
    values[pid::keysOn] = 0.0f;
    values[pid::pan] = 1.0f;
    values[pid::density] = 100.0f;
    values[pid::size] = 5.0f;           // no overlap: every drop at gain 0.8
    setSlot (0, makeSine (48000, 330.0));

    const auto births = watchBirths (24000);
    ASSERT_GT (births.size(), 20u);

    float lowest = 1.0f, highest = 0.0f;
    for (const auto& b : births)
    {
        const auto& g = b.grain;
        EXPECT_NEAR (std::hypot (g.gainL, g.gainR), 0.8f, 1e-6f);
        EXPECT_NEAR (std::atan2 (g.gainR, g.gainL), juce::MathConstants<float>::halfPi * g.pan, 1e-5f);
        lowest = std::min (lowest, g.pan);
        highest = std::max (highest, g.pan);
    }
    EXPECT_LT (lowest, 0.2f);
    EXPECT_GT (highest, 0.8f);
}

//==============================================================================
TEST_F (DropRenderingTest, WrappedReadsAreExactThroughManyTurnsEitherWay)
{
    noBirths();
    // The shortest sound that plays, read with fractional steps through dozens of its
    // turns, from far outside it, exactly on and just short of its seams: every sample
    // must be the plain wrap (floor division in double) read to the bit, however the
    // loop spares itself that division.
    juce::Random random (5);
    const int size = GrainEngine::minSoundSamples;
    const auto sound = makeSound (size, 2, [&] (int, int) { return random.nextFloat() * 2.0f - 1.0f; });

    struct Case
    {
        double start, increment;
    };
    const Case cases[] {
        { 3.1, -2.37 },                                 // backwards through 0 and on below it
        { -1.0e6 + 0.3, 1.61 },                         // far before the sound, forwards
        { 5.0 * size - 1.0e-9, 0.999999 },              // a hair short of a seam
        { 4.0 * size, -1.0 },                           // exactly on a seam, whole steps
        { -0.25, (double) size },                       // one whole turn per sample
        { 2.5e7 + 0.75, -3.9 },                         // far past the end, backwards
        { std::nextafter (-3.0 * size, 0.0), 0.5 },     // where the division rounds to the seam
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.start);
        engine.reset();
        setSlot (4, sound);
        // GLASS in its flat middle under a held voice: the envelope is exactly 1.
        auto& g = placeDrop (0, 4, c.start, c.increment, 100000);
        g.shape = 3;
        g.age = 50000;
        g.gainL = 0.7f;
        g.gainR = 0.3f;

        double position = c.start;
        for (int slice = 0; slice < 3; ++slice)
        {
            renderSlice (64);
            for (int j = 0; j < 64; ++j)
            {
                const double pos = position - std::floor (position / size) * size;
                const int k = (int) pos;
                const auto f = (float) (pos - k);
                auto at = [&] (int ch, int i) { return sound->buffer.getSample (ch, ((i % size) + size) % size); };
                for (int ch = 0; ch < 2; ++ch)
                {
                    const float expected = catmullRom (at (ch, k - 1), at (ch, k), at (ch, k + 1), at (ch, k + 2), f)
                                           * (ch == 0 ? 0.7f : 0.3f);
                    ASSERT_EQ ((ch == 0 ? inside.dropsL : inside.dropsR)[(size_t) j], expected)
                        << "slice " << slice << " sample " << j << " position " << position;
                }
                position += c.increment;
            }
        }
        EXPECT_EQ (g.position, position);
    }
}
