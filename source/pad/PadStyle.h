#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace orvo::pad
{

/** The look a host hands to the pad panel, so the pad needs to know nothing of the
    product around it. The panel keeps its own copy. */
struct Style
{
    juce::String name { "PAD" };                      // the panel's title
    juce::Colour background { 0xff1b1c1a };           // the whole panel
    juce::Colour panel { 0xff111210 };                // the pad square
    juce::Colour text { 0xffe8e4d8 };                 // bright text, the dot, crosshair and gauges
    juce::Colour dim { 0xff8a877d };                  // hints and labels
    juce::Colour accent { 0xffd9a441 };               // the held dot, trail, drive path, corner lines
    juce::Colour line { 0xff3a3a36 };                 // grid and outlines

    /** The font for a height; empty: a plain font of that height. */
    std::function<juce::Font (float)> font;

    /** Draws a line that may hold a name (a template's) as juce::Graphics::drawFittedText
        does, in the current font and colour: the text, its area, justification, most lines
        and least horizontal scale. Empty: drawFittedText itself. A host whose fonts lack
        some scripts draws those letters to match its own. */
    std::function<void (juce::Graphics&, const juce::String&, juce::Rectangle<int>, juce::Justification, int, float)>
        drawFittedText;

    /** Paints the title strip over the given area; empty: the panel draws its own. */
    std::function<void (juce::Graphics&, juce::Rectangle<float>, const juce::String&)> drawTitle;
};

} // namespace orvo::pad
