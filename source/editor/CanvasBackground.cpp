#include "editor/CanvasBackground.h"

#include "engine/Lcg48.h"
#include "look/Skins.h"

#include <algorithm>

namespace orvo::velunor
{

namespace
{
    /** The ground at a size in the current skin, drawn straight into `g`. */
    void renderGround (juce::Graphics& g, int width, int height)
    {
        const auto w = (float) width, h = (float) height;
        const auto base = skinColour (0);

        g.setGradientFill (juce::ColourGradient (base.brighter (0.06f), 0.0f, 0.0f, base.darker (0.25f), 0.0f, h, false));
        g.fillRect (0.0f, 0.0f, w, h);

        Lcg48 random { 2026 };   // restarted for every rendering, so that the specks never move
        const auto speck = skinColour (8);
        for (int i = 0; i < 140; ++i)
        {
            const float u1 = random.next(), u2 = random.next(), u3 = random.next(), u4 = random.next();
            const float d = 0.6f + 1.3f * u3;
            g.setColour (speck.withAlpha ((juce::uint8) juce::roundToInt ((0.03f + 0.05f * u4) * 255.0f)));
            g.fillEllipse (u1 * w, u2 * h, d, d);
        }
    }
}

void CanvasBackground::draw (juce::Graphics& g, int width, int height)
{
    // Rendered at the pixel size the canvas is shown at, so a scaled window stays sharp.
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const int pixelsWide = std::max (1, juce::roundToInt ((float) std::max (1, width) * scale));
    const int pixelsHigh = std::max (1, juce::roundToInt ((float) std::max (1, height) * scale));

    if (! image.isValid() || ground != skinColour (0) || dust != skinColour (8)
        || image.getWidth() != pixelsWide || image.getHeight() != pixelsHigh
        || shownWidth != width || shownHeight != height)
    {
        ground = skinColour (0);
        dust = skinColour (8);
        shownWidth = width;
        shownHeight = height;

        image = juce::Image (juce::Image::RGB, pixelsWide, pixelsHigh, false);
        juce::Graphics ig (image);
        ig.addTransform (juce::AffineTransform::scale ((float) pixelsWide / (float) std::max (1, width),
                                                       (float) pixelsHigh / (float) std::max (1, height)));
        renderGround (ig, width, height);
    }

    g.drawImage (image, juce::Rectangle<float> (0.0f, 0.0f, (float) width, (float) height));
}

} // namespace orvo::velunor
