#pragma once

// Undo step names carry two things in one transaction name: the text the user sees and
// the moment the step was named. They are joined by the unit separator (character 31),
// which never appears in anything the user can type or a parameter's NAME holds, so the
// visible text is always recoverable and plain names from elsewhere still read fine.

#include <juce_core/juce_core.h>

#include <optional>

namespace orvo::velunor
{

constexpr juce::juce_wchar stepSeparator = 0x1f;

/** visibleName + separator + wall-clock milliseconds since 1970, read at the call. */
juce::String stepName (const juce::String& visibleName);

/** The text before the first separator (the whole name if there is none), or "CHANGE"
    when that text is empty. */
juce::String stepDisplayName (const juce::String& name);

/** The stamp after the first separator, or nothing for a name that carries none. */
std::optional<juce::int64> stepTime (const juce::String& name);

} // namespace orvo::velunor
