// The VAIVÉN blend on its own: modes, the line and pad blends in normalised space, the
// hand-over of shores to the audio side, and the motion of the ferry and the puck.
#include "engine/ShoreBlend.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace orvo::velunor;

namespace
{
    struct ShoreBlendTest : ::testing::Test
    {
        ShoreBlendTest()
        {
            blend.setDefaultModes();
            knobs = normalisedOf (defaultValues());
        }

        static std::vector<float> normalisedOf (const std::array<float, numParams>& plain)
        {
            std::vector<float> v ((size_t) numParams);
            for (int k = 0; k < numParams; ++k)
                v[(size_t) k] = toNormalised (k, plain[(size_t) k]);
            return v;
        }

        /** A shore that differs from the defaults in every parameter it can. */
        static std::array<float, numParams> farShore()
        {
            std::array<float, numParams> v {};
            const auto& specs = paramSpecs();
            for (int k = 0; k < numParams; ++k)
            {
                const auto& spec = specs[(size_t) k];
                v[(size_t) k] = spec.defaultValue > 0.5f * (spec.min + spec.max) ? spec.min : spec.max;
            }
            return v;
        }

        float plainOut (int k) const { return fromNormalised (k, out[(size_t) k]); }

        ShoreBlend blend;
        std::vector<float> knobs;
        std::vector<float> out = std::vector<float> ((size_t) numParams);
    };
}

//==============================================================================
TEST_F (ShoreBlendTest, ModesFollowTheParameterKinds)
{
    const std::vector<int> nearest { pid::source, pid::grid, pid::steps, pid::shape, pid::keysOn, pid::keysMode,
                                     pid::colorOn, pid::echoOn, pid::echoType, pid::echoTime, pid::spaceOn, pid::spaceType };

    for (int k = 0; k < numParams; ++k)
    {
        const bool kept = k == pid::freeze || (k >= pid::mix && k <= pid::lfo3Depth);
        const bool isNearest = std::find (nearest.begin(), nearest.end(), k) != nearest.end();
        const int expected = kept ? ShoreBlend::keep : (isNearest ? ShoreBlend::nearest : ShoreBlend::blend);
        EXPECT_EQ (blend.modes[(size_t) k], expected) << k;
    }
}

TEST_F (ShoreBlendTest, LineBlendsOnEachParametersTravel)
{
    auto plainB = defaultValues();
    plainB[(size_t) pid::size] = 1000.0f;
    auto plainKnobs = defaultValues();
    plainKnobs[(size_t) pid::size] = 140.0f;
    knobs = normalisedOf (plainKnobs);
    const auto b = normalisedOf (plainB);

    const float* route[] = { nullptr, b.data() };
    blend.blendLine (knobs.data(), route, 2, 0.5f, out.data());

    // Halfway along SIZE's skewed travel, far below the plain midpoint of 570 ms.
    EXPECT_NEAR (plainOut (pid::size), 421.1f, 0.5f);
}

TEST_F (ShoreBlendTest, LinePicksTheRightPairAndSwitchesNearestAtHalfway)
{
    const auto far = normalisedOf (farShore());
    std::vector<float> b = knobs, c = far, d = knobs;
    d[(size_t) pid::size] = 0.9f;

    ASSERT_NE (b[(size_t) pid::colorOn], c[(size_t) pid::colorOn]);

    struct Case { int n; float position; const float* expected; };
    const float* route[] = { nullptr, b.data(), c.data(), d.data() };
    const Case cases[] = {
        { 3, 0.75f,  c.data() },     // between B and C at f = 0.5: C's switches
        { 3, 0.74f,  b.data() },     // just before halfway: still B's
        { 4, 1.0f,   d.data() },     // the end of the route is the last shore
        { 4, 1.5f,   d.data() },     // held within the line
    };

    for (const auto& cs : cases)
    {
        blend.blendLine (knobs.data(), route, cs.n, cs.position, out.data());
        for (int k = 0; k < numParams; ++k)
        {
            if (blend.modes[(size_t) k] != ShoreBlend::nearest)
                continue;
            EXPECT_EQ (out[(size_t) k], cs.expected[k]) << cs.n << " " << cs.position << " " << k;
        }
    }

    // Ferry at 1 with four shores: shore D exactly, blended values included.
    blend.blendLine (knobs.data(), route, 4, 1.0f, out.data());
    EXPECT_FLOAT_EQ (out[(size_t) pid::size], 0.9f);
}

