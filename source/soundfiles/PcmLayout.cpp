/*
 * Accepts a sample format only if its widths and frame size agree and fit the copy buffer, and
 * returns the layout.
 */
#include "soundfiles/PcmLayout.h"

namespace orvo::velunor
{

std::optional<PcmLayout> PcmLayout::of (juce::uint64 channels, juce::uint64 bits, juce::int64 bytesPerFrame,
                                        bool isFloat, juce::int64 dataStart)
{
    const bool copied = bits == 8 || bits == 16 || bits == 24 || bits == 32;
    if (! copied || (isFloat && bits != 32) || channels < 1)
        return std::nullopt;

    // Both factors are small now, so the product cannot wrap.
    if (channels > (juce::uint64) largestFrameBytes || bytesPerFrame != (juce::int64) (channels * bits / 8)
        || bytesPerFrame > largestFrameBytes)
        return std::nullopt;

    // Narrowing to int loses nothing: bytesPerFrame is now between 1 and 5760, for example 6 for
    // two 24-bit channels.
    PcmLayout layout;
    layout.dataStart = dataStart;
    layout.bytesPerFrame = (int) bytesPerFrame;
    return layout;
}

} // namespace orvo::velunor
