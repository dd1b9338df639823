#pragma once

// The arithmetic of a RANDOM roll, apart from the snapshots and undo steps around it:
// new values for the ticked groups of a 75-value snapshot, drawn from the caller's
// generator. The number and order of draws is fixed (a draw is made even where its
// result changes nothing), so the same seed and snapshot always give the same roll.

#include "params/ParamTable.h"

#include <array>

namespace orvo::velunor
{

/** Rolls the groups named ("THREAD", "DROPS", "KEYS", "COLOR", "ECHO", "SPACE", "MIXER",
    "LFO"; other names are ignored) in that fixed order, whatever the order of the list.
    amount is held to 0..1. Parameters of no named group keep their values, and SOURCE,
    ESCARCHA, KEYS on, MIX, DRY, VOLUME, MIX LOCK, the VAIVÉN group, TEMPO, the thread
    levels and WEAVE are never rolled. */
void rollGroups (std::array<float, numParams>& values, const juce::StringArray& groups, float amount, juce::Random& random);

} // namespace orvo::velunor