TEST_F (ShoreBlendTest, KeptParametersAndMissingShoresSoundAsTheKnobs)
{
    const auto far = normalisedOf (farShore());
    const float* corners[] = { nullptr, far.data(), far.data(), far.data() };
    const float* route[] = { nullptr, far.data(), far.data() };

    for (float position : { 0.3f, 0.5f, 1.0f })
    {
        blend.blendLine (knobs.data(), route, 3, position, out.data());
        for (int k = 0; k < numParams; ++k)
        {
            if (blend.modes[(size_t) k] != ShoreBlend::keep)
                continue;
            EXPECT_EQ (out[(size_t) k], knobs[(size_t) k]) << k;
        }
    }

    blend.blendCorners (knobs.data(), corners, 1.0f, 1.0f, out.data());
    for (int k = 0; k < numParams; ++k)
        EXPECT_EQ (out[(size_t) k], blend.modes[(size_t) k] == ShoreBlend::keep ? knobs[(size_t) k] : far[(size_t) k]) << k;

    // No shore taken: anywhere on the line is the knobs.
    const float* empty[] = { nullptr, nullptr };
    blend.blendLine (knobs.data(), empty, 2, 0.5f, out.data());
    for (int k = 0; k < numParams; ++k)
        EXPECT_FLOAT_EQ (out[(size_t) k], knobs[(size_t) k]) << k;
}

TEST_F (ShoreBlendTest, CornersWeighBilinearlyAndPickTheNearest)
{
    // Corner A is the knobs.
    std::vector<float> b = knobs, c = knobs, d = knobs;
    knobs[(size_t) pid::spray] = 0.0f;  b[(size_t) pid::spray] = 1.0f;  c[(size_t) pid::spray] = 0.2f;  d[(size_t) pid::spray] = 0.6f;
    knobs[(size_t) pid::grid] = 0.0f;   b[(size_t) pid::grid] = 0.25f;  c[(size_t) pid::grid] = 0.5f;   d[(size_t) pid::grid] = 0.75f;
    const float* corners[] = { nullptr, b.data(), c.data(), d.data() };

    struct Case { float x, y; float spray; float grid; };
    const Case cases[] = {
        { 0.5f, 0.5f, 0.25f * (0.0f + 1.0f + 0.2f + 0.6f), 0.0f },   // centre: the tie goes to A
        { 0.6f, 0.4f, 0.24f * 0.0f + 0.36f * 1.0f + 0.16f * 0.2f + 0.24f * 0.6f, 0.25f },
        { 0.4f, 0.6f, 0.24f * 0.0f + 0.16f * 1.0f + 0.36f * 0.2f + 0.24f * 0.6f, 0.5f },
        { 0.9f, 0.9f, 0.01f * 0.0f + 0.09f * 1.0f + 0.09f * 0.2f + 0.81f * 0.6f, 0.75f },
        { 2.0f, -1.0f, 1.0f, 0.25f },                                 // held within the square
    };

    for (const auto& cs : cases)
    {
        blend.blendCorners (knobs.data(), corners, cs.x, cs.y, out.data());
        EXPECT_NEAR (out[(size_t) pid::spray], cs.spray, 1.0e-6f) << cs.x << "," << cs.y;
        EXPECT_EQ (out[(size_t) pid::grid], cs.grid) << cs.x << "," << cs.y;
    }
}

//==============================================================================
TEST_F (ShoreBlendTest, AudioSideTakesNewShoresOnlyThroughAFreeLock)
{
    std::vector<float> values ((size_t) numParams, 0.25f);

    EXPECT_FALSE (blend.takeOver());   // nothing new
    EXPECT_EQ (blend.audioShore (1), nullptr);

    blend.publish (3, values.data());
    blend.publish (0, values.data());   // shore A is the knobs: never published
    EXPECT_EQ (blend.generation, 1);

    {
        const juce::SpinLock::ScopedLockType busy (blend.lock);
        EXPECT_FALSE (blend.takeOver());
        EXPECT_EQ (blend.audioShore (3), nullptr);   // the old copies stay in use
    }

    EXPECT_TRUE (blend.takeOver());
    ASSERT_NE (blend.audioShore (3), nullptr);
    EXPECT_EQ (blend.audioShore (3)[10], 0.25f);
    EXPECT_EQ (blend.audioShore (0), nullptr);
    EXPECT_EQ (blend.consumedGeneration, 1);

    blend.withdraw (3);
    EXPECT_TRUE (blend.takeOver());
    EXPECT_EQ (blend.audioShore (3), nullptr);
}

