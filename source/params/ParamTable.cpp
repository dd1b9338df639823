/*
 * Builds the table that describes the plugin's parameters and answers questions about it by index.
 * Three small makers fill a ParamSpec for a switch, a list choice or a continuous value,
 * buildTable places the results at their pid index, and paramSpecs hands out the one shared,
 * constant table. Defaults, module names and random nudges use the same indices. skewOf turns a
 * spec's centre into a curve, travelOf wraps it as a JUCE range, and nudgeParameter moves a value
 * along that range.
 */
#include "params/ParamTable.h"

#include <cmath>

namespace orvo::velunor
{

namespace
{
    // A switch is kept as a float of 0 or 1, so it can share the same value arrays as the other
    // kinds. Unit, centre and choices keep whatever ParamSpec gives them.
    ParamSpec makeOnOffSpec (const juce::String& id, const juce::String& name, bool on)
    {
        ParamSpec s;
        s.id = id;
        s.name = name;
        s.kind = ParamSpec::onOff;
        s.min = 0.0f;
        s.max = 1.0f;
        s.defaultValue = on ? 1.0f : 0.0f;
        return s;
    }

    // Names with non-ASCII letters must reach JUCE as UTF-8, never as plain char text.
    juce::String utf8 (const char* text)
    {
        return juce::String (juce::CharPointer_UTF8 (text));
    }

