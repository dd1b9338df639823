#include "processor/StepNames.h"

namespace orvo::velunor
{

juce::String stepName (const juce::String& visibleName)
{
    return visibleName + juce::String::charToString (stepSeparator)
         + juce::String (juce::Time::currentTimeMillis());
}

juce::String stepDisplayName (const juce::String& name)
{
    const auto cut = name.indexOfChar (stepSeparator);
    const auto visible = cut < 0 ? name : name.substring (0, cut);

    // The editor opens an unnamed step at every press; it still needs a label in HISTORY.
    return visible.isEmpty() ? juce::String ("CHANGE") : visible;
}

std::optional<juce::int64> stepTime (const juce::String& name)
{
    const auto cut = name.indexOfChar (stepSeparator);

    if (cut < 0)
        return std::nullopt;

    const auto stamp = name.substring (cut + 1);

    if (stamp.isEmpty() || ! stamp.containsOnly ("0123456789"))
        return std::nullopt;

    return stamp.getLargeIntValue();
}

} // namespace orvo::velunor
