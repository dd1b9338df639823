/*
 * Draws the pad's window from back to front, so the order of calls in paint decides what covers
 * what: background and title, hint line, pad square with its grid, trail, drive path, the corners
 * or axes overlay, the dot, and last the veil shown when the pad is off. Positions, values and
 * switches come from the face snapshot, while the parameter list of the engine is consulted for
 * turning values into text. The overlay helpers set colours of their own but draw text in whatever
 * font paint has selected before calling them.
 */
#include "pad/PadPanel.h"
#include "common/NamesInLines.h"

#include <cmath>

namespace orvo::pad
{

namespace
{
    constexpr float cornerSize = 3.0f;

    /** A colour with its alpha byte replaced by a fraction of 255. */
    juce::Colour atAlpha (juce::Colour c, float fraction)
    {
        return c.withAlpha ((juce::uint8) (fraction <= 0.0f ? 0 : fraction >= 1.0f ? 255 : juce::roundToInt (fraction * 255.0f)));
    }

    // Takes the alpha as a raw byte. Callers cast their literals to juce::uint8 because a plain
    // int converts equally well to float, which would make the call ambiguous.
    juce::Colour atAlpha (juce::Colour c, juce::uint8 alpha)
    {
        return c.withAlpha (alpha);
    }

    // Moves text boxes onto whole pixels.
    juce::Rectangle<float> rounded (juce::Rectangle<float> r)
    {
        return r.toNearestInt().toFloat();
    }
}

juce::Font Panel::font (float height) const
{
    return style.font ? style.font (height) : juce::Font (juce::FontOptions (height));
}

// Formats a value of 0..1 as the parameter itself would show it. A position outside the list, such
// as -1 for no target, or an empty entry gives an empty string.
juce::String Panel::valueText (int position, float value) const
{
    if (! juce::isPositiveAndBelow (position, (int) engine.params.size()) || engine.params[(size_t) position] == nullptr)
        return {};

    const auto& p = *engine.params[(size_t) position];
    // The length passed to getText is only a request to the parameter, so the result is cut to 12
    // characters here as well.
    auto text = p.getText (value, 12).substring (0, 12).trim();
    const auto label = p.getLabel().trim();

    // The unit is added only when the parameter's text doesn't already end with it: "50" with the
    // label "%" becomes "50 %", while "50%" stays as it is.
    if (label.isNotEmpty() && ! text.endsWithIgnoreCase (label))
        text << " " << label;

    return text;
}

//==============================================================================
void Panel::paint (juce::Graphics& g)
{
    const auto width = (float) getWidth();
    const auto height = (float) getHeight();

    g.setColour (atAlpha (style.background, (juce::uint8) 0xf5));
    g.fillRoundedRectangle (0.0f, 0.0f, width, height, cornerSize);

    if (style.drawTitle)
    {
        style.drawTitle (g, { 0.0f, 0.0f, width, height }, style.name);
    }
    else
    {
        g.setColour (style.line);
        // The half-pixel inset centres the 1 px stroke within the edge pixels, so the frame is
        // neither blurred nor clipped. The max keeps the size from going negative in a very small
        // panel.
        g.drawRoundedRectangle (0.5f, 0.5f, std::max (width - 1.0f, 0.0f), std::max (height - 1.0f, 0.0f), cornerSize, 1.0f);
        g.setColour (style.text);
        g.setFont (font (14.0f));
        g.drawText (style.name, juce::Rectangle<float> (14.0f, 12.0f, 200.0f, 24.0f), juce::Justification::centredLeft, true);
    }

    g.setColour (style.dim);
    g.setFont (font (11.0f));
    auto hint = juce::String ("DRAG X / Y   ALT-DRAG Z   SHIFT-DRAG W   RIGHT-CLICK: MIDI LEARN");
    // The template's name set apart: a right-to-left one would turn the whole line
    // around, its keys first and the name cut at the far end.
    if (face.templateName.isNotEmpty())
        hint = orvo::nameInLine (face.templateName) + "   " + hint;
    // Squeezed before it is cut: the keys at its end are the point of it.
    const auto hintArea = juce::Rectangle<float> (64.0f, 12.0f, std::max (width - 150.0f, 0.0f), 24.0f).toNearestInt();
    if (style.drawFittedText)
        style.drawFittedText (g, hint, hintArea, juce::Justification::centredLeft, 1, 0.7f);
    else
        g.drawFittedText (hint, hintArea, juce::Justification::centredLeft, 1, 0.7f);

    const auto slider = sizeSlider.getBounds().toFloat();
    // A 14 px line that starts 16 px above the slider, leaving a 2 px gap. It still uses the dim
    // colour and the font set for the hint.
    g.drawText ("SIZE  " + juce::String (juce::roundToInt (face.size * 100.0f)) + "%",
                slider.withY (slider.getY() - 16.0f).withHeight (14.0f), juce::Justification::centredLeft, false);

    const auto pad = padArea.toFloat();
    g.setColour (style.panel);
    g.fillRoundedRectangle (pad, cornerSize);
    g.setColour (style.line);
    g.drawRoundedRectangle (pad.getX() + 0.5f, pad.getY() + 0.5f, std::max (pad.getWidth() - 1.0f, 0.0f),
                            std::max (pad.getHeight() - 1.0f, 0.0f), cornerSize, 1.0f);

    const auto inner = innerSquare();
    // Three lines each way at the quarters of the inner square. They are skipped when the square
    // has no extent in the direction they would run.
    for (int k = 1; k <= 3; ++k)
    {
        g.setColour (atAlpha (style.line, (juce::uint8) 0x80));
        const auto x = (int) (inner.getX() + inner.getWidth() * (float) k / 4.0f);
        const auto y = (int) (inner.getY() + inner.getHeight() * (float) k / 4.0f);
        if (inner.getHeight() > 0.0f)
            g.drawVerticalLine (x, inner.getY(), inner.getBottom());
        if (inner.getWidth() > 0.0f)
            g.drawHorizontalLine (y, inner.getX(), inner.getRight());
    }

    for (const auto& point : trail)
    {
        // Slots that were never filled start at age 1, so an unused part of the trail draws
        // nothing. A fresh point has 35% opacity, and one of age 0.5 has 17.5%.
        if (point.age >= 1.0f)
            continue;

        g.setColour (atAlpha (style.accent, (1.0f - point.age) * 0.35f));
        g.fillEllipse (juce::Rectangle<float> (5.0f, 5.0f).withCentre (toPoint (point.x, point.y)));
    }

    if (face.driving)
        paintDrivePath (g);

    g.setFont (font (10.5f));

    // The dot's place is worked out once and shared with the overlay, so lines, arcs and readout
    // all meet exactly at the dot.
    const auto dot = toPoint (face.axes[0], face.axes[1]);
    const auto labels = rounded (inner.reduced (4.0f));

    if (face.corners)
        paintCorners (g, dot, inner, labels);
    else
        paintAxes (g, dot, inner, labels);

    g.setColour (face.touching ? style.accent : style.text);
    g.fillEllipse (juce::Rectangle<float> (12.0f, 12.0f).withCentre (dot));

    // Comes last so that the veil, about 70% opaque, dims everything drawn in the pad square, the
    // dot included. The rest of the panel keeps its normal look.
    if (! face.on)
    {
        g.setColour (atAlpha (style.background, (juce::uint8) 0xb2));
        g.fillRoundedRectangle (pad, cornerSize);
        g.setColour (style.dim);
        g.setFont (font (14.0f));
        g.drawText ("PAD OFF  |  press ON", pad, juce::Justification::centred, true);
    }
}

void Panel::paintDrivePath (juce::Graphics& g) const
{
    // The motion the engine drives, drawn around the current centre; DRIFT has no fixed
    // path and shows the circle it wanders in.
    const auto shape = face.shape;
    // Half the size scales the offsets: at size 0.5, an offset of 1 moves a point by 0.25 of the
    // square.
    const auto reach = (double) face.size * 0.5;
    const auto centre = face.driveCentre;

    juce::Path path;
    // 96 steps need 97 points, so the last one falls on phase 1.0 and the path covers the full
    // cycle.
    for (int i = 0; i <= 96; ++i)
    {
        const auto offset = Engine::shapeOffset (shape, i / 96.0);
        // Clamped per axis, so a path that reaches past the square runs flat along its edge: a
        // centre of 0.9 with a reach of 0.25 stops at 1.0 instead of 1.15.
        const auto x = juce::jlimit (0.0, 1.0, (double) centre.x + reach * offset.x);
        const auto y = juce::jlimit (0.0, 1.0, (double) centre.y + reach * offset.y);
        const auto point = toPoint ((float) x, (float) y);

        if (i == 0)
            path.startNewSubPath (point);
        else
            path.lineTo (point);
    }

    g.setColour (atAlpha (style.accent, (juce::uint8) 0x40));
    g.strokePath (path, juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

void Panel::paintCorners (juce::Graphics& g, juce::Point<float> dot, juce::Rectangle<float> inner,
                          juce::Rectangle<float> labels) const
{
    const auto x = face.axes[0];
    const auto y = face.axes[1];
    // Bilinear weights in the slot order of cornerLabels, with y = 1 at the top; they add up to 1.
    // For x = 0.25 and y = 0.75 they are 0.5625, 0.1875, 0.1875 and 0.0625. The corners and
    // placement arrays must keep the same order.
    const float weights[4] { (1.0f - x) * y, x * y, (1.0f - x) * (1.0f - y), x * (1.0f - y) };
    const juce::Point<float> corners[4] { inner.getTopLeft(), inner.getTopRight(), inner.getBottomLeft(), inner.getBottomRight() };
    const juce::Justification placement[4] { juce::Justification::topLeft, juce::Justification::topRight,
                                             juce::Justification::bottomLeft, juce::Justification::bottomRight };

    for (int slot = 0; slot < 4; ++slot)
    {
        const auto w = weights[slot];
        // The small constant keeps the line to a corner of weight 0 faintly visible. Opacity runs
        // from 8% to 68% and thickness from 1 to 3 px.
        g.setColour (atAlpha (style.accent, 0.6f * w + 0.08f));
        g.drawLine ({ dot, corners[slot] }, 1.0f + 2.0f * w);

        g.setColour (atAlpha (style.text, 0.4f + 0.6f * w));
        const auto label = juce::String (cornerLabels[(size_t) slot]) + (face.pullsDown[(size_t) slot] ? " - " : " + ")
                         + targetName (face.targets[(size_t) slot]);
        // All four labels share one rectangle; the justification alone sends each to its corner.
        g.drawText (label, labels, placement[slot], true);
    }
}

void Panel::paintAxes (juce::Graphics& g, juce::Point<float> dot, juce::Rectangle<float> inner,
                       juce::Rectangle<float> labels) const
{
    g.setColour (atAlpha (style.text, (juce::uint8) 0x2e));
    g.drawVerticalLine ((int) dot.x, inner.getY(), inner.getBottom());
    g.drawHorizontalLine ((int) dot.y, inner.getX(), inner.getRight());

    const auto xTarget = face.targets[0];
    const auto yTarget = face.targets[1];

    g.setColour (style.dim);
    g.drawText ("X  " + targetName (xTarget), labels, juce::Justification::bottomRight, true);
    g.drawText ("Y  " + targetName (yTarget), labels, juce::Justification::topLeft, true);

    constexpr float pi = juce::MathConstants<float>::pi;
    // Angles run clockwise from twelve o'clock. Z starts at the lower right and its negative sweep
    // climbs the right side, so 0.5 ends at 0.5 pi, three o'clock. W mirrors it on the left, so
    // both bars fill upwards.
    drawArcBar (g, dot, face.axes[2], 0.85f * pi, -0.7f * pi, "Z");
    drawArcBar (g, dot, face.axes[3], 1.15f * pi, 0.7f * pi, "W");

    juce::String readout;
    // An axis without a target (-1) adds nothing to the readout.
    if (xTarget >= 0)
        readout << targetName (xTarget) << " " << valueText (xTarget, face.targetValues[0]);
    if (yTarget >= 0)
        readout << "   " << targetName (yTarget) << " " << valueText (yTarget, face.targetValues[1]);

    // Beside the dot, on the side with more room, kept inside the square.
    const auto top = std::max (std::min (dot.y - 34.0f, inner.getBottom() - 30.0f), inner.getY() + 14.0f);
    const auto onLeft = dot.x > inner.getCentreX();
    // Either box is 236 px wide and begins 26 px from the dot's centre, beyond the arcs' 16 px
    // radius. The text is justified towards the dot, so a short readout stays next to it.
    const juce::Rectangle<float> box (onLeft ? dot.x - 262.0f : dot.x + 26.0f, top, 236.0f, 12.0f);

    g.setColour (style.text);
    g.drawText (readout, rounded (box), onLeft ? juce::Justification::centredRight : juce::Justification::centredLeft, true);
}

// Draws a faint full-length track, then a thicker bar over it for the value. The sign of sweep
// sets both the direction of filling and the side of the label.
void Panel::drawArcBar (juce::Graphics& g, juce::Point<float> dot, float value, float startAngle, float sweep,
                        const juce::String& label) const
{
    constexpr float radius = 16.0f;

    const auto arc = [&] (float endAngle)
    {
        juce::Path path;
        path.addCentredArc (dot.x, dot.y, radius, radius, 0.0f, startAngle, endAngle, true);
        return path;
    };

    g.setColour (atAlpha (style.text, (juce::uint8) 0x4c));
    g.strokePath (arc (startAngle + sweep), juce::PathStrokeType (2.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    g.setColour (style.text);
    // The clamp keeps the bar from running past its track.
    g.strokePath (arc (startAngle + juce::jlimit (0.0f, 1.0f, value) * sweep),
                  juce::PathStrokeType (3.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

    // Centres the 10 px label box 25 px from the dot, to the right for a negative sweep and to the
    // left otherwise.
    const auto labelX = sweep < 0.0f ? dot.x + 25.0f - 5.0f : dot.x - 25.0f - 5.0f;
    g.drawText (label, juce::Rectangle<float> (labelX, dot.y - 6.0f, 10.0f, 12.0f), juce::Justification::centred, false);
}

} // namespace orvo::pad
