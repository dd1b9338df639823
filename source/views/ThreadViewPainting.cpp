// The thread view's painting: silk strands that fan out with the loudness of their sound,
// the drops the engine plays on them, the spray window and grain size at the play
// position, the sun of COLOR, drifting dew and frost, the names, levels and texts.
// Everything is drawn from the view's members; nothing here writes.

#include "views/ThreadView.h"

#include "editor/look/Fonts.h"
#include "editor/look/Skins.h"
#include "processor/OrvoVelunorProcessor.h"
#include "views/HeardValues.h"

#include <cmath>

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

    juce::Colour textColour() { return readableColour (skinColour (7), skinColour (1), 5.0f); }

    constexpr int numRows = 5;
    constexpr int strandPoints = 200;
}

//==============================================================================
void ThreadView::paint (juce::Graphics& g)
{
    const auto geo = geometry();
    const auto inner = geo.innerBox();

    g.setColour (skinColour (3));
    g.fillRoundedRectangle (inner, 3.0f);
    g.setColour (skinColour (2));
    g.drawRoundedRectangle (inner, 3.0f, 1.0f);

    {
        const juce::Graphics::ScopedSaveState clipped (g);
        g.reduceClipRegion (inner.toNearestInt());

        g.setGradientFill (juce::ColourGradient (withAlphaByte (skinColour (3), 0), 0.0f, 2.0f,
                                                 withAlphaByte (skinColour (10), 0x12), 0.0f, geo.innerHeight + 2.0f, false));
        g.fillRect (inner);

        paintSpecks (g, geo);
        paintSun (g, geo);
        paintSprayWindow (g, geo);
        paintRows (g, geo);
        paintDrops (g, geo);
    }

    paintTexts (g, geo);

    if (fileDragOver)
    {
        g.setColour (withAlphaByte (skinColour (9), 0xcc));
        g.drawRoundedRectangle (4.0f, 4.0f, juce::jmax (0.0f, geo.innerWidth - 4.0f),
                                juce::jmax (0.0f, geo.innerHeight - 4.0f), 4.0f, 1.5f);
    }
}

void ThreadView::paintSpecks (juce::Graphics& g, const ThreadGeometry& geo) const
{
    // They sink slowly and come to rest while ESCARCHA freezes.
    if (! (geo.innerHeight > 0.0f))
        return;

    for (juce::uint32 i = 0; i < 40; ++i)
    {
        const juce::uint32 s = i * 0x165667b1u;
        const double speed = unit (s + 0x777ec18du) * 4.0 + 2.0;
        const double fall = unit (s + 0x4fa9d65eu) * (double) geo.innerHeight + (1.0 - frost) * speed * clock;
        const auto y = (float) std::fmod (fall, (double) geo.innerHeight) + 2.0f;
        const float x = unit (s + 0x27d4eb2fu) * geo.innerWidth + 2.0f;

        g.setColour (withAlpha (skinColour (8), unit (s + 0x9f53acbcu) * 0.1f + 0.08f));
        g.fillEllipse (x, y, 1.3f, 1.3f);
    }
}

void ThreadView::paintSun (juce::Graphics& g, const ThreadGeometry& geo) const
{
    const auto sun = sunPosition (geo);
    const float r = ThreadGeometry::sunRadius;
    const auto disc = juce::Rectangle<float> (sun.x - r, sun.y - r, 2.0f * r, 2.0f * r);

    if (raw (pid::colorOn) <= 0.5f)
    {
        g.setColour (withAlphaByte (skinColour (10), hoverZone == sunZone ? 0x99 : 0x4c));
        g.drawEllipse (disc, 1.0f);
        return;
    }

    const auto c = skinColour (10).interpolatedWith (skinColour (11), 0.7f * heardOrRaw (processor, pid::drive));

    // The glow widens with RESONANCE: 39 to 104 px.
    const float glow = (heardOrRaw (processor, pid::resonance) * 5.0f + 3.0f) * 13.0f;
    g.setGradientFill (juce::ColourGradient (withAlphaByte (c, 0x59), sun.x, sun.y,
                                             withAlphaByte (c, 0), sun.x + glow, sun.y, true));
    g.fillEllipse (sun.x - glow, sun.y - glow, 2.0f * glow, 2.0f * glow);

    g.setColour (withAlphaByte (c, 0xd9));
    g.fillEllipse (disc);

    // More bit reduction, closer stripes.
    const float bits = heardOrRaw (processor, pid::bits);
    if (bits > 0.02f)
    {
        g.setColour (withAlphaByte (skinColour (3), 0x99));
        const float step = 2.0f * juce::jmax (1.5f, 2.0f * r / ((1.0f - bits) * 10.0f + 2.0f));
        for (float y = sun.y - r; y < sun.y + r; y += step)
            g.fillRect (sun.x - r, y, 2.0f * r, 0.8f);
    }

    g.setColour (withAlphaByte (skinColour (10), 0xe6));
    g.drawEllipse (disc, 1.0f);
}

