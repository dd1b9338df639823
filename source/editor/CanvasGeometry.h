#pragma once

// The named places of the 1000 x 864 design canvas. The layout places controls in them,
// the painter draws in them and the timer repaints them: each place is spelled once here,
// so that moving one moves what is laid out, painted and repainted there together.

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace orvo::velunor
{

constexpr int numZones = 9;

namespace canvas
{
    /** The module zones, "01  EL HILO" to "09  LFO", each framed with its header. */
    inline const juce::Rectangle<int> threadsZone { 24, 64, 600, 404 };
    inline const juce::Rectangle<int> dropsZone { 636, 64, 340, 158 };
    inline const juce::Rectangle<int> keysZone { 636, 228, 340, 76 };
    inline const juce::Rectangle<int> colorZone { 636, 310, 340, 76 };
    inline const juce::Rectangle<int> echoZone { 636, 392, 340, 76 };
    inline const juce::Rectangle<int> spaceZone { 24, 476, 190, 244 };
    inline const juce::Rectangle<int> mixerZone { 222, 476, 402, 244 };
    inline const juce::Rectangle<int> vaivenZone { 636, 476, 340, 244 };
    inline const juce::Rectangle<int> lfoZone { 24, 728, 952, 112 };

    inline const std::array<juce::Rectangle<int>, numZones> zones {
        threadsZone, dropsZone, keysZone, colorZone, echoZone, spaceZone, mixerZone, vaivenZone, lfoZone,
    };

    /** The title's row in the top bar: ORVO VELUNOR, which frosts over with ESCARCHA. */
    inline const juce::Rectangle<int> titleRow { 20, 12, 360, 32 };

    /** The transient message line under the top bar. */
    inline const juce::Rectangle<int> messageLine { 200, 49, 600, 13 };

    /** The band of the threads' header that holds the status hint. */
    inline const juce::Rectangle<int> hintBand = threadsZone.withHeight (30);
}

} // namespace orvo::velunor
