#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace orvo::velunor::ui
{

/** The RANDOM and RESET dock. The editor owns one of each while it is open; for now only
    the members the editor calls, the dock itself comes with the views. */
class RandomDock : public juce::Component
{
public:
    std::function<void (const juce::StringArray&, float)> onRoll;
    std::function<void()> onClose;
    std::function<void()> onOriginal;

    /** Calls onRoll with the ticked groups and the amount. */
    void roll() {}

    /** Shows, relabels or hides the ORIGINAL key. */
    void setOriginalButton (bool available, bool atOriginal) { juce::ignoreUnused (available, atOriginal); }
};

} // namespace orvo::velunor::ui
