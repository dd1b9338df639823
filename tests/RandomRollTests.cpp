// The arithmetic of a RANDOM roll: what it may touch, the caps and choice sets it keeps,
// and that one seed means one roll.

#include "processor/RandomRoll.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>

using namespace orvo::velunor;

namespace
{
    using Values = std::array<float, numParams>;

    const juce::StringArray allGroups { "THREAD", "DROPS", "KEYS", "COLOR", "ECHO", "SPACE", "MIXER", "LFO" };

    /** A snapshot of legal values anywhere in each range: whole numbers for switches and choices. */
    Values anySnapshot (juce::Random& random)
    {
        // Legal is all this aims for: nothing here respects a roll's caps, so a roll may start
        // from values it would never produce itself.
        Values v {};
        for (int i = 0; i < numParams; ++i)
        {
            const auto& spec = paramSpecs()[(size_t) i];
            // nextInt leaves out its limit, so max + 1 lets the top choice come up: a max of 11
            // gives 0 to 11. Switches and choices are taken to start at 0, as spec.min is not read
            // for them.
            v[(size_t) i] = spec.kind == ParamSpec::continuous ? spec.min + (spec.max - spec.min) * random.nextFloat()
                                                               : (float) random.nextInt ((int) spec.max + 1);
        }
        return v;
    }

    /** Some of the eight groups, in a shuffled order. */
    juce::StringArray someGroups (juce::Random& random)
    {
        juce::StringArray groups;
        // A coin flip for each group, so the list may come out empty or hold all eight. The insert
        // position runs from 0 to the present size, both ends included, which does the shuffling.
        for (const auto& group : allGroups)
            if (random.nextBool())
                groups.insert (random.nextInt (groups.size() + 1), group);
        return groups;
    }

    // Stricter than ==, which takes 0.0 and -0.0 for equal: a value counts as untouched only if
    // its bytes are the same.
    bool sameBits (float a, float b) { return std::memcmp (&a, &b, sizeof (float)) == 0; }

    /** The parameters no rule ever touches. */
    bool neverRolled (int i)
    {
        // The two range tests lean on the order of the parameter indices: whatever is numbered
        // between mixLock and tempo, or from thread1Level on, counts as never rolled. A new
        // parameter placed in either stretch joins this list unasked.
        return i == pid::source || i == pid::freeze || i == pid::keysOn || i == pid::mix || i == pid::dryOn
            || i == pid::output || (i >= pid::mixLock && i <= pid::tempo) || i >= pid::thread1Level;
    }

    // Measures a move as a share of the control's travel, 0 to 1, so that one limit can serve
    // parameters with different units and ranges.
    float travelDistance (int index, float a, float b)
    {
        const auto travel = travelOf (paramSpecs()[(size_t) index]);
        return std::abs (travel.convertTo0to1 (a) - travel.convertTo0to1 (b));
    }
}

