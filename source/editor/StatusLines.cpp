/*
 * Picks the one line of advice that fits the current parameter values and sound state, and decides
 * when a transient message has run out. The hint's cases are tested from top to bottom and the
 * first that holds is returned, so their order is their priority: a source without sound outranks
 * a silent mix, and the LFO check comes last. Nothing is remembered between calls.
 */
#include "editor/StatusLines.h"

#include <cmath>

namespace orvo::velunor
{

namespace
{
    /** The thread the hint speaks of: THREAD held to 0..4, halves going to the even one. */
    int currentThread (float thread)
    {
        // An infinite value gives 0, not the nearer limit, because the finite test comes before
        // the clamp; 2.5 gives 2 and 3.5 gives 4.
        return std::isfinite (thread) ? (int) std::nearbyint (juce::jlimit (0.0f, 4.0f, thread)) : 0;
    }

    /** The on parameter of an effect module an LFO may move silently, or -1. */
    int effectSwitch (const juce::String& module)
    {
        if (module == "COLOR") return pid::colorOn;
        if (module == "ECHO")  return pid::echoOn;
        if (module == "SPACE") return pid::spaceOn;
        return -1;
    }
}

juce::String statusHint (const HintInputs& in)
{
    const auto& v = in.values;
    const bool live = isOn (v[pid::source]);
    const bool keys = isOn (v[pid::keysOn]);

    if (live && ! in.inputHeard)
        return "LIVE, NO SOUND IN YET  |  PUT VELUNOR ON A TRACK THAT PLAYS, OR SOURCE: SAMPLE";
    if (! live && in.threadMissing[(size_t) currentThread (v[pid::thread])])
        return "THIS THREAD IS MISSING  |  CLICK ITS NAME > FIND IT AGAIN";
    if (v[pid::mix] < 0.01f)
        return isOn (v[pid::dryOn]) ? "MIX 0  |  ONLY THE DRY IS HEARD" : "MIX 0, DRY OFF  |  NOTHING IS HEARD";
    if (keys && in.soundingVoices == 0)
        return "KEYS ON  |  PLAY A NOTE (OR TURN KEYS OFF: THE DEW FORMS ON ITS OWN)";
    if (! keys && ! live && ! in.standalone && ! in.sounding)
        return "KEYS OFF  |  THE DEW FORMS WHILE THE SONG PLAYS";
    if (in.freezeFade > 0.5f)
        return "ESCARCHA  |  THE THREAD IS FROZEN; PRESS IT (OR ESC) TO THAW";
    if (isOn (v[pid::vaivenOn]) && ! in.anyShore)
        return juce::String::fromUTF8 ("VAIV\xc3\x89N ON, NO SHORES YET  |  CLICK B TO TAKE A PRESET");

    for (int lfo = 0; lfo < 3; ++lfo)
    {
        if (v[(size_t) pid::lfoOn (lfo)] < 0.5f)
            continue;

        // The choice is truncated, as the engine reads it.
        const float choice = v[(size_t) pid::lfoTarget (lfo)];
        // Clamping before the cast keeps the conversion in range; 7.9 selects choice 7, where
        // rounding would select 8.
        const int target = lfoTargetParam (std::isfinite (choice) ? (int) juce::jlimit (0.0f, 22.0f, choice) : 0);
        const auto module = moduleOf (target);
        const int moduleSwitch = effectSwitch (module);

        // The test for -1 must come first, since the switch is then used as an index.
        if (moduleSwitch >= 0 && v[(size_t) moduleSwitch] < 0.5f)
            return "LFO " + juce::String (lfo + 1) + " MOVES " + paramSpecs()[(size_t) target].name.toUpperCase()
                 + "  |  " + module + " IS OFF, SO NOTHING IS HEARD";
    }

    return {};
}

bool messageExpired (const juce::String& message, juce::uint32 setAt, juce::uint32 now, bool learnWaiting)
{
    // Unsigned subtraction survives the counter's wrap: set at 0xFFFFFF00 and read at 0x100, the
    // age is 512.
    return message.isNotEmpty() && ! learnWaiting && now - setAt > messageLife;
}

} // namespace orvo::velunor
