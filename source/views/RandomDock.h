#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace orvo::velunor::ui
{

/** The RANDOM and RESET dock. The editor owns one of each while it is open; the dock
    itself comes with the views. */
class RandomDock : public juce::Component
{
};

} // namespace orvo::velunor::ui
