#include "views/ThreadViewCanvas.h"

#include "common/NamesInLines.h"
#include "look/ShapeRenderer.h"
#include "look/Skins.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace orvo::velunor::ui
{

namespace
{
    juce::AffineTransform originMovedBy (const juce::AffineTransform& t, juce::Point<int> origin)
    {
        return juce::AffineTransform::translation ((float) origin.x, (float) origin.y).followedBy (t);
    }

    /** What a speck touched where it was and where it is now, grown by a margin: one
        area around both, or two when it sank through the bottom and came back at the top. */
    void addAround (std::vector<juce::Rectangle<float>>& areas, juce::Rectangle<float> before, juce::Rectangle<float> now)
    {
        const auto a = before.expanded (2.0f), b = now.expanded (2.0f);
        if (a.intersects (b))
        {
            areas.push_back (a.getUnion (b));
            return;
        }
        areas.push_back (a);
        areas.push_back (b);
    }

    /** Areas that overlap made one, so that few areas are drawn one by one, each pixel once. */
    std::vector<juce::Rectangle<int>> merged (std::vector<juce::Rectangle<int>> areas)
    {
        for (bool joined = true; joined;)
        {
            joined = false;
            for (size_t i = 0; i < areas.size() && ! joined; ++i)
                for (size_t j = i + 1; j < areas.size() && ! joined; ++j)
                    if (areas[i].intersects (areas[j]))
                    {
                        areas[i] = areas[i].getUnion (areas[j]);
                        areas.erase (areas.begin() + (std::ptrdiff_t) j);
                        joined = true;
                    }
        }
        return areas;
    }

    /** Copies a rectangle of pixels from one image to the same place in another of the same format. */
    void copyPixels (juce::Image from, juce::Image& to, juce::Rectangle<int> area)
    {
        if (area.isEmpty())
            return;
        const juce::Image::BitmapData source (from, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                                              juce::Image::BitmapData::readOnly);
        juce::Image::BitmapData target (to, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                                        juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < area.getHeight(); ++y)
            std::memcpy (target.getLinePointer (y), source.getLinePointer (y), (size_t) (area.getWidth() * source.pixelStride));
    }
}

//==============================================================================
// The view's side: what it draws from, and what a tick repaints.

juce::Rectangle<int> ThreadView::canvasArea() const
{
    // The corners' arcs (radius 3 from the inner box at 2) end 5 px in; one more for
    // the stroke's joins.
    return getLocalBounds().reduced (6, 2);
}

void ThreadView::resized()
{
    canvas->setBounds (canvasArea());
}

ThreadView::Scene ThreadView::currentScene() const
{
    Scene s;
    auto& still = s.still;
    still.width = getWidth();
    still.height = getHeight();
    still.skin = currentSkin;
    still.threads = threads;
    still.frost = frost;
    still.hoverZone = hoverZone;
    still.fileDragOver = fileDragOver;
    still.colorOn = isOn (values.setting (pid::colorOn));
    still.tone = values.heard (pid::tone);
    still.drive = values.heard (pid::drive);
    still.resonance = values.heard (pid::resonance);
    still.bits = values.heard (pid::bits);
    for (int row = 0; row < ThreadGeometry::numRows; ++row)
        still.levels[(size_t) row] = values.heard (pid::threadLevel (row));
    for (size_t row = 0; row < missingPaths.size(); ++row)
    {
        auto& [path, name] = missingNames[row];
        if (path != missingPaths[row])
        {
            path = missingPaths[row];
            name = path.isEmpty() ? juce::String() : orvo::nameInLine (fileNameOf (path)).toUpperCase();
        }
        still.missing[row] = name;
    }
    still.takeSlot = takeSlot;
    still.thread = display.thread;
    still.liveSource = display.liveSource;
    if (isLive())
    {
        still.liveFill = display.liveFill;
        still.liveOverview = display.liveOverview;
    }
    still.hasSource = display.hasSource;
    still.recordState = display.recordState;
    still.recordSeconds = display.recordSeconds;

    auto& moving = s.moving;
    moving.window = { display.playPosition, values.heard (pid::spray), display.sizeFraction };
    moving.sourceLine = sourceText;
    moving.dropCount = juce::jlimit (0, GrainEngine::displayGrainCount, display.grainCount);
    for (int i = 0; i < moving.dropCount; ++i)
    {
        const auto& grain = display.grains[(size_t) i];
        moving.drops[(size_t) i] = { grain.position, grain.span, grain.loudness, grain.pitch, grain.reverse, grain.thread };
    }
    moving.specks = speckAreas (geometry());
    return s;
}

ThreadView::Changes ThreadView::changes (const Scene& before, const Scene& now)
{
    Changes c;
    if (before.still != now.still)
    {
        c.whole = true;
        return c;
    }

    const auto geo = geometryOf (now);
    const auto& was = before.moving;
    const auto& is = now.moving;

    for (size_t i = 0; i < is.specks.size(); ++i)
        if (was.specks[i] != is.specks[i])
            addAround (c.specks, was.specks[i], is.specks[i]);

    c.moved = dropsChanged (geo, was, is);

    if (was.sourceLine != is.sourceLine)
        if (const auto area = sourceLineChange (geo, was.sourceLine, is.sourceLine); ! area.isEmpty())
            c.moved.push_back (area);

    if (was.window != is.window)
    {
        // The columns that turned shaded or clear, the sides and needle where they were
        // and where they are, and the bracket.
        const auto from = windowPlaces (geo, before), to = windowPlaces (geo, now);
        juce::RectangleList<float> shadedBefore, shadedNow;
        for (const auto& band : from.bands)
            shadedBefore.add (band.getIntersection (geo.innerBox()));
        for (const auto& band : to.bands)
            shadedNow.add (band.getIntersection (geo.innerBox()));

        auto turnedClear = shadedBefore, turnedShaded = shadedNow;
        turnedClear.subtract (shadedNow);
        turnedShaded.subtract (shadedBefore);
        for (const auto* turned : { &turnedClear, &turnedShaded })
            for (const auto& area : *turned)
                c.moved.push_back (area.expanded (2.0f));

        for (const auto* places : { &from, &to })
        {
            c.moved.insert (c.moved.end(), places->edges.begin(), places->edges.end());
            c.moved.push_back (places->bracket);
        }
    }
    return c;
}

void ThreadView::refresh()
{
    // The specks that drifted far enough move on to the clock; the others stay where
    // they are drawn.
    const auto geo = geometry();
    const bool timed = speckTimesAt >= 0.0f;
    const auto before = timed ? speckAreas (geo, speckTimes) : std::array<juce::Rectangle<float>, numSpecks> {};
    std::array<float, numSpecks> now;
    now.fill (clock);
    const auto after = speckAreas (geo, now);
    for (size_t i = 0; i < after.size(); ++i)
        if (! timed || std::abs (after[i].getY() - before[i].getY()) >= 0.5f || ! juce::exactlyEqual (after[i].getX(), before[i].getX()))
            speckTimes[i] = clock;
    speckTimesAt = clock;

    const auto scene = currentScene();
    const auto* shown = canvas->shown();
    const auto owed = canvas->takeOwed();
    const auto change = shown != nullptr ? changes (*shown, scene) : Changes { true, {}, {} };
    canvas->askedFor (scene);

    if (change.whole || owed.whole)
    {
        repaint();
        return;
    }

    // Within the frame, where the layers are clipped.
    const auto inside = geo.innerBox().getSmallestIntegerContainer();
    for (const auto* areas : { &change.specks, &change.moved, &owed.specks, &owed.moved })
        for (const auto& area : *areas)
            repaint (area.getSmallestIntegerContainer().getIntersection (inside));
}

//==============================================================================
ThreadView::Canvas::Canvas (ThreadView& owner) : view (owner)
{
    setOpaque (true);
    setInterceptsMouseClicks (false, false);
}

ThreadView::Canvas::~Canvas() = default;

//==============================================================================
void ThreadView::Canvas::Chain::applyTo (juce::Graphics& g) const
{
    // As the framework paints: the top level's own transform, then per component its
    // transform and its place in its parent.
    if (top->isTransformed())
        g.addTransform (top->getTransform());

    for (const auto* c : below)
    {
        if (c->isTransformed())
            g.addTransform (c->getTransform());
        g.setOrigin (c->getPosition());
    }
}

std::optional<ThreadView::Canvas::Chain> ThreadView::Canvas::chainFor (juce::Graphics& g) const
{
    Chain chain;
    chain.top = view.getTopLevelComponent();
    for (const juce::Component* c = &view; c != chain.top; c = c->getParentComponent())
        chain.below.insert (chain.below.begin(), c);

    auto t = chain.top->isTransformed() ? chain.top->getTransform() : juce::AffineTransform();
    for (const auto* c : chain.below)
    {
        if (c->isTransformed())
            t = c->getTransform().followedBy (t);
        t = originMovedBy (t, c->getPosition());
    }
    chain.viewToPixels = t;

    // Painted at another scale than the window's (a display's own scale, a snapshot made
    // larger), the kept pixels would not be the context's.
    const float scale = std::sqrt (std::abs (t.getDeterminant()));
    const float contextScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    if (! juce::exactlyEqual (t.mat01, 0.0f) || ! juce::exactlyEqual (t.mat10, 0.0f)
        || std::abs (contextScale - scale) > 0.0001f * scale)
        return std::nullopt;

    return chain;
}

//==============================================================================
juce::Rectangle<int> ThreadView::Canvas::pixelsOf (juce::Rectangle<float> area) const
{
    return area.transformedBy (keptTransform).getSmallestIntegerContainer().getIntersection (keptPixels);
}

void ThreadView::Canvas::paint (juce::Graphics& g)
{
    const auto chain = chainFor (g);
    const auto area = view.canvasArea();
    const auto pixels = chain ? area.toFloat().transformedBy (chain->viewToPixels).getSmallestIntegerContainer()
                              : juce::Rectangle<int>();
    if (! chain || pixels.isEmpty() || pixels.getX() < 0 || pixels.getY() < 0)
    {
        paintDirectly (g);
        return;
    }

    const auto scene = view.currentScene();
    const bool moved = ! kept || chain->viewToPixels != keptTransform || pixels != keptPixels
                    || image.getWidth() <= pixels.getRight() || image.getHeight() < pixels.getBottom();
    const auto change = moved ? Changes { true, {}, {} } : ThreadView::changes (drawn, scene);

    if (change.whole)
    {
        // One column more than the canvas: see paintWithin().
        if (image.getWidth() <= pixels.getRight() || image.getHeight() < pixels.getBottom())
        {
            for (auto* each : { &image, &glow, &plain.pixels, &shaded.pixels })
                *each = juce::Image (juce::Image::RGB, pixels.getRight() + 1, pixels.getBottom(), true, juce::SoftwareImageType());
            glowSkin = -1;
        }
        const bool glowStale = glowSkin != currentSkin || chain->viewToPixels != keptTransform || pixels != keptPixels;
        keptTransform = chain->viewToPixels;
        keptPixels = pixels;
        if (glowStale)
            drawGlow (*chain, scene);
        for (auto* layer : { &plain, &shaded })
        {
            layer->stale = keptPixels;
            layer->trails.fill ({});
        }
        ++timesDrawn;
        compose (*chain, scene, juce::RectangleList<int> (pixels));
    }
    else
    {
        // Where specks moved, the layers under the picture change too: they are drawn
        // again there when the picture next takes from them there, and the picture is
        // drawn afresh around the specks. Only the pixels around a speck are marked: a
        // play window sweeping over the columns a speck sank down redraws the layers
        // around the speck, not the whole height. Each speck's marks grow one box down
        // its column, so a view at rest keeps a box for each speck however long it rests.
        for (size_t i = 0; i < drawn.moving.specks.size(); ++i)
            if (drawn.moving.specks[i] != scene.moving.specks[i])
            {
                std::vector<juce::Rectangle<float>> around;
                addAround (around, drawn.moving.specks[i], scene.moving.specks[i]);
                for (const auto& each : around)
                    if (const auto r = pixelsOf (each); ! r.isEmpty())
                        for (auto* layer : { &plain, &shaded })
                            layer->markTrail (i, r);
            }

        std::vector<juce::Rectangle<int>> specks, others;
        for (const auto& speck : change.specks)
            if (const auto r = pixelsOf (speck); ! r.isEmpty())
                specks.push_back (r);

        for (const auto& each : change.moved)
            if (const auto r = pixelsOf (each); ! r.isEmpty())
                others.push_back (r);

        juce::RectangleList<int> dirty;
        for (const auto& r : merged (std::move (others)))
            dirty.add (r);
        compose (*chain, scene, dirty);

        const auto geo = ThreadView::geometryOf (scene);
        for (const auto& r : merged (std::move (specks)))
        {
            copyPixels (glow, image, r);
            paintWithin (image, *chain, r, [&] (juce::Graphics& picture, const Wanted& wanted)
            {
                view.paintLayers (picture, geo, scene, wanted);
            });
        }
    }

    // Brought up to date for another scene than the view asked to repaint for, the
    // picture may differ from the screen outside what was asked: the next refresh asks.
    if (asked != scene)
    {
        const auto debt = asked ? ThreadView::changes (*asked, scene) : Changes { true, {}, {} };
        owed.whole = owed.whole || debt.whole;
        owed.specks.insert (owed.specks.end(), debt.specks.begin(), debt.specks.end());
        owed.moved.insert (owed.moved.end(), debt.moved.begin(), debt.moved.end());
        asked = scene;
    }

    drawn = scene;
    kept = true;

    // Copied out pixel for pixel, by filling a rectangle of whole pixels with the image:
    // the framework copies such a rectangle's rows within the areas to repaint, where a
    // rectangle of the scaled size would be made a shape and cut to them, row by row.
    // (The fill reaches past the clip, so the clip alone says which pixels are copied.)
    const auto canvasToPixels = originMovedBy (chain->viewToPixels, getPosition());
    g.setFillType (juce::FillType (image, canvasToPixels.inverted()));
    g.getInternalContext().fillRect (g.getClipBounds().expanded (2), true);
}

void ThreadView::Canvas::paintDirectly (juce::Graphics& g) const
{
    const auto scene = view.currentScene();
    const auto geo = ThreadView::geometryOf (scene);
    g.setOrigin (-getPosition());
    g.setColour (skinColour (PaletteRole::panelFill));
    g.fillAll();
    view.paintGlow (g, geo);
    view.paintLayers (g, geo, scene, {});
}

void ThreadView::Canvas::paintWithin (juce::Image& target, const Chain& chain, juce::Rectangle<int> area, const Painter& painter)
{
    // The framework draws a shape within a clip as it would within a larger one but for
    // the clip's edges. At the first column, a run of pixels a shape covers alike is
    // blended as a single pixel, a level apart from the same run blended whole; into the
    // last, the shape's edges further right are moved; a rectangle cut to a single row
    // blends its partly covered sides as single pixels too. So an area is drawn with a
    // pixel more all round, whose pixels are put back afterwards (beyond the canvas, the
    // images' extra column is never shown). Drawn whole, what the whole painting draws is
    // wanted; else only what reaches the area.
    const bool whole = area == keptPixels;
    const auto wider = area.expanded (1).getIntersection (target.getBounds());
    const std::array<juce::Rectangle<int>, 4> border { wider.withBottom (area.getY()), wider.withTop (area.getBottom()),
                                                       area.withX (wider.getX()).withRight (area.getX()),
                                                       area.withX (area.getRight()).withRight (wider.getRight()) };
    std::vector<juce::uint8> saved;
    const auto keep = [&] (bool back)
    {
        size_t at = 0;
        for (const auto& r : border)
        {
            if (r.isEmpty())
                continue;
            juce::Image::BitmapData pixels (target, r.getX(), r.getY(), r.getWidth(), r.getHeight(),
                                            back ? juce::Image::BitmapData::writeOnly : juce::Image::BitmapData::readOnly);
            const auto line = (size_t) (r.getWidth() * pixels.pixelStride);
            if (! back)
                saved.resize (at + line * (size_t) r.getHeight());
            for (int y = 0; y < r.getHeight(); ++y, at += line)
                if (back)
                    std::memcpy (pixels.getLinePointer (y), saved.data() + at, line);
                else
                    std::memcpy (saved.data() + at, pixels.getLinePointer (y), line);
        }
    };

    if (! whole)
        keep (false);

    {
        ShapeRenderer context (target, {}, juce::RectangleList<int> (whole ? area.withTrimmedRight (-1) : wider));
        juce::Graphics g (context);
        chain.applyTo (g);
        painter (g, whole ? Wanted {} : Wanted { { wider.toFloat().transformedBy (chain.viewToPixels.inverted()) }, {} });
    }

    if (! whole)
        keep (true);
}

void ThreadView::Canvas::drawGlow (const Chain& chain, const Scene& scene)
{
    // The frame and the glow: what lies under everything else, the same until the skin,
    // the size or the scale changes. With one column more, as paintWithin() explains.
    ShapeRenderer context (glow, {}, juce::RectangleList<int> (keptPixels.withTrimmedRight (-1)));
    juce::Graphics g (context);
    chain.applyTo (g);
    g.setColour (skinColour (PaletteRole::panelFill));
    g.fillAll();
    view.paintGlow (g, ThreadView::geometryOf (scene));
    glowSkin = currentSkin;
}

void ThreadView::Canvas::Layer::markStale (juce::Rectangle<int> area)
{
    stale.add (area);
    if (stale.getNumRectangles() > 4 * numSpecks)
        stale.consolidate();
}

void ThreadView::Canvas::Layer::markTrail (size_t speck, juce::Rectangle<int> area)
{
    // A speck sinks a little a tick, so the places around it join into one box down
    // its column; one that starts again elsewhere (at the top, once sunk out) leaves its
    // box to the list and begins another, so the box never spans the strands between.
    auto& trail = trails[speck];
    if (! trail.isEmpty() && ! trail.intersects (area))
    {
        markStale (trail);
        trail = {};
    }
    trail = trail.isEmpty() ? area : trail.getUnion (area);
}

void ThreadView::Canvas::Layer::takeTrailsWithin (juce::Rectangle<int> area)
{
    for (auto& trail : trails)
        if (trail.intersects (area))
        {
            markStale (trail);
            trail = {};
        }
}

void ThreadView::Canvas::bringUpToDate (Layer& layer, const Chain& chain, const Scene& scene, juce::Rectangle<int> area)
{
    layer.takeTrailsWithin (area);
    if (! layer.stale.intersects (area))
        return;

    // Drawn a piece at a time around what is due there: the places specks sank through
    // lie far apart, and one piece around them all would draw the strands between.
    auto due = layer.stale;
    due.clipTo (area);
    due.consolidate();
    layer.stale.subtract (due);

    const auto geo = ThreadView::geometryOf (scene);
    for (const auto& piece : merged ({ due.begin(), due.end() }))
    {
        copyPixels (glow, layer.pixels, piece);
        paintWithin (layer.pixels, chain, piece, [&] (juce::Graphics& g, const Wanted& wanted)
        {
            view.paintUnder (g, geo, scene, wanted, layer.shade);
        });
    }
}

void ThreadView::Canvas::compose (const Chain& chain, const Scene& scene, const juce::RectangleList<int>& areas)
{
    const auto geo = ThreadView::geometryOf (scene);
    const auto places = ThreadView::windowPlaces (geo, scene);

    // The pixel columns a band shades whole.
    std::vector<juce::Range<int>> shadedColumns;
    for (const auto& band : places.bands)
        if (! band.isEmpty())
        {
            const auto across = band.transformedBy (keptTransform);
            shadedColumns.push_back ({ (int) std::ceil (across.getX()), (int) std::floor (across.getRight()) });
        }
    const auto isShaded = [&shadedColumns] (int x)
    {
        return std::any_of (shadedColumns.begin(), shadedColumns.end(), [x] (auto r) { return r.contains (x); });
    };

    // Where a band's side or the needle falls, everything is drawn afresh, once for each
    // such place over all that the areas reach of it.
    std::vector<juce::Rectangle<int>> afresh;
    juce::RectangleList<int> edges;
    for (const auto& edge : places.edges)
    {
        const auto e = pixelsOf (edge);
        auto reached = areas;
        reached.clipTo (e);
        if (! reached.isEmpty())
        {
            afresh.push_back (reached.getBounds());
            edges.add (afresh.back());
        }
    }

    auto layered = areas;
    layered.subtract (edges);

    for (const auto& r : layered)
        for (int x = r.getX(); x < r.getRight();)
        {
            const bool shade = isShaded (x);
            int end = x + 1;
            while (end < r.getRight() && isShaded (end) == shade)
                ++end;

            const juce::Rectangle<int> part (x, r.getY(), end - x, r.getHeight());
            auto& layer = shade ? shaded : plain;
            bringUpToDate (layer, chain, scene, part);
            copyPixels (layer.pixels, image, part);
            x = end;
        }

    // What moves, over each area copied: the framework would cut every shape to all of
    // them at once, row by row.
    const auto pixelsToView = keptTransform.inverted();
    for (const auto& r : layered)
        if (ThreadView::reachesOver (geo, scene, r.expanded (1).toFloat().transformedBy (pixelsToView).expanded (1.0f)))
            paintWithin (image, chain, r, [&] (juce::Graphics& g, const Wanted& wanted)
            {
                view.paintOver (g, geo, scene, wanted);
            });

    for (const auto& r : afresh)
    {
        copyPixels (glow, image, r);
        paintWithin (image, chain, r, [&] (juce::Graphics& g, const Wanted& wanted)
        {
            view.paintLayers (g, geo, scene, wanted);
        });
    }
}

} // namespace orvo::velunor::ui
