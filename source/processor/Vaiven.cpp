#include "processor/OrvoVelunorProcessor.h"

#include <cmath>

using namespace orvo::velunor;

// Once per block, after the snapshot: blends the shores into blockValues and moves the
// ferry or the puck. The knobs themselves never move.
void OrvoVelunorProcessor::runVaiven (const BlockTransport& transport)
{
    const auto unit = [] (float v) { return juce::jlimit (0.0f, 1.0f, v); };

    // Off, the ferry and the puck simply follow the knobs, so switching on starts any
    // crossing from where the knobs are.
    if (! isOn (blockValues[pid::vaivenOn]))
    {
        ferryPosition = unit (blockValues[pid::vaivenPos]);
        puckX = unit (blockValues[pid::vaivenPadX]);
        puckY = unit (blockValues[pid::vaivenPadY]);
        shownFerry.store (ferryPosition, std::memory_order_relaxed);
        shownPuckX.store (puckX, std::memory_order_relaxed);
        shownPuckY.store (puckY, std::memory_order_relaxed);
        return;
    }

    for (int k = 0; k < numParams; ++k)
        knobsNormalised[k] = toNormalised (k, blockValues[k]);

    const int n = vaiven::routeLength (blockValues[pid::vaivenRoute]);
    const double tideBeats = vaiven::tideBeats (blockValues[pid::vaivenTideRate]);
    const double crossingBeats = vaiven::crossingBeats (blockValues[pid::vaivenCrossing]);
    const int shape = choiceIndex (blockValues[pid::vaivenTideShape], vaiven::hold);
    const bool padMode = isOn (blockValues[pid::vaivenPad]);
    const bool tide = isOn (blockValues[pid::vaivenTide]);

    shoreBlend.takeOver();

    const float* shore[ShoreBlend::numShores];
    for (int i = 0; i < ShoreBlend::numShores; ++i)
        shore[i] = shoreBlend.audioShore (i);   // null for A and for absent shores: the knobs

    const double blockBeats = transport.sampleRate > 0.0
                                ? (double) transport.numSamples / transport.sampleRate * transport.tideBpm / 60.0
                                : 0.0;

    float phase = 0.0f;
    if (tide)
    {
        // A tide locked to the song starts at song position 0; otherwise it runs free
        // at the block's tempo and is never reset.
        if (transport.plugin && transport.ppqKnown && transport.playing)
            tidePhase = transport.ppq / tideBeats;
        else
            tidePhase += blockBeats / tideBeats;

        if (! std::isfinite (tidePhase))
            tidePhase = 0.0;

        phase = (float) (tidePhase - std::floor (tidePhase));
    }

    if (! padMode)
    {
        if (tide)
            ferryPosition = vaiven::tideFerry (shape, phase, n);
        else if (crossingBeats <= 0.0)
            ferryPosition = unit (blockValues[pid::vaivenPos]);
        else
        {
            // One crossing between neighbours takes the CROSSING time, however long the route.
            const float stepSize = (float) (blockBeats / crossingBeats) / (float) (n - 1);
            ferryPosition = vaiven::glide (ferryPosition, unit (blockValues[pid::vaivenPos]), stepSize);
        }

        shownFerry.store (ferryPosition, std::memory_order_relaxed);
        shoreBlend.blendLine (knobsNormalised, shore, n, ferryPosition, blendNormalised);
    }
    else
    {
        const float targetX = unit (blockValues[pid::vaivenPadX]);
        const float targetY = unit (blockValues[pid::vaivenPadY]);

        if (tide)
            vaiven::tidePuck (shape, phase, targetX, targetY, puckX, puckY);
        else if (crossingBeats <= 0.0)
        {
            puckX = targetX;
            puckY = targetY;
        }
        else
            vaiven::glidePuck (puckX, puckY, targetX, targetY, (float) (blockBeats / crossingBeats));

        shownPuckX.store (puckX, std::memory_order_relaxed);
        shownPuckY.store (puckY, std::memory_order_relaxed);

        const float* corners[4] = { shore[0], shore[1], shore[2], shore[3] };
        shoreBlend.blendCorners (knobsNormalised, corners, puckX, puckY, blendNormalised);
    }

    // Back through each parameter's own travel: skews and whole steps apply to the blend.
    for (int k = 0; k < numParams; ++k)
        if (shoreBlend.modes[(size_t) k] != ShoreBlend::keep)
            blockValues[k] = fromNormalised (k, blendNormalised[k]);
}
