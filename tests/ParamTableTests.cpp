/*
 * Pins down the parameter table and the functions built on it, from ids, ranges and choice texts
 * to slider curves, modules and random nudging. The expected values are mostly written out as
 * literals, so a change to the table has to be repeated here before the tests pass. Entries are
 * read through one small index helper without a range check, so indices must stay below numParams.
 * The nudge tests wind a generator back to a chosen state, so a result can be worked out by hand,
 * and add seeded runs where only limits matter.
 */
#include "params/ParamTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <tuple>

using namespace orvo::velunor;

namespace
{
// Returns a reference into the table itself, so paramSpecs() has to keep handing out the same
// object. A negative index is not caught: the cast turns -1 into a huge size_t.
const ParamSpec& spec (int index) { return paramSpecs()[(size_t) index]; }

juce::String utf8 (const char* text) { return juce::String (juce::CharPointer_UTF8 (text)); }

// A generator whose next nextFloat() returns exactly `r` (r a multiple of 2^-32), found
// by stepping JUCE's 48-bit congruential sequence one step backwards. Lets the tests pin
// the draw instead of hunting for seeds.
juce::Random generatorDrawing (double r)
{
    // The multiplier of the generator's step, next = previous * a + 11, kept to 48 bits by the
    // mask. Since a is odd it has an inverse modulo any power of two, which makes the step
    // reversible.
    constexpr std::uint64_t a = 0x5deece66dULL, mask = 0xffffffffffffULL;
    std::uint64_t inverse = a;                       // Newton: correct bits double each round
    // The square of an odd number is 1 modulo 8, so starting from a gives three right bits. They
    // grow to 6, 12, 24 and 48, so four rounds already cover the state. Unsigned overflow is
    // wanted here, as it is arithmetic modulo 2^64.
    for (int i = 0; i < 6; ++i)
        inverse *= 2 - a * inverse;

    // The wanted 32-bit draw: 0.25 gives 1073741824 and 0.75 gives 3221225472. The cap keeps r =
    // 1.0 from giving 2^32, which would spill over the 48-bit state after the shift.
    const auto k = (std::uint64_t) std::min (r * 4294967296.0, 4294967295.0);
    // nextFloat() uses the top 32 of the 48 state bits, so the draw goes there, and the low 16
    // bits, which it drops, can stay zero.
    const auto next = k << 16;
    // Undoes the step: take off 11, then multiply by the inverse. For r = 0 the subtraction wraps
    // below zero, which does no harm because 2^48 divides 2^64 and the mask keeps the right
    // remainder.
    const auto previous = ((next - 11) * inverse) & mask;
    return juce::Random ((juce::int64) previous);
}

// The largest draw a 32-bit integer can give. As a float it rounds to 1.0, and nextFloat() caps it
// just below, at 1 minus the float epsilon.
constexpr double almostOne = 4294967295.0 / 4294967296.0;
} // namespace

//==============================================================================
TEST (ParamTable, GeneratorFixtureDrawsWhatItIsAskedFor)
{
    for (double r : { 0.0, 0.25, 0.75, almostOne })
    {
        auto rng = generatorDrawing (r);
        // The expected value repeats the cap inside nextFloat(): almostOne turns into 1.0f as a
        // float and has to be compared with 1 minus epsilon, while 0.0, 0.25 and 0.75 are exact.
        EXPECT_FLOAT_EQ (rng.nextFloat(), std::min ((float) r, 1.0f - std::numeric_limits<float>::epsilon())) << r;
    }
}

