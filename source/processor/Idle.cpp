// Whether the processor can sound at all, and the silence a host skipped while it could
// not: the engine's own answer, plus what moves the values by itself from block to block.
#include "processor/OrvoVelunorProcessor.h"
#include "engine/Lfo.h"

using namespace orvo::velunor;

bool OrvoVelunorProcessor::isIdle() const noexcept
{
    if (! prepared.load (std::memory_order_relaxed))
        return false;

    // Decided in the floating-point mode of processing, whatever the caller's: a glide
    // that stands still there may still creep through denormals elsewhere.
    const juce::ScopedNoDenormals noDenormals;

    // The drive moves the pad's targets from its own timer, locked to a transport that
    // only a processed block hands it.
    if (padEngine->drivingNow.load (std::memory_order_relaxed))
        return false;

    // A tide moves every value it blends each block; a crossing until it arrives.
    if (isOn (blockValues[pid::vaivenOn]))
    {
        const auto unit = [] (float v) { return juce::jlimit (0.0f, 1.0f, v); };

        if (isOn (blockValues[pid::vaivenTide]))
            return false;

        const bool arrived = isOn (blockValues[pid::vaivenPad])
                                 ? juce::exactlyEqual (puckX, unit (blockValues[pid::vaivenPadX]))
                                       && juce::exactlyEqual (puckY, unit (blockValues[pid::vaivenPadY]))
                                 : juce::exactlyEqual (ferryPosition, unit (blockValues[pid::vaivenPos]));
        if (! arrived)
            return false;
    }

    // The LFOs follow a playing host's song position. A stopped host holds them still,
    // but it may start playing without calling a sleeping plug-in, and they would move
    // on unheard.
    for (int k = 0; k < Lfo::count; ++k)
        if (isOn (baseValues[pid::lfoOn (k)]) && ! juce::exactlyEqual (baseValues[pid::lfoDepth (k)], 0.0f))
            return false;

    return engine.isIdle (blockValues);
}

void OrvoVelunorProcessor::skipSilence (juce::int64 samples, int blockLength) noexcept
{
    // Stepped as processBlock steps it, flushing denormals.
    const juce::ScopedNoDenormals noDenormals;

    // The LFO clock stands still in a stopped host and follows a playing one, the tide
    // is off and the crossing has arrived: only the engine has anything to step. A
    // playing host's song position at the next block tells the engine where its grid
    // stands, as the position of each block does.
    const auto transport = readTransport (blockLength);
    const bool following = transport.plugin && transport.playing;
    engine.skipSilence (blockValues, samples, blockLength, sliceLength,
                        following ? transport.ppq : std::numeric_limits<double>::quiet_NaN());
}

void OrvoVelunorProcessor::noteChange()
{
    changes.fetch_add (1);

    if (onChange)
        onChange();
}

void OrvoVelunorProcessor::audioProcessorParameterChanged (juce::AudioProcessor*, int index, float)
{
    // A learned controller's move was counted in the block that made it.
    if (! ParameterMoves::isTelling (index))
        noteChange();
}
