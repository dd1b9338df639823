#include "editor/CanvasBackground.h"

#include "engine/Lcg48.h"
#include "look/Skins.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace orvo::velunor
{

namespace
{
    /** The ground at a size in the current skin, drawn straight into `g`. */
    void renderGround (juce::Graphics& g, int width, int height)
    {
        const auto w = (float) width, h = (float) height;
        const auto base = skinColour (PaletteRole::windowBackground);

        g.setGradientFill (juce::ColourGradient (base.brighter (0.06f), 0.0f, 0.0f, base.darker (0.25f), 0.0f, h, false));
        g.fillRect (0.0f, 0.0f, w, h);

        Lcg48 random { 2026 };   // restarted for every rendering, so that the specks never move
        const auto speck = skinColour (PaletteRole::text);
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

    if (! image.isValid() || ground != skinColour (PaletteRole::windowBackground) || dust != skinColour (PaletteRole::text)
        || image.getWidth() != pixelsWide || image.getHeight() != pixelsHigh
        || shownWidth != width || shownHeight != height)
    {
        ground = skinColour (PaletteRole::windowBackground);
        dust = skinColour (PaletteRole::text);
        shownWidth = width;
        shownHeight = height;

        image = juce::Image (juce::Image::RGB, pixelsWide, pixelsHigh, false);
        juce::Graphics ig (image);
        ig.addTransform (juce::AffineTransform::scale ((float) pixelsWide / (float) std::max (1, width),
                                                       (float) pixelsHigh / (float) std::max (1, height)));
        renderGround (ig, width, height);
    }

    const juce::Rectangle<float> whole (0.0f, 0.0f, (float) width, (float) height);
    const auto toCanvas = juce::AffineTransform::scale ((float) width / (float) pixelsWide, (float) height / (float) pixelsHigh);
    const auto clip = g.getClipBounds();
    const bool pixelForPixel = std::abs ((float) pixelsWide - (float) width * scale) < 0.001f * (float) pixelsWide
                            && std::abs ((float) pixelsHigh - (float) height * scale) < 0.001f * (float) pixelsHigh;
    if (clip.contains (whole.toNearestInt()) || ! pixelForPixel)
    {
        g.drawImage (image, whole);
        return;
    }

    // A few small areas to repaint, far apart: the framework would cut the whole image to
    // them row by row, at a cost that grows with their number times the image's height.
    // Filled with the image instead, it reads only the rows of the area filled, so the
    // image is copied a band of rows at a time (bands that meet within a pixel both copy
    // it, the same pixels twice), onto its own pixels only.
    const juce::Graphics::ScopedSaveState filling (g);
    g.setFillType (juce::FillType (image, toCanvas));
    const juce::Rectangle<float> ownPixels (0.0f, 0.0f, (float) pixelsWide / scale, (float) pixelsHigh / scale);
    constexpr int band = 48;
    for (int y = clip.getY(); y < clip.getBottom(); y += band)
    {
        const juce::Rectangle<int> rows (clip.getX(), y, clip.getWidth(), std::min (band, clip.getBottom() - y));
        if (! g.clipRegionIntersects (rows))
            continue;

        const juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (rows);
        g.fillRect (ownPixels);
    }
}

} // namespace orvo::velunor
