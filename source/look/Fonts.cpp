/*
 * Builds fonts from typeface data embedded in the binary and from the framework's default faces,
 * with captions sized against the canvas scale.
 */
#include "look/Fonts.h"

#include "BinaryData.h"

#include <algorithm>

namespace orvo::velunor
{

juce::Typeface::Ptr makeSansTypeface()
{
    return juce::Typeface::createSystemTypefaceFor (OrvoFonts::SairaCondensedSemiBold_ttf,
                                                    (size_t) OrvoFonts::SairaCondensedSemiBold_ttfSize);
}

juce::Typeface::Ptr titleTypeface()
{
    // Built on the first call and shared afterwards, whereas makeSansTypeface creates a face on
    // each call.
    static const juce::Typeface::Ptr face = juce::Typeface::createSystemTypefaceFor (OrvoFonts::SyncopateBold_ttf,
                                                                                     (size_t) OrvoFonts::SyncopateBold_ttfSize);
    return face;
}

juce::Font sansFont (float height)
{
    return juce::Font (juce::FontOptions (height).withKerningFactor (0.06f));
}

juce::Font monoFont()
{
    return juce::Font (juce::FontOptions (juce::Font::getDefaultMonospacedFontName(), 10.0f, juce::Font::plain)
                           .withKerningFactor (0.04f));
}

float captionHeight (float canvasScale)
{
    // Below a scale of smallestCaptionPixels / 10 the height grows, so that height times scale
    // stays at smallestCaptionPixels; a zero or negative scale skips the division and gives 10.
    return canvasScale > 0.0f ? std::max (10.0f, smallestCaptionPixels / canvasScale) : 10.0f;
}

juce::Font captionFont (float canvasScale)
{
    return juce::Font (juce::FontOptions (captionHeight (canvasScale)).withKerningFactor (0.04f));
}

} // namespace orvo::velunor
