// The thread view's painting: silk strands that fan out with the loudness of their sound,
// the drops the engine plays on them, the spray window and grain size at the play
// position, the sun of COLOR, drifting dew and frost, the names, levels and texts.
// Everything is drawn from a scene; nothing here reads the processor or writes. Each
// thing drawn is first tested against where the painting is wanted, so that redrawing a
// few small areas (the specks' drift, the play window's edges) does not cost the whole
// picture.

#include "views/ThreadView.h"

#include "common/NamesInLines.h"
#include "look/FittedText.h"
#include "look/Fonts.h"
#include "look/Skins.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <vector>

namespace orvo::velunor::ui
{

namespace
{
    /** A fraction as an alpha byte: 0 at or below 0, 0xff at or above 1. */
    juce::uint8 alphaOf (float fraction)
    {
        if (! (fraction > 0.0f))
            return 0;
        return fraction >= 1.0f ? (juce::uint8) 0xff : (juce::uint8) juce::roundToInt (fraction * 255.0f);
    }

    juce::Colour withAlpha (juce::Colour c, float fraction) { return c.withAlpha (alphaOf (fraction)); }
    juce::Colour withAlphaByte (juce::Colour c, int alpha) { return c.withAlpha ((juce::uint8) alpha); }

    /** A well-mixed hash of a 32-bit number as a value in 0..1. Unsigned arithmetic wraps
        by definition, so the specks and needles land in the same places on every paint. */
    float unit (juce::uint32 v)
    {
        const juce::uint32 m = (v ^ (v >> 13)) * 0x4bf19f61u;
        return (float) ((m & 0xffffffu) ^ (m >> 16)) * (1.0f / 16777216.0f);
    }


    /** The one width the mono face gives every printable ASCII letter, checked once; -1
        when it does not. Message thread only. */
    float monoLetter()
    {
        JUCE_ASSERT_MESSAGE_THREAD
        static const float letter = []
        {
            juce::String all;
            for (juce::juce_wchar c = 0x20; c < 0x7f; ++c)
                all += juce::String::charToString (c);
            const auto font = monoFont();
            const float one = juce::GlyphArrangement::getStringWidth (font, "0");
            for (int i = 0; i < all.length(); ++i)
                if (! juce::exactlyEqual (juce::GlyphArrangement::getStringWidth (font, all.substring (i, i + 1)), one))
                    return -1.0f;
            const float row = juce::GlyphArrangement::getStringWidth (font, all);
            return std::abs (row - one * (float) all.length()) <= 0.001f * one ? one : -1.0f;
        }();
        return letter;
    }

    bool isPrintableAscii (juce::juce_wchar c) { return c >= 0x20 && c < 0x7f; }

    /** A text's width in the mono face. The source line is compared a few times a tick
        while an LFO moves a value it shows, and measuring a text lays it out through the
        font machinery (shaping, fallback faces, the system's language): a line of
        printable ASCII letters is the face's one letter width times its letters; any other
        line is measured. */
    float monoWidth (const juce::String& text)
    {
        bool plain = true;
        for (auto c = text.getCharPointer(); plain && ! c.isEmpty(); ++c)
            plain = isPrintableAscii (*c);
        return plain && monoLetter() > 0.0f ? monoLetter() * (float) text.length()
                                            : juce::GlyphArrangement::getStringWidth (monoFont(), text);
    }

    constexpr int strandPoints = 200;
    constexpr int strandStretch = 4;    // points per box when a strand is tested against small areas

    /** An area grown by what anti-aliasing and line widths add around it. */
    juce::Rectangle<float> reach (juce::Rectangle<float> area) { return area.expanded (2.0f); }

