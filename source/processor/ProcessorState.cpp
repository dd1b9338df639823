#include "processor/OrvoVelunorProcessor.h"

using namespace orvo::velunor;

void OrvoVelunorProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto state = apvts.copyState();
    state.setProperty ("presetName", presetName, nullptr);
    state.setProperty ("factory", currentProgram, nullptr);
    if (auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void OrvoVelunorProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = getXmlFromBinary (data, sizeInBytes);
    if (xml == nullptr || ! xml->hasTagName (apvts.state.getType()))
        return;   // damaged or foreign: keep what we have

    auto tree = juce::ValueTree::fromXml (*xml);
    presetName = tree.getProperty ("presetName", "INIT").toString();
    currentProgram = juce::jlimit (0, getNumPrograms() - 1, (int) tree.getProperty ("factory", 0));
    apvts.replaceState (tree);
}
