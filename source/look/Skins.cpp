#include "look/Skins.h"

#include "look/FittedText.h"
#include "look/Fonts.h"

#include <cmath>

namespace orvo::velunor
{

int currentSkin = nocheSkin;

namespace
{
    float relativeLuminance (juce::Colour c)
    {
        const auto linear = [] (juce::uint8 channel)
        {
            const float v = (float) channel / 255.0f;
            return v <= 0.03928f ? v / 12.92f : std::pow ((v + 0.055f) / 1.055f, 2.4f);
        };
        return 0.2126f * linear (c.getRed()) + 0.7152f * linear (c.getGreen()) + 0.0722f * linear (c.getBlue());
    }

    float ratioOfLuminances (float a, float b)
    {
        return (std::max (a, b) + 0.05f) / (std::min (a, b) + 0.05f);
    }

    /** The hexagonal hue 0..1 of the 8-bit channels; 0 for a grey. */
    float hueOf (int r, int g, int b)
    {
        const int hi = std::max ({ r, g, b });
        const int lo = std::min ({ r, g, b });
        const float d = (float) (hi - lo);
        if (d <= 0.0f)
            return 0.0f;

        float h = 0.0f;
        if (hi == r)      h = (float) (g - b) / d;
        else if (hi == g) h = (float) (b - r) / d + 2.0f;
        else              h = (float) (r - g) / d + 4.0f;

        h /= 6.0f;
        return h < 0.0f ? h + 1.0f : h;
    }
}

const Palette& paletteOf (int skin)
{
    static const Palette orvo ({ 0xff1a1917, 0xff1f1e1b, 0xff35342f, 0xff131211, 0xff242320, 0xff504f49,
                                 0xff2e2d29, 0xff77756b, 0xffe4e2da, 0xff9fb8bf, 0xffd2b77a, 0xffc9a35a },
                               false);
    static const Palette noche ({ 0xff151a21, 0xff1b2129, 0xff2f3946, 0xff10141a, 0xff222a34, 0xff4b5868,
                                  0xff2a3340, 0xff7d8b99, 0xffdfe4e8, 0xff9cc4d0, 0xffdcc58e, 0xffc7a25e },
                                true);
    return skin == orvoSkin ? orvo : noche;
}

const Palette& currentPalette()
{
    return paletteOf (currentSkin);
}

float contrastRatio (juce::Colour a, juce::Colour b)
{
    return ratioOfLuminances (relativeLuminance (a), relativeLuminance (b));
}

juce::Colour readableColour (juce::Colour foreground, juce::Colour background, float minimum)
{
    const float backgroundLuminance = relativeLuminance (background);
    if (ratioOfLuminances (relativeLuminance (foreground), backgroundLuminance) >= minimum)
        return foreground.withAlpha ((juce::uint8) 0xff);

    const int r = foreground.getRed(), g = foreground.getGreen(), b = foreground.getBlue();
    const int hi = std::max ({ r, g, b });
    const int lo = std::min ({ r, g, b });
    const float hue = hueOf (r, g, b);
    // Brightness-style saturation, not the HSL one: it keeps a coloured text's tint
    // while its lightness is pushed.
    const float saturation = hi == 0 ? 0.0f : (float) (hi - lo) / (float) hi;
    const float lightness = (float) (hi + lo) / 2.0f / 255.0f;
    const bool darkBackground = backgroundLuminance < 0.18f;

    for (int i = 1; i <= 100; ++i)
    {
        const float step = (float) i / 100.0f;
        const float l = darkBackground ? lightness + (1.0f - lightness) * step : lightness * (1.0f - step);
        const auto candidate = juce::Colour::fromHSL (hue, saturation, l, 1.0f);
        if (ratioOfLuminances (relativeLuminance (candidate), backgroundLuminance) >= minimum)
            return candidate;
    }

    return darkBackground ? juce::Colour (0xffffffff) : juce::Colour (0xff000000);
}

juce::Colour dimTextColour()
{
    return readableColour (skinColour (PaletteRole::dimText), skinColour (PaletteRole::raisedBackground), 5.0f);
}

juce::Colour quietColour()
{
    const auto raised = skinColour (PaletteRole::raisedBackground);
    const auto faded = skinColour (PaletteRole::dimText).withAlpha ((juce::uint8) 0xff).interpolatedWith (raised, 0.35f);
    return contrastRatio (faded, raised) < 3.0f ? readableColour (faded, raised, 3.0f) : faded;
}

namespace
{
    /** `fullSize` from `fullScale` up, rising in smaller windows to `smallest` at 70 %. */
    float rampedContrast (float canvasScale, float fullScale, float fullSize, float smallest)
    {
        const float smallness = juce::jlimit (0.0f, 1.0f, (fullScale - canvasScale) / (fullScale - 0.7f));
        return fullSize + (smallest - fullSize) * smallness;
    }
}

float captionContrast (float canvasScale, float fullSize, float smallest)
{
    return rampedContrast (canvasScale, 1.0f, fullSize, smallest);
}

juce::Colour quietLineColour (float canvasScale)
{
    // The quiet colour already holds 3 : 1, so from 175 % up it comes back as it is.
    return readableColour (quietColour(), skinColour (PaletteRole::raisedBackground), rampedContrast (canvasScale, 1.75f, 3.0f, 7.0f));
}

juce::Colour dimLineColour (float canvasScale)
{
    // The dim colour already holds 5 : 1, so from 175 % up it comes back as it is.
    return readableColour (dimTextColour(), skinColour (PaletteRole::raisedBackground), rampedContrast (canvasScale, 1.75f, 5.0f, 7.0f));
}

HeaderText splitHeader (const juce::String& text)
{
    const auto firstWord = text.upToFirstOccurrenceOf (" ", false, false);
    if (! firstWord.containsOnly ("0123456789"))
        return { {}, text };

    // An empty first word (a leading blank) is no badge either.
    return { firstWord, text.fromFirstOccurrenceOf (" ", false, false).trim() };
}

void drawHeader (juce::Graphics& g, juce::Rectangle<float> strip, const juce::String& text, bool active)
{
    // Where all that is to be painted lies well inside the strip, clear of the rounded
    // corners and the outline, the ground covers every pixel whole: filled as a rectangle
    // it blends each pixel as the rounded shape does, without making the whole shape's
    // edges for a few small areas (a knob's mark, a scope's trace).
    const auto clip = g.getClipBounds().toFloat();
    g.setColour (skinColour (PaletteRole::raisedBackground).withAlpha ((juce::uint8) 0xdb));
    if (strip.reduced (6.0f).contains (clip))
    {
        g.fillRect (clip);
    }
    else
    {
        g.fillRoundedRectangle (strip, 4.0f);

        const juce::Rectangle<float> outline (strip.getX() + 0.5f, strip.getY() + 0.5f,
                                              std::max (0.0f, strip.getWidth() - 1.0f), std::max (0.0f, strip.getHeight() - 1.0f));
        g.setColour (active ? skinColour (PaletteRole::outline) : skinColour (PaletteRole::outline).withAlpha ((juce::uint8) 0x80));
        g.drawRoundedRectangle (outline, 4.0f, 1.0f);
    }

    const auto [badgeText, title] = splitHeader (text);
    const float x = strip.getX(), y = strip.getY();
    const bool badge = badgeText.isNotEmpty();

    if (badge)
    {
        const juce::Rectangle<float> box (x + 12.0f, y + 10.0f, 20.0f, 13.0f);
        // An idle badge is still a number to read: its ground stays light enough for the dark digits.
        g.setColour (active ? skinColour (PaletteRole::text).withAlpha ((juce::uint8) 0xd1)
                            : skinColour (PaletteRole::dimText).withAlpha ((juce::uint8) 0xcc));
        g.fillRoundedRectangle (box, 2.0f);
        g.setColour (skinColour (PaletteRole::panelFill));
        g.setFont (monoFont());
        g.drawText (badgeText, box, juce::Justification::centred, true);
    }

    g.setFont (uiFont (10.5f));
    g.setColour (active ? skinColour (PaletteRole::text).withAlpha ((juce::uint8) 0xd9) : dimTextColour());
    // The title box keeps its width whatever the strip's: module names are short.
    g.drawText (title, juce::Rectangle<float> (x + (badge ? 38.0f : 12.0f), y + 9.0f, 300.0f, 15.0f),
                juce::Justification::centredLeft, true);
}

void drawSqueezedText (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area,
                       juce::Justification justification, int maximumLines)
{
    drawFittedText (g, text, area, justification, maximumLines, squeezedTextScale);
}

juce::Font uiFont (float height)
{
    if (! currentPalette().titleFace)
        return sansFont (std::max (14.0f, height < 16.0f ? height * 1.3f : height));

    return juce::Font (juce::FontOptions (titleTypeface())
                           .withHeight (std::max (8.658009f, height * 0.72f))
                           .withKerningFactor (0.2f));
}

} // namespace orvo::velunor
