#pragma once

#include <juce_graphics/juce_graphics.h>

namespace orvo::velunor
{

class KeptShape;

/** The framework's software context, filling shapes at less cost and to the same pixels.
    The framework builds a shape's edge table over every row of the clip, however few the
    shape covers, and anew on each fill. Here
      - a path is filled within the rows it reaches: the clip is cut to them (and kept
        whole across, so each row's table is built as before) for the fill;
      - a kept shape is filled from the table it keeps, only where the clip is: each pixel
        the clip holds gets what a fill of the whole shape in a clip holding it all gives
        (which is also what a fill within a clip gives away from the clip's sides).
    Used where a picture is drawn a few small areas at a time into images of its own. */
class ShapeRenderer final : public juce::LowLevelGraphicsSoftwareRenderer
{
public:
    using juce::LowLevelGraphicsSoftwareRenderer::LowLevelGraphicsSoftwareRenderer;

    void fillPath (const juce::Path&, const juce::AffineTransform&) override;

    /** Fills a kept shape in the current colour from its table; false (nothing drawn)
        where the fill is no plain colour or the clip is not a list of rectangles. */
    bool fillKept (const KeptShape&);
};

} // namespace orvo::velunor
