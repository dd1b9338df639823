#pragma once

// The 75 sound parameters of ORVO VELUNOR. A parameter's index in this table is its
// identity everywhere: snapshots, presets, shores, LFO targets, MIDI targets, modules,
// RANDOM and RESET all speak in these indices, so the order below must never change.

#include <juce_core/juce_core.h>

#include <array>
#include <cmath>
#include <vector>

namespace orvo::velunor
{

constexpr int numParams = 75;

/** One entry of the parameter table; values are in the parameter's own units. */
struct ParamSpec
{
    enum Kind
    {
        continuous = 0,
        integer = 1,   // whole numbers; no entry of the table uses it today
        onOff = 2,     // 0 or 1, on from 0.5 upwards
        choice = 3     // index into choices
    };

    juce::String id;          // host parameter ID and the node "id" in saved state and presets
    juce::String name;        // upper-case NAME, may hold non-ASCII letters
    juce::String unit;        // picks the value-to-text format; empty for on/off and choices
    int kind = continuous;    // one of Kind
    float min = 0.0f;
    float max = 1.0f;
    float defaultValue = 0.0f;  // for a choice: the index of the default choice
    float centre = 0.0f;        // value at mid-travel; only used when strictly inside min..max
    juce::StringArray choices;
};

/** The table, built on first use and never changed; safe to read from any thread. */
const std::vector<ParamSpec>& paramSpecs();

/** A fresh array of the 23 LFO target texts, in choice order. */
juce::StringArray lfoTargetNames();

ParamSpec makeChoiceSpec (const juce::String& id, const juce::String& name,
                          const juce::StringArray& choices, int defaultIndex);

ParamSpec makeFloatSpec (const juce::String& id, const juce::String& name,
                         float min, float max, float defaultValue, const char* unit, float centre);

/** Skew of an entry's travel: puts its centre at mid-travel, or 1 (linear) when the
    centre is not strictly inside the range. Single precision, as hosts see it. */
float skewOf (const ParamSpec& spec) noexcept;

/** The travel of an entry: the 0..1 position that host parameters, knobs and the
    random nudge all share. */
juce::NormalisableRange<float> travelOf (const ParamSpec& spec);

/** Defaults of all 75 parameters, in table order. */
std::array<float, numParams> defaultValues();

/** A value as the audio may take it: finite and within the entry's range. Anything
    else a host or a file may hand over (NaN, infinities) counts as the default. */
inline float heldToRange (const ParamSpec& spec, float value) noexcept
{
    return std::isfinite (value) ? juce::jlimit (spec.min, spec.max, value) : spec.defaultValue;
}

/** An on/off value read as a switch: on from 0.5 upwards; NaN is off. */
constexpr bool isOn (float value) noexcept
{
    return value >= 0.5f;
}

/** A choice value read as an index: its whole part, held within 0..last. NaN and
    negative values give 0, values past the end give last. */
constexpr int choiceIndex (float value, int last) noexcept
{
    return value >= 0.0f ? (value >= (float) last ? last : (int) value) : 0;
}

/** Module name of an index ("THREAD", "DROPS", ...), empty for none or out of range. */
juce::String moduleOf (int index);

/** Moves a plain value by a random step along its travel; draws exactly one number
    from rng. index must be 0..74; amount is 0..1. */
float nudgeParameter (float value, int index, float amount, juce::Random& rng);

//==============================================================================
/** Named indices of the parameter table. */
namespace pid
{
    constexpr int source = 0;
    constexpr int position = 1;
    constexpr int scan = 2;
    constexpr int spray = 3;
    constexpr int size = 4;
    constexpr int density = 5;
    constexpr int chaos = 6;
    constexpr int grid = 7;
    constexpr int freeze = 8;
    constexpr int pitch = 9;
    constexpr int fine = 10;
    constexpr int scatter = 11;
    constexpr int steps = 12;
    constexpr int reverse = 13;
    constexpr int shape = 14;
    constexpr int pan = 15;
    constexpr int keysOn = 16;
    constexpr int keysMode = 17;
    constexpr int keysAttack = 18;
    constexpr int keysRelease = 19;
    constexpr int colorOn = 20;
    constexpr int tone = 21;
    constexpr int resonance = 22;
    constexpr int drive = 23;
    constexpr int bits = 24;
    constexpr int echoOn = 25;
    constexpr int echoType = 26;
    constexpr int echoTime = 27;
    constexpr int echoFeedback = 28;
    constexpr int echoWow = 29;
    constexpr int echoMix = 30;
    constexpr int spaceOn = 31;
    constexpr int spaceType = 32;
    constexpr int spaceSize = 33;
    constexpr int spaceDecay = 34;
    constexpr int spaceMix = 35;
    constexpr int mix = 36;
    constexpr int dryOn = 37;
    constexpr int lowCut = 38;
    constexpr int width = 39;
    constexpr int output = 40;
    constexpr int mixLock = 41;
    constexpr int vaivenOn = 42;
    constexpr int vaivenPos = 43;
    constexpr int vaivenRoute = 44;
    constexpr int vaivenTide = 45;
    constexpr int vaivenTideRate = 46;
    constexpr int vaivenTideShape = 47;
    constexpr int vaivenCrossing = 48;
    constexpr int vaivenPad = 49;
    constexpr int vaivenPadX = 50;
    constexpr int vaivenPadY = 51;
    constexpr int tempo = 52;
    constexpr int lfo1On = 53;
    constexpr int lfo1Wave = 54;
    constexpr int lfo1Rate = 55;
    constexpr int lfo1Target = 56;
    constexpr int lfo1Depth = 57;
    constexpr int lfo2On = 58;
    constexpr int lfo2Wave = 59;
    constexpr int lfo2Rate = 60;
    constexpr int lfo2Target = 61;
    constexpr int lfo2Depth = 62;
    constexpr int lfo3On = 63;
    constexpr int lfo3Wave = 64;
    constexpr int lfo3Rate = 65;
    constexpr int lfo3Target = 66;
    constexpr int lfo3Depth = 67;
    constexpr int thread = 68;
    constexpr int thread1Level = 69;
    constexpr int thread2Level = 70;
    constexpr int thread3Level = 71;
    constexpr int thread4Level = 72;
    constexpr int thread5Level = 73;
    constexpr int weave = 74;

