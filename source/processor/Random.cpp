// RANDOM: a roll as one undo step, and the way back to the sound from before the first
// roll of a series (ORIGINAL) and on to the roll again (BACK TO RANDOM).

#include "processor/OrvoVelunorProcessor.h"

#include "processor/RandomRoll.h"
#include "processor/StepNames.h"

#include <algorithm>

using namespace orvo::velunor;

juce::String OrvoVelunorProcessor::applyRandom (const juce::StringArray& groups, float amount)
{
    auto values = parameterSnapshot();

    // A second roll keeps the sound from before the first; a roll made at ORIGINAL
    // starts a new series from there.
    if (! hasPreRoll || atPreRoll)
    {
        std::copy (values.begin(), values.end(), preRollValues);
        hasPreRoll = true;
        preRollLabel = Held { presetName, currentProgram };
    }

    rollGroups (values, groups, amount, rollRandom);
    const auto joined = groups.joinIntoString (" ");
    applyValues (values.data(), stepName ("RANDOM  " + joined));

    std::copy (values.begin(), values.end(), rollValues);
    rollLabel = Held { presetName, currentProgram };
    atPreRoll = false;

    return "RANDOM  " + joined + "   (SOURCE, KEYS ON / OFF, MIX, DRY, VOLUME, ESCARCHA, TEMPO AND VAIVEN NEVER CHANGE)";
}

juce::String OrvoVelunorProcessor::toggleOriginal()
{
    if (hasPreRoll)
    {
        const Held before { presetName, currentProgram };
        Held after;

        if (atPreRoll)
        {
            applyValues (rollValues, stepName ("BACK TO RANDOM"));
            after = rollLabel;
        }
        else
        {
            // The way back returns to what is heard now, knobs moved after the roll included.
            const auto now = parameterSnapshot();
            std::copy (now.begin(), now.end(), rollValues);
            rollLabel = before;
            applyValues (preRollValues, stepName ("ORIGINAL"));
            after = preRollLabel.value_or (before);
        }

        // The label changes in the same step as the values.
        putLabel (after);
        addHeldStep (before);
        atPreRoll = ! atPreRoll;
    }

    return atPreRoll ? "ORIGINAL: WHAT YOU HAD BEFORE YOU ROLLED" : "BACK TO THE ROLL";
}

void OrvoVelunorProcessor::forgetPreRoll()
{
    hasPreRoll = false;
    atPreRoll = false;
}