TEST (ParamTable, EveryEntryMatchesItsRow)
{
    struct Row { int index; const char* id; const char* name; const char* unit; int kind; float min, max, def, centre; };
    constexpr int C = ParamSpec::continuous, O = ParamSpec::onOff, H = ParamSpec::choice;

    // The rows follow the order of the table. A centre of 0 does not by itself mean a straight
    // scale: output runs from -24 to 12 with a real centre of 0 and is curved, as
    // CentresSitAtMidTravel expects, while position from 0 to 1 is straight.
    const Row rows[] = {
        { 0, "source", "SOURCE", "", H, 0, 1, 0, 0 },
        { 1, "position", "POSITION", "%", C, 0, 1, 0.35f, 0 },
        { 2, "scan", "SCAN", "x", C, -2, 2, 0, 0 },
        { 3, "spray", "SPRAY", "%", C, 0, 1, 0.12f, 0 },
        { 4, "size", "SIZE", "ms", C, 5, 2000, 140, 140 },
        { 5, "density", "DENSITY", "/s", C, 0.5f, 120, 14, 14 },
        { 6, "chaos", "CHAOS", "%", C, 0, 1, 0.35f, 0 },
        { 7, "grid", "GRID", "", H, 0, 6, 0, 0 },
        { 8, "freeze", "ESCARCHA", "", O, 0, 1, 0, 0 },
        { 9, "pitch", "PITCH", "st", C, -24, 24, 0, 0 },
        { 10, "fine", "FINE", "ct", C, -100, 100, 0, 0 },
        { 11, "scatter", "SCATTER", "st", C, 0, 24, 0, 0 },
        { 12, "steps", "STEPS", "", H, 0, 5, 2, 0 },
        { 13, "reverse", "REVERSE", "%", C, 0, 1, 0, 0 },
        { 14, "shape", "SHAPE", "", H, 0, 3, 0, 0 },
        { 15, "pan", "PAN", "%", C, 0, 1, 0.5f, 0 },
        { 16, "keysOn", "KEYS", "", O, 0, 1, 1, 0 },
        { 17, "keysMode", "KEYS MODE", "", H, 0, 1, 0, 0 },
        { 18, "keysAttack", "ATTACK", "ms", C, 1, 4000, 30, 120 },
        { 19, "keysRelease", "RELEASE", "ms", C, 10, 8000, 900, 600 },
        { 20, "colorOn", "COLOR", "", O, 0, 1, 0, 0 },
        { 21, "tone", "TONE", "Hz", C, 200, 20000, 9000, 2500 },
        { 22, "resonance", "RESONANCE", "%", C, 0, 1, 0.15f, 0 },
        { 23, "drive", "DRIVE", "%", C, 0, 1, 0.2f, 0 },
        { 24, "bits", "BITS", "%", C, 0, 1, 0, 0 },
        { 25, "echoOn", "ECHO", "", O, 0, 1, 0, 0 },
        { 26, "echoType", "ECHO TYPE", "", H, 0, 3, 0, 0 },
        { 27, "echoTime", "ECHO TIME", "", H, 0, 7, 3, 0 },
        { 28, "echoFeedback", "FEEDBACK", "%", C, 0, 1, 0.45f, 0 },
        { 29, "echoWow", "WOW", "%", C, 0, 1, 0.2f, 0 },
        { 30, "echoMix", "ECHO MIX", "%", C, 0, 1, 0.3f, 0 },
        { 31, "spaceOn", "SPACE", "", O, 0, 1, 1, 0 },
        { 32, "spaceType", "SPACE TYPE", "", H, 0, 5, 5, 0 },
        { 33, "spaceSize", "SPACE SIZE", "%", C, 0, 1, 0.6f, 0 },
        { 34, "spaceDecay", "DECAY", "s", C, 0.2f, 20, 4, 3 },
        { 35, "spaceMix", "SPACE MIX", "%", C, 0, 1, 0.25f, 0 },
        { 36, "mix", "MIX", "%", C, 0, 1, 1, 0 },
        { 37, "dryOn", "DRY", "", O, 0, 1, 0, 0 },
        { 38, "lowCut", "LOW CUT", "Hz", C, 20, 1000, 30, 150 },
        { 39, "width", "WIDTH", "%", C, 0, 2, 1, 0 },
        { 40, "output", "VOLUME", "dB", C, -24, 12, 0, 0 },
        { 41, "mixLock", "MIX LOCK", "", O, 0, 1, 0, 0 },
        { 42, "vaivenOn", "VAIV\xc3\x89N", "", O, 0, 1, 0, 0 },
        { 43, "vaivenPos", "VAIV\xc3\x89N POSITION", "", C, 0, 1, 0, 0 },
        { 44, "vaivenRoute", "ROUTE", "", H, 0, 6, 0, 0 },
        { 45, "vaivenTide", "TIDE", "", O, 0, 1, 0, 0 },
        { 46, "vaivenTideRate", "TIDE RATE", "", H, 0, 8, 4, 0 },
        { 47, "vaivenTideShape", "TIDE SHAPE", "", H, 0, 3, 0, 0 },
        { 48, "vaivenCrossing", "CROSSING", "", H, 0, 8, 4, 0 },
        { 49, "vaivenPad", "PAD", "", O, 0, 1, 0, 0 },
        { 50, "vaivenPadX", "PAD X", "", C, 0, 1, 0, 0 },
        { 51, "vaivenPadY", "PAD Y", "", C, 0, 1, 0, 0 },
        { 52, "tempo", "TEMPO", "BPM", C, 40, 240, 100, 110 },
        { 53, "lfo1On", "LFO 1", "", O, 0, 1, 0, 0 },
        { 54, "lfo1Wave", "LFO 1 WAVE", "", H, 0, 6, 6, 0 },
        { 55, "lfo1Rate", "LFO 1 RATE", "", H, 0, 11, 9, 0 },
        { 56, "lfo1Target", "LFO 1 TARGET", "", H, 0, 22, 0, 0 },
        { 57, "lfo1Depth", "LFO 1 DEPTH", "%", C, -1, 1, 0.25f, 0 },
        { 58, "lfo2On", "LFO 2", "", O, 0, 1, 0, 0 },
        { 59, "lfo2Wave", "LFO 2 WAVE", "", H, 0, 6, 1, 0 },
        { 60, "lfo2Rate", "LFO 2 RATE", "", H, 0, 11, 8, 0 },
        { 61, "lfo2Target", "LFO 2 TARGET", "", H, 0, 22, 2, 0 },
        { 62, "lfo2Depth", "LFO 2 DEPTH", "%", C, -1, 1, 0.3f, 0 },
        { 63, "lfo3On", "LFO 3", "", O, 0, 1, 0, 0 },
        { 64, "lfo3Wave", "LFO 3 WAVE", "", H, 0, 6, 5, 0 },
        { 65, "lfo3Rate", "LFO 3 RATE", "", H, 0, 11, 3, 0 },
        { 66, "lfo3Target", "LFO 3 TARGET", "", H, 0, 22, 6, 0 },
        { 67, "lfo3Depth", "LFO 3 DEPTH", "%", C, -1, 1, 0.15f, 0 },
        { 68, "thread", "THREAD", "thread", C, 0, 4, 0, 0 },
        { 69, "thread1Level", "THREAD 1 LEVEL", "%", C, 0, 1, 0.8f, 0 },
        { 70, "thread2Level", "THREAD 2 LEVEL", "%", C, 0, 1, 0.8f, 0 },
        { 71, "thread3Level", "THREAD 3 LEVEL", "%", C, 0, 1, 0.8f, 0 },
        { 72, "thread4Level", "THREAD 4 LEVEL", "%", C, 0, 1, 0.8f, 0 },
        { 73, "thread5Level", "THREAD 5 LEVEL", "%", C, 0, 1, 0.8f, 0 },
        { 74, "weave", "WEAVE", "%", C, 0, 1, 0, 0 },
    };

    const auto& table = paramSpecs();
    // These have to be ASSERTs: a table shorter than the rows would be read past its end by spec()
    // in the loop below.
    ASSERT_EQ (table.size(), (size_t) numParams);
    ASSERT_EQ (std::size (rows), (size_t) numParams);
    // Two calls must give the same object, since spec() hands out references and a table built
    // anew for each call would leave them dangling.
    EXPECT_EQ (&table, &paramSpecs());

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.index);
        const auto& s = spec (row.index);
        EXPECT_EQ (s.id, juce::String (row.id));
        EXPECT_EQ (s.name, utf8 (row.name));
        EXPECT_EQ (s.unit, juce::String (row.unit));
        EXPECT_EQ (s.kind, row.kind);
        EXPECT_FLOAT_EQ (s.min, row.min);
        EXPECT_FLOAT_EQ (s.max, row.max);
        EXPECT_FLOAT_EQ (s.defaultValue, row.def);
        EXPECT_FLOAT_EQ (s.centre, row.centre);
        EXPECT_TRUE (s.id.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"));
        EXPECT_EQ (s.kind == ParamSpec::choice, ! s.choices.isEmpty());

        if (s.kind == ParamSpec::choice)
        {
            EXPECT_EQ (s.choices.size(), (int) row.max + 1);
        }
    }
}