//==============================================================================
TEST_F (ShoreBlendTest, TablesReadWholeChoicesHeldInRange)
{
    EXPECT_EQ (vaiven::tideBeats (2.0f), 4.0);
    EXPECT_EQ (vaiven::tideBeats (8.9f), 256.0);
    EXPECT_EQ (vaiven::tideBeats (40.0f), 256.0);
    EXPECT_EQ (vaiven::crossingBeats (0.0f), 0.0);
    EXPECT_EQ (vaiven::crossingBeats (1.0f), 0.25);
    EXPECT_EQ (vaiven::crossingBeats (-3.0f), 0.0);
    EXPECT_EQ (vaiven::crossingBeats (std::nanf ("")), 0.0);
    EXPECT_EQ (vaiven::routeLength (0.0f), 2);
    EXPECT_EQ (vaiven::routeLength (6.0f), 8);
    EXPECT_EQ (vaiven::routeLength (99.0f), 8);
}

TEST_F (ShoreBlendTest, TideShapesOnTheLine)
{
    // STEP over four shores: a quarter of the tide at each.
    const float steps[][2] = { { 0.0f, 0.0f }, { 0.24f, 0.0f }, { 0.25f, 1.0f / 3.0f }, { 0.6f, 2.0f / 3.0f }, { 0.99f, 1.0f } };
    for (const auto& s : steps)
        EXPECT_FLOAT_EQ (vaiven::tideFerry (vaiven::step, s[0], 4), s[1]) << s[0];

    EXPECT_NEAR (vaiven::tideFerry (vaiven::sine, 0.0f, 3), 0.0f, 1.0e-6f);
    EXPECT_NEAR (vaiven::tideFerry (vaiven::sine, 0.5f, 3), 1.0f, 1.0e-6f);
    EXPECT_FLOAT_EQ (vaiven::tideFerry (vaiven::ramp, 0.3f, 5), 0.3f);

    // HOLD over three shores: waits at A, crosses to B, waits, ... and back.
    const float holds[][2] = { { 0.0f, 0.0f }, { 0.1f, 0.0f }, { 0.125f, 0.0f }, { 0.2f, 0.324f }, { 0.25f, 0.5f },
                               { 0.3f, 0.5f }, { 0.375f, 0.5f }, { 0.5f, 1.0f }, { 0.7f, 0.5f }, { 0.75f, 0.5f } };
    for (const auto& h : holds)
        EXPECT_NEAR (vaiven::tideFerry (vaiven::hold, h[0], 3), h[1], 1.0e-5f) << h[0];

    // Halfway through a crossing the smooth step is at its middle.
    EXPECT_NEAR (vaiven::tideFerry (vaiven::hold, 0.8125f, 3), 0.25f, 1.0e-5f);
}