//==============================================================================
TEST (RandomRoll, KeepsEveryRangeCapAndChoiceSetOverManySeeds)
{
    const std::set<float> lowPitches { 0.0f, 12.0f, -12.0f };
    const std::set<float> allPitches { 0.0f, 12.0f, -12.0f, 7.0f, -5.0f, 24.0f, -24.0f, 5.0f };

    for (int seed = 1; seed <= 3000; ++seed)
    {
        SCOPED_TRACE (seed);
        // This one generator supplies the snapshot, the groups, the amount and then the roll
        // itself, so a failing seed replays exactly. One more draw anywhere before the roll
        // changes what each seed tests.
        juce::Random random (seed);
        const auto before = anySnapshot (random);
        const auto groups = someGroups (random);
        // nextFloat never gives 1 and hardly ever exactly 0, so both ends are forced in turn: seed
        // 7 rolls at 0, seed 8 at 1, seed 9 at a drawn amount.
        const float b = seed % 7 == 0 ? 0.0f : seed % 7 == 1 ? 1.0f : random.nextFloat();
        const auto ticked = [&] (const char* group) { return groups.contains (group); };

        auto v = before;
        rollGroups (v, groups, b, random);

        for (int i = 0; i < numParams; ++i)
        {
            const auto& spec = paramSpecs()[(size_t) i];
            const auto value = v[(size_t) i];

            // Outside the ticked groups, and in what no rule names, not a bit moves.
            if (neverRolled (i) || ! groups.contains (moduleOf (i)))
            {
                // This covers a ticked group too: a parameter on the never rolled list has to stay
                // put even when its own group is rolled.
                ASSERT_TRUE (sameBits (value, before[(size_t) i])) << spec.id;
            }

            ASSERT_GE (value, spec.min) << spec.id;
            ASSERT_LE (value, spec.max) << spec.id;
            if (spec.kind != ParamSpec::continuous)
            {
                ASSERT_EQ (value, std::round (value)) << spec.id;
            }
        }

        if (ticked ("THREAD"))
        {
            // Checked whether or not the value moved: a ticked THREAD must end under the cap
            // wherever the snapshot started. The higher cap needs an amount above 0.7; at 0.7
            // itself 60 still holds.
            EXPECT_LE (v[pid::density], b > 0.7f ? 120.0f : 60.0f);
            EXPECT_LE (std::abs (v[pid::scan]), 1.0f);
        }
        if (ticked ("DROPS"))
        {
            // A pitch the roll left alone keeps whatever the snapshot had, which need not be in
            // either set, so only a changed pitch is looked up. The sets hold whole numbers, which
            // floats store exactly, so an exact match is fair.
            if (! sameBits (v[pid::pitch], before[pid::pitch]))
            {
                EXPECT_EQ ((b > 0.6f ? allPitches : lowPitches).count (v[pid::pitch]), 1u) << v[pid::pitch];
            }
            if (b < 0.6f)
            {
                EXPECT_NE (v[pid::steps], 0.0f) << "FREE at a low amount";
            }
        }
        if (ticked ("COLOR"))
        {
            EXPECT_GE (v[pid::tone], 500.0f);
            EXPECT_LE (v[pid::resonance], 0.8f);
            // The cap rises with the amount: 0.2 at 0, 0.5 at 0.5 and 0.8 at 1. The last term only
            // absorbs float rounding.
            EXPECT_LE (v[pid::bits], 0.6f * b + 0.2f + 1.0e-6f);
        }
        if (ticked ("ECHO"))
        {
            EXPECT_LE (v[pid::echoFeedback], 0.85f);
            EXPECT_LE (v[pid::echoMix], 0.6f);
        }
        if (ticked ("SPACE"))
        {
            EXPECT_LE (v[pid::spaceDecay], 12.0f);
            EXPECT_LE (v[pid::spaceMix], 0.6f);
        }
        if (ticked ("MIXER"))
        {
            EXPECT_LE (v[pid::lowCut], 300.0f);
        }
        for (int lfo = 0; lfo < 3 && ticked ("LFO"); ++lfo)
        {
            const auto target = (size_t) pid::lfoTarget (lfo);
            if (! sameBits (v[target], before[target]))
            {
                EXPECT_LT (v[target], 19.0f) << "LOW CUT, WIDTH, THREAD or WEAVE drawn";
            }
        }
    }
}

// Both rolls draw from equal generators, so they can agree only if the groups are worked through
// in an order of the roll's own. Following the caller's list would hand the same random numbers to
// different parameters.
TEST (RandomRoll, OneSeedOneRollWhateverTheOrderOfTheGroups)
{
    juce::Random start (7);
    const auto before = anySnapshot (start);

    auto forward = before, backward = before;
    juce::Random a (42), b (42);
    rollGroups (forward, { "THREAD", "DROPS", "KEYS", "COLOR", "ECHO", "SPACE", "MIXER", "LFO" }, 0.5f, a);
    rollGroups (backward, { "LFO", "MIXER", "SPACE", "ECHO", "COLOR", "KEYS", "DROPS", "THREAD" }, 0.5f, b);

    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_TRUE (sameBits (forward[i], backward[i])) << paramSpecs()[i].id;
    EXPECT_EQ (a.nextInt(), b.nextInt()) << "both drew the same number of times";
}

TEST (RandomRoll, NothingTickedOrUnknownNamesDrawNothingAndChangeNothing)
{
    juce::Random start (3);
    const auto before = anySnapshot (start);

    for (const auto& groups : { juce::StringArray(), juce::StringArray { "SHORES", "thread", "" } })
    {
        auto v = before;
        // The twin is never passed to the roll. If both give the same next number afterwards, the
        // roll drew nothing, which unchanged values alone would not prove.
        juce::Random random (99), untouched (99);
        rollGroups (v, groups, 1.0f, random);

        EXPECT_EQ (v, before);
        EXPECT_EQ (random.nextInt(), untouched.nextInt());
    }
}

