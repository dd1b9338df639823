#pragma once

// Positions on a host parameter's 0..1 travel, in the single precision the framework's
// parameters keep, chosen so that what a host reads comes back bit for bit.
//
// A continuous parameter set to position n holds the plain value f(n); a host then reads
// g(f(n)), and the tree, the audio and every saved state hold f(g(f(n))), the value the
// parameter is heard at (f and g: the travel's two conversions, each rounded to a float).
// Neither conversion is the other's exact inverse: the position g(x) taken for a plain x
// may hold a plain value, and read, a float step or two away from the one meant. The
// helpers below pick, among the few positions around g(x), the one that holds what is
// meant; every instance picks the same.

#include <juce_core/juce_core.h>

#include <functional>

namespace orvo::velunor::travel
{

/** The plain value a parameter on `travel` holds at `position`: the framework's own
    conversion (RangedAudioParameter::convertFrom0to1), held to the range. */
float plainAt (const juce::NormalisableRange<float>& travel, float position) noexcept;

/** The position a parameter holding `plain` reads: the framework's own conversion
    (RangedAudioParameter::convertTo0to1). */
float positionOf (const juce::NormalisableRange<float>& travel, float plain) noexcept;

/** The value a parameter set to `position` is heard at: what the tree, the audio and a
    saved state hold of it. */
float heardAt (const juce::NormalisableRange<float>& travel, float position) noexcept;

/** The one position every instance gives a parameter heard at `heard`: the nearest to
    positionOf (heard), the lower side first, that is heard at exactly that value.
    `fallback` when no position within a few float steps is (none is known to be so far).
    Real-time safe: a few dozen conversions at most. */
float positionHearing (const juce::NormalisableRange<float>& travel, float heard, float fallback) noexcept;

/** The plain value to set a parameter to when a host asks for `plain` (typed, or read
    from a text): the value held at a position near positionOf (plain) that a host reads
    back exactly as it set it, that `shows` (the text the host asked for) and that lies
    nearest `plain`. `plain` itself when no such position is near. */
float plainShowing (const juce::NormalisableRange<float>& travel, float plain, const std::function<bool (float)>& shows);

} // namespace orvo::velunor::travel