    // The three LFOs are identical blocks of five (on, wave, rate, target, depth).
    constexpr int lfoStride = 5;
    constexpr int lfoOn (int lfo) noexcept      { return lfo1On + lfoStride * lfo; }      // lfo 0..2
    constexpr int lfoWave (int lfo) noexcept    { return lfo1Wave + lfoStride * lfo; }
    constexpr int lfoRate (int lfo) noexcept    { return lfo1Rate + lfoStride * lfo; }
    constexpr int lfoTarget (int lfo) noexcept  { return lfo1Target + lfoStride * lfo; }
    constexpr int lfoDepth (int lfo) noexcept   { return lfo1Depth + lfoStride * lfo; }
    constexpr int threadLevel (int slot) noexcept { return thread1Level + slot; }          // slot 0..4
}

//==============================================================================
// Groups of the table that several parts of the instrument treat alike.

/** MIX .. VOLUME: the mixer, which MIX LOCK keeps through a preset load. */
constexpr bool inMixer (int index) noexcept { return index >= pid::mix && index <= pid::output; }

/** MIX LOCK, the VAIVÉN group and TEMPO: they steer the instrument rather than shape
    its sound. No shore carries them and the pad never drives them. */
constexpr bool steersInstrument (int index) noexcept { return index >= pid::mixLock && index <= pid::tempo; }

/** The three LFOs' fifteen entries. */
constexpr bool inLfos (int index) noexcept { return index >= pid::lfo1On && index <= pid::lfo3Depth; }

/** THREAD, the five thread levels and WEAVE. */
constexpr bool inThreadMix (int index) noexcept { return index >= pid::thread && index <= pid::weave; }

/** What a preset load leaves as it is: ESCARCHA, the steering entries and the thread
    mix (and the mixer while MIX LOCK is on). */
constexpr bool keptByPresetLoad (int index) noexcept
{
    return index == pid::freeze || steersInstrument (index) || inThreadMix (index);
}

/** What a stored shore carries: everything but ESCARCHA and the steering entries. */
constexpr bool crossesShores (int index) noexcept
{
    return index != pid::freeze && ! steersInstrument (index);
}

/** What VAIVÉN never moves: ESCARCHA, the mixer, the steering entries and the LFOs. */
constexpr bool keptFromVaiven (int index) noexcept
{
    return index == pid::freeze || inMixer (index) || steersInstrument (index) || inLfos (index);
}

//==============================================================================
constexpr int numLfoTargets = 23;

/** Parameter index behind each LFO target choice, in choice order. */
constexpr std::array<int, numLfoTargets> lfoTargetParams {
    pid::position, pid::spray, pid::size, pid::density, pid::chaos, pid::scan,
    pid::pitch, pid::fine, pid::scatter, pid::reverse, pid::pan,
    pid::tone, pid::resonance, pid::drive, pid::bits,
    pid::echoFeedback, pid::echoMix, pid::spaceSize, pid::spaceMix,
    pid::lowCut, pid::width, pid::thread, pid::weave
};

/** Parameter index of an LFO target choice; a choice outside the list is held at its ends. */
constexpr int lfoTargetParam (int choice) noexcept
{
    return lfoTargetParams[(size_t) (choice < 0 ? 0 : (choice >= numLfoTargets ? numLfoTargets - 1 : choice))];
}

} // namespace orvo::velunor
