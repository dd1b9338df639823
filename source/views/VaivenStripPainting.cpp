// The VAIVÉN strip's painting: the line face (PAD off) or the pad face (PAD on), drawn
// afresh at every repaint from the parameters, the shores and the place where the audio
// thread last heard the crossing, as the last refresh took them.

#include "views/VaivenStrip.h"

#include "common/NamesInLines.h"
#include "look/FittedText.h"
#include "look/Fonts.h"
#include "look/Skins.h"
#include "engine/ShoreBlend.h"
#include "params/ParamTable.h"
#include "views/VaivenGeometry.h"

#include <cmath>

namespace orvo::velunor::ui
{

namespace
{
    /** An alpha 0..1 (held there) as the nearest byte. */
    juce::uint8 alphaByte (float alpha)
    {
        // The limit comes before the scaling, so the product stays in 0..255 and the cast to a
        // byte cannot wrap. An alpha of 0.55 gives 140.25 and so 140.
        return (juce::uint8) juce::roundToInt (juce::jlimit (0.0f, 1.0f, alpha) * 255.0f);
    }


    // Steps in one round of the tide's path. paintPad turns step i into the phase i / 96, so step
    // 48 lies half a round in.
    constexpr int tidePoints = 96;
}

// The face is chosen from `decided`, not from the live parameter, so a paint between two refreshes
// cannot mix one face with the values of the other.
void VaivenStrip::paint (juce::Graphics& g)
{
    if (isOn (decided[Face::pad]))
        paintPad (g);
    else
        paintLine (g);
}

// Works from the back to the front: the tabs, then the route under them, then the ring and last
// the dot. The dot's radius of 4 is smaller than the ring's 5, so the ring still shows when both
// stand at the same place.
void VaivenStrip::paintLine (juce::Graphics& g) const
{
    const auto width = (float) getWidth();
    const float t = shoreTabWidth (width);
    const int n = vaiven::routeLength (decided[Face::route]);
    const bool on = isOn (decided[Face::on]);
    // Small letters, thinner than a pixel in a small window: the views' quiet lines' colour.
    const auto quiet = quietLineColour (g.getInternalContext().getPhysicalPixelScaleFactor());

    for (int i = 0; i < 8; ++i)
    {
        const auto& shore = decided.shores[(size_t) i];
        // Shore A has no stored entry to look for, because it is the knobs. It counts as present
        // by its index, so `present` alone does not prove that the optional holds a name.
        const bool present = i == 0 || shore.has_value();
        const bool onRoute = i < n;
        const auto tab = shoreTabBounds (i, width);
        const float x = (float) i * t;

        g.setColour (skinColour (PaletteRole::panelFill));
        g.fillRoundedRectangle (tab, 3.0f);
        g.setColour (skinColour (PaletteRole::outline));
        g.drawRoundedRectangle (tab, 3.0f, 1.0f);

        // The tint needs three things at once: the module on, the tab within the route and a shore
        // in it. An empty stop on the route therefore stays plain.
        if (on && onRoute && present)
        {
            g.setColour (skinColour (PaletteRole::coolAccent).withAlpha ((juce::uint8) 0x2e));
            // In a very narrow strip a tab can be less than 6 wide; the limit keeps the width from
            // going negative.
            g.fillRoundedRectangle ({ x + 3.0f, 1.0f, std::max (t - 6.0f, 0.0f), 28.0f }, 3.0f);
        }

        g.setFont (uiFont (11.0f));
        g.setColour (onRoute ? skinColour (PaletteRole::text) : quiet);
        g.drawText (juce::String::charToString ((juce::juce_wchar) ('A' + i)), juce::Rectangle<float> (x + 2.0f, 2.0f, t - 4.0f, 14.0f),
                    juce::Justification::centred, false);

        // The index is tested first because shore A is present with an empty optional. Asking
        // `present` first would dereference nothing for it.
        const auto name = i == 0 ? juce::String ("KNOBS") : (present ? orvo::shownName (*shore).toUpperCase() : juce::String ("+"));
        g.setFont (monoFont());
        g.setColour (present && onRoute ? skinColour (PaletteRole::text).withAlpha ((juce::uint8) 0xcc) : quiet);
        drawFittedText (g, name, juce::Rectangle<float> (x + 5.0f, 15.0f, std::max (t - 10.0f, 0.0f), 15.0f).toNearestInt(),
                        juce::Justification::centred, 1, 0.6f);
    }

    // The route: a line through the centres of its tabs, a stop on each.
    g.setColour (skinColour (PaletteRole::line).brighter (0.3f));
    // Runs from the centre of the first tab to the centre of the last one on the route. With 4
    // stops and tabs 50 wide that is x = 25 to x = 175.
    g.drawLine (0.5f * t, 43.0f, ((float) n - 0.5f) * t, 43.0f, 1.0f);
    for (int i = 0; i < n; ++i)
        g.fillEllipse (((float) i + 0.5f) * t - 2.0f, 41.0f, 4.0f, 4.0f);

    // The ring is where the hand put the ferry; the dot is where the crossing is heard.
    const float hand = decided[Face::hand];
    g.setColour (skinColour (PaletteRole::dimText));
    g.drawEllipse (ferryX (hand, width, n) - 5.0f, 38.0f, 10.0f, 10.0f, 1.0f);

    // With the module off the hand's own place stands in for the heard one, so the dot rests
    // inside the ring and shows no old crossing.
    const float heard = on ? decided[Face::heardFerry] : hand;
    g.setColour (on ? skinColour (PaletteRole::coolAccent) : skinColour (PaletteRole::dimText));
    g.fillEllipse (ferryX (heard, width, n) - 4.0f, 39.0f, 8.0f, 8.0f);
}

// The square is layered: ground and grid, corner glows, the tide's round, the cross lines, then
// ring and dot. The translucent glows must follow the opaque ground, or it would cover them. The
// list of corners beside the square comes last and uses the same weights as the glows.
void VaivenStrip::paintPad (juce::Graphics& g) const
{
    const auto width = (float) getWidth();
    const float side = padSide ((float) getHeight());
    const juce::Rectangle<float> square (0.5f, 0.5f, side, side);
    const bool on = isOn (decided[Face::on]);
    const juce::Point<float> hand (decided[Face::handX], decided[Face::handY]);

    g.setColour (skinColour (PaletteRole::panelFill).darker (0.4f));
    g.fillRect (square);

    g.setColour (skinColour (PaletteRole::text).withAlpha ((juce::uint8) 0x12));
    // Only the seven inner lines are drawn here, since the frame below makes the outer edges. With
    // a side of 160 they start at 20.5 and end at 140.5, 20 apart.
    for (int k = 1; k < 8; ++k)
    {
        const float at = 0.5f + (float) k * side / 8.0f;
        g.fillRect (juce::Rectangle<float> (at, 0.5f, 0.6f, side));
        g.fillRect (juce::Rectangle<float> (0.5f, at, side, 0.6f));
    }

    g.setColour (skinColour (PaletteRole::text).withAlpha ((juce::uint8) 0x59));
    g.drawRect (square, 0.8f);

    // Where the crossing is heard, and how strongly the corners glow for it.
    const juce::Point<float> puck = on ? juce::Point<float> (decided[Face::heardX], decided[Face::heardY]) : hand;
    const float strength = on ? 1.0f : 0.4f;
    const auto drawn = padScreenPoint (puck, side);
    // Each corner's share of the puck's place, in the order W, X, Y, Z that the shores and letters
    // also use. The four add up to 1: a puck at (0.25, 0.5) gives 0.375, 0.125, 0.375 and 0.125.
    const float weights[4] = { (1.0f - puck.x) * (1.0f - puck.y), puck.x * (1.0f - puck.y),
                               (1.0f - puck.x) * puck.y, puck.x * puck.y };

    // W bottom left, X bottom right, Y top left, Z top right; each letter sits inward.
    const juce::Point<float> cornerPoints[4] = { { 0.5f, side + 0.5f }, { side + 0.5f, side + 0.5f },
                                                 { 0.5f, 0.5f }, { side + 0.5f, 0.5f } };
    const char* const letters[4] = { "W", "X", "Y", "Z" };
    const auto cool = skinColour (PaletteRole::coolAccent);

    for (int k = 0; k < 4; ++k)
    {
        const auto corner = cornerPoints[k];
        const float glow = weights[k] * strength;

        // Skips a glow too faint to see. With the module off, a weight of 0.02 becomes 0.008 and
        // costs no gradient fill.
        if (glow > 0.01f)
        {
            // The gradient is radial about the corner, and its second point only sets the radius,
            // 0.6 of the side. That point may lie outside the square, as it does for X and Z; the
            // fill of the square cuts the glow off at the frame.
            g.setGradientFill (juce::ColourGradient (cool.withAlpha (alphaByte (0.55f * glow)), corner,
                                                     cool.withAlpha ((juce::uint8) 0), corner.translated (0.6f * side, 0.0f), true));
            g.fillRect (square);
        }

        const bool present = k == 0 || decided.shores[(size_t) k].has_value();
        // Even corners are on the left and move right, odd ones move left; the first two are at
        // the bottom and move up, the others down. W's letter is thus centred at (10.5, side -
        // 8.5).
        const juce::Point<float> inward (k % 2 == 0 ? 10.0f : -10.0f, k < 2 ? -9.0f : 9.0f);
        g.setFont (uiFont (11.0f));
        g.setColour (present ? skinColour (PaletteRole::text) : dimTextColour());
        g.drawText (letters[k], juce::Rectangle<float> (16.0f, 14.0f).withCentre (corner + inward), juce::Justification::centred, false);
    }

    if (isOn (decided[Face::tide]))
    {
        // The tide's round about the hand's position, as the audio thread drives the puck.
        const int shape = choiceIndex (decided[Face::tideShape], paramSpecs()[(size_t) pid::vaivenTideShape].choices.size() - 1);
        juce::Path path;
        for (int i = 0; i <= tidePoints; ++i)
        {
            // The remainder sends the last step, 96, back to phase 0, so the path ends on its
            // first point and the round closes without a gap.
            const float phase = (float) (i % tidePoints) / (float) tidePoints;
            float x = 0.0f, y = 0.0f;
            vaiven::tidePuck (shape, phase, hand.x, hand.y, x, y);
            const auto point = padScreenPoint ({ x, y }, side);
            if (i == 0)
                path.startNewSubPath (point);
            else
                path.lineTo (point);
        }
        g.setColour (cool.withAlpha ((juce::uint8) 0x59));
        g.strokePath (path, juce::PathStrokeType (0.8f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }

    g.setColour (skinColour (PaletteRole::text).withAlpha ((juce::uint8) 0x40));
    // The cross lines run through the heard place, not the hand's, and span the whole square.
    g.fillRect (juce::Rectangle<float> (0.5f, drawn.y, side, 0.6f));
    g.fillRect (juce::Rectangle<float> (drawn.x, 0.5f, 0.6f, side));

    const auto handPoint = padScreenPoint (hand, side);
    g.setColour (skinColour (PaletteRole::dimText));
    g.drawEllipse (handPoint.x - 6.0f, handPoint.y - 6.0f, 12.0f, 12.0f, 1.0f);

    g.setColour (on ? cool : skinColour (PaletteRole::dimText));
    g.fillEllipse (drawn.x - 4.5f, drawn.y - 4.5f, 9.0f, 9.0f);

    // The corner list.
    // Small letters, thinner than a pixel in a small window: the views' quiet lines' colour.
    const auto quiet = quietLineColour (g.getInternalContext().getPhysicalPixelScaleFactor());
    for (int k = 0; k < 4; ++k)
    {
        const auto& shore = decided.shores[(size_t) k];
        const bool present = k == 0 || shore.has_value();
        const auto row = cornerRowBounds (k, width);
        const float top = row.getY();

        g.setColour (skinColour (PaletteRole::panelFill));
        g.fillRoundedRectangle (row, 3.0f);
        g.setColour (skinColour (PaletteRole::outline));
        g.drawRoundedRectangle (row, 3.0f, 1.0f);

        if (present && on)
        {
            // A corner with no weight keeps an alpha of 0.1, one with full weight gets 0.45. A
            // weight of 0.5 gives 0.275, which is the byte 70.
            g.setColour (cool.withAlpha (alphaByte (0.35f * weights[k] + 0.1f)));
            // The bar keeps 8 percent of its room at weight 0 and fills it at weight 1. In a strip
            // 362 wide a weight of 0.5 gives 200 * 0.54 = 108. The limit covers strips narrower
            // than 162.
            g.fillRect (juce::Rectangle<float> (161.0f, top + 1.0f, std::max ((width - 162.0f) * (0.92f * weights[k] + 0.08f), 0.0f), 17.0f));
        }

        g.setFont (uiFont (10.5f));
        g.setColour (skinColour (PaletteRole::text));
        g.drawText (letters[k], juce::Rectangle<float> (160.0f, top, 20.0f, 19.0f), juce::Justification::centred, false);

        const auto text = k == 0 ? juce::String ("THE KNOBS") : (present ? orvo::shownName (*shore).toUpperCase() : juce::String ("+  A PRESET"));
        g.setFont (monoFont());
        g.setColour (present ? skinColour (PaletteRole::text).withAlpha ((juce::uint8) 0xcc) : quiet);
        // Rows are 21 apart and 19 high, and the text ends 2 before the strip's right edge.
        drawFittedText (g, text, juce::Rectangle<int> (184, 21 * k, std::max (getWidth() - 186, 0), 19),
                        juce::Justification::centredLeft, 1, 0.7f);
    }
}

} // namespace orvo::velunor::ui
