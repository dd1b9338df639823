#pragma once

// The two lines of text the editor keeps over the threads: the status hint, which says
// why nothing may be heard, and the transient message, which expires. Decided here from
// plain inputs, so that the rules read (and test) apart from the timer that feeds them.

#include "params/ParamTable.h"

#include <juce_core/juce_core.h>

#include <array>

namespace orvo::velunor
{

/** What the hint rules look at, as the timer sees it at one tick. */
struct HintInputs
{
    std::array<float, numParams> values {};     // raw parameter values
    bool inputHeard = false;                    // the input has carried sound
    std::array<bool, 5> threadMissing {};       // a thread's sound file was not found
    bool standalone = false;                    // the application keeps its own clock
    int soundingVoices = 0;                     // key voices sounding
    bool sounding = false;                      // the display's sounding flag
    float freezeFade = 0.0f;                    // the display's ESCARCHA fade
    bool anyShore = false;                      // one of the shores B..H is stored

    bool operator== (const HintInputs&) const = default;
};

/** The first hint rule that applies, or an empty text. */
juce::String statusHint (const HintInputs& in);

/** How long a message stays, in milliseconds. */
constexpr juce::uint32 messageLife = 5000;

/** True when a message set at `setAt` has lived past its time at `now` (millisecond
    counter, wrapping); never while a MIDI learn waits, whose prompt it may be. */
bool messageExpired (const juce::String& message, juce::uint32 setAt, juce::uint32 now, bool learnWaiting);

} // namespace orvo::velunor
