#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace orvo::velunor::ui
{

/** A control that ignores the right mouse button, so that a right press reaches only
    the editor, which opens the MIDI-learn menu of the control's "midiTarget". */
template <typename Control>
class Learnable : public Control
{
public:
    using Control::Control;

    void mouseDown (const juce::MouseEvent& e) override
    {
        if (! e.mods.isRightButtonDown())
            Control::mouseDown (e);
    }

    void mouseDrag (const juce::MouseEvent& e) override
    {
        if (! e.mods.isRightButtonDown())
            Control::mouseDrag (e);
    }

    void mouseUp (const juce::MouseEvent& e) override
    {
        if (! e.mods.isRightButtonDown())
            Control::mouseUp (e);
    }
};

} // namespace orvo::velunor::ui
