#include "views/ThreadViewCanvas.h"

#include "look/Skins.h"
#include "processor/OrvoVelunorProcessor.h"
#include "views/HeardValues.h"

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

    /** The whole pixels a speck touched where it was and where it is now: one rectangle
        around both, or two when it sank through the bottom and came back at the top. */
    std::vector<juce::Rectangle<int>> pixelsAround (juce::Rectangle<float> before, juce::Rectangle<float> now)
    {
        const auto a = before.expanded (2.0f).getSmallestIntegerContainer();
        const auto b = now.expanded (2.0f).getSmallestIntegerContainer();
        if (a.intersects (b))
            return { a.getUnion (b) };
        return { a, b };
    }

    /** Rectangles that overlap made one, so that each pixel is drawn once and few areas
        are drawn one by one. */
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

    /** Copies a rectangle of pixels from one image to a place in another of the same format. */
    void copyPixels (juce::Image from, juce::Image& to, juce::Rectangle<int> area, juce::Point<int> at)
    {
        const juce::Image::BitmapData source (from, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                                              juce::Image::BitmapData::readOnly);
        juce::Image::BitmapData target (to, at.x, at.y, area.getWidth(), area.getHeight(),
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
    s.width = getWidth();
    s.height = getHeight();
    s.skin = currentSkin;
    s.display = display;
    s.threads = threads;
    s.frost = frost;
    s.hoverZone = hoverZone;
    s.fileDragOver = fileDragOver;
    s.values = { plainNow (processor, pid::colorOn), heardOrRaw (processor, pid::tone), heardOrRaw (processor, pid::drive),
                 heardOrRaw (processor, pid::resonance), heardOrRaw (processor, pid::bits), heardOrRaw (processor, pid::spray),
                 heardOrRaw (processor, pid::threadLevel (0)), heardOrRaw (processor, pid::threadLevel (1)),
                 heardOrRaw (processor, pid::threadLevel (2)), heardOrRaw (processor, pid::threadLevel (3)),
                 heardOrRaw (processor, pid::threadLevel (4)) };
    for (size_t row = 0; row < s.missing.size(); ++row)
        s.missing[row] = processor.missingPaths[row];
    s.takeSlot = processor.takeSlot;
    s.sourceLine = sourceInfoText != nullptr ? sourceInfoText() : juce::String();
    return s;
}

bool ThreadView::sameDrop (const GrainEngine::DisplayGrain& a, const GrainEngine::DisplayGrain& b)
{
    const auto same = [] (float x, float y) { return juce::exactlyEqual (x, y); };
    return same (a.position, b.position) && same (a.span, b.span) && same (a.loudness, b.loudness)
        && same (a.pitch, b.pitch) && a.reverse == b.reverse && a.thread == b.thread;
}

bool ThreadView::Scene::sameDrops (const Scene& o) const
{
    const int count = juce::jlimit (0, GrainEngine::displayGrainCount, display.grainCount);
    return display.grainCount == o.display.grainCount
        && std::equal (display.grains.begin(), display.grains.begin() + count, o.display.grains.begin(), sameDrop);
}

bool ThreadView::Scene::sameBesidesDrops (const Scene& o) const
{
    const auto same = [] (float a, float b) { return juce::exactlyEqual (a, b); };
    const auto& d = display;
    const auto& e = o.display;
    const bool live = d.liveSource == 1;

    return width == o.width && height == o.height && skin == o.skin && threads == o.threads && same (frost, o.frost)
        && hoverZone == o.hoverZone && fileDragOver == o.fileDragOver
        && std::equal (values.begin(), values.end(), o.values.begin(), same)
        && missing == o.missing && takeSlot == o.takeSlot && sourceLine == o.sourceLine
        && d.liveSource == e.liveSource
        && (! live || (same (d.liveFill, e.liveFill)
                       && std::equal (d.liveOverview.begin(), d.liveOverview.end(), e.liveOverview.begin(), same)))
        && same (d.playPosition, e.playPosition) && same (d.sizeFraction, e.sizeFraction) && same (d.thread, e.thread)
        && d.hasSource == e.hasSource && d.recordState == e.recordState && same (d.recordSeconds, e.recordSeconds);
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

    if (! canvas->showsBesidesDrops (currentScene()))
    {
        repaint();
        return;
    }

    // Only drops and specks moved: the pixels around each drop that changed, where it
    // was and where it is, and around each speck that moved, within the frame, where the
    // layers are clipped.
    const auto inside = geo.innerBox().getSmallestIntegerContainer();
    for (const auto& area : dropsChanged (geo, canvas->keptDisplay(), display))
        repaint (area.getSmallestIntegerContainer().getIntersection (inside));
    const auto specks = speckAreas (geo);
    const auto& kept = canvas->keptSpecks();
    for (size_t i = 0; i < specks.size(); ++i)
        if (specks[i] != kept[i])
            for (const auto& area : pixelsAround (kept[i], specks[i]))
                repaint (area.getIntersection (inside));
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
    const auto specks = view.speckAreas (view.geometry());

    const bool whole = ! kept || ! drawn.sameBesidesDrops (scene) || chain->viewToPixels != keptTransform || pixels != keptPixels
                    || image.getWidth() < pixels.getRight() || image.getHeight() < pixels.getBottom();

    juce::RectangleList<int> dirty;
    if (whole)
    {
        dirty.add (pixels);
    }
    else
    {
        for (size_t i = 0; i < specks.size(); ++i)
            if (specks[i] != drawnSpecks[i])
                for (const auto& around : pixelsAround (drawnSpecks[i].transformedBy (chain->viewToPixels),
                                                        specks[i].transformedBy (chain->viewToPixels)))
                    dirty.add (around.getIntersection (pixels));

        std::vector<juce::Rectangle<int>> drops;
        for (const auto& drop : ThreadView::dropsChanged (view.geometry(), drawn.display, scene.display))
            drops.push_back (drop.transformedBy (chain->viewToPixels).getSmallestIntegerContainer().getIntersection (pixels));
        for (const auto& around : merged (std::move (drops)))
            dirty.add (around);
        dirty.consolidate();
    }

    if (! dirty.isEmpty())
        draw (*chain, pixels, dirty, whole);

    drawn = scene;
    drawnSpecks = specks;
    kept = true;

    // Copied out pixel for pixel, by filling with the image: unscaled, the framework
    // copies just the rectangles to repaint. Scaled, it clips a shape as large as the
    // filled area to them, at a cost that grows with the area's height times their number,
    // so the canvas is filled a band at a time.
    const auto canvasToPixels = originMovedBy (chain->viewToPixels, getPosition());
    g.setFillType (juce::FillType (image, canvasToPixels.inverted()));
    if (chain->viewToPixels.isOnlyTranslation())
    {
        g.fillRect (getLocalBounds());
        return;
    }

    constexpr int band = 24;
    const auto clip = g.getClipBounds();
    for (int y = clip.getY(); y < clip.getBottom(); y += band)
    {
        const juce::Graphics::ScopedSaveState state (g);
        if (g.reduceClipRegion (clip.getX(), y, clip.getWidth(), band))
            g.fillRect (getLocalBounds().toFloat().expanded (2.0f));
    }
}

void ThreadView::Canvas::paintDirectly (juce::Graphics& g) const
{
    const auto geo = view.geometry();
    g.setOrigin (-getPosition());
    g.setColour (skinColour (3));
    g.fillAll();
    view.paintGlow (g, geo);
    view.paintLayers (g, geo, {});
}

void ThreadView::Canvas::drawGlow (const Chain& chain, juce::Rectangle<int> pixels)
{
    // The frame and the glow: what lies under everything else, the same until the skin,
    // the size or the scale changes. With one column more, as draw() below explains.
    juce::LowLevelGraphicsSoftwareRenderer context (glow, {}, juce::RectangleList<int> (pixels.withTrimmedRight (-1)));
    juce::Graphics g (context);
    chain.applyTo (g);
    g.setColour (skinColour (3));
    g.fillAll();
    view.paintGlow (g, view.geometry());
    glowSkin = currentSkin;
}

void ThreadView::Canvas::draw (const Chain& chain, juce::Rectangle<int> pixels, const juce::RectangleList<int>& dirty, bool whole)
{
    // One column more than the canvas: see below.
    if (image.getWidth() <= pixels.getRight() || image.getHeight() < pixels.getBottom())
    {
        image = juce::Image (juce::Image::RGB, pixels.getRight() + 1, pixels.getBottom(), true, juce::SoftwareImageType());
        glow = juce::Image (juce::Image::RGB, pixels.getRight() + 1, pixels.getBottom(), true, juce::SoftwareImageType());
        glowSkin = -1;
    }

    if (glowSkin != currentSkin || chain.viewToPixels != keptTransform || pixels != keptPixels)
        drawGlow (chain, pixels);
    keptTransform = chain.viewToPixels;
    keptPixels = pixels;

    for (const auto& r : dirty)
        copyPixels (glow, image, r, r.getPosition());

    // The framework fills a shape within a clip exactly as it would within a larger one,
    // but for the clip's last column: the shape's edges further right are moved into it.
    // So every area is drawn with one column more on its right, whose pixels are put
    // back afterwards (beyond the canvas, the image's extra column is never shown).
    juce::LowLevelGraphicsSoftwareRenderer context (image, {}, juce::RectangleList<int> (pixels.withTrimmedRight (-1)));
    juce::Graphics g (context);

    if (whole)
    {
        chain.applyTo (g);
        view.paintLayers (g, view.geometry(), {});
        return;
    }

    // Small areas: each on its own, clipped to its very pixels before any transform, so
    // that everything drawn is clipped to a few pixels.
    const auto pixelsToView = chain.viewToPixels.inverted();
    const auto geo = view.geometry();
    std::vector<juce::uint8> column;
    for (const auto& r : dirty)
    {
        const juce::Image::BitmapData pixelsOf (image, juce::Image::BitmapData::readWrite);
        column.resize ((size_t) (r.getHeight() * pixelsOf.pixelStride));
        for (int y = 0; y < r.getHeight(); ++y)
            std::memcpy (column.data() + y * pixelsOf.pixelStride, pixelsOf.getPixelPointer (r.getRight(), r.getY() + y),
                         (size_t) pixelsOf.pixelStride);
        {
            const juce::Graphics::ScopedSaveState state (g);
            g.reduceClipRegion (r.withTrimmedRight (-1));
            chain.applyTo (g);
            view.paintLayers (g, geo, ThreadView::Wanted { { r.toFloat().transformedBy (pixelsToView).expanded (1.0f) }, {} });
        }
        for (int y = 0; y < r.getHeight(); ++y)
            std::memcpy (pixelsOf.getPixelPointer (r.getRight(), r.getY() + y), column.data() + y * pixelsOf.pixelStride,
                         (size_t) pixelsOf.pixelStride);
    }
}

} // namespace orvo::velunor::ui
