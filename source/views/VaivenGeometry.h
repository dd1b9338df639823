#pragma once

// Where things lie on the VAIVÉN strip, for a strip of a given size: the eight shore tabs
// and the ferry's line (line face), the square and the corner rows (pad face). The strip's
// mouse handlers and its painter both work from these, so a press lands where the paint
// shows it.

#include <juce_graphics/juce_graphics.h>

namespace orvo::velunor::ui
{

/** Width of one of the eight shore tabs A..H across the strip. */
float shoreTabWidth (float stripWidth) noexcept;

/** Tab 0 (A) .. 7 (H); the tabs leave a 4-pixel gap between them. */
juce::Rectangle<float> shoreTabBounds (int tab, float stripWidth) noexcept;

/** The tab a point lies on, or -1 (a gap, or outside the tabs' band 0 <= y < 30). */
int shoreTabAt (juce::Point<float> point, float stripWidth) noexcept;

/** The x of a ferry position 0..1 on a route of n shores: from the centre of tab A to
    the centre of the route's last tab. */
float ferryX (float position, float stripWidth, int routeLength) noexcept;

/** The ferry position (VAIVÉN POSITION, 0..1) a press at x asks for. */
float ferryPositionAt (float x, float stripWidth, int routeLength) noexcept;

/** Side of the pad face's square for a strip height. */
float padSide (float stripHeight) noexcept;

/** A pad position (PAD X, PAD Y, each 0..1) on the square, on screen; up is more. */
juce::Point<float> padScreenPoint (juce::Point<float> position, float side) noexcept;

/** PAD X and PAD Y at a point of the strip, each held to 0..1. */
juce::Point<float> padPositionAt (juce::Point<float> point, float stripHeight) noexcept;

/** True where a press grabs the puck: the square grown by 4 on each side. */
bool grabsPuck (juce::Point<float> point, float stripHeight) noexcept;

/** Row k of the pad face's corner list (0 = W .. 3 = Z). */
juce::Rectangle<float> cornerRowBounds (int row, float stripWidth) noexcept;

/** The corner row a point lies on, or -1 (the gaps between rows hold none). */
int cornerRowAt (juce::Point<float> point, float stripWidth) noexcept;

} // namespace orvo::velunor::ui
