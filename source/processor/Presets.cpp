#include "processor/OrvoVelunorProcessor.h"

#include "views/StepNames.h"

using namespace orvo::velunor;

void OrvoVelunorProcessor::loadFactoryPreset (int index)
{
    const auto& presets = factoryPresets();
    if (! juce::isPositiveAndBelow (index, (int) presets.size()))
        return;

    const auto& preset = presets[(size_t) index];
    undoManager.beginNewTransaction (stepName ("PRESET  " + preset.name.toUpperCase()));
    for (int i = 0; i < numParams; ++i)
        params[i]->setValueNotifyingHost (params[i]->convertTo0to1 (preset.values[i]));

    presetName = preset.name;
    currentProgram = index;
}