void ThreadView::paintSprayWindow (juce::Graphics& g, const ThreadGeometry& geo) const
{
    const float xp = geo.xAt (display.playPosition);
    const float half = geo.span * heardOrRaw (processor, pid::spray) * 0.5f;
    const int row = juce::jlimit (0, 4, juce::roundToInt (display.thread));
    const float yT = geo.restY (row, display.playPosition);

    // The window wraps around the ends of the threads.
    g.setColour (withAlphaByte (skinColour (9), hoverZone == windZone ? 0x17 : 0x0d));
    for (int j = -1; j <= 1; ++j)
        g.fillRect (xp - half + (float) j * geo.span, 2.0f, 2.0f * half, geo.innerHeight);

    g.setColour (withAlphaByte (skinColour (9), 0x40));
    for (const float x : { xp - half, xp + half })
        for (float y = 6.0f; y < geo.innerHeight + 2.0f; y += 6.0f)
            g.fillRect (x, y, 0.8f, 2.0f);

    if (yT > 2.0f)
    {
        g.setGradientFill (juce::ColourGradient (withAlphaByte (skinColour (9), 0), xp, 2.0f,
                                                 withAlphaByte (skinColour (9), 0x73), xp, yT, false));
        g.fillRect (xp - 1.0f, 2.0f, 2.0f, yT - 2.0f);
    }
}

void ThreadView::paintRows (juce::Graphics& g, const ThreadGeometry& geo) const
{
    const auto silk = skinColour (8).interpolatedWith (juce::Colours::white, frost * 0.4f);

    g.setColour (withAlphaByte (skinColour (7), 0x99));
    const float postTop = geo.anchor (0) - 8.0f, postBottom = geo.innerHeight - 16.0f;
    g.drawLine (ThreadGeometry::threadLeft, postTop, ThreadGeometry::threadLeft, postBottom, 1.2f);
    g.drawLine (geo.innerWidth - 16.0f, postTop, geo.innerWidth - 16.0f, postBottom, 1.2f);

    const int rows = geo.live ? 1 : numRows;
    for (int row = 0; row < rows; ++row)
    {
        // The row that THREAD points at is the brightest.
        const float closeness = juce::jlimit (0.0f, 1.0f, 1.0f - std::abs ((float) row - display.thread));
        const float emphasis = geo.live ? 1.0f : closeness * 0.68f + 0.32f;

        if (geo.live || threads[(size_t) row] != nullptr)
        {
            paintStrands (g, geo, row, emphasis, silk);
            if (frost > 0.01f)
                paintFrost (g, geo, row, emphasis);
        }
        else
        {
            juce::Path rest;
            for (int j = 0; j < strandPoints; j += 4)
            {
                const float t = (float) j / (float) (strandPoints - 1);
                const juce::Point<float> point (geo.xAt (t), geo.restY (row, t));
                if (j == 0)
                    rest.startNewSubPath (point);
                else
                    rest.lineTo (point);
            }
            juce::Path dashed;
            const float dashes[] { 3.0f, 4.0f };
            juce::PathStrokeType (0.7f).createDashedStroke (dashed, rest, dashes, 2);
            g.setColour (withAlpha (silk, closeness * 0.2f + 0.18f));
            g.fillPath (dashed);
        }

        if (geo.live)
        {
            const float anchor = geo.anchor (row);
            g.setFont (monoFont());
            g.setColour (withAlphaByte (skinColour (9), 0xcc));
            g.drawText (frost > 0.5f ? "HELD" : "NOW", juce::Rectangle<float> (geo.innerWidth - 56.0f, anchor - 22.0f, 36.0f, 10.0f),
                        juce::Justification::centredRight, true);
            g.drawText ("8 S AGO", juce::Rectangle<float> (24.0f, anchor - 22.0f, 50.0f, 10.0f),
                        juce::Justification::centredLeft, true);
        }
        else
        {
            paintLabel (g, geo, row, closeness);
        }
    }

    paintSizeBracket (g, geo);
}