    /** The area a line or a path's stretch between two corners covers, grown likewise. */
    juce::Rectangle<float> reach (juce::Point<float> a, juce::Point<float> b) { return juce::Rectangle<float> (a, b).expanded (2.0f); }
}

bool ThreadView::Wanted::touches (juce::Rectangle<float> area) const
{
    if (! outside.isEmpty() && outside.contains (area))
        return false;
    if (within.empty())
        return true;
    return std::any_of (within.begin(), within.end(), [&] (const auto& w) { return w.intersects (area); });
}

bool ThreadView::Wanted::touchesAny (const std::vector<juce::Rectangle<float>>& boxes, float margin) const
{
    if (everywhere())
        return true;
    if (within.empty())
        return std::any_of (boxes.begin(), boxes.end(), [&] (const auto& b) { return touches (b.expanded (margin)); });

    // Within areas: only the boxes that reach across an area's columns are read.
    for (const auto& w : within)
    {
        auto b = std::lower_bound (boxes.begin(), boxes.end(), w.getX() - margin,
                                   [] (const auto& box, float x) { return box.getRight() < x; });
        for (; b != boxes.end() && b->getX() <= w.getRight() + margin; ++b)
            if (touches (b->expanded (margin)))
                return true;
    }
    return false;
}

//==============================================================================
void ThreadView::paint (juce::Graphics& g)
{
    // Of the picture what reaches out of the canvas, which draws the rest.
    const auto scene = currentScene();
    const auto geo = geometryOf (scene);
    paintGlow (g, geo);
    paintLayers (g, geo, scene, Wanted { {}, canvasArea().toFloat() });
}

ThreadGeometry ThreadView::geometryOf (const Scene& scene)
{
    return { (float) scene.still.width, (float) scene.still.height, scene.still.liveSource == 1 };
}

void ThreadView::paintGlow (juce::Graphics& g, const ThreadGeometry& geo) const
{
    const auto inner = geo.innerBox();
    g.setColour (skinColour (PaletteRole::panelFill));
    g.fillRoundedRectangle (inner, 3.0f);
    g.setColour (skinColour (PaletteRole::outline));
    g.drawRoundedRectangle (inner, 3.0f, 1.0f);

    const juce::Graphics::ScopedSaveState clipped (g);
    g.reduceClipRegion (inner.toNearestInt());

    g.setGradientFill (juce::ColourGradient (withAlphaByte (skinColour (PaletteRole::panelFill), 0), 0.0f, 2.0f,
                                             withAlphaByte (skinColour (PaletteRole::goldAccent), 0x12), 0.0f, geo.innerHeight + 2.0f,
                                             false));
    g.fillRect (inner);
}

void ThreadView::paintLayers (juce::Graphics& g, const ThreadGeometry& geo, const Scene& scene, const Wanted& wanted) const
{
    paintUnder (g, geo, scene, wanted, Shade::asPlaced);
    paintOver (g, geo, scene, wanted);
}

void ThreadView::paintUnder (juce::Graphics& g, const ThreadGeometry& geo, const Scene& scene, const Wanted& wanted,
                             Shade shade) const
{
    const juce::Graphics::ScopedSaveState clipped (g);
    g.reduceClipRegion (geo.innerBox().toNearestInt());

    paintSpecks (g, scene, wanted);
    paintSun (g, geo, scene, wanted);
    paintSprayWindow (g, geo, scene, wanted, shade);
    paintRows (g, geo, scene, wanted);
}

bool ThreadView::reachesOver (const ThreadGeometry& geo, const Scene& scene, juce::Rectangle<float> area)
{
    // As paintOver() and what it calls test where they draw.
    const Wanted wanted { { area }, {} };
    const auto touchesText = [&] (juce::Rectangle<float> box) { return wanted.touches (reach (box).expanded (3.0f)); };
    const float lineHeight = juce::jmin (12.0f, juce::jmax (0.0f, geo.innerHeight - 12.0f));
    const float lineWidth = juce::jmax (0.0f, geo.innerWidth - 20.0f);

    if (scene.still.fileDragOver || wanted.touches (windowPlaces (geo, scene).bracket))
        return true;
    for (int i = 0; i < scene.moving.dropCount; ++i)
        if (wanted.touches (dropExtent (geo, scene.moving.drops[(size_t) i])))
            return true;
    return touchesText (sourceLineArea (geo))
        || touchesText ({ 12.0f, juce::jmax (0.0f, geo.innerHeight - 12.0f) + 8.0f - lineHeight, lineWidth, lineHeight })
        || (! scene.still.hasSource && ! geo.live && touchesText ({ 2.0f, geo.top, geo.innerWidth, geo.band }));
}

void ThreadView::paintOver (juce::Graphics& g, const ThreadGeometry& geo, const Scene& scene, const Wanted& wanted) const
{
    const auto inner = geo.innerBox();

    {
        const juce::Graphics::ScopedSaveState clipped (g);
        g.reduceClipRegion (inner.toNearestInt());

        paintSizeBracket (g, geo, scene, wanted);
        paintDrops (g, geo, scene, wanted);
    }

    paintTexts (g, geo, scene, wanted);

    if (scene.still.fileDragOver && wanted.touches (reach (inner)))
    {
        g.setColour (withAlphaByte (skinColour (PaletteRole::coolAccent), 0xcc));
        g.drawRoundedRectangle (4.0f, 4.0f, juce::jmax (0.0f, geo.innerWidth - 4.0f),
                                juce::jmax (0.0f, geo.innerHeight - 4.0f), 4.0f, 1.5f);
    }
}

std::array<juce::Rectangle<float>, ThreadView::numSpecks> ThreadView::speckAreas (const ThreadGeometry& geo) const
{
    // Where refresh() left them, unless the clock was moved on without it.
    std::array<float, numSpecks> times;
    if (juce::exactlyEqual (speckTimesAt, clock))
        times = speckTimes;
    else
        times.fill (clock);
    return speckAreas (geo, times);
}

std::array<juce::Rectangle<float>, ThreadView::numSpecks> ThreadView::speckAreas (const ThreadGeometry& geo,
                                                                                   const std::array<float, numSpecks>& times) const
{
    // They sink slowly and come to rest while ESCARCHA freezes.
    std::array<juce::Rectangle<float>, numSpecks> areas {};
    if (! (geo.innerHeight > 0.0f))
        return areas;

    for (juce::uint32 i = 0; i < (juce::uint32) numSpecks; ++i)
    {
        const juce::uint32 s = i * 0x165667b1u;
        const double speed = unit (s + 0x777ec18du) * 4.0 + 2.0;
        const double fall = unit (s + 0x4fa9d65eu) * (double) geo.innerHeight + (1.0 - frost) * speed * times[i];
        const auto y = (float) std::fmod (fall, (double) geo.innerHeight) + 2.0f;
        const float x = unit (s + 0x27d4eb2fu) * geo.innerWidth + 2.0f;
        areas[i] = { x, y, 1.3f, 1.3f };
    }
    return areas;
}

void ThreadView::paintSpecks (juce::Graphics& g, const Scene& scene, const Wanted& wanted) const
{
    if (! (scene.still.height > 4))
        return;

    const auto& areas = scene.moving.specks;
    for (juce::uint32 i = 0; i < (juce::uint32) numSpecks; ++i)
    {
        if (! wanted.touches (reach (areas[i])))
            continue;

        const juce::uint32 s = i * 0x165667b1u;
        g.setColour (withAlpha (skinColour (PaletteRole::text), unit (s + 0x9f53acbcu) * 0.1f + 0.08f));
        g.fillEllipse (areas[i]);
    }
}

void ThreadView::paintSun (juce::Graphics& g, const ThreadGeometry& geo, const Scene& scene, const Wanted& wanted) const
{
    const auto& still = scene.still;
    const auto sun = geo.sunAt (still.colorOn, still.tone, still.drive);
    const float r = ThreadGeometry::sunRadius;
    const auto disc = juce::Rectangle<float> (sun.x - r, sun.y - r, 2.0f * r, 2.0f * r);

    if (! still.colorOn)
    {
        if (! wanted.touches (reach (disc)))
            return;
        g.setColour (withAlphaByte (skinColour (PaletteRole::goldAccent), still.hoverZone == sunZone ? 0x99 : 0x4c));
        g.drawEllipse (disc, 1.0f);
        return;
    }

    const auto c = skinColour (PaletteRole::goldAccent).interpolatedWith (skinColour (PaletteRole::deepGold), 0.7f * still.drive);

    // The glow widens with RESONANCE: 39 to 104 px.
    const float glow = (still.resonance * 5.0f + 3.0f) * 13.0f;
    if (! wanted.touches (reach (disc.withSizeKeepingCentre (2.0f * glow, 2.0f * glow).getUnion (disc))))
        return;
    g.setGradientFill (juce::ColourGradient (withAlphaByte (c, 0x59), sun.x, sun.y,
                                             withAlphaByte (c, 0), sun.x + glow, sun.y, true));
    g.fillEllipse (sun.x - glow, sun.y - glow, 2.0f * glow, 2.0f * glow);

    g.setColour (withAlphaByte (c, 0xd9));
    g.fillEllipse (disc);

    // More bit reduction, closer stripes.
    const float bits = still.bits;
    if (bits > 0.02f)
    {
        g.setColour (withAlphaByte (skinColour (PaletteRole::panelFill), 0x99));
        const float step = 2.0f * juce::jmax (1.5f, 2.0f * r / ((1.0f - bits) * 10.0f + 2.0f));
        for (float y = sun.y - r; y < sun.y + r; y += step)
            g.fillRect (sun.x - r, y, 2.0f * r, 0.8f);
    }

    g.setColour (withAlphaByte (skinColour (PaletteRole::goldAccent), 0xe6));
    g.drawEllipse (disc, 1.0f);
}

void ThreadView::paintSprayWindow (juce::Graphics& g, const ThreadGeometry& geo, const Scene& scene, const Wanted& wanted,
                                   Shade shade) const
{
    const auto& window = scene.moving.window;
    g.setColour (withAlphaByte (skinColour (PaletteRole::coolAccent), scene.still.hoverZone == windZone ? 0x17 : 0x0d));

    // A layer shaded throughout, of which the canvas shows the columns a band covers
    // whole: there each pixel is shaded as the band shades it.
    if (shade == Shade::everywhere)
    {
        const auto across = geo.innerBox().expanded (4.0f, 0.0f);
        if (wanted.touches (reach (across)))
            g.fillRect (across);
        return;
    }
    if (shade == Shade::none)
        return;

    const float xp = geo.xAt (window.position);
    const float half = geo.span * window.spray * 0.5f;
    const int row = juce::jlimit (0, 4, juce::roundToInt (scene.still.thread));
    const float yT = geo.restY (row, window.position);

    // The window wraps around the ends of the threads.
    for (const auto& band : geo.windowBands (window.position, window.spray))
        if (wanted.touches (reach (band)))
            g.fillRect (band);

    g.setColour (withAlphaByte (skinColour (PaletteRole::coolAccent), 0x40));
    for (const float x : { xp - half, xp + half })
        if (wanted.touches (reach ({ x, 6.0f, 0.8f, geo.innerHeight })))
            for (float y = 6.0f; y < geo.innerHeight + 2.0f; y += 6.0f)
                g.fillRect (x, y, 0.8f, 2.0f);

    if (yT > 2.0f && wanted.touches (reach ({ xp - 1.0f, 2.0f, 2.0f, yT - 2.0f })))
    {
        g.setGradientFill (juce::ColourGradient (withAlphaByte (skinColour (PaletteRole::coolAccent), 0), xp, 2.0f,
                                                 withAlphaByte (skinColour (PaletteRole::coolAccent), 0x73), xp, yT, false));
        g.fillRect (xp - 1.0f, 2.0f, 2.0f, yT - 2.0f);
    }
}

ThreadView::WindowPlaces ThreadView::windowPlaces (const ThreadGeometry& geo, const Scene& scene)
{
    // As paintSprayWindow() and paintSizeBracket() draw them.
    const auto& window = scene.moving.window;
    const int row = juce::jlimit (0, 4, juce::roundToInt (scene.still.thread));
    const float xp = geo.xAt (window.position);
    const float yT = geo.restY (row, window.position);
    const float width = juce::jlimit (2.0f, juce::jmax (2.0f, geo.span), geo.span * window.sizeFraction);

    WindowPlaces places;
    places.bands = geo.windowBands (window.position, window.spray);
    const float yB = yT - 9.0f;
    places.bracket = reach ({ xp, yB - 3.0f, width, 6.0f });

    // Each band's sides shade part of a pixel; the dashes stand on the middle band's.
    for (const auto& band : places.bands)
        for (const float x : { band.getX(), band.getRight() })
            places.edges.push_back (reach ({ x, 2.0f, 0.8f, geo.innerHeight }));
    places.edges.push_back (reach ({ xp - 1.0f, 2.0f, 2.0f, juce::jmax (0.0f, yT - 2.0f) }));
    return places;
}

juce::Rectangle<float> ThreadView::sourceLineArea (const ThreadGeometry& geo)
{
    // As paintTexts() places it; a glyph may reach a little out of its box.
    const float lineHeight = juce::jmin (12.0f, juce::jmax (0.0f, geo.innerHeight - 12.0f));
    const float lineWidth = juce::jmax (0.0f, geo.innerWidth - 20.0f);
    return reach (juce::Rectangle<float> (12.0f, 8.0f, juce::jmax (0.0f, lineWidth - 80.0f), lineHeight)).expanded (2.0f);
}

juce::Rectangle<float> ThreadView::sourceLineChange (const ThreadGeometry& geo, const juce::String& before, const juce::String& now)
{
    // The line is drawn from the left in the mono face, as paintTexts() draws it. While
    // both texts fit their box unsqueezed and every letter of both takes the same width,
    // a letter the two share keeps its place and its pixels: only the letters from the
    // first to the last that differ are drawn again, a letter more on either side for
    // what a glyph reaches past its own width. A value changing under a song (the grain
    // size an LFO moves) redraws its few digits, not the whole line.
    const auto whole = sourceLineArea (geo);
    const int length = std::max (before.length(), now.length());
    int first = 0;
    while (first < length && before[first] == now[first])
        ++first;
    if (first == length)
        return {};

    int last = length - 1;
    if (before.length() == now.length())
        while (last > first && before[last] == now[last])
            --last;

    const float room = juce::jmax (0.0f, juce::jmax (0.0f, geo.innerWidth - 20.0f) - 80.0f);
    const float wideBefore = monoWidth (before);
    const float wideNow = monoWidth (now);
    if (before.isEmpty() || now.isEmpty() || wideBefore > room || wideNow > room)
        return whole;

    const float letter = wideNow / (float) now.length();
    if (std::abs (wideBefore - letter * (float) before.length()) > 0.01f * letter)
        return whole;

    const float left = 12.0f + letter * (float) (first - 1), right = 12.0f + letter * (float) (last + 2);
    return whole.getIntersection ({ left, whole.getY(), right - left, whole.getHeight() });
}

void ThreadView::paintRows (juce::Graphics& g, const ThreadGeometry& geo, const Scene& scene, const Wanted& wanted) const
{
    const auto& still = scene.still;
    const float fade = still.frost;
    const auto silk = skinColour (PaletteRole::text).interpolatedWith (juce::Colours::white, fade * 0.4f);

    g.setColour (withAlphaByte (skinColour (PaletteRole::dimText), 0x99));
    const float postTop = geo.anchor (0) - 8.0f, postBottom = geo.innerHeight - 16.0f;
    for (const float x : { ThreadGeometry::threadLeft, geo.innerWidth - 16.0f })
        if (wanted.touches (reach ({ x, postTop }, { x, postBottom })))
            g.drawLine (x, postTop, x, postBottom, 1.2f);

    const int rows = geo.live ? 1 : ThreadGeometry::numRows;
    for (int row = 0; row < rows; ++row)
    {
        // The row that THREAD points at is the brightest.
        const float closeness = juce::jlimit (0.0f, 1.0f, 1.0f - std::abs ((float) row - still.thread));
        const float emphasis = geo.live ? 1.0f : closeness * 0.68f + 0.32f;

        // The frost needles stand at most 11 px off the rest line.
        const auto& rest = restLineOf (row, geo, scene);

        if (geo.live || still.threads[(size_t) row] != nullptr)
        {
            paintStrands (g, geo, scene, row, emphasis, silk, wanted);
            if (fade > 0.01f && wanted.touchesAny (rest.stretches, 12.0f))
                paintFrost (g, geo, scene, row, emphasis);
        }
        else if (wanted.touchesAny (rest.stretches))
        {
            g.setColour (withAlpha (silk, closeness * 0.2f + 0.18f));
            rest.dashed.fill (g);
        }

        if (geo.live)
        {
            const float anchor = geo.anchor (row);
            const juce::Rectangle<float> held (geo.innerWidth - 56.0f, anchor - 22.0f, 36.0f, 10.0f), ago (24.0f, anchor - 22.0f, 50.0f, 10.0f);
            if (! wanted.touches (reach (held.getUnion (ago))))
                continue;
            g.setFont (monoFont());
            g.setColour (withAlphaByte (skinColour (PaletteRole::coolAccent), 0xcc));
            g.drawText (fade > 0.5f ? "HELD" : "NOW", held, juce::Justification::centredRight, true);
            g.drawText ("8 S AGO", ago, juce::Justification::centredLeft, true);
        }
        else
        {
            paintLabel (g, geo, scene, row, closeness, wanted);
        }
    }
}

const ThreadView::RestLine& ThreadView::restLineOf (int row, const ThreadGeometry& geo, const Scene& scene) const
{
    auto& kept = keptRestLines[(size_t) row];
    if (kept.width == scene.still.width && kept.height == scene.still.height && kept.live == geo.live
        && ! kept.dashed.path().isEmpty())
        return kept;

    kept.width = scene.still.width;
    kept.height = scene.still.height;
    kept.live = geo.live;
    kept.stretches.clear();

    juce::Path rest;
    juce::Point<float> last;
    for (int j = 0; j < strandPoints; j += 4)
    {
        const float t = (float) j / (float) (strandPoints - 1);
        const juce::Point<float> point (geo.xAt (t), geo.restY (row, t));
        if (j == 0)
        {
            rest.startNewSubPath (point);
        }
        else
        {
            rest.lineTo (point);
            kept.stretches.push_back (reach (last, point));
        }
        last = point;
    }

    juce::Path dashed;
    const float dashes[] { 3.0f, 4.0f };
    juce::PathStrokeType (0.7f).createDashedStroke (dashed, rest, dashes, 2);
    kept.dashed.set (std::move (dashed));
    return kept;
}

const ThreadView::Strands& ThreadView::strandsOf (int row, const ThreadGeometry& geo, const Scene& scene, float scale) const
{
    const auto& still = scene.still;
    const auto& sound = still.threads[(size_t) row];
    auto& kept = geo.live ? liveStrands : keptStrands[(size_t) row];
    const bool same = kept.width == still.width && kept.height == still.height && juce::exactlyEqual (kept.scale, scale);
    if (geo.live ? same && juce::exactlyEqual (liveStrandsFill, still.liveFill) && liveStrandsOverview == still.liveOverview
                 : same && kept.sound.lock() == sound)
        return kept;

    auto& s = kept;
    s.sound = geo.live ? std::shared_ptr<const Sample>() : sound;
    s.width = still.width;
    s.height = still.height;
    s.scale = scale;
    s.bounds = {};
    if (geo.live)
    {
        liveStrandsFill = still.liveFill;
        liveStrandsOverview = still.liveOverview;
    }

    // Loud passages fan the five strands apart and make them tremble; silence leaves them
    // on the rest line. LIVE reads its ring with the newest input at the right end.
    const float spread = geo.live ? geo.band / 1.5f : geo.band / 5.0f;
    const auto* overview = geo.live ? still.liveOverview.data() : sound->overview.data();
    const int fillBin = geo.live ? (int) std::floor (juce::jlimit (0.0f, 1.0f, still.liveFill) * 512.0f) : 0;

    for (int strand = 0; strand < 5; ++strand)
    {
        auto& stretches = s.stretches[(size_t) strand];
        stretches.clear();
        juce::Point<float> low, high;

        juce::Path path;
        for (int j = 0; j < strandPoints; ++j)
        {
            const float t = (float) j / (float) (strandPoints - 1);
            const int bin = (int) std::floor (t * 511.0f);
            const float a = geo.live ? juce::jlimit (0.0f, 1.0f, overview[(fillBin + bin) % 512] * 1.6f)
                                     : overview[juce::jlimit (0, 511, bin)];
            const float wave = 0.35f * std::sin (37.0f * t + 1.7f * (float) strand + (float) row) * a;
            const juce::Point<float> point (geo.xAt (t),
                                            geo.restY (row, t) + (wave + (float) (strand - 2) * 0.5f) * a * spread * 0.3f);
            if (j == 0)
                path.startNewSubPath (point);
            else
                path.lineTo (point);

            // A stretch shares its first point with the last one's end.
            low = j == 0 ? point : juce::Point<float> (std::min (low.x, point.x), std::min (low.y, point.y));
            high = j == 0 ? point : juce::Point<float> (std::max (high.x, point.x), std::max (high.y, point.y));
            if ((j % strandStretch == 0 && j > 0) || j == strandPoints - 1)
            {
                stretches.push_back (reach (low, high));
                s.bounds = s.bounds.getUnion (stretches.back());
                low = high = point;
            }
        }

        // What the framework's stroke does: the outline made at the context's pixel
        // scale, then filled.
        const bool middle = strand == 2;
        juce::Path outline;
        juce::PathStrokeType (middle ? 1.1f : 0.6f).createStrokedPath (outline, path, {}, scale);
        s.outlines[(size_t) strand].set (std::move (outline));
    }

    return s;
}

void ThreadView::paintStrands (juce::Graphics& g, const ThreadGeometry& geo, const Scene& scene, int row, float emphasis,
                               juce::Colour silk, const Wanted& wanted) const
{
    const auto& s = strandsOf (row, geo, scene, g.getInternalContext().getPhysicalPixelScaleFactor());
    if (! wanted.touches (s.bounds))
        return;

    for (int strand = 0; strand < 5; ++strand)
    {
        // Tested a stretch at a time: a strand crosses the whole view, a speck's few
        // pixels rarely lie on it.
        if (! wanted.touchesAny (s.stretches[(size_t) strand]))
            continue;

        const bool middle = strand == 2;
        const float alpha = middle ? emphasis * 0.85f : emphasis * (0.22f + 0.08f * (float) std::abs (strand - 2));
        g.setColour (withAlpha (silk, alpha));
        s.outlines[(size_t) strand].fill (g);
    }
}

void ThreadView::paintFrost (juce::Graphics& g, const ThreadGeometry& geo, const Scene& scene, int row, float emphasis) const
{
    const float fade = scene.still.frost;
    g.setColour (withAlpha (juce::Colours::white, emphasis * fade * 0.8f));
    const auto r = (juce::uint32) row;

    for (juce::uint32 k = 0; k < 90; ++k)
    {
        const juce::uint32 seedA = 0x8e512fd6u + r * 0xb4768e6fu + k * 0x165667b1u;
        const juce::uint32 seedB = 0x667c44a7u + r * 0x76bd4a11u + k * 0x165667b1u;

        // Up and down in turn, each leaning a little.
        const float degrees = ((k % 2 == 0) ? -90.0f : 90.0f) + (unit (seedA) - 0.5f) * 0.8f * 180.0f;
        const float angle = juce::degreesToRadians (degrees);
        const float length = (3.0f + 8.0f * unit (seedB)) * fade;

        const float t = (float) k / 89.0f;
        const juce::Point<float> from (geo.xAt (t), geo.restY (row, t));
        g.drawLine ({ from, from + juce::Point<float> (std::cos (angle), std::sin (angle)) * length }, 0.6f);
    }
}

void ThreadView::paintLabel (juce::Graphics& g, const ThreadGeometry& geo, const Scene& scene, int row, float closeness,
                             const Wanted& wanted) const
{
    const auto& still = scene.still;
    const float anchor = geo.anchor (row);
    const float x = geo.innerWidth - 9.0f;
    const juce::Rectangle<float> fader (x, anchor - 9.0f, 4.0f, 18.0f);
    const bool labelWanted = wanted.touches (reach (geo.nameStrip (row)));
    if (! labelWanted && ! wanted.touches (reach (fader)))
        return;

    const auto digit = juce::String (row + 1);
    const auto& sound = still.threads[(size_t) row];
    const auto& missing = still.missing[(size_t) row];
    const bool recording = still.takeSlot == row
                        && (still.recordState == GrainEngine::recordArmed || still.recordState == GrainEngine::recordRunning);

    juce::String label;
    juce::Colour colour;
    if (recording)
    {
        label = still.recordState == GrainEngine::recordArmed
                  ? digit + "  REC  WAITING FOR SOUND"
                  : digit + "  REC  " + juce::String (still.recordSeconds, 1) + " S";
        colour = skinColour (PaletteRole::deepGold);
    }
    else if (sound != nullptr)
    {
        label = digit + "  " + orvo::nameInLine (sound->name).toUpperCase();
        colour = closeness > 0.5f ? skinColour (PaletteRole::coolAccent) : dimLineColour (g.getInternalContext().getPhysicalPixelScaleFactor());
    }
    else if (missing.isNotEmpty())
    {
        label = digit + "  MISSING: " + missing;
        colour = withAlphaByte (skinColour (PaletteRole::deepGold), 0xe6);
    }
    else
    {
        label = digit + "  +  DROP A SOUND OR CLICK";
        colour = still.hoverZone == nameZone ? dimTextColour() : quietLineColour (g.getInternalContext().getPhysicalPixelScaleFactor());
    }

    if (labelWanted)
    {
        g.setFont (monoFont());
        g.setColour (colour);
        drawLine (g, (KeptLine) row, label, geo.nameStrip (row), juce::Justification::centredLeft, false, wanted);
    }

    // The level fader: all of them light up together under the pointer.
    if (! wanted.touches (reach (fader)))
        return;

    const float level = still.levels[(size_t) row];
    g.setColour (skinColour (PaletteRole::line));
    g.fillRoundedRectangle (x, anchor - 9.0f, 4.0f, 18.0f, 1.5f);

    const float yF = anchor - 9.0f + (1.0f - level) * 18.0f;
    g.setColour (withAlphaByte (skinColour (sound != nullptr ? PaletteRole::coolAccent : PaletteRole::dimText),
                                still.hoverZone == levelZone ? 0xf2 : 0xb2));
    g.fillRoundedRectangle (x, yF, 4.0f, juce::jmax (0.0f, anchor + 9.0f - yF), 1.5f);
}

void ThreadView::paintSizeBracket (juce::Graphics& g, const ThreadGeometry& geo, const Scene& scene, const Wanted& wanted) const
{
    const auto& window = scene.moving.window;
    const int row = juce::jlimit (0, 4, juce::roundToInt (scene.still.thread));
    const float xp = geo.xAt (window.position);
    const float yB = geo.restY (row, window.position) - 9.0f;
    const float width = juce::jlimit (2.0f, juce::jmax (2.0f, geo.span), geo.span * window.sizeFraction);
    if (! wanted.touches (reach ({ xp, yB - 3.0f, width, 6.0f })))
        return;

    g.setColour (withAlphaByte (skinColour (PaletteRole::coolAccent), scene.still.hoverZone == threadsZone ? 0xf2 : 0x99));
    g.drawLine (xp, yB, xp + width, yB, 1.0f);
    g.drawLine (xp, yB - 3.0f, xp, yB + 3.0f, 1.0f);
    g.drawLine (xp + width, yB - 3.0f, xp + width, yB + 3.0f, 1.0f);
}

namespace
{
    /** A drop's figures as it is drawn. */
    struct DropShape
    {
        DropShape (const ThreadGeometry& geo, const ThreadView::Scene::Drop& drop)
        {
            const float rh = geo.rowPitch;
            const int row = juce::jlimit (0, 4, drop.thread);
            x = geo.xAt (drop.position);
            yT = geo.restY (row, drop.position);

            // Higher-pitched drops hang higher.
            const float offset = juce::jlimit (-0.45f * rh, 0.55f * rh, drop.pitch * rh * -0.03f);
            yD = yT + 6.0f + offset;
            loud = juce::jlimit (0.0f, 1.0f, drop.loudness);
            const float size = juce::jlimit (0.4f, 1.0f, drop.span * 25.0f + 0.4f);
            r = size * std::sqrt (loud) * 5.5f + 1.8f;
            tail = juce::jlimit (0.0f, 22.0f, drop.span * geo.span * 0.5f);
        }