    // Must not call paramSpecs(), directly or through a helper: it runs while that function's
    // static is being initialised, and re-entering the initialisation is undefined behaviour.
    std::vector<ParamSpec> buildTable()
    {
        // Sized up front so that entries are stored by index and the order of the set calls is
        // free. An index that no call fills would keep a default ParamSpec, and the vector access
        // is unchecked, so a new parameter needs both a place below numParams and a set call here.
        std::vector<ParamSpec> t ((size_t) numParams);
        auto set = [&t] (int index, ParamSpec spec) { t[(size_t) index] = std::move (spec); };

        // A hex escape swallows all hex digits that follow it. The N after \x89 is not one, so the
        // literal ends where it should; a letter from A to F there would have to go into a
        // separate string piece.
        const auto vaiven = utf8 ("VAIV\xc3\x89N");

        set (pid::source,      makeChoiceSpec ("source", "SOURCE", { "SAMPLE", "LIVE" }, 0));
        // After id and name come min, max, default, unit and centre. Values marked "%" are held as
        // fractions, so 0.35 here is 35 %. A centre of 0 on a range that starts at 0 is not inside
        // the range and therefore means linear travel, see skewOf.
        set (pid::position,    makeFloatSpec ("position", "POSITION", 0.0f, 1.0f, 0.35f, "%", 0.0f));
        set (pid::scan,        makeFloatSpec ("scan", "SCAN", -2.0f, 2.0f, 0.0f, "x", 0.0f));
        set (pid::spray,       makeFloatSpec ("spray", "SPRAY", 0.0f, 1.0f, 0.12f, "%", 0.0f));
        // Default and centre are both 140, so the control starts at the middle of its travel
        // although the middle of the plain range would be 1002.5 ms.
        set (pid::size,        makeFloatSpec ("size", "SIZE", 5.0f, 2000.0f, 140.0f, "ms", 140.0f));
        set (pid::density,     makeFloatSpec ("density", "DENSITY", 0.5f, 120.0f, 14.0f, "/s", 14.0f));
        set (pid::chaos,       makeFloatSpec ("chaos", "CHAOS", 0.0f, 1.0f, 0.35f, "%", 0.0f));
        set (pid::grid,        makeChoiceSpec ("grid", "GRID",
                                               { "FREE", "1/32", "1/16T", "1/16", "1/8T", "1/8", "1/4" }, 0));
        // Id and display name are independent arguments and need not match, as here and for
        // "output", which is shown as VOLUME.
        set (pid::freeze,      makeOnOffSpec ("freeze", "ESCARCHA", false));
        set (pid::pitch,       makeFloatSpec ("pitch", "PITCH", -24.0f, 24.0f, 0.0f, "st", 0.0f));
        set (pid::fine,        makeFloatSpec ("fine", "FINE", -100.0f, 100.0f, 0.0f, "ct", 0.0f));
        set (pid::scatter,     makeFloatSpec ("scatter", "SCATTER", 0.0f, 24.0f, 0.0f, "st", 0.0f));
        set (pid::steps,       makeChoiceSpec ("steps", "STEPS",
                                               { "FREE", "SEMI", "OCTAVE", "FIFTH", "MINOR", "PENTA" }, 2));
        set (pid::reverse,     makeFloatSpec ("reverse", "REVERSE", 0.0f, 1.0f, 0.0f, "%", 0.0f));
        set (pid::shape,       makeChoiceSpec ("shape", "SHAPE", { "SOFT", "DROP", "SWELL", "GLASS" }, 0));
        set (pid::pan,         makeFloatSpec ("pan", "PAN", 0.0f, 1.0f, 0.5f, "%", 0.0f));
        set (pid::keysOn,      makeOnOffSpec ("keysOn", "KEYS", true));
        set (pid::keysMode,    makeChoiceSpec ("keysMode", "KEYS MODE", { "PITCH", "PLACE" }, 0));
        set (pid::keysAttack,  makeFloatSpec ("keysAttack", "ATTACK", 1.0f, 4000.0f, 30.0f, "ms", 120.0f));
        set (pid::keysRelease, makeFloatSpec ("keysRelease", "RELEASE", 10.0f, 8000.0f, 900.0f, "ms", 600.0f));
        set (pid::colorOn,     makeOnOffSpec ("colorOn", "COLOR", false));
        set (pid::tone,        makeFloatSpec ("tone", "TONE", 200.0f, 20000.0f, 9000.0f, "Hz", 2500.0f));
        set (pid::resonance,   makeFloatSpec ("resonance", "RESONANCE", 0.0f, 1.0f, 0.15f, "%", 0.0f));
        set (pid::drive,       makeFloatSpec ("drive", "DRIVE", 0.0f, 1.0f, 0.2f, "%", 0.0f));
        set (pid::bits,        makeFloatSpec ("bits", "BITS", 0.0f, 1.0f, 0.0f, "%", 0.0f));
        set (pid::echoOn,      makeOnOffSpec ("echoOn", "ECHO", false));
        set (pid::echoType,    makeChoiceSpec ("echoType", "ECHO TYPE", { "TAPE", "DIGITAL", "BUCKET", "REVERSE" }, 0));
        set (pid::echoTime,    makeChoiceSpec ("echoTime", "ECHO TIME",
                                               { "1/16", "1/8T", "1/8", "3/16", "1/4T", "1/4", "3/8", "1/2" }, 3));
        set (pid::echoFeedback, makeFloatSpec ("echoFeedback", "FEEDBACK", 0.0f, 1.0f, 0.45f, "%", 0.0f));
        set (pid::echoWow,     makeFloatSpec ("echoWow", "WOW", 0.0f, 1.0f, 0.2f, "%", 0.0f));
        set (pid::echoMix,     makeFloatSpec ("echoMix", "ECHO MIX", 0.0f, 1.0f, 0.3f, "%", 0.0f));
        set (pid::spaceOn,     makeOnOffSpec ("spaceOn", "SPACE", true));
        set (pid::spaceType,   makeChoiceSpec ("spaceType", "SPACE TYPE",
                                               { "HALL", "ROOM", "PLATE", "SPRING", "SHIMMER", "CLOUD" }, 5));
        set (pid::spaceSize,   makeFloatSpec ("spaceSize", "SPACE SIZE", 0.0f, 1.0f, 0.6f, "%", 0.0f));
        set (pid::spaceDecay,  makeFloatSpec ("spaceDecay", "DECAY", 0.2f, 20.0f, 4.0f, "s", 3.0f));
        set (pid::spaceMix,    makeFloatSpec ("spaceMix", "SPACE MIX", 0.0f, 1.0f, 0.25f, "%", 0.0f));
        set (pid::mix,         makeFloatSpec ("mix", "MIX", 0.0f, 1.0f, 1.0f, "%", 0.0f));
        set (pid::dryOn,       makeOnOffSpec ("dryOn", "DRY", false));
        set (pid::lowCut,      makeFloatSpec ("lowCut", "LOW CUT", 20.0f, 1000.0f, 30.0f, "Hz", 150.0f));
        set (pid::width,       makeFloatSpec ("width", "WIDTH", 0.0f, 2.0f, 1.0f, "%", 0.0f));
        // Here a centre of 0 does lie inside the range: (0 + 24) / 36 is about 0.667, which gives
        // a skew of about 1.71 and puts 0 dB at half travel.
        set (pid::output,      makeFloatSpec ("output", "VOLUME", -24.0f, 12.0f, 0.0f, "dB", 0.0f));
        set (pid::mixLock,     makeOnOffSpec ("mixLock", "MIX LOCK", false));
        set (pid::vaivenOn,    makeOnOffSpec ("vaivenOn", vaiven, false));
        set (pid::vaivenPos,   makeFloatSpec ("vaivenPos", vaiven + " POSITION", 0.0f, 1.0f, 0.0f, "", 0.0f));
        // The value is a list index, not the number of shores: 0 means 2 SHORES and 6 means 8
        // SHORES.
        set (pid::vaivenRoute, makeChoiceSpec ("vaivenRoute", "ROUTE",
                                               { "2 SHORES", "3 SHORES", "4 SHORES", "5 SHORES",
                                                 "6 SHORES", "7 SHORES", "8 SHORES" }, 0));
        set (pid::vaivenTide,  makeOnOffSpec ("vaivenTide", "TIDE", false));
        set (pid::vaivenTideRate, makeChoiceSpec ("vaivenTideRate", "TIDE RATE",
                                                  { "1/4", "1/2", "1 BAR", "2 BARS", "4 BARS", "8 BARS",
                                                    "16 BARS", "32 BARS", "64 BARS" }, 4));
        set (pid::vaivenTideShape, makeChoiceSpec ("vaivenTideShape", "TIDE SHAPE",
                                                   { "SINE", "RAMP", "STEP", "HOLD" }, 0));
        set (pid::vaivenCrossing, makeChoiceSpec ("vaivenCrossing", "CROSSING",
                                                  { "CUT", "1/16", "1/4", "1/2", "1 BAR", "2 BARS", "4 BARS",
                                                    "8 BARS", "16 BARS" }, 4));
        set (pid::vaivenPad,   makeOnOffSpec ("vaivenPad", "PAD", false));
        set (pid::vaivenPadX,  makeFloatSpec ("vaivenPadX", "PAD X", 0.0f, 1.0f, 0.0f, "", 0.0f));
        set (pid::vaivenPadY,  makeFloatSpec ("vaivenPadY", "PAD Y", 0.0f, 1.0f, 0.0f, "", 0.0f));
        set (pid::tempo,       makeFloatSpec ("tempo", "TEMPO", 40.0f, 240.0f, 100.0f, "BPM", 110.0f));

        const juce::StringArray waves { "SINE", "TRIANGLE", "SQUARE", "SAW", "RAMP", "RANDOM", "DRIFT" };
        const juce::StringArray rates { "1/32", "1/16", "1/8T", "1/8", "1/4T", "1/4", "1/2",
                                        "1 BAR", "2 BARS", "4 BARS", "8 BARS", "16 BARS" };
        const auto targets = lfoTargetNames();

        // Indices into the lists above, one entry per LFO. LFO 1 starts as DRIFT, 4 BARS,
        // POSITION; LFO 2 as TRIANGLE, 2 BARS, SIZE; LFO 3 as RANDOM, 1/8, PITCH. Reordering a
        // list means adjusting these numbers too.
        constexpr int waveDefault[]   { 6, 1, 5 };
        constexpr int rateDefault[]   { 9, 8, 3 };
        constexpr int targetDefault[] { 0, 2, 6 };
        constexpr float depthDefault[] { 0.25f, 0.3f, 0.15f };

        for (int lfo = 0; lfo < 3; ++lfo)
        {
            // Ids and names count from 1 while the pid functions count from 0, so lfo 0 yields
            // "lfo1Wave" and "LFO 1 WAVE".
            const auto n = juce::String (lfo + 1);
            const auto name = "LFO " + n;
            const auto id = "lfo" + n;

            set (pid::lfoOn (lfo),     makeOnOffSpec (id + "On", name, false));
            set (pid::lfoWave (lfo),   makeChoiceSpec (id + "Wave", name + " WAVE", waves, waveDefault[lfo]));
            set (pid::lfoRate (lfo),   makeChoiceSpec (id + "Rate", name + " RATE", rates, rateDefault[lfo]));
            set (pid::lfoTarget (lfo), makeChoiceSpec (id + "Target", name + " TARGET", targets, targetDefault[lfo]));
            set (pid::lfoDepth (lfo),  makeFloatSpec (id + "Depth", name + " DEPTH", -1.0f, 1.0f,
                                                      depthDefault[lfo], "%", 0.0f));
        }

        // Continuous rather than a choice, so values between whole numbers such as 1.5 are legal.
        set (pid::thread, makeFloatSpec ("thread", "THREAD", 0.0f, 4.0f, 0.0f, "thread", 0.0f));

        for (int slot = 0; slot < 5; ++slot)
        {
            const auto n = juce::String (slot + 1);
            set (pid::threadLevel (slot), makeFloatSpec ("thread" + n + "Level", "THREAD " + n + " LEVEL",
                                                         0.0f, 1.0f, 0.8f, "%", 0.0f));
        }

        set (pid::weave, makeFloatSpec ("weave", "WEAVE", 0.0f, 1.0f, 0.0f, "%", 0.0f));
        return t;
    }
}

//==============================================================================
const std::vector<ParamSpec>& paramSpecs()
{
    // Built once by the first caller (the processor constructor, on the message thread);
    // afterwards the audio thread only pays the initialisation guard check.
    static const std::vector<ParamSpec> table = buildTable();
    // The table is const and lives until the program shuts down, so callers may keep references to
    // its entries.
    return table;
}

// The place in this list is the value of an LFO TARGET parameter, not a parameter index. Inserting
// or moving a name changes what the values after it select, including the defaults in buildTable.
juce::StringArray lfoTargetNames()
{
    // These equal the targets' NAMEs except "ECHO FEEDBACK", which reads better in a menu
    // than a bare "FEEDBACK".
    return { "POSITION", "SPRAY", "SIZE", "DENSITY", "CHAOS", "SCAN", "PITCH", "FINE",
             "SCATTER", "REVERSE", "PAN", "TONE", "RESONANCE", "DRIVE", "BITS",
             "ECHO FEEDBACK", "ECHO MIX", "SPACE SIZE", "SPACE MIX", "LOW CUT", "WIDTH",
             "THREAD", "WEAVE" };
}

// The value is the index of the chosen text, so the seven GRID entries give a range of 0 to 6. The
// list must not be empty, or max would be -1 and lie below min; defaultIndex is not checked
// against the list.
ParamSpec makeChoiceSpec (const juce::String& id, const juce::String& name,
                          const juce::StringArray& choices, int defaultIndex)
{
    ParamSpec s;
    s.id = id;
    s.name = name;
    s.kind = ParamSpec::choice;
    s.min = 0.0f;
    s.max = (float) (choices.size() - 1);
    s.defaultValue = (float) defaultIndex;
    s.choices = choices;
    return s;
}

// The value stays in the parameter's own unit. The centre is the value wanted at half travel; one
// at or beyond either end of the range asks for linear travel.
ParamSpec makeFloatSpec (const juce::String& id, const juce::String& name,
                         float min, float max, float defaultValue, const char* unit, float centre)
{
    ParamSpec s;
    s.id = id;
    s.name = name;
    s.unit = juce::String (unit);
    s.kind = ParamSpec::continuous;
    s.min = min;
    s.max = max;
    s.defaultValue = defaultValue;
    s.centre = centre;
    return s;
}

// Finds the exponent that places the centre at half travel, since JUCE raises the proportion of
// the range to this power. For SIZE, (140 - 5) / (2000 - 5) is about 0.0677, its logarithm about
// -2.69, and the skew about 0.257.
float skewOf (const ParamSpec& spec) noexcept
{
    // Both comparisons are strict on purpose: a centre equal to min would take the logarithm of 0
    // and give a skew of 0, and one equal to max would divide by zero.
    if (spec.min < spec.centre && spec.centre < spec.max)
    {
        // Single precision with a fixed ln 0.5, so that every host sees the same curve.
        constexpr float lnHalf = -0.6931472f;
        return lnHalf / std::log ((spec.centre - spec.min) / (spec.max - spec.min));
    }

    return 1.0f;
}

juce::NormalisableRange<float> travelOf (const ParamSpec& spec)
{
    // The interval of 0 means that JUCE does not snap, so choices and switches come back as
    // fractions and the caller has to round them, as nudgeParameter does.
    return { spec.min, spec.max, 0.0f, skewOf (spec) };
}

// Returns the defaults in each parameter's own unit, not as 0 to 1 travel, in the same index order
// as the table.
std::array<float, numParams> defaultValues()
{
    std::array<float, numParams> values {};
    const auto& table = paramSpecs();

    for (size_t i = 0; i < values.size(); ++i)
        values[i] = table[i].defaultValue;

    return values;
}

// The range tests include both ends and rely on the pid values of a module being contiguous; an id
// added between two ends joins that module. THREAD is returned for two separate groups, the first
// range and the thread mix.
juce::String moduleOf (int index)
{
    if (index >= pid::position && index <= pid::freeze)      return "THREAD";
    if (index >= pid::pitch && index <= pid::pan)            return "DROPS";
    if (index >= pid::keysOn && index <= pid::keysRelease)   return "KEYS";
    if (index >= pid::colorOn && index <= pid::bits)         return "COLOR";
    if (index >= pid::echoOn && index <= pid::echoMix)       return "ECHO";
    if (index >= pid::spaceOn && index <= pid::spaceMix)     return "SPACE";
    if (inMixer (index))                                     return "MIXER";
    if (inLfos (index))                                      return "LFO";
    if (inThreadMix (index))                                 return "THREAD";

    // SOURCE, MIX LOCK, the VAIVÉN group and TEMPO belong to no module on purpose:
    // RESET must never touch them.
    return {};
}

// Moves a value by a random distance measured along the control's travel, not in its unit, so
// skewed parameters such as SIZE shift evenly across the knob. The index is unchecked and must be
// below numParams.
float nudgeParameter (float value, int index, float amount, juce::Random& rng)
{
    const auto& spec = paramSpecs()[(size_t) index];
    const auto travel = travelOf (spec);

    // A NaN would slip through every clamp below and come out as NaN; start it from the
    // default instead so a damaged value still rolls to something playable.
    if (std::isnan (value))
        value = spec.defaultValue;

    const auto position = travel.convertTo0to1 (juce::jlimit (spec.min, spec.max, value));

    // One draw per call whatever the kind, so a roll's sequence does not depend on
    // which parameters it touches.
    const auto r = rng.nextFloat();
    // Even an amount of 0 reaches 0.12 of the travel to either side; an amount of 1 reaches its
    // full length.
    const auto reach = 0.12f + 0.88f * amount;
    // The draw from 0 to 1 becomes an offset from -reach to +reach. POSITION at 0.35 with amount
    // 0.5 has a reach of 0.56; a draw of 0.75 adds 0.28 and gives 0.63. Moves past an end stop
    // there.
    const auto moved = juce::jlimit (0.0f, 1.0f, position + reach * (2.0f * r - 1.0f));

    const auto result = travel.convertFrom0to1 (moved);

    // Choices and switches have whole numbers at both ends, so rounding cannot leave the range:
    // 3.4 on GRID becomes index 3. A small move may round back to the old value.
    if (spec.kind != ParamSpec::continuous)
        return std::round (result);

    return result;
}

} // namespace orvo::velunor