void ThreadView::paintStrands (juce::Graphics& g, const ThreadGeometry& geo, int row, float emphasis, juce::Colour silk) const
{
    // Loud passages fan the five strands apart and make them tremble; silence leaves them
    // on the rest line. LIVE reads its ring with the newest input at the right end.
    const float spread = geo.live ? geo.band / 1.5f : geo.band / 5.0f;
    const auto* overview = geo.live ? display.liveOverview.data() : threads[(size_t) row]->overview.data();
    const int fillBin = geo.live ? (int) std::floor (juce::jlimit (0.0f, 1.0f, display.liveFill) * 512.0f) : 0;

    for (int strand = 0; strand < 5; ++strand)
    {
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
        }

        const bool middle = strand == 2;
        const float alpha = middle ? emphasis * 0.85f : emphasis * (0.22f + 0.08f * (float) std::abs (strand - 2));
        g.setColour (withAlpha (silk, alpha));
        g.strokePath (path, juce::PathStrokeType (middle ? 1.1f : 0.6f));
    }
}

void ThreadView::paintFrost (juce::Graphics& g, const ThreadGeometry& geo, int row, float emphasis) const
{
    g.setColour (withAlpha (juce::Colours::white, emphasis * frost * 0.8f));
    const auto r = (juce::uint32) row;

    for (juce::uint32 k = 0; k < 90; ++k)
    {
        const juce::uint32 seedA = 0x8e512fd6u + r * 0xb4768e6fu + k * 0x165667b1u;
        const juce::uint32 seedB = 0x667c44a7u + r * 0x76bd4a11u + k * 0x165667b1u;

        // Up and down in turn, each leaning a little.
        const float degrees = ((k % 2 == 0) ? -90.0f : 90.0f) + (unit (seedA) - 0.5f) * 0.8f * 180.0f;
        const float angle = juce::degreesToRadians (degrees);
        const float length = (3.0f + 8.0f * unit (seedB)) * frost;

        const float t = (float) k / 89.0f;
        const juce::Point<float> from (geo.xAt (t), geo.restY (row, t));
        g.drawLine ({ from, from + juce::Point<float> (std::cos (angle), std::sin (angle)) * length }, 0.6f);
    }
}

void ThreadView::paintLabel (juce::Graphics& g, const ThreadGeometry& geo, int row, float closeness) const
{
    const auto digit = juce::String (row + 1);
    const auto& sound = threads[(size_t) row];
    const auto& missing = processor.missingPaths[row];
    const bool recording = processor.takeSlot == row
                        && (display.recordState == GrainEngine::recordArmed || display.recordState == GrainEngine::recordRunning);

    juce::String label;
    juce::Colour colour;
    if (recording)
    {
        label = display.recordState == GrainEngine::recordArmed
                  ? digit + "  REC  WAITING FOR SOUND"
                  : digit + "  REC  " + juce::String (display.recordSeconds, 1) + " S";
        colour = skinColour (11);
    }
    else if (sound != nullptr)
    {
        label = digit + "  " + sound->name.toUpperCase();
        colour = closeness > 0.5f ? skinColour (9) : textColour();
    }
    else if (missing.isNotEmpty())
    {
        label = digit + "  MISSING: " + fileNameOf (missing).toUpperCase();
        colour = withAlphaByte (skinColour (11), 0xe6);
    }
    else
    {
        label = digit + "  +  DROP A SOUND OR CLICK";
        colour = hoverZone == nameZone ? textColour() : quietColour();
    }

    g.setFont (monoFont());
    g.setColour (colour);
    g.drawText (label, geo.nameStrip (row), juce::Justification::centredLeft, true);

    // The level fader: all of them light up together under the pointer.
    const float anchor = geo.anchor (row);
    const float level = heardOrRaw (processor, pid::threadLevel (row));
    const float x = geo.innerWidth - 9.0f;
    g.setColour (skinColour (6));
    g.fillRoundedRectangle (x, anchor - 9.0f, 4.0f, 18.0f, 1.5f);

    const float yF = anchor - 9.0f + (1.0f - level) * 18.0f;
    g.setColour (withAlphaByte (skinColour (sound != nullptr ? 9 : 7), hoverZone == levelZone ? 0xf2 : 0xb2));
    g.fillRoundedRectangle (x, yF, 4.0f, juce::jmax (0.0f, anchor + 9.0f - yF), 1.5f);
}

