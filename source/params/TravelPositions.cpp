#include "params/TravelPositions.h"

#include <cmath>

namespace orvo::velunor::travel
{

namespace
{
    // How many float steps either side of the naive position are looked at. The position
    // wanted has never been found more than five steps away on any travel of the table.
    constexpr int reach = 16;
}

float plainAt (const juce::NormalisableRange<float>& travel, float position) noexcept
{
    return travel.snapToLegalValue (travel.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, position)));
}

float positionOf (const juce::NormalisableRange<float>& travel, float plain) noexcept
{
    return travel.convertTo0to1 (travel.snapToLegalValue (plain));
}

float heardAt (const juce::NormalisableRange<float>& travel, float position) noexcept
{
    return plainAt (travel, positionOf (travel, plainAt (travel, position)));
}

float positionHearing (const juce::NormalisableRange<float>& travel, float heard, float fallback) noexcept
{
    const auto naive = positionOf (travel, heard);
    if (juce::exactlyEqual (heardAt (travel, naive), heard))
        return naive;

    auto below = naive, above = naive;
    for (int step = 0; step < reach; ++step)
    {
        below = std::nextafter (below, -1.0f);
        above = std::nextafter (above, 2.0f);
        if (below >= 0.0f && juce::exactlyEqual (heardAt (travel, below), heard))
            return below;
        if (above <= 1.0f && juce::exactlyEqual (heardAt (travel, above), heard))
            return above;
    }

    return fallback;
}

float plainShowing (const juce::NormalisableRange<float>& travel, float plain, const std::function<bool (float)>& shows)
{
    if (! std::isfinite (plain))
        return plain;

    // Each candidate as the framework will take it: the plain value returned becomes the
    // position positionOf (value), which a host reads back only when it holds that value
    // again.
    auto best = plain;
    auto bestDistance = INFINITY;
    auto consider = [&] (float candidate)
    {
        const auto position = positionOf (travel, plainAt (travel, candidate));
        const auto held = plainAt (travel, position);
        const auto distance = std::abs (held - plain);
        if (distance < bestDistance && juce::exactlyEqual (positionOf (travel, held), position) && shows (held))
        {
            best = held;
            bestDistance = distance;
        }
    };

    const auto naive = positionOf (travel, plain);
    consider (naive);

    auto below = naive, above = naive;
    for (int step = 0; step < reach; ++step)
    {
        below = std::nextafter (below, -1.0f);
        above = std::nextafter (above, 2.0f);
        if (below >= 0.0f)
            consider (below);
        if (above <= 1.0f)
            consider (above);
    }

    return best;
}

} // namespace orvo::velunor::travel
