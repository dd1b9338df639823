#pragma once

// Where things lie on the MAP view, for a view of a given size: the top row's thread
// boxes, the map with its press area, and the way between map points (0..1 each, up is
// more punch) and the screen. The view's mouse handlers and its painter both work from
// these.

#include <juce_graphics/juce_graphics.h>

namespace orvo::velunor::ui
{

/** The inner width the top row is right-aligned on. */
int mapTopRowWidth (int viewWidth) noexcept;

/** The INTO box of thread 0..4 in the top row. */
juce::Rectangle<float> threadBoxBounds (int thread, int viewWidth) noexcept;

/** The thread box a point lies on, or -1. */
int threadBoxAt (juce::Point<float> point, int viewWidth) noexcept;

/** The map's rectangle in the view. */
juce::Rectangle<float> mapArea (int viewWidth, int viewHeight) noexcept;

/** How far inside the map's frame its points lie: the largest dot's radius (4), its
    smoothing, the pixel its picture is blurred by where the window's scale puts it between
    two pixels, and the frame's line; so that a sound at an edge of the map stays within
    the frame and off the line below it. */
inline constexpr float mapPointInset = 7.0f;

/** A map point on screen, within the map less mapPointInset on every side. */
juce::Point<float> mapToScreen (juce::Point<float> mapPoint, juce::Rectangle<float> area) noexcept;

/** The map point under a screen point (as mapToScreen places them), each coordinate held
    to 0..1. */
juce::Point<float> screenToMap (juce::Point<float> point, juce::Rectangle<float> area) noexcept;

/** True where a press starts a drag: the map grown by 8 on each side. */
bool inPressArea (juce::Point<float> point, juce::Rectangle<float> area) noexcept;

/** The radius of a sound's dot: 1.6 for the shortest, 4 from 8 seconds on. */
float dotRadius (float seconds) noexcept;

/** The alpha byte of a dot that is not highlighted: brighter sounds are more opaque. */
juce::uint8 dotAlpha (float mapX) noexcept;

} // namespace orvo::velunor::ui
