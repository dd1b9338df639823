#pragma once

// The design canvas: its size and its named places. The layout places controls in them,
// the painter draws in them and the timer repaints them: each place is spelled once here,
// so that moving one moves what is laid out, painted and repainted there together.

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace orvo::velunor
{

constexpr int numZones = 9;

namespace canvas
{
    /** The canvas's size: the editor's at a scale of 1, the content's always. */
    inline constexpr int width = 1000;
    inline constexpr int height = 864;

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

    /** The preset's keys in the top bar, after the title, whose width depends on the
        skin's face: their x counts from the title's width. */
    inline const juce::Rectangle<int> previousPresetSpot { 38, 16, 24, 26 };
    inline const juce::Rectangle<int> presetSpot { 88, 14, 200, 30 };
    inline const juce::Rectangle<int> nextPresetSpot { 290, 16, 24, 26 };
    inline const juce::Rectangle<int> saveSpot { 322, 17, 46, 24 };

    /** The first of the top bar's seven keys from RANDOM to MIDI, each the next one's left
        neighbour; the skin key ends the bar. */
    inline const juce::Rectangle<int> firstBarKey { 768, 16, 26, 26 };
    inline const juce::Rectangle<int> skinKeySpot { 951, 16, 26, 26 };

    /** The transient message line under the top bar, and its strip, a row taller above
        and below: what a new or cleared message repaints, and all it may touch. */
    inline const juce::Rectangle<int> messageLine { 200, 49, 600, 13 };
    inline const juce::Rectangle<int> messageStrip = messageLine.expanded (0, 1);

    /** The band of the threads' header that holds the status hint. */
    inline const juce::Rectangle<int> hintBand = threadsZone.withHeight (30);

    /** The LFO zone's three columns of controls, one every `lfoColumnStep`: how far in
        from the zone's left edge column `lfo` (0..2) starts. */
    inline constexpr int lfoColumnStep = 312;
    constexpr int lfoColumnOffset (int lfo) { return 14 + lfoColumnStep * lfo; }

    /** The panels over the canvas. A RANDOM or RESET dock lies over the lower left, as
        wide as the left-hand modules, its bottom on the LFO zone's and its top halfway
        between that zone and the one above, one row of 30 higher for each row of chips;
        the pad over the lower modules; HISTORY over the right-hand modules, beside any
        other. */
    inline juce::Rectangle<int> dockArea (int chipRows)
    {
        const int gapMiddle = (mixerZone.getBottom() + lfoZone.getY()) / 2;
        return lfoZone.withRight (mixerZone.getRight()).withTop (gapMiddle - 30 * chipRows);
    }
    inline const juce::Rectangle<int> padArea { 150, 540, 700, 300 };
    inline const juce::Rectangle<int> historyArea { 656, 64, 320, 400 };
}

} // namespace orvo::velunor
