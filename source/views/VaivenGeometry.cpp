/*
 * Pure arithmetic that turns strip sizes into rectangles and points, and turns points back into
 * tab, row or 0..1 values. Nothing is stored, so callers must pass the same size to both
 * directions. The hit tests search the very rectangles the bounds functions return, while the
 * ferry and pad conversions are inverses that clamp their results.
 */
#include "views/VaivenGeometry.h"

namespace orvo::velunor::ui
{

namespace
{
    constexpr int numTabs = 8;
    constexpr int numCorners = 4;
    constexpr float cornerListLeft = 160.0f;
    constexpr float largestSquare = 132.0f;
}

float shoreTabWidth (float stripWidth) noexcept
{
    // The factor is 1 / numTabs, so the two must change together.
    return stripWidth * 0.125f;
}

juce::Rectangle<float> shoreTabBounds (int tab, float stripWidth) noexcept
{
    const float t = shoreTabWidth (stripWidth);
    return { (float) tab * t + 2.0f, 0.0f, t - 4.0f, 30.0f };
}

int shoreTabAt (juce::Point<float> point, float stripWidth) noexcept
{
    for (int tab = 0; tab < numTabs; ++tab)
        if (shoreTabBounds (tab, stripWidth).contains (point))
            return tab;
    return -1;
}

float ferryX (float position, float stripWidth, int routeLength) noexcept
{
    const float t = shoreTabWidth (stripWidth);
    // At width 800 and four shores, position 0.5 gives 50 + 0.5 * 3 * 100 = 200.
    return 0.5f * t + position * (float) (routeLength - 1) * t;
}

float ferryPositionAt (float x, float stripWidth, int routeLength) noexcept
{
    const float t = shoreTabWidth (stripWidth);
    const float span = (float) (routeLength - 1) * t;

    // A strip squeezed to nothing still never divides by less than a pixel.
    return juce::jlimit (0.0f, 1.0f, (x - 0.5f * t) / std::max (span, 1.0f));
}

float padSide (float stripHeight) noexcept
{
    // A 200-pixel strip gives 131; the spare pixel leaves room for the half-pixel offsets below.
    return std::min (largestSquare, stripHeight) - 1.0f;
}

juce::Point<float> padScreenPoint (juce::Point<float> position, float side) noexcept
{
    return { 0.5f + position.x * side, side + 0.5f - position.y * side };
}

juce::Point<float> padPositionAt (juce::Point<float> point, float stripHeight) noexcept
{
    const float side = std::max (padSide (stripHeight), 1.0f);
    // Y is flipped to undo padScreenPoint: with side 131, y = 0.5 gives 1 and y = 131.5 gives 0.
    return { juce::jlimit (0.0f, 1.0f, (point.x - 0.5f) / side),
             juce::jlimit (0.0f, 1.0f, (side + 0.5f - point.y) / side) };
}

bool grabsPuck (juce::Point<float> point, float stripHeight) noexcept
{
    const float side = padSide (stripHeight);
    return point.x >= -3.5f && point.x < side + 4.5f && point.y >= -3.5f && point.y < side + 4.5f;
}

juce::Rectangle<float> cornerRowBounds (int row, float stripWidth) noexcept
{
    // Rows repeat every 21 pixels but are 19 high, leaving 2-pixel gaps; row 3 covers 63 to 82.
    return { cornerListLeft, 21.0f * (float) row, stripWidth - cornerListLeft, 19.0f };
}

int cornerRowAt (juce::Point<float> point, float stripWidth) noexcept
{
    for (int row = 0; row < numCorners; ++row)
        if (cornerRowBounds (row, stripWidth).contains (point))
            return row;
    return -1;
}

} // namespace orvo::velunor::ui
