/*
 * Paints a button as a small line icon chosen by number. paintButton() lays down a tinted backing
 * while the key is on or pressed, picks the icon's colour from the button's state, then moves the
 * origin so that drawIcon() can work in a fixed 14 x 14 box whatever the key's size. The icon
 * helpers set no colour of their own, so the colour has to be chosen before they run.
 */
#include "editor/widgets/IconKey.h"

#include "look/Skins.h"

#include <cmath>

namespace orvo::velunor::ui
{

namespace
{
    constexpr float box = 14.0f;

    void dot (juce::Graphics& g, float cx, float cy, float diameter)
    {
        g.fillEllipse (cx - diameter / 2.0f, cy - diameter / 2.0f, diameter, diameter);
    }

    /** An arrow along an elliptical arc round (7, 8.5); `mirror` flips it for REDO. */
    void arrow (juce::Graphics& g, bool mirror)
    {
        const float side = mirror ? -1.0f : 1.0f;
        // Angles run clockwise from twelve o'clock in radians, so UNDO sweeps anticlockwise over
        // the top to the lower left, and changing the sign of both ends mirrors it.
        const float from = 1.2f * side, to = -1.9f * side;

        juce::Path arc;
        arc.addCentredArc (7.0f, 8.5f, 5.5f, 5.0f, 0.0f, from, to, true);
        g.strokePath (arc, juce::PathStrokeType (1.4f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

        // The arc's end on the ellipse, where the head sits: for UNDO, sin(-1.9) is about -0.95
        // and cos(-1.9) about -0.32, which gives roughly (1.8, 10.1).
        const juce::Point<float> end (7.0f + 5.5f * std::sin (to), 8.5f - 5.0f * std::cos (to));
        juce::Path head;
        head.addTriangle (end.x - 3.2f * side, end.y - 2.6f, end.x + 1.2f * side, end.y + 1.4f,
                          end.x - 3.4f * side, end.y + 2.4f);
        g.fillPath (head);
    }

    /** One icon in the current colour, in a 14 x 14 box at the origin. */
    void drawIcon (juce::Graphics& g, int icon)
    {
        switch (icon)
        {
            case IconKey::die:
                g.drawRoundedRectangle (0.0f, 0.0f, box, box, 2.5f, 1.3f);
                // Pips at 28%, 50% and 72% of the box.
                for (const auto& p : { juce::Point<float> (3.92f, 3.92f), { 10.08f, 3.92f }, { 7.0f, 7.0f },
                                       { 3.92f, 10.08f }, { 10.08f, 10.08f } })
                    dot (g, p.x, p.y, 2.4f);
                break;

            case IconKey::undoArrow:
            case IconKey::redoArrow:
                arrow (g, icon == IconKey::redoArrow);
                break;

            case IconKey::clock:
                g.drawEllipse (0.0f, 0.0f, box, box, 1.3f);
                g.drawLine (7.0f, 7.0f, 7.0f, 3.0f, 1.3f);
                g.drawLine (7.0f, 7.0f, 10.5f, 8.5f, 1.3f);
                break;

            case IconKey::dial:
                g.drawEllipse (2.0f, 2.0f, 10.0f, 10.0f, 1.3f);
                g.drawLine (7.0f, 7.0f, 4.30f, 9.95f, 1.4f);
                dot (g, 2.00f, 12.46f, 2.2f);
                break;

            case IconKey::socket:
                g.drawEllipse (0.0f, 0.0f, box, box, 1.3f);
                // These points are offsets from the centre, unlike the die's, so 7 is added to
                // each.
                for (const auto& p : { juce::Point<float> (3.234f, -2.354f), { 3.565f, 1.814f }, { 0.0f, 4.0f },
                                       { -3.565f, 1.814f }, { -3.234f, -2.354f } })
                    dot (g, 7.0f + p.x, 7.0f + p.y, 2.2f);
                g.fillRect (juce::Rectangle<float> (5.7f, 0.6f, 2.6f, 2.0f));
                break;

            case IconKey::crosshair:
                g.drawRoundedRectangle (0.5f, 0.5f, 13.0f, 13.0f, 2.0f, 1.3f);
                g.drawLine (2.0f, 5.04f, 12.0f, 5.04f, 0.7f);
                g.drawLine (9.24f, 2.0f, 9.24f, 12.0f, 0.7f);
                dot (g, 9.24f, 5.04f, 4.0f);
                break;

            // A number without an icon, such as 6, draws nothing.
            default:
                break;
        }
    }
}

IconKey::IconKey (const juce::String& keyText, int iconNumber)
    : juce::Button (keyText), icon (iconNumber)
{
    setTooltip (keyText);
}

IconKey::~IconKey() = default;

void IconKey::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto& palette = currentPalette();
    const float w = (float) getWidth(), h = (float) getHeight();

    if (getToggleState() || down)
    {
        // The cast picks the overload that takes alpha as 0 to 255 rather than as a fraction: 0x33
        // is 51, or 20%.
        g.setColour (skinColour (PaletteRole::coolAccent).withAlpha ((juce::uint8) (palette.titleFace ? 0x24 : 0x33)));
        // A radius of half the height gives the backing round ends. The sizes are held at 0 for
        // keys under 2 units.
        g.fillRoundedRectangle ({ 1.0f, 1.0f, std::max (0.0f, w - 2.0f), std::max (0.0f, h - 2.0f) },
                                palette.titleFace ? 3.0f : h / 2.0f);
    }

    // Disabled wins over every other state, and a key that is on keeps its accent under the mouse.
    if (! isEnabled())
        g.setColour (skinColour (PaletteRole::dimText).withAlpha ((juce::uint8) 0x59));
    else
        g.setColour (skinColour (getToggleState() ? PaletteRole::coolAccent : highlighted ? PaletteRole::text : PaletteRole::dimText));

    // The shift is undone when this goes out of scope. A 30 x 24 key moves the box to (8, 5).
    const juce::Graphics::ScopedSaveState saved (g);
    g.addTransform (juce::AffineTransform::translation ((w - box) / 2.0f, (h - box) / 2.0f));
    drawIcon (g, icon);
}

} // namespace orvo::velunor::ui
