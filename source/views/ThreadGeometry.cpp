/*
 * Derives the thread view's layout from its width, height and LIVE flag, then answers both ways:
 * where a row, the play window or the sun lies, and which zone, row or position a point falls in.
 * The constructor fixes the figures once; the const methods build on them, with anchor()
 * underneath the row shapes and hit tests. The free functions turn a zone into a hint or cursor
 * and judge dropped paths by their text.
 */
#include "views/ThreadGeometry.h"

#include <cmath>

namespace orvo::velunor::ui
{

namespace
{
    constexpr float sunReach = 21.0f;   // a press this near the sun's centre takes the sun
}

// Each figure is built from those before it, so the members must stay declared in this order. A
// height of 504 gives an inner height of 500, wind 100, top 102, band 328 and a row pitch of 65.6.
// The span turns negative below an inner width of 36, hence dragSpan() for divisions.
ThreadGeometry::ThreadGeometry (float width, float height, bool liveSource)
    : innerWidth (juce::jmax (0.0f, width - 4.0f)),
      innerHeight (juce::jmax (0.0f, height - 4.0f)),
      wind (0.2f * innerHeight),
      top (wind + 2.0f),
      band ((innerHeight - wind) * 0.82f),
      rowPitch (band / 5.0f),
      span (innerWidth - 36.0f),
      live (liveSource)
{
}

float ThreadGeometry::anchor (int row) const
{
    // LIVE: one strand a little above the band's middle (0.5 R less 0.08 R).
    return live ? top + 0.42f * band : top + ((float) row + 0.35f) * rowPitch;
}

float ThreadGeometry::sag() const
{
    return live ? 0.22f * band : 0.45f * rowPitch;
}

float ThreadGeometry::restY (int row, float t) const
{
    // A parabola: 4t(1 - t) is 0 at both ends and 1 at t = 0.5, so the thread hangs by exactly
    // sag() in the middle.
    return anchor (row) + 4.0f * sag() * t * (1.0f - t);
}

std::array<juce::Rectangle<float>, 3> ThreadGeometry::windowBands (float position, float spray) const
{
    const float xp = xAt (position);
    const float half = span * spray * 0.5f;
    std::array<juce::Rectangle<float>, 3> bands;
    // With span 500, position 0.9 and spray 0.4 the middle band covers 370 to 570, 50 past the
    // thread's end at 520; the left copy, -130 to 70, shows that 50 at the start. The bands are
    // not clipped here.
    for (int j = -1; j <= 1; ++j)
        bands[(size_t) (j + 1)] = { xp - half + (float) j * span, 2.0f, 2.0f * half, innerHeight };
    return bands;
}

float ThreadGeometry::rowAt (float y) const
{
    // 0.55 rh: the anchor's 0.35 rh plus 0.2 rh of sag, the middle of a hanging thread.
    // A view too small to hold rows has every height on row 0.
    if (! (rowPitch > 0.0f))
        return 0.0f;
    return juce::jlimit (0.0f, 4.0f, ((y - top) - 0.55f * rowPitch) / rowPitch);
}

float ThreadGeometry::positionAt (float x) const
{
    return juce::jlimit (0.0f, 1.0f, (x - threadLeft) / dragSpan());
}

juce::Rectangle<float> ThreadGeometry::nameStrip (int row) const
{
    // The strip ends 1 px above the anchor and keeps its width however narrow the view is.
    return { 24.0f, anchor (row) - 13.0f, 230.0f, 12.0f };
}

juce::Rectangle<float> ThreadGeometry::levelBox (int row) const
{
    return { innerWidth - 15.0f, anchor (row) - 10.0f, 16.0f, 20.0f };
}

juce::Rectangle<float> ThreadGeometry::sunArea() const
{
    const float across = juce::jmax (0.0f, innerWidth - 80.0f);
    const float down = juce::jmax (0.0f, juce::jmax (0.0f, innerHeight - 36.0f) - 22.0f);
    return { sunInset, sunInset, across, down };
}

juce::Point<float> ThreadGeometry::sunAt (bool colorOn, float tone, float drive) const
{
    // The log's argument is held to at least 1, so the climb cannot start below 0: 2000 Hz gives
    // 0.5, half way up. The drive is not clamped here.
    if (! colorOn)
        return { sunInset, sunInset };

    // TONE's 200 Hz .. 20 kHz as an even climb of two decades.
    const float climb = juce::jlimit (0.0f, 1.0f, std::log (juce::jmax (tone, 200.0f) / 200.0f) / std::log (100.0f));
    const auto area = sunArea();
    return { area.getX() + area.getWidth() * drive, area.getY() + area.getHeight() * (1.0f - climb) };
}

int ThreadGeometry::zoneAt (juce::Point<float> point, juce::Point<float> sun) const
{
    const float x = point.x, y = point.y;
    if (x < 2.0f || y < 2.0f || x >= innerWidth + 2.0f || y >= innerHeight + 2.0f)
        return outsideZone;

    // The order decides overlaps: the sun wins over names and levels, and these over the bands,
    // since row 0's strip can reach up into the wind in a low view.
    if (point.getDistanceFrom (sun) < sunReach)
        return sunZone;

    if (! live)
    {
        for (int row = 0; row < numRows; ++row)
        {
            if (nameStrip (row).contains (point))
                return nameZone;
            if (levelBox (row).contains (point))
                return levelZone;
        }
    }

    if (y < top)
        return windZone;
    if (y > top + band)
        return groundZone;
    return threadsZone;
}

int ThreadGeometry::nameRowAt (juce::Point<float> point) const
{
    for (int row = 0; row < numRows; ++row)
        if (nameStrip (row).contains (point))
            return row;
    return -1;
}

int ThreadGeometry::levelRowAt (juce::Point<float> point) const
{
    int found = -1;
    // No early return: where boxes overlap in a low view, the lower row wins, while nameRowAt()
    // takes the upper.
    for (int row = 0; row < numRows; ++row)
        if (levelBox (row).contains (point))
            found = row;
    return found;
}

juce::String zoneHint (int zone)
{
    switch (zone)
    {
        case threadsZone:
            return juce::String::fromUTF8 ("THE THREADS  \xc2\xb7  SIDEWAYS: POSITION  \xc2\xb7  UP / DOWN: THREAD  \xc2\xb7  "
                                           "ALT UP / DOWN: SIZE  \xc2\xb7  DOUBLE-CLICK: ESCARCHA");
        case windZone:
            return juce::String::fromUTF8 ("THE WIND  \xc2\xb7  SIDEWAYS: SPRAY  \xc2\xb7  UP: DENSITY");
        case groundZone:
            return juce::String::fromUTF8 ("THE GROUND  \xc2\xb7  UP AND DOWN: PITCH (SHIFT: FREE)");
        case sunZone:
            return juce::String::fromUTF8 ("THE SUN  \xc2\xb7  UP / DOWN: TONE  \xc2\xb7  SIDEWAYS: DRIVE  \xc2\xb7  "
                                           "WHEEL: RESONANCE  (COLOR COMES ON)");
        case nameZone:
            return juce::String::fromUTF8 ("A THREAD  \xc2\xb7  CLICK: LOAD A SOUND, RECORD, VADOV, CLEAR  \xc2\xb7  "
                                           "OR DROP A FILE ON IT");
        case levelZone:
            return juce::String::fromUTF8 ("THAT THREAD'S LEVEL  \xc2\xb7  UP AND DOWN  \xc2\xb7  DOUBLE-CLICK: 80 %");
        default:
            return "DROP A SOUND FILE ON A THREAD: IT FILLS IT";
    }
}

juce::MouseCursor::StandardCursorType zoneCursor (int zone)
{
    switch (zone)
    {
        case threadsZone: return juce::MouseCursor::CrosshairCursor;
        case nameZone:    return juce::MouseCursor::PointingHandCursor;
        case windZone:
        case groundZone:
        case sunZone:
        case levelZone:   return juce::MouseCursor::UpDownResizeCursor;
        default:          return juce::MouseCursor::NormalCursor;
    }
}

juce::String fileNameOf (const juce::String& path)
{
    // By text: a File insists on an absolute path of this system.
    return path.fromLastOccurrenceOf ("/", false, false).fromLastOccurrenceOf ("\\", false, false);
}

bool isThreadSoundFile (const juce::String& path)
{
    // The dot is checked first because a name without one comes back whole from the cut, and a
    // file called just "wav" would pass. Case is ignored.
    static const juce::StringArray extensions { "wav", "aif", "aiff", "flac", "ogg", "mp3", "m4a", "caf" };
    const auto name = fileNameOf (path);
    return name.containsChar ('.') && extensions.contains (name.fromLastOccurrenceOf (".", false, false), true);
}

} // namespace orvo::velunor::ui