TEST_F (ShoreBlendTest, TideShapesOnThePad)
{
    float minX = 1.0f, maxX = 0.0f, x = 0.0f, y = 0.0f;
    for (int i = 0; i < 1000; ++i)
    {
        vaiven::tidePuck (vaiven::sine, (float) i / 1000.0f, 0.1f, 0.5f, x, y);
        minX = std::min (minX, x);
        maxX = std::max (maxX, x);
    }
    EXPECT_NEAR (minX, 0.0f, 1.0e-5f);   // the circle's centre is held at 0.3
    EXPECT_NEAR (maxX, 0.6f, 1.0e-5f);

    // STEP and HOLD go round A, B, D, C.
    const float corners[][3] = { { 0.1f, 0.0f, 0.0f }, { 0.3f, 1.0f, 0.0f }, { 0.6f, 1.0f, 1.0f }, { 0.85f, 0.0f, 1.0f } };
    for (const auto& c : corners)
    {
        vaiven::tidePuck (vaiven::step, c[0], 0.5f, 0.5f, x, y);
        EXPECT_EQ (x, c[1]);
        EXPECT_EQ (y, c[2]);
        vaiven::tidePuck (vaiven::hold, c[0], 0.5f, 0.5f, x, y);
        EXPECT_EQ (x, c[1]);   // the first half of each quarter waits on the corner
        EXPECT_EQ (y, c[2]);
    }

    vaiven::tidePuck (vaiven::hold, 0.4375f, 0.5f, 0.5f, x, y);   // halfway from B to D
    EXPECT_FLOAT_EQ (x, 1.0f);
    EXPECT_FLOAT_EQ (y, 0.5f);

    vaiven::tidePuck (vaiven::ramp, 0.125f, 0.5f, 0.5f, x, y);   // the figure 8
    EXPECT_NEAR (x, 0.5f + 0.3f * std::sqrt (0.5f), 1.0e-5f);
    EXPECT_NEAR (y, 0.68f, 1.0e-5f);
}

TEST_F (ShoreBlendTest, GlidesStopOnTheTarget)
{
    EXPECT_FLOAT_EQ (vaiven::glide (0.0f, 1.0f, 0.3f), 0.3f);
    EXPECT_FLOAT_EQ (vaiven::glide (0.9f, 1.0f, 0.3f), 1.0f);
    EXPECT_FLOAT_EQ (vaiven::glide (0.5f, 0.0f, 0.2f), 0.3f);
    EXPECT_FLOAT_EQ (vaiven::glide (0.1f, 0.0f, 0.2f), 0.0f);

    float x = 0.0f, y = 0.0f;
    vaiven::glidePuck (x, y, 0.6f, 0.8f, 0.5f);   // distance 1: halfway along the line
    EXPECT_FLOAT_EQ (x, 0.3f);
    EXPECT_FLOAT_EQ (y, 0.4f);
    vaiven::glidePuck (x, y, 0.6f, 0.8f, 0.5f);
    EXPECT_EQ (x, 0.6f);
    EXPECT_EQ (y, 0.8f);
}

TEST_F (ShoreBlendTest, ChoicesSnapBackToWholeSteps)
{
    // A blended choice must come back as its exact index, never a hair below it.
    const auto& spec = paramSpecs()[(size_t) pid::echoTime];
    for (int i = 0; i <= (int) spec.max; ++i)
        EXPECT_EQ (fromNormalised (pid::echoTime, toNormalised (pid::echoTime, (float) i)), (float) i) << i;
}

TEST_F (ShoreBlendTest, TheWayBackLandsOnLegalValuesAsTheHostParameterDoes)
{
    // Between two steps a switch or a choice comes back as the nearer whole step, never
    // as the fraction between them; a continuous value only stays within its travel.
    struct Case { int index; float normalised; float plain; };
    const Case cases[] = {
        { pid::echoTime, 2.6f / 7.0f, 3.0f },
        { pid::echoTime, 2.4f / 7.0f, 2.0f },
        { pid::spaceType, 0.95f, 5.0f },
        { pid::vaivenCrossing, 0.5f, 4.0f },
        { pid::colorOn, 0.7f, 1.0f },
        { pid::colorOn, 0.3f, 0.0f },
        { pid::source, 0.5f, 1.0f },       // the host's bool rounds its middle up
    };

    for (const auto& c : cases)
        EXPECT_EQ (fromNormalised (c.index, c.normalised), c.plain) << paramSpecs()[(size_t) c.index].id << " " << c.normalised;

    const auto& specs = paramSpecs();
    for (int k = 0; k < numParams; ++k)
    {
        const auto& spec = specs[(size_t) k];
        for (const float x : { 0.0f, 0.13f, 0.5f, 0.77f, 1.0f })
        {
            const float v = fromNormalised (k, x);
            EXPECT_TRUE (v >= spec.min && v <= spec.max) << spec.id << " " << x;
            if (spec.kind != ParamSpec::continuous)
            {
                EXPECT_EQ (v, std::round (v)) << spec.id << " " << x;
            }
        }
    }
}