TEST (ParamTable, VaivenNamesCarryTheAccentedLetter)
{
    // Two bytes in UTF-8, one character for JUCE: a plain char* would have mangled it.
    EXPECT_EQ (spec (42).name.length(), 6);
    EXPECT_EQ (spec (42).name[4], (juce::juce_wchar) 0xC9);
    EXPECT_EQ (std::string (spec (43).name.toRawUTF8()), std::string ("VAIV\xc3\x89N POSITION"));
}

TEST (ParamTable, IndexNamesMatchTheIdentifiers)
{
   // Writes each name once and uses it twice, as the constant in pid and, through #, as text. A
   // constant that points at another entry then meets the wrong id.
   #define ORVO_PID(name) { pid::name, #name }
    const std::pair<int, const char*> names[] = {
        ORVO_PID (source), ORVO_PID (position), ORVO_PID (scan), ORVO_PID (spray), ORVO_PID (size),
        ORVO_PID (density), ORVO_PID (chaos), ORVO_PID (grid), ORVO_PID (freeze), ORVO_PID (pitch),
        ORVO_PID (fine), ORVO_PID (scatter), ORVO_PID (steps), ORVO_PID (reverse), ORVO_PID (shape),
        ORVO_PID (pan), ORVO_PID (keysOn), ORVO_PID (keysMode), ORVO_PID (keysAttack), ORVO_PID (keysRelease),
        ORVO_PID (colorOn), ORVO_PID (tone), ORVO_PID (resonance), ORVO_PID (drive), ORVO_PID (bits),
        ORVO_PID (echoOn), ORVO_PID (echoType), ORVO_PID (echoTime), ORVO_PID (echoFeedback), ORVO_PID (echoWow),
        ORVO_PID (echoMix), ORVO_PID (spaceOn), ORVO_PID (spaceType), ORVO_PID (spaceSize), ORVO_PID (spaceDecay),
        ORVO_PID (spaceMix), ORVO_PID (mix), ORVO_PID (dryOn), ORVO_PID (lowCut), ORVO_PID (width),
        ORVO_PID (output), ORVO_PID (mixLock), ORVO_PID (vaivenOn), ORVO_PID (vaivenPos), ORVO_PID (vaivenRoute),
        ORVO_PID (vaivenTide), ORVO_PID (vaivenTideRate), ORVO_PID (vaivenTideShape), ORVO_PID (vaivenCrossing),
        ORVO_PID (vaivenPad), ORVO_PID (vaivenPadX), ORVO_PID (vaivenPadY), ORVO_PID (tempo),
        ORVO_PID (lfo1On), ORVO_PID (lfo1Wave), ORVO_PID (lfo1Rate), ORVO_PID (lfo1Target), ORVO_PID (lfo1Depth),
        ORVO_PID (lfo2On), ORVO_PID (lfo2Wave), ORVO_PID (lfo2Rate), ORVO_PID (lfo2Target), ORVO_PID (lfo2Depth),
        ORVO_PID (lfo3On), ORVO_PID (lfo3Wave), ORVO_PID (lfo3Rate), ORVO_PID (lfo3Target), ORVO_PID (lfo3Depth),
        ORVO_PID (thread), ORVO_PID (thread1Level), ORVO_PID (thread2Level), ORVO_PID (thread3Level),
        ORVO_PID (thread4Level), ORVO_PID (thread5Level), ORVO_PID (weave),
    };
   #undef ORVO_PID

    ASSERT_EQ (std::size (names), (size_t) numParams);

    for (const auto& [index, name] : names)
        EXPECT_EQ (spec (index).id, juce::String (name)) << index;

    // The helpers count from 0 and the ids from 1: lfoWave (1) has to lead to lfo2Wave, which is
    // entry 59.
    for (int lfo = 0; lfo < 3; ++lfo)
    {
        const auto n = juce::String (lfo + 1);
        EXPECT_EQ (spec (pid::lfoOn (lfo)).id, "lfo" + n + "On");
        EXPECT_EQ (spec (pid::lfoWave (lfo)).id, "lfo" + n + "Wave");
        EXPECT_EQ (spec (pid::lfoRate (lfo)).id, "lfo" + n + "Rate");
        EXPECT_EQ (spec (pid::lfoTarget (lfo)).id, "lfo" + n + "Target");
        EXPECT_EQ (spec (pid::lfoDepth (lfo)).id, "lfo" + n + "Depth");
    }

    for (int slot = 0; slot < 5; ++slot)
        EXPECT_EQ (spec (pid::threadLevel (slot)).id, "thread" + juce::String (slot + 1) + "Level");
}

