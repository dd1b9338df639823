#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <optional>
#include <vector>

namespace orvo::velunor
{

/** A shape drawn again and again under the same transform, a few columns at a time,
    kept with tables of its edges that the software renderer fills it from. The renderer
    builds a shape's table anew on every fill and walks every edge of each row it fills:
    a shape that crosses a whole view costs the whole shape for each few columns drawn.
    Here a band of columns has a table of its own, made from the part of the shape near
    it, which holds the band's pixels as a table of the whole shape does; each band's
    table is kept for the transform once drawn (a fill within a small area walks only the
    bands it crosses; see ShapeRenderer). A table spans only the rows its part reaches,
    so a thin shape's tables together take about a byte per pixel of its bounds. A fill
    across much of the shape uses a table of the whole, made for that fill. */
class KeptShape
{
public:
    /** Takes a new shape; its tables are made again when next needed. */
    void set (juce::Path shape);

    const juce::Path& path() const { return shape; }

    /** Fills the shape in the context's colour: from its kept tables where the context is
        a ShapeRenderer that can use them, else as a path. Either way every pixel comes
        out as filling the path whole makes it. */
    void fill (juce::Graphics&) const;

    /** Each table, with the pixels it is used for, that together give an area's pixels in
        a transform's pixels as the whole shape's table does. */
    using TableUse = std::function<void (const juce::EdgeTable&, juce::Rectangle<int> pixels)>;
    void tablesWithin (const juce::AffineTransform& toPixels, juce::Rectangle<int> area, const TableUse&) const;

private:
    static constexpr int bandWidth = 8;

    /** The shape's closed straight-edged parts as runs of corners, so that a band's table
        is built from the corners near it rather than from the whole shape. */
    struct Run
    {
        size_t first = 0, count = 0;
        float left = 0.0f, right = 0.0f;   // how far it reaches across
    };

    struct Part
    {
        size_t firstRun = 0, numRuns = 0;
        float left = 0.0f, right = 0.0f;
    };

    /** The part of the shape that decides its pixels between two upright lines, each at
        least its longest edge beyond the pixels wanted; the whole shape when it is not
        straight. */
    juce::Path between (float left, float right) const;

    struct Tables
    {
        juce::AffineTransform toPixels;
        juce::Rectangle<int> bounds;                          // every pixel the shape touches, and one more all round
        std::vector<std::optional<juce::EdgeTable>> bands;    // bandWidth columns each from the bounds' left, once drawn
    };

    const Tables& tablesFor (const juce::AffineTransform& toPixels) const;

    juce::Path shape;
    std::vector<juce::Point<float>> corners;   // every part's corners, one part after the other
    std::vector<Run> runs;                     // every part's runs, one part after the other
    std::vector<Part> parts;
    float longestEdge = 0.0f;                  // across
    bool straight = false;                     // false: it has curves or open parts
    mutable std::optional<Tables> tables;
};

} // namespace orvo::velunor
