#include "processor/OrvoVelunorProcessor.h"
#include "engine/Lfo.h"

using namespace orvo::velunor;

// Once per slice, only while at least one LFO is on: adds the LFO offsets to blockValues,
// which hold baseValues on entry. The offsets follow lfoClock at the slice's start.
void OrvoVelunorProcessor::runLfos (const BlockTransport& transport)
{
    float outputs[Lfo::count];
    Lfo::apply (baseValues, blockValues, lfoClock, transport.beatsPerBar, outputs);

    for (int k = 0; k < Lfo::count; ++k)
        lfoValues[k].store (outputs[k], std::memory_order_relaxed);
}

// After every slice's render call. A plug-in whose host stands still freezes its LFOs
// where they are; the standalone follows the engine's own beat clock at TEMPO.
void OrvoVelunorProcessor::advanceLfoClock (const BlockTransport& transport, int n)
{
    if (! transport.plugin)
        lfoClock = engine.getClock();
    else if (transport.playing)
        lfoClock += (double) n * transport.clockBpm / 60.0 / transport.sampleRate;
}
