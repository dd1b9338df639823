#pragma once

// The product's typefaces: two embedded faces (a condensed sans-serif for every text,
// a wide display face for NOCHE's titles) and the platform's monospaced face for small
// figures.

#include <juce_graphics/juce_graphics.h>

namespace orvo::velunor
{

/** A new typeface made from the embedded Saira Condensed SemiBold data. */
juce::Typeface::Ptr makeSansTypeface();

/** The embedded Syncopate Bold title face, made on first use and kept until exit. */
juce::Typeface::Ptr titleTypeface();

/** The default sans-serif face (the look-and-feel's embedded one) at a height, plain,
    with the product's extra kerning of 0.06. */
juce::Font sansFont (float height);

/** The platform's default monospaced face at height 10 with extra kerning 0.04. */
juce::Font monoFont();

/** The fewest pixels a caption on the design canvas is drawn in, at any window size. */
constexpr float smallestCaptionPixels = 9.0f;

/** The height, in canvas units, of the canvas's small captions (box captions, counters,
    the names under the faders) when the canvas is drawn at `canvasScale`: 10, raised in a
    small window so that no caption falls under smallestCaptionPixels. */
float captionHeight (float canvasScale);

/** The default face, plain, at captionHeight with extra kerning 0.04. */
juce::Font captionFont (float canvasScale);

} // namespace orvo::velunor