TEST (RandomRoll, AmountZeroOnlyNudgesAndAmountsOutsideTheRangeAreHeld)
{
    // At amount 0 every nudged value stays within 0.12 of its travel (nudges always move a
    // little: a roll is never a no-op), and amounts beyond 0..1 roll as 0 and 1.
    for (int seed = 1; seed <= 500; ++seed)
    {
        juce::Random start (seed);
        const auto before = anySnapshot (start);

        auto v = before;
        juce::Random random (seed);
        rollGroups (v, { "THREAD" }, 0.0f, random);
        // A value at 0.50 of its travel may land between 0.38 and 0.62. The small extra allows for
        // rounding in the conversion to travel and back.
        for (const int i : { pid::position, pid::spray, pid::size, pid::chaos })
            EXPECT_LE (travelDistance (i, v[(size_t) i], before[(size_t) i]), 0.12f + 1.0e-5f) << paramSpecs()[(size_t) i].id;

        for (const auto& [amount, held] : { std::pair { -3.0f, 0.0f }, std::pair { 7.0f, 1.0f } })
        {
            auto outside = before, inside = before;
            juce::Random r1 (seed), r2 (seed);
            rollGroups (outside, allGroups, amount, r1);
            rollGroups (inside, allGroups, held, r2);
            EXPECT_EQ (outside, inside) << amount;
        }
    }
}

TEST (RandomRoll, SwitchesFlipWithTheirChances)
{
    // From all-off snapshots, how often each switch comes out on: COLOR, ECHO and each
    // LFO 0.2 at amount 0 and 0.55 at 1; SPACE 0.15 and 0.45.
    struct Case { const char* group; int index; float amount, chance; };
    const Case cases[] = {
        { "COLOR", pid::colorOn, 0.0f, 0.2f },  { "COLOR", pid::colorOn, 1.0f, 0.55f },
        { "ECHO", pid::echoOn, 0.0f, 0.2f },    { "ECHO", pid::echoOn, 1.0f, 0.55f },
        { "SPACE", pid::spaceOn, 0.0f, 0.15f }, { "SPACE", pid::spaceOn, 1.0f, 0.45f },
        { "LFO", pid::lfo3On, 0.0f, 0.2f },     { "LFO", pid::lfo3On, 1.0f, 0.55f },
    };

    // At a chance of 0.55 the share over 20000 rolls has a standard deviation of about 0.0035, so
    // the tolerance of 0.015 is some four of them. Fewer rolls would need a wider tolerance.
    constexpr int rolls = 20000;
    for (const auto& c : cases)
    {
        int on = 0;
        // Seeded once for each case, outside the loop: seeding inside it would repeat one roll
        // 20000 times.
        juce::Random random (11);
        for (int n = 0; n < rolls; ++n)
        {
            auto v = defaultValues();
            // Set back to off before each roll, so that coming out on means exactly one flip and
            // the count measures the flip chance.
            v[(size_t) c.index] = 0.0f;
            rollGroups (v, { c.group }, c.amount, random);
            on += v[(size_t) c.index] > 0.5f ? 1 : 0;
        }
        EXPECT_NEAR ((float) on / rolls, c.chance, 0.015f) << c.group << " at " << c.amount;
    }
}

TEST (RandomRoll, LfoRatesFavourWholeBarsAtLowAmounts)
{
    // A rate is drawn with chance 0.3 + 0.7 b; of those, 1/4 .. 4 BARS (choices 5..9)
    // with chance 0.7 at amount 0 and 0.3 at 1, any of the twelve otherwise.
    for (const auto& [amount, bars] : { std::pair { 0.0f, 0.7f }, std::pair { 1.0f, 0.3f } })
    {
        int drawn = 0, whole = 0;
        juce::Random random (5);
        for (int n = 0; n < 20000; ++n)
        {
            auto v = defaultValues();
            v[pid::lfo1Rate] = -1.0f;   // outside the choices, so every draw shows
            rollGroups (v, { "LFO" }, amount, random);
            if (v[pid::lfo1Rate] >= 0.0f)
            {
                ++drawn;
                whole += v[pid::lfo1Rate] >= 5.0f && v[pid::lfo1Rate] <= 9.0f ? 1 : 0;
            }
        }
        EXPECT_NEAR ((float) drawn / 20000.0f, 0.3f + 0.7f * amount, 0.015f);
        // The second term is the unfavoured draws that land on choices 5 to 9 anyway, five of
        // twelve. That makes 0.7 + 0.3 * 5 / 12 = 0.825 at amount 0 and about 0.592 at 1. The
        // share is of drawn rates only, some 6000 at amount 0, hence the wider tolerance.
        EXPECT_NEAR ((float) whole / (float) drawn, bars + (1.0f - bars) * 5.0f / 12.0f, 0.02f) << amount;
    }
}