void ThreadView::paintSizeBracket (juce::Graphics& g, const ThreadGeometry& geo) const
{
    const int row = juce::jlimit (0, 4, juce::roundToInt (display.thread));
    const float xp = geo.xAt (display.playPosition);
    const float yB = geo.restY (row, display.playPosition) - 9.0f;
    const float width = juce::jlimit (2.0f, juce::jmax (2.0f, geo.span), geo.span * display.sizeFraction);

    g.setColour (withAlphaByte (skinColour (9), hoverZone == threadsZone ? 0xf2 : 0x99));
    g.drawLine (xp, yB, xp + width, yB, 1.0f);
    g.drawLine (xp, yB - 3.0f, xp, yB + 3.0f, 1.0f);
    g.drawLine (xp + width, yB - 3.0f, xp + width, yB + 3.0f, 1.0f);
}

void ThreadView::paintDrops (juce::Graphics& g, const ThreadGeometry& geo) const
{
    const auto c = skinColour (9).interpolatedWith (juce::Colours::white, frost * 0.6f);
    const float rh = geo.rowPitch;
    const int count = juce::jlimit (0, GrainEngine::displayGrainCount, display.grainCount);

    for (int i = 0; i < count; ++i)
    {
        const auto& drop = display.grains[(size_t) i];
        const int row = juce::jlimit (0, 4, drop.thread);
        const float x = geo.xAt (drop.position);
        const float yT = geo.restY (row, drop.position);

        // Higher-pitched drops hang higher.
        const float offset = juce::jlimit (-0.45f * rh, 0.55f * rh, drop.pitch * rh * -0.03f);
        const float yD = yT + 6.0f + offset;
        const float loud = juce::jlimit (0.0f, 1.0f, drop.loudness);
        const float size = juce::jlimit (0.4f, 1.0f, drop.span * 25.0f + 0.4f);
        const float r = size * std::sqrt (loud) * 5.5f + 1.8f;

        if (std::abs (yD - yT) > 8.0f)
        {
            g.setColour (withAlpha (skinColour (8), loud * 0.12f + 0.04f));
            g.drawLine (x, yT, x, yD - r, 0.5f);
        }

        // The tail trails behind the drop: to the right for a reversed one.
        const float tail = juce::jlimit (0.0f, 22.0f, drop.span * geo.span * 0.5f);
        g.setColour (withAlpha (c, loud * 0.18f));
        g.drawLine (x, yD, drop.reverse ? x + tail : x - tail, yD, 0.8f);

        g.setColour (withAlpha (c, loud * 0.6f + 0.25f));
        g.fillEllipse (x - r, yD - 1.15f * r, 2.0f * r, 2.3f * r);

        const float d = 0.6f * r;
        g.setColour (withAlpha (juce::Colours::white, loud * 0.5f));
        g.fillEllipse (x - 0.35f * r - d / 2.0f, yD - 0.4f * r - d / 2.0f, d, d);
    }
}

void ThreadView::paintTexts (juce::Graphics& g, const ThreadGeometry& geo) const
{
    const float lineHeight = juce::jmin (12.0f, juce::jmax (0.0f, geo.innerHeight - 12.0f));
    const float lineWidth = juce::jmax (0.0f, geo.innerWidth - 20.0f);

    g.setFont (monoFont());
    if (sourceInfoText != nullptr)
    {
        g.setColour (textColour());
        drawSqueezedText (g, sourceInfoText(),
                          juce::Rectangle<float> (12.0f, 8.0f, juce::jmax (0.0f, lineWidth - 80.0f), lineHeight).toNearestInt(),
                          juce::Justification::centredLeft);
    }

    g.setColour (hoverZone == outsideZone ? quietColour() : textColour());
    drawSqueezedText (g, zoneHint (hoverZone),
                      juce::Rectangle<float> (12.0f, juce::jmax (0.0f, geo.innerHeight - 12.0f) + 8.0f - lineHeight, lineWidth,
                                              lineHeight).toNearestInt(),
                      juce::Justification::centredLeft);

    if (! display.hasSource && ! geo.live)
    {
        const float m = juce::jmin (18.0f, geo.band);
        g.setFont (sansFont (14.0f));
        g.setColour (skinColour (11));
        g.drawText ("NO THREAD YET  |  DROP A SOUND FILE ON A THREAD, OR CLICK A THREAD'S NAME",
                    juce::Rectangle<float> (2.0f, geo.top + geo.band - m, geo.innerWidth, m),
                    juce::Justification::centred, true);
    }
}

} // namespace orvo::velunor::ui