// The value of a choice parameter is the position in its list, so the order of the texts counts as
// much as their wording: with grid at 3 the text is 1/16.
TEST (ParamTable, ChoiceTexts)
{
    const std::pair<int, juce::StringArray> lists[] = {
        { 0, { "SAMPLE", "LIVE" } },
        { 7, { "FREE", "1/32", "1/16T", "1/16", "1/8T", "1/8", "1/4" } },
        { 12, { "FREE", "SEMI", "OCTAVE", "FIFTH", "MINOR", "PENTA" } },
        { 14, { "SOFT", "DROP", "SWELL", "GLASS" } },
        { 17, { "PITCH", "PLACE" } },
        { 26, { "TAPE", "DIGITAL", "BUCKET", "REVERSE" } },
        { 27, { "1/16", "1/8T", "1/8", "3/16", "1/4T", "1/4", "3/8", "1/2" } },
        { 32, { "HALL", "ROOM", "PLATE", "SPRING", "SHIMMER", "CLOUD" } },
        { 44, { "2 SHORES", "3 SHORES", "4 SHORES", "5 SHORES", "6 SHORES", "7 SHORES", "8 SHORES" } },
        { 46, { "1/4", "1/2", "1 BAR", "2 BARS", "4 BARS", "8 BARS", "16 BARS", "32 BARS", "64 BARS" } },
        { 47, { "SINE", "RAMP", "STEP", "HOLD" } },
        { 48, { "CUT", "1/16", "1/4", "1/2", "1 BAR", "2 BARS", "4 BARS", "8 BARS", "16 BARS" } },
    };

    for (const auto& [index, texts] : lists)
        EXPECT_EQ (spec (index).choices, texts) << index;

    const juce::StringArray waves { "SINE", "TRIANGLE", "SQUARE", "SAW", "RAMP", "RANDOM", "DRIFT" };
    const juce::StringArray rates { "1/32", "1/16", "1/8T", "1/8", "1/4T", "1/4", "1/2",
                                    "1 BAR", "2 BARS", "4 BARS", "8 BARS", "16 BARS" };

    for (int lfo = 0; lfo < 3; ++lfo)
    {
        EXPECT_EQ (spec (pid::lfoWave (lfo)).choices, waves);
        EXPECT_EQ (spec (pid::lfoRate (lfo)).choices, rates);
        EXPECT_EQ (spec (pid::lfoTarget (lfo)).choices, lfoTargetNames());
    }

    // The defaults named beside each LFO entry, read back through the texts.
    EXPECT_EQ (spec (54).choices[(int) spec (54).defaultValue], "DRIFT");
    EXPECT_EQ (spec (59).choices[(int) spec (59).defaultValue], "TRIANGLE");
    EXPECT_EQ (spec (60).choices[(int) spec (60).defaultValue], "2 BARS");
    EXPECT_EQ (spec (61).choices[(int) spec (61).defaultValue], "SIZE");
    EXPECT_EQ (spec (64).choices[(int) spec (64).defaultValue], "RANDOM");
    EXPECT_EQ (spec (65).choices[(int) spec (65).defaultValue], "1/8");
    EXPECT_EQ (spec (66).choices[(int) spec (66).defaultValue], "PITCH");
}