        float x = 0.0f, yT = 0.0f, yD = 0.0f, loud = 0.0f, r = 0.0f, tail = 0.0f;
    };
}

juce::Rectangle<float> ThreadView::dropExtent (const ThreadGeometry& geo, const Scene::Drop& drop)
{
    // The string, the tail, the body and its highlight.
    const DropShape d (geo, drop);
    return reach (juce::Rectangle<float> (d.x - d.r, d.yD - 1.15f * d.r, 2.0f * d.r, 2.3f * d.r))
        .getUnion (reach ({ d.x - d.tail, d.yD }, { d.x + d.tail, d.yD }))
        .getUnion (reach ({ d.x, d.yT }, { d.x, d.yD - d.r }));
}

std::vector<juce::Rectangle<float>> ThreadView::dropsChanged (const ThreadGeometry& geo, const Scene::Moving& before,
                                                              const Scene::Moving& now)
{
    const int was = before.dropCount;
    const int is = now.dropCount;

    std::vector<juce::Rectangle<float>> areas;
    for (int i = 0; i < std::max (was, is); ++i)
    {
        const auto& a = before.drops[(size_t) i];
        const auto& b = now.drops[(size_t) i];
        if (i < was && i < is && a == b)
            continue;
        if (i < was)
            areas.push_back (dropExtent (geo, a));
        if (i < is)
            areas.push_back (dropExtent (geo, b));
    }
    return areas;
}

void ThreadView::paintDrops (juce::Graphics& g, const ThreadGeometry& geo, const Scene& scene, const Wanted& wanted) const
{
    const auto c = skinColour (PaletteRole::coolAccent).interpolatedWith (juce::Colours::white, scene.still.frost * 0.6f);

    for (int i = 0; i < scene.moving.dropCount; ++i)
    {
        const auto& drop = scene.moving.drops[(size_t) i];
        if (! wanted.touches (dropExtent (geo, drop)))
            continue;

        const DropShape shape (geo, drop);
        const float x = shape.x, yT = shape.yT, yD = shape.yD, loud = shape.loud, r = shape.r, tail = shape.tail;

        if (std::abs (yD - yT) > 8.0f)
        {
            g.setColour (withAlpha (skinColour (PaletteRole::text), loud * 0.12f + 0.04f));
            g.drawLine (x, yT, x, yD - r, 0.5f);
        }

        // The tail trails behind the drop: to the right for a reversed one.
        g.setColour (withAlpha (c, loud * 0.18f));
        g.drawLine (x, yD, drop.reverse ? x + tail : x - tail, yD, 0.8f);

        g.setColour (withAlpha (c, loud * 0.6f + 0.25f));
        g.fillEllipse (x - r, yD - 1.15f * r, 2.0f * r, 2.3f * r);

        const float d = 0.6f * r;
        g.setColour (withAlpha (juce::Colours::white, loud * 0.5f));
        g.fillEllipse (x - 0.35f * r - d / 2.0f, yD - 0.4f * r - d / 2.0f, d, d);
    }
}

void ThreadView::paintTexts (juce::Graphics& g, const ThreadGeometry& geo, const Scene& scene, const Wanted& wanted) const
{
    const auto& still = scene.still;
    const float lineHeight = juce::jmin (12.0f, juce::jmax (0.0f, geo.innerHeight - 12.0f));
    const float lineWidth = juce::jmax (0.0f, geo.innerWidth - 20.0f);

    g.setFont (monoFont());
    const juce::Rectangle<float> sourceArea (12.0f, 8.0f, juce::jmax (0.0f, lineWidth - 80.0f), lineHeight);
    if (scene.moving.sourceLine.isNotEmpty() && wanted.touches (reach (sourceArea)))
    {
        g.setColour (dimLineColour (g.getInternalContext().getPhysicalPixelScaleFactor()));
        drawLine (g, sourceLine, scene.moving.sourceLine, sourceArea.toNearestInt().toFloat(), juce::Justification::centredLeft,
                  true, wanted);
    }

    const juce::Rectangle<float> hintArea (12.0f, juce::jmax (0.0f, geo.innerHeight - 12.0f) + 8.0f - lineHeight, lineWidth, lineHeight);
    if (wanted.touches (reach (hintArea)))
    {
        // In the face the source line was set in: drawing a squeezed line leaves its
        // narrowed face in the context.
        g.setFont (monoFont());
        g.setColour (still.hoverZone == outsideZone ? quietLineColour (g.getInternalContext().getPhysicalPixelScaleFactor())
                                                    : dimTextColour());
        drawLine (g, hintLine, zoneHint (still.hoverZone), hintArea.toNearestInt().toFloat(), juce::Justification::centredLeft, true, wanted);
    }

    if (! still.hasSource && ! geo.live && wanted.touches (reach ({ 2.0f, geo.top, geo.innerWidth, geo.band })))
    {
        const float m = juce::jmin (18.0f, geo.band);
        g.setFont (sansFont (14.0f));
        g.setColour (skinColour (PaletteRole::deepGold));
        drawLine (g, noSoundLine, "NO THREAD YET  |  DROP A SOUND FILE ON A THREAD, OR CLICK A THREAD'S NAME",
                  juce::Rectangle<float> (2.0f, geo.top + geo.band - m, geo.innerWidth, m), juce::Justification::centred, false,
                  wanted);
    }
}

void ThreadView::drawLine (juce::Graphics& g, KeptLine slot, const juce::String& text, juce::Rectangle<float> box,
                           juce::Justification justification, bool squeezed, const Wanted& wanted) const
{
    if (text.isEmpty() || (squeezed && box.isEmpty()))
        return;

    // Laid out at the origin and drawn moved to the box, as the framework does.
    auto& line = keptLines[(size_t) slot];
    const auto font = g.getCurrentFont();
    if (line.text != text || ! (line.font == font) || line.box != box || line.justification != justification
        || line.squeezed != squeezed)
    {
        const bool sameLayout = line.font == font && line.box == box && line.justification == justification
                             && line.squeezed == squeezed;
        if (! (sameLayout && swapLetters (line, text)))
        {
            line.font = font;
            line.box = box;
            line.justification = justification;
            line.squeezed = squeezed;
            line.glyphs.clear();
            const juce::Rectangle<float> atOrigin (box.getWidth(), box.getHeight());
            if (squeezed)
                addFittedText (line.glyphs, font, text, atOrigin, justification, 1, squeezedTextScale);
            else
                addCutLine (line.glyphs, font, text, atOrigin, justification);
        }
        line.text = text;
        line.inked = line.glyphs.getBoundingBox (0, -1, true).translated (box.getX(), box.getY());
    }

    if (! wanted.touches (reach (line.inked)) || ! g.clipRegionIntersects (box.getSmallestIntegerContainer()))
        return;

    const auto moved = juce::AffineTransform::translation (box.getX(), box.getY());
    if (wanted.within.empty())
    {
        line.glyphs.draw (g, moved);
        return;
    }

    // Small areas: only the glyphs that reach into them, each drawn as the whole line
    // would draw it.
    const juce::Graphics::ScopedSaveState state (g);
    for (int i = 0; i < line.glyphs.getNumGlyphs(); ++i)
        if (const auto& glyph = line.glyphs.getGlyph (i);
            ! glyph.isWhitespace() && wanted.touches (glyph.getBounds().translated (box.getX(), box.getY()).expanded (3.0f)))
            glyph.draw (g, moved);
}

bool ThreadView::swapLetters (TextLine& line, const juce::String& text) const
{
    // A line of the mono face's printable ASCII letters that fits its box has one glyph a
    // letter, each a letter's width on from the last: a text of as many letters is laid
    // out with the same places, its letters' glyphs in them. A value an LFO moves changes
    // a few digits of the source line each tick, which are swapped here rather than the
    // line laid out again through the font machinery.
    const auto n = text.length();
    if (monoLetter() <= 0.0f || n != line.text.length() || line.glyphs.getNumGlyphs() != n
        || monoWidth (text) > line.box.getWidth() || monoWidth (line.text) > line.box.getWidth()
        || ! (line.font == monoFont()))
        return false;

    std::vector<std::pair<int, juce::PositionedGlyph>> swapped;
    for (int i = 0; i < n; ++i)
    {
        const auto was = line.text[i], now = text[i];
        const auto& place = line.glyphs.getGlyph (i);
        if (! isPrintableAscii (now) || place.getCharacter() != was)
            return false;
        if (was == now)
            continue;

        // The letter's glyph laid out alone at the origin, moved to its place.
        auto glyph = letterAlone (now);
        if (! juce::exactlyEqual (glyph.getLeft(), 0.0f) || ! juce::exactlyEqual (glyph.getBaselineY(), 0.0f)
            || std::abs (glyph.getRight() - (place.getRight() - place.getLeft())) > 0.0001f * glyph.getRight())
            return false;
        glyph.moveBy (place.getLeft(), place.getBaselineY());
        swapped.emplace_back (i, glyph);
    }

    for (const auto& [i, glyph] : swapped)
        line.glyphs.getGlyph (i) = glyph;
    return true;
}

const juce::PositionedGlyph& ThreadView::letterAlone (juce::juce_wchar letter) const
{
    auto& kept = letterGlyphs[(size_t) (letter - 0x20)];
    if (! kept)
    {
        juce::GlyphArrangement alone;
        alone.addLineOfText (monoFont(), juce::String::charToString (letter), 0.0f, 0.0f);
        kept = alone.getNumGlyphs() == 1 ? alone.getGlyph (0) : juce::PositionedGlyph();
    }
    return *kept;
}

} // namespace orvo::velunor::ui
