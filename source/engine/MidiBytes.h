#pragma once

#include <juce_core/juce_core.h>

namespace orvo::velunor
{

/** Whether a byte may stand where a MIDI message carries data (a note, a velocity, a
    controller's number or value): its top bit is clear. A message with a data byte that
    has it set is damaged, and acting on it would pick a wrong note or value. */
constexpr bool isDataByte (juce::uint8 b) noexcept
{
    return b < 0x80;
}

} // namespace orvo::velunor