TEST (ParamTable, LfoTargetsNameTheParameterTheyMove)
{
    auto names = lfoTargetNames();
    ASSERT_EQ (names.size(), numLfoTargets);

    for (int choice = 0; choice < numLfoTargets; ++choice)
    {
        // Target 15 is the exception: the parameter itself is just called FEEDBACK, and in the
        // list of targets the word ECHO says whose feedback it is.
        const auto expected = choice == 15 ? juce::String ("ECHO FEEDBACK") : spec (lfoTargetParam (choice)).name;
        EXPECT_EQ (names[choice], expected) << choice;
        EXPECT_EQ (spec (lfoTargetParam (choice)).kind, ParamSpec::continuous) << choice;
    }

    EXPECT_EQ (lfoTargetParam (15), pid::echoFeedback);
    EXPECT_EQ (lfoTargetParam (-3), pid::position);   // held within the list
    // Both ends hold: -3 gives the first target, and 99 gives the last one, number 22.
    EXPECT_EQ (lfoTargetParam (99), pid::weave);

    // Each call hands out its own copy; editing it leaves the table alone.
    names.set (0, "BROKEN");
    EXPECT_EQ (lfoTargetNames()[0], "POSITION");
    EXPECT_EQ (spec (pid::lfo1Target).choices[0], "POSITION");
}

