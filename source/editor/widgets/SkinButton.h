#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace orvo::velunor::ui
{

/** The key that opens the view menu (skin and size): a half-filled circle. */
class SkinButton : public juce::Button
{
public:
    SkinButton();

protected:
    void paintButton (juce::Graphics&, bool highlighted, bool down) override;
};

} // namespace orvo::velunor::ui
