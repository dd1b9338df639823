#include "processor/OrvoVelunorProcessor.h"

using namespace orvo::velunor;

void OrvoVelunorProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    engine.prepare (sampleRate, samplesPerBlock);
}

void OrvoVelunorProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;
    midi.clear();

    for (auto ch = getTotalNumInputChannels(); ch < buffer.getNumChannels(); ++ch)
        buffer.clear (ch, 0, buffer.getNumSamples());

    // A host may hand us anything: non-finite values fall back to the default and
    // everything is held to its range before the engine sees it.
    const auto& specs = paramSpecs();
    for (int i = 0; i < numParams; ++i)
    {
        const auto& spec = specs[(size_t) i];
        const auto v = rawValues[i]->load (std::memory_order_relaxed);
        blockValues[i] = std::isfinite (v) ? juce::jlimit (spec.min, spec.max, v) : spec.defaultValue;
    }

    GrainEngine::Context context;
    context.plugin = wrapperType != wrapperType_Standalone;

    constexpr int sliceLength = 64;
    for (int start = 0; start < buffer.getNumSamples(); start += sliceLength)
    {
        const auto length = juce::jmin (sliceLength, buffer.getNumSamples() - start);
        juce::AudioBuffer<float> slice (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, length);
        engine.render (blockValues, slice, context);
    }

    for (int i = 0; i < numParams; ++i)
        heardValues[i].store (blockValues[i], std::memory_order_relaxed);
    heartbeat.store (juce::Time::getMillisecondCounter());
}