TEST (ParamTable, CentresSitAtMidTravel)
{
    // The entries with a curve and their exponent, ln 0.5 / ln ((centre - min) / (max - min)). For
    // size that is 135 / 1995 = 0.0677, which gives 0.2574. Output has its centre above the middle
    // of its range, so its exponent is above 1: 24 / 36 = 0.667 gives 1.7095.
    const std::pair<int, float> skewed[] = {
        { 4, 0.257377f }, { 5, 0.317866f }, { 18, 0.197215f }, { 19, 0.265999f }, { 21, 0.321979f },
        { 34, 0.354358f }, { 38, 0.343139f }, { 40, 1.709512f }, { 52, 0.660252f },
    };

    for (const auto& [index, skew] : skewed)
    {
        SCOPED_TRACE (index);
        const auto& s = spec (index);
        const auto travel = travelOf (s);
        EXPECT_NEAR (skewOf (s), skew, 2.0e-6f);
        EXPECT_FLOAT_EQ (travel.skew, skewOf (s));
        // The tolerance grows with the centre, since a float error in tone at 2500 is far larger
        // than one in density at 14. The fixed part is for output, whose centre is 0 and whose
        // relative part vanishes.
        EXPECT_NEAR (travel.convertFrom0to1 (0.5f), s.centre, std::abs (s.centre) * 1.0e-5f + 1.0e-4f);
        EXPECT_NEAR (travel.convertTo0to1 (s.centre), 0.5f, 1.0e-6f);
    }

    for (int i = 0; i < numParams; ++i)
    {
        const auto& s = spec (i);
        const bool isSkewed = std::any_of (std::begin (skewed), std::end (skewed),
                                           [i] (auto& e) { return e.first == i; });
        if (isSkewed)
            continue;

        SCOPED_TRACE (i);
        // An exact comparison is right: a straight scale must use 1 itself. Half travel is then
        // the plain mean, such as 1 for width from 0 to 2.
        EXPECT_EQ (skewOf (s), 1.0f);
        EXPECT_FLOAT_EQ (travelOf (s).convertFrom0to1 (0.5f), 0.5f * (s.min + s.max));
    }

    // A point off the centre shows the shape of the curve: 0.75 to the power 1 / 1.7095 is 0.845,
    // and -24 + 36 * 0.845 is 6.42. A straight scale would give 3.
    EXPECT_NEAR (travelOf (spec (pid::output)).convertFrom0to1 (0.75f), 6.42f, 0.005f);
}

