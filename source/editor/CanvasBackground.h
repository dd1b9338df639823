#pragma once

// The canvas's unchanging ground: a vertical gradient of the window colour with a fixed
// sprinkle of dust on it. Filling the gradient alone costs a large share of a full
// paint, so the ground is rendered once per skin and pixel size and then only copied.

#include <juce_gui_basics/juce_gui_basics.h>

namespace orvo::velunor
{

class CanvasBackground
{
public:
    /** Fills (0, 0, width, height) of the graphics' current space with the ground in the
        current skin, rendering it anew only when the skin or the pixel size changed. */
    void draw (juce::Graphics& g, int width, int height);

private:
    juce::Image image;
    juce::Colour ground, dust;              // the palette colours it was rendered with
    int shownWidth = 0, shownHeight = 0;    // the size it was rendered for, in drawing units
};

} // namespace orvo::velunor
