// COLOR and the wet path of each sub-block: the stages' settings from the parameter
// values, and the order in which the stages hear one another.

#include "engine/GrainEngine.h"
#include "params/ParamTable.h"

namespace orvo::velunor
{

Color::Settings GrainEngine::colorSettings (const float* values) noexcept
{
    Color::Settings settings;
    settings.on = isOn (values[pid::colorOn]);
    settings.tone = values[pid::tone];
    settings.resonance = values[pid::resonance];
    settings.drive = values[pid::drive];
    settings.bits = values[pid::bits];
    return settings;
}

Echo::Settings GrainEngine::echoSettings (const float* values) const noexcept
{
    Echo::Settings settings;
    settings.type = choiceIndex (values[pid::echoType], Echo::reverse);
    settings.time = choiceIndex (values[pid::echoTime], 7);
    settings.tempo = schedule.bpm;
    settings.feedback = values[pid::echoFeedback];
    settings.wow = values[pid::echoWow];
    settings.mix = values[pid::echoMix];
    return settings;
}

Space::Settings GrainEngine::spaceSettings (const float* values) noexcept
{
    Space::Settings settings;
    settings.type = choiceIndex (values[pid::spaceType], Space::cloud);
    settings.size = values[pid::spaceSize];
    settings.decay = values[pid::spaceDecay];
    settings.mix = values[pid::spaceMix];
    return settings;
}

void GrainEngine::runColor (const float* values, int n) noexcept
{
    color.process (colorSettings (values), dropsL.data(), dropsR.data(), n);
}

void GrainEngine::runEffects (const float* values, int n) noexcept
{
    const bool echoOn = isOn (values[pid::echoOn]);
    const bool spaceOn = isOn (values[pid::spaceOn]);
    const int echoType = choiceIndex (values[pid::echoType], Echo::reverse);
    const int spaceType = choiceIndex (values[pid::spaceType], Space::cloud);

    echo.clearOnSwitch (echoOn, echoType);
    space.clearOnSwitch (spaceOn, spaceType);

    // With both off the wet pair is left alone: it may hold whatever it last held.
    if (! echoOn && ! spaceOn)
        return;

    juce::FloatVectorOperations::clear (wetL.data(), n);
    juce::FloatVectorOperations::clear (wetR.data(), n);

    if (echoOn)
        echo.process (echoSettings (values), dropsL.data(), dropsR.data(), wetL.data(), wetR.data(), n);

    if (spaceOn)
    {
        // SPACE adds into the wet pair while it reads it, so it hears a copy: the drops
        // plus whatever ECHO has put there, so the echoes are reverberated too.
        for (int j = 0; j < n; ++j)
        {
            spaceInL[(size_t) j] = dropsL[(size_t) j] + wetL[(size_t) j];
            spaceInR[(size_t) j] = dropsR[(size_t) j] + wetR[(size_t) j];
        }

        space.process (spaceSettings (values), spaceInL.data(), spaceInR.data(), wetL.data(), wetR.data(), n);
    }

    juce::FloatVectorOperations::add (dropsL.data(), wetL.data(), n);
    juce::FloatVectorOperations::add (dropsR.data(), wetR.data(), n);
}

} // namespace orvo::velunor