TEST (ParamTable, DefaultValuesFollowTheTable)
{
    const auto values = defaultValues();

    for (int i = 0; i < numParams; ++i)
        EXPECT_EQ (values[(size_t) i], spec (i).defaultValue) << i;

    // Literals guard against the table and the copy changing together, which the loop above would
    // not notice.
    EXPECT_FLOAT_EQ (values[1], 0.35f);
    EXPECT_EQ (values[12], 2.0f);
    EXPECT_EQ (values[16], 1.0f);
    EXPECT_EQ (values[32], 5.0f);
    EXPECT_EQ (values[36], 1.0f);
    for (int i = 69; i <= 73; ++i)
        EXPECT_FLOAT_EQ (values[(size_t) i], 0.8f);
    EXPECT_EQ (values[74], 0.0f);
}

TEST (ParamTable, ModuleOfEveryIndex)
{
    // First and last index of each stretch, both included. Together they run without a gap from -5
    // to 80, so each border is tested from both sides, such as 40 in MIXER and 41 in no module.
    const std::tuple<int, int, const char*> ranges[] = {
        { -5, -1, "" }, { 0, 0, "" }, { 1, 8, "THREAD" }, { 9, 15, "DROPS" }, { 16, 19, "KEYS" },
        { 20, 24, "COLOR" }, { 25, 30, "ECHO" }, { 31, 35, "SPACE" }, { 36, 40, "MIXER" },
        { 41, 52, "" }, { 53, 67, "LFO" }, { 68, 74, "THREAD" }, { 75, 80, "" },
    };

    for (const auto& [first, last, module] : ranges)
        for (int i = first; i <= last; ++i)
            EXPECT_EQ (moduleOf (i), juce::String (module)) << i;

    EXPECT_EQ (moduleOf (std::numeric_limits<int>::min()), "");
    EXPECT_EQ (moduleOf (std::numeric_limits<int>::max()), "");
}

TEST (ParamTable, SwitchesAndChoicesReadEveryValue)
{
    // Whatever reaches them, a damaged value included: a choice index always lies
    // within its list, so it can never index past a table.
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();

    struct Case { float value; int index; bool on; };
    // The two readings differ between 0.5 and 1: the index cuts the fraction off and stays at 0,
    // while the switch is already on. Above the top the index stops at 3; below zero and for NaN
    // it is 0 and the switch is off.
    const Case cases[] {
        { 0.0f, 0, false }, { 0.49f, 0, false }, { 0.5f, 0, true }, { 2.99f, 2, true }, { 3.0f, 3, true },
        { 3.5f, 3, true }, { 7.0f, 3, true }, { 1.0e30f, 3, true }, { inf, 3, true },
        { -0.5f, 0, false }, { -3.0f, 0, false }, { -inf, 0, false }, { nan, 0, false },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (choiceIndex (c.value, 3), c.index) << c.value;
        EXPECT_EQ (isOn (c.value), c.on) << c.value;
    }
}

//==============================================================================
TEST (ParamTable, SizeAtItsCentreWithAmountZero)
{
    // With amount 0 the reach is 0.12 and the move is 0.12 * (2r - 1) along the slider, not in
    // milliseconds. For r = 0.75 that is 0.06, from 0.5 to 0.56. Through the curve, position 0.38
    // gives 5 + 1995 * 0.38^(1 / 0.2574), about 51.48.
    const struct { double r; float expected; } cases[] = {
        { 0.0, 51.48f },         // position 0.38
        { almostOne, 316.39f },  // position 0.62
        { 0.75, 214.68f },       // position 0.56
        { 0.5, 140.0f },         // no move
    };

    for (const auto& c : cases)
    {
        auto rng = generatorDrawing (c.r);
        EXPECT_NEAR (nudgeParameter (140.0f, pid::size, 0.0f, rng), c.expected, 0.02f) << c.r;
    }

    juce::Random rng (1234);
    for (int i = 0; i < 2000; ++i)
    {
        const auto v = nudgeParameter (140.0f, pid::size, 0.0f, rng);
        ASSERT_GE (v, 51.47f);
        ASSERT_LE (v, 316.40f);
    }
}

