/*
 * Lays out the MAP view from its size alone and keeps no state. Drawing and hit tests share the
 * same rectangles, and mapToScreen and screenToMap use the same inset, so they undo each other for
 * points inside it.
 */
#include "views/MapGeometry.h"

#include <cmath>

namespace orvo::velunor::ui
{

int mapTopRowWidth (int viewWidth) noexcept
{
    return std::max (viewWidth - 16, 0);
}

juce::Rectangle<float> threadBoxBounds (int thread, int viewWidth) noexcept
{
    // In a view 400 wide, box 0 starts at 162 and box 4 ends at 260; the 2-pixel gaps between
    // boxes belong to none.
    return { (float) (mapTopRowWidth (viewWidth) - 222 + 20 * thread), 6.0f, 18.0f, 18.0f };
}

int threadBoxAt (juce::Point<float> point, int viewWidth) noexcept
{
    for (int thread = 0; thread < 5; ++thread)
        if (threadBoxBounds (thread, viewWidth).contains (point))
            return thread;
    return -1;
}

juce::Rectangle<float> mapArea (int viewWidth, int viewHeight) noexcept
{
    const int width = std::max (viewWidth - 28, 0);
    // Each subtraction is held at 0, so a tiny view gets an empty map, not a negative size.
    const int height = std::max (std::max (viewHeight - 32, 0) - 22, 0);
    return { 14.0f, 32.0f, (float) width, (float) height };
}

juce::Point<float> mapToScreen (juce::Point<float> mapPoint, juce::Rectangle<float> area) noexcept
{
    const auto points = area.reduced (mapPointInset);
    // Screen y grows downwards, so map y is measured up from the bottom.
    return { points.getX() + mapPoint.x * points.getWidth(), points.getBottom() - mapPoint.y * points.getHeight() };
}

juce::Point<float> screenToMap (juce::Point<float> point, juce::Rectangle<float> area) noexcept
{
    // A view squeezed to nothing has a map of no size: every point is its corner.
    const auto points = area.reduced (mapPointInset);
    const float width = std::max (points.getWidth(), 1.0f), height = std::max (points.getHeight(), 1.0f);
    return { juce::jlimit (0.0f, 1.0f, (point.x - points.getX()) / width),
             juce::jlimit (0.0f, 1.0f, (points.getBottom() - point.y) / height) };
}

bool inPressArea (juce::Point<float> point, juce::Rectangle<float> area) noexcept
{
    return area.expanded (8.0f).contains (point);
}

float dotRadius (float seconds) noexcept
{
    // The square root spreads out short sounds: 2 seconds give 1.6 + 2.4 * 0.5 = 2.8.
    return 1.6f + 2.4f * std::min (1.0f, std::sqrt (std::max (seconds, 0.0f) / 8.0f));
}

juce::uint8 dotAlpha (float mapX) noexcept
{
    return (juce::uint8) juce::roundToInt (juce::jlimit (0.0f, 1.0f, 0.35f + 0.35f * mapX) * 255.0f);
}

} // namespace orvo::velunor::ui
