#include "look/KeptShape.h"

#include "look/ShapeRenderer.h"

#include <algorithm>
#include <cmath>

namespace orvo::velunor
{

namespace
{
    /** Keeps the part of a closed polygon on one side of an upright line, fed its corners
        one at a time: the polygon's own corners on that side in their order, and where an
        edge crosses the line, the point where it does (Sutherland and Hodgman's clipping,
        as one stage of a pipeline). The edge from the last corner back to the first comes
        at the close. */
    struct SideClip
    {
        SideClip (float lineX, bool right) : x (lineX), keepRight (right) {}

        float x;
        bool keepRight;
        bool any = false;
        juce::Point<float> first, last;

        bool inside (juce::Point<float> p) const { return keepRight ? p.x >= x : p.x <= x; }

        template <typename Out>
        void cross (juce::Point<float> from, juce::Point<float> to, Out&& out) const
        {
            if (inside (from) != inside (to))
                out ({ x, from.y + (to.y - from.y) * (x - from.x) / (to.x - from.x) });
        }

        template <typename Out>
        void add (juce::Point<float> p, Out&& out)
        {
            if (any)
                cross (last, p, out);
            else
                first = p;
            any = true;
            if (inside (p))
                out (p);
            last = p;
        }

        template <typename Out>
        void close (Out&& out) const
        {
            if (any)
                cross (last, first, out);
        }
    };
}

void KeptShape::set (juce::Path newShape)
{
    shape = std::move (newShape);
    tables.reset();
    corners.clear();
    runs.clear();
    parts.clear();
    longestEdge = 0.0f;
    straight = false;

    bool closed = true;
    size_t first = 0;
    for (juce::Path::Iterator it (shape); it.next();)
    {
        switch (it.elementType)
        {
            case juce::Path::Iterator::startNewSubPath:
                if (! closed)
                    return;
                first = corners.size();
                corners.push_back ({ it.x1, it.y1 });
                closed = false;
                break;

            case juce::Path::Iterator::lineTo:
                if (closed)
                    return;
                longestEdge = std::max (longestEdge, std::abs (it.x1 - corners.back().x));
                corners.push_back ({ it.x1, it.y1 });
                break;

            case juce::Path::Iterator::closePath:
            {
                if (corners.size() - first >= 3)
                {
                    longestEdge = std::max (longestEdge, std::abs (corners[first].x - corners.back().x));

                    // Runs of a few corners, so that cutting out a narrow band reads only
                    // the runs that reach it.
                    constexpr size_t runLength = 12;
                    Part part { runs.size(), 0, corners[first].x, corners[first].x };
                    for (size_t at = first; at < corners.size(); at += runLength)
                    {
                        const auto end = std::min (corners.size(), at + runLength);
                        const auto [low, high] = std::minmax_element (corners.begin() + (std::ptrdiff_t) at, corners.begin() + (std::ptrdiff_t) end,
                                                                      [] (auto a, auto b) { return a.x < b.x; });
                        runs.push_back ({ at, end - at, low->x, high->x });
                        part.left = std::min (part.left, low->x);
                        part.right = std::max (part.right, high->x);
                    }
                    part.numRuns = runs.size() - part.firstRun;
                    parts.push_back (part);
                }
                closed = true;
                break;
            }

            case juce::Path::Iterator::quadraticTo:
            case juce::Path::Iterator::cubicTo:
            default:
                return;
        }
    }
    straight = closed;
}

juce::Path KeptShape::between (float left, float right) const
{
    // Each closed part cut to the strip between the lines. Further left, a part adds to
    // each row only its net winding, which the cut part keeps along the strip's left side;
    // further right it adds nothing within the strip. The edges within the strip are the
    // shape's own, so a table over pixels at least an edge's width inside the lines holds
    // what the whole shape's holds.
    if (! straight)
        return shape;

    juce::Path part;
    part.setUsingNonZeroWinding (shape.isUsingNonZeroWinding());

    std::vector<juce::Point<float>> kept;
    for (const auto& p : parts)
    {
        if (p.right < left || p.left > right)
            continue;

        kept.clear();
        SideClip fromLeft { left, true }, toRight { right, false };
        const auto keep = [&kept] (juce::Point<float> q) { kept.push_back (q); };
        const auto pass = [&] (juce::Point<float> q) { toRight.add (q, keep); };

        for (size_t r = p.firstRun; r < p.firstRun + p.numRuns; ++r)
        {
            const auto& run = runs[r];
            const auto* c = corners.data() + run.first;

            // A run wholly left of the strip adds nothing past the first cut but where it
            // is entered and left; one wholly right of it passes the first cut whole and
            // adds nothing past the second but the same. Its inner corners are stepped
            // over, and the cuts take up again at its last.
            const bool allLeft = run.right < left, allRight = run.left > right;
            if (run.count < 3 || ! (allLeft || allRight))
            {
                for (size_t i = 0; i < run.count; ++i)
                    fromLeft.add (c[i], pass);
                continue;
            }

            fromLeft.add (c[0], pass);
            fromLeft.last = c[run.count - 1];
            if (allRight)
                toRight.last = c[run.count - 1];
        }
        fromLeft.close (pass);
        toRight.close (keep);

        if (kept.size() >= 3)
        {
            part.startNewSubPath (kept.front());
            for (size_t i = 1; i < kept.size(); ++i)
                part.lineTo (kept[i]);
            part.closeSubPath();
        }
    }
    return part;
}

const KeptShape::Tables& KeptShape::tablesFor (const juce::AffineTransform& toPixels) const
{
    if (! tables || tables->toPixels != toPixels)
    {
        tables.emplace();
        tables->toPixels = toPixels;
        // A pixel all round, so that no edge is moved onto the table's sides: within them
        // the table holds what one over any larger area holds.
        tables->bounds = shape.getBoundsTransformed (toPixels).getSmallestIntegerContainer().expanded (1);
        tables->bands.resize ((size_t) ((tables->bounds.getWidth() + bandWidth - 1) / bandWidth));
    }
    return *tables;
}

void KeptShape::tablesWithin (const juce::AffineTransform& toPixels, juce::Rectangle<int> area, const TableUse& use) const
{
    const auto& kept = tablesFor (toPixels);
    area = area.getIntersection (kept.bounds);
    if (area.isEmpty())
        return;

    if (2 * area.getWidth() > kept.bounds.getWidth())
    {
        juce::EdgeTable whole (kept.bounds, shape, toPixels);
        use (whole, area);
        return;
    }

    // A band's table is built over a column more on each side, from the shape cut to
    // lines further out by its longest edge: the edges beyond those columns are moved
    // onto them, whose pixels come out unlike the whole table's, but each row keeps its
    // level there, so every pixel of the band itself comes out as in the whole table.
    // Its rows are those the cut shape reaches: no other row of the band holds a pixel.
    auto& made = *tables;
    const bool upright = juce::exactlyEqual (toPixels.mat01, 0.0f) && juce::exactlyEqual (toPixels.mat10, 0.0f) && toPixels.mat00 > 0.0f;
    const auto toShape = toPixels.inverted();
    const int left = kept.bounds.getX();
    for (int index = (area.getX() - left) / bandWidth; index <= (area.getRight() - 1 - left) / bandWidth; ++index)
    {
        const auto columns = kept.bounds.withX (left + index * bandWidth).withWidth (bandWidth);
        const auto within = area.getIntersection (columns);
        if (within.isEmpty())
            continue;

        auto& band = made.bands[(size_t) index];
        if (! band)
        {
            const auto over = columns.expanded (1, 0);
            const auto across = over.toFloat().transformedBy (toShape);
            const float margin = longestEdge + 2.0f;
            const auto part = upright ? between (across.getX() - margin, across.getRight() + margin) : shape;
            const auto rows = part.getBoundsTransformed (toPixels).getSmallestIntegerContainer().expanded (1);
            band.emplace (over.withY (rows.getY()).withBottom (rows.getBottom()).getIntersection (over), part, toPixels);
            band->optimiseTable();   // as many edges a row as it has, not the guess it began with
        }
        use (*band, within);
    }
}

void KeptShape::fill (juce::Graphics& g) const
{
    if (auto* renderer = dynamic_cast<ShapeRenderer*> (&g.getInternalContext()))
        if (renderer->fillKept (*this))
            return;
    g.fillPath (shape);
}

} // namespace orvo::velunor