TEST (ParamTable, ValuesOutsideTheRangeAreClampedFirst)
{
    // POSITION 1.5 moves from the top of its travel, exactly as 1.0 would.
    for (double r : { 0.0, 0.25, 0.75, almostOne })
    {
        auto a = generatorDrawing (r), b = generatorDrawing (r);
        EXPECT_FLOAT_EQ (nudgeParameter (1.5f, pid::position, 0.0f, a),
                         nudgeParameter (1.0f, pid::position, 0.0f, b)) << r;
    }

    auto down = generatorDrawing (0.0);
    // From 1.0 the full move down is 0.12. If only the result were clamped, 1.5 would first become
    // 1.38 and end at 1.0.
    EXPECT_NEAR (nudgeParameter (1.5f, pid::position, 0.0f, down), 0.88f, 1.0e-6f);
    auto up = generatorDrawing (almostOne);
    EXPECT_EQ (nudgeParameter (1.5f, pid::position, 0.0f, up), 1.0f);
    auto below = generatorDrawing (0.0);
    EXPECT_EQ (nudgeParameter (-50.0f, pid::output, 0.3f, below), -24.0f);
    auto nan = generatorDrawing (0.5);
    // A draw of 0.5 moves nothing, so this shows the value that stands in for NaN: 0 dB, which is
    // output's default and also its centre.
    EXPECT_NEAR (nudgeParameter (std::nanf (""), pid::output, 0.0f, nan), 0.0f, 1.0e-4f);
}

TEST (ParamTable, StaysInRangeAndChoicesLandOnWholeIndices)
{
    juce::Random rng (42);

    for (int i = 0; i < numParams; ++i)
    {
        const auto& s = spec (i);
        for (float amount : { 0.0f, 0.5f, 1.0f })
            for (int n = 0; n < 50; ++n)
            {
                const auto v = nudgeParameter (s.defaultValue, i, amount, rng);
                ASSERT_GE (v, s.min) << i;
                ASSERT_LE (v, s.max) << i;
                if (s.kind != ParamSpec::continuous)
                {
                    ASSERT_EQ (v, std::round (v)) << i;
                }
            }
    }

    // A continuous value is not snapped to any step.
    auto rng2 = generatorDrawing (0.75);
    const auto v = nudgeParameter (0.5f, pid::pan, 0.0f, rng2);
    EXPECT_NEAR (v, 0.56f, 1.0e-6f);
}

TEST (ParamTable, TwoStateEntriesFlipOnlyAboveTheThreshold)
{
    // reach = 0.12 + 0.88 * amount must exceed 0.5 (amount ~0.432) to cross the middle.
    for (int index : { pid::freeze, pid::source, pid::keysMode })
    {
        SCOPED_TRACE (index);
        // The amounts lie close to the border: 0.43 gives a reach of 0.4984, which rounds back to
        // the old state, and 0.44 gives 0.5072, which crosses.
        for (float amount : { 0.0f, 0.3f, 0.43f })
        {
            auto upward = generatorDrawing (almostOne), downward = generatorDrawing (0.0);
            EXPECT_EQ (nudgeParameter (0.0f, index, amount, upward), 0.0f) << amount;
            EXPECT_EQ (nudgeParameter (1.0f, index, amount, downward), 1.0f) << amount;
        }

        for (float amount : { 0.44f, 1.0f })
        {
            auto upward = generatorDrawing (almostOne), downward = generatorDrawing (0.0);
            EXPECT_EQ (nudgeParameter (0.0f, index, amount, upward), 1.0f) << amount;
            EXPECT_EQ (nudgeParameter (1.0f, index, amount, downward), 0.0f) << amount;
        }
    }

}

TEST (ParamTable, DrawsExactlyOneNumberPerCall)
{
    for (int index : { pid::source, pid::size, pid::freeze, pid::output, pid::lfo2Target })
    {
        juce::Random rng (987654321), twin (987654321), reference (987654321);

        const auto a = nudgeParameter (spec (index).defaultValue, index, 0.7f, rng);
        const auto b = nudgeParameter (spec (index).defaultValue, index, 0.7f, twin);
        EXPECT_EQ (a, b) << index;

        reference.nextFloat();
        // The state after the call must match one nextFloat(). A second draw, or none when the
        // entry cannot move, would shift the values of parameters nudged later with the same
        // generator.
        EXPECT_EQ (rng.getSeed(), reference.getSeed()) << index;
    }
}
