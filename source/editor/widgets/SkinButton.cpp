/*
 * Paints a 14-pixel circle centred in the button, its outline and filled half sharing one colour
 * picked by highlight.
 */
#include "editor/widgets/SkinButton.h"

#include "look/Skins.h"

namespace orvo::velunor::ui
{

SkinButton::SkinButton()
    : juce::Button ("skin")
{
}

void SkinButton::paintButton (juce::Graphics& g, bool highlighted, bool)
{
    const juce::Rectangle<float> box ((float) (getWidth() - 14) / 2.0f, (float) (getHeight() - 14) / 2.0f, 14.0f, 14.0f);

    g.setColour (skinColour (highlighted ? PaletteRole::text : PaletteRole::dimText));
    g.drawEllipse (box, 1.3f);

    juce::Path half;
    // Angles run clockwise from the top, so 0 to pi covers the right half.
    half.addPieSegment (box, 0.0f, juce::MathConstants<float>::pi, 0.0f);
    g.fillPath (half);
}

} // namespace orvo::velunor::ui
