#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace orvo::velunor::ui
{

/** The HISTORY panel: every undo step, newest at the top. The editor owns one while it
    is open; the panel itself comes with the views. */
class HistoryPanel : public juce::Component
{
};

} // namespace orvo::velunor::ui
