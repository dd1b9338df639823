#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace orvo::velunor::ui
{

/** A top-bar key drawn as a small icon; its text is its name and its tooltip (a
    button already carries a settable tooltip). */
class IconKey : public juce::Button
{
public:
    /** The icons, by the number a key is made with. */
    enum Icon
    {
        die = 0,        // RANDOM
        undoArrow = 1,
        redoArrow = 2,
        clock = 3,      // HISTORY
        dial = 4,       // RESET
        socket = 5,     // MIDI
        crosshair = 7   // the pad
    };

    IconKey (const juce::String& keyText, int icon);
    ~IconKey() override;

    const int icon;

protected:
    void paintButton (juce::Graphics&, bool highlighted, bool down) override;
};

} // namespace orvo::velunor::ui
