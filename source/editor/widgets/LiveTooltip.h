#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace orvo::velunor::ui
{

/** A control whose tooltip is worked out each time the tooltip window asks for it, by a
    function its owner sets (a text that follows what the control stands for, such as the
    sound on a thread); without one it is the text set on the control. */
template <typename Control>
class LiveTooltip : public Control
{
public:
    using Control::Control;

    std::function<juce::String()> tooltipText;

    juce::String getTooltip() override { return tooltipText != nullptr ? tooltipText() : Control::getTooltip(); }
};

} // namespace orvo::velunor::ui
