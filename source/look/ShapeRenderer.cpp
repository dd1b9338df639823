/*
 * Fills shapes in software in two ways, both keeping to the current clip. An ordinary path goes to
 * the framework's own filler, first with the clip narrowed to the rows the path can reach. A kept
 * shape is filled from edge tables it supplies for each rectangle of the clip, which pass through
 * a filter that cuts them to the area before a solid colour filler blends them into the image.
 */
#include "look/ShapeRenderer.h"

#include "look/KeptShape.h"

#include <algorithm>

namespace orvo::velunor
{

namespace
{
    /** Passes on to a filler only the pixels of a table that lie within an area, each as
        the filler would get it from the whole table. */
    template <typename Filler>
    struct WithinArea
    {
        Filler& filler;
        juce::Rectangle<int> area;
        // Set for each row before its pixels arrive; on a row outside the area the filler is never
        // told the new position, so every handler has to check this first.
        bool rowWithin = false;

        void setEdgeTableYPos (int y) noexcept
        {
            rowWithin = y >= area.getY() && y < area.getBottom();
            if (rowWithin)
                filler.setEdgeTableYPos (y);
        }

        bool holds (int x) const noexcept { return rowWithin && x >= area.getX() && x < area.getRight(); }

        void handleEdgeTablePixel (int x, int level) noexcept
        {
            if (holds (x))
                filler.handleEdgeTablePixel (x, level);
        }

        void handleEdgeTablePixelFull (int x) noexcept
        {
            if (holds (x))
                filler.handleEdgeTablePixelFull (x);
        }

        // A run is blended pixel by pixel, so part of it comes out as the whole would.
        void handleEdgeTableLine (int x, int width, int level) noexcept
        {
            // With an area from x 10 to 20, a run at 5 of width 10 is cut to 10 to 15, so 5 pixels
            // go on.
            const int from = std::max (x, area.getX()), to = std::min (x + width, area.getRight());
            if (rowWithin && from < to)
                filler.handleEdgeTableLine (from, to - from, level);
        }

        void handleEdgeTableLineFull (int x, int width) noexcept
        {
            const int from = std::max (x, area.getX()), to = std::min (x + width, area.getRight());
            if (rowWithin && from < to)
                filler.handleEdgeTableLineFull (from, to - from);
        }
    };

    template <typename Pixel>
    void fillWithin (const KeptShape& shape, const juce::AffineTransform& toPixels, const juce::Image::BitmapData& pixels,
                     juce::PixelARGB colour, const juce::RectangleList<int>& clip)
    {
        juce::RenderingHelpers::EdgeTableFillers::SolidColour<Pixel, false> filler (pixels, colour);
        for (const auto& area : clip)
            shape.tablesWithin (toPixels, area, [&filler] (const juce::EdgeTable& table, juce::Rectangle<int> within)
            {
                WithinArea<decltype (filler)> only { filler, within };
                table.iterate (only);
            });
    }
}

void ShapeRenderer::fillPath (const juce::Path& path, const juce::AffineTransform& t)
{
    const auto clip = getClipBounds();
    // The two spare rows above and below leave room for rounding: a path over rows 100 to 120
    // keeps 98 to 122.
    const auto rows = path.getBoundsTransformed (t).getSmallestIntegerContainer().expanded (0, 2);
    if (rows.getY() <= clip.getY() && rows.getBottom() >= clip.getBottom())
    {
        LowLevelGraphicsSoftwareRenderer::fillPath (path, t);
        return;
    }

    // The narrowed clip must last for this fill alone, so the state is restored even when nothing
    // of the clip remains. Only the rows are cut; the sides are widened by 2 so that they take
    // nothing off the existing clip.
    saveState();
    if (clipToRectangle (clip.expanded (2, 0).withTop (rows.getY()).withBottom (rows.getBottom())))
        LowLevelGraphicsSoftwareRenderer::fillPath (path, t);
    restoreState();
}

// True means the fill is settled, including when an empty clip leaves nothing to draw; false means
// no pixel was touched, because the clip is not a list of rectangles, the fill is not a plain
// colour or the image has another pixel format.
bool ShapeRenderer::fillKept (const KeptShape& shape)
{
    using Rectangles = juce::RenderingHelpers::ClipRegions::RectangleListRegion<juce::RenderingHelpers::SoftwareRendererSavedState>;

    auto& state = *stack;
    if (state.clip == nullptr)
        return true;
    const auto* rectangles = dynamic_cast<const Rectangles*> (state.clip.get());
    if (rectangles == nullptr || ! state.fillType.isColour())
        return false;

    const auto toPixels = state.transform.getTransformWith ({});
    const juce::Image::BitmapData pixels (state.image, juce::Image::BitmapData::readWrite);
    const auto colour = state.fillType.colour.getPixelARGB();
    switch (pixels.pixelFormat)
    {
        case juce::Image::RGB:  fillWithin<juce::PixelRGB> (shape, toPixels, pixels, colour, rectangles->clip); return true;
        case juce::Image::ARGB: fillWithin<juce::PixelARGB> (shape, toPixels, pixels, colour, rectangles->clip); return true;
        case juce::Image::SingleChannel:
        case juce::Image::UnknownFormat:
        default: return false;
    }
}

} // namespace orvo::velunor
