// The thread view's figures and hit tests at its size on the canvas (576 x 262), without
// a window: the zones, the rows, the sun, and what a view too small to hold them gives.

#include "views/ThreadGeometry.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace orvo::velunor::ui;

namespace
{
const ThreadGeometry design { 576.0f, 262.0f, false };
const juce::Point<float> sunOff { 42.0f, 42.0f };   // COLOR off: the sun rests in its corner
}

TEST (ThreadGeometry, FiguresAtTheDesignSize)
{
    const auto near = [] (float a, float b) { return std::abs (a - b) < 1e-3f; };
    const auto same = [&] (juce::Rectangle<float> a, juce::Rectangle<float> b)
    {
        return near (a.getX(), b.getX()) && near (a.getY(), b.getY()) && near (a.getWidth(), b.getWidth())
            && near (a.getHeight(), b.getHeight());
    };

    EXPECT_TRUE (near (design.innerWidth, 572.0f));
    EXPECT_TRUE (near (design.innerHeight, 258.0f));
    EXPECT_TRUE (near (design.top, 53.6f));
    EXPECT_TRUE (near (design.band, 169.248f));
    EXPECT_TRUE (near (design.rowPitch, 33.8496f));
    EXPECT_TRUE (near (design.span, 536.0f));

    EXPECT_TRUE (near (design.anchor (0), 65.44736f));
    EXPECT_TRUE (near (design.anchor (4), 200.84576f));
    EXPECT_TRUE (near (design.restY (2, 0.5f), 133.14656f + 0.45f * 33.8496f));   // the sag's deepest point

    EXPECT_TRUE (same (design.nameStrip (1), { 24.0f, 99.29696f - 13.0f, 230.0f, 12.0f }));
    EXPECT_TRUE (same (design.levelBox (3), { 557.0f, 166.99616f - 10.0f, 16.0f, 20.0f }));
    EXPECT_TRUE (same (design.sunArea(), { 42.0f, 42.0f, 492.0f, 200.0f }));

    const ThreadGeometry live { 576.0f, 262.0f, true };
    EXPECT_TRUE (near (live.anchor (3), 53.6f + 0.42f * 169.248f));
    EXPECT_TRUE (near (live.sag(), 0.22f * 169.248f));
}

TEST (ThreadGeometry, RowsAndPlacesUnderThePointer)
{
    // 0.55 rows below the band's top is row 0; each row pitch further is one row more.
    EXPECT_NEAR (design.rowAt (72.21728f), 0.0f, 1e-5);
    EXPECT_NEAR (design.rowAt (150.0f), 2.297903f, 1e-4);
    EXPECT_FLOAT_EQ (design.rowAt (10.0f), 0.0f);
    EXPECT_FLOAT_EQ (design.rowAt (250.0f), 4.0f);

    EXPECT_NEAR (design.positionAt (300.0f), 280.0f / 536.0f, 1e-6);
    EXPECT_FLOAT_EQ (design.positionAt (5.0f), 0.0f);
    EXPECT_FLOAT_EQ (design.positionAt (570.0f), 1.0f);
}

TEST (ThreadGeometry, ZonesAtTheDesignSize)
{
    struct Case { float x, y; bool live; int zone; };
    const Case cases[] = {
        { 1.0f, 100.0f, false, outsideZone },     // left of the inner box
        { 300.0f, 1.0f, false, outsideZone },
        { 574.0f, 100.0f, false, outsideZone },   // x = W' + 2 is already outside
        { 300.0f, 260.0f, false, outsideZone },
        { 42.0f, 42.0f, false, sunZone },
        { 62.9f, 42.0f, false, sunZone },         // just inside the sun's 21 px
        { 63.0f, 42.0f, false, windZone },        // exactly 21 px away is not the sun
        { 100.0f, 60.0f, false, nameZone },       // row 0's name, above the band's top
        { 253.9f, 95.0f, false, nameZone },       // row 1's name, at its right end
        { 254.0f, 95.0f, false, threadsZone },
        { 560.0f, 65.0f, false, levelZone },      // row 0's fader
        { 560.0f, 200.0f, false, levelZone },     // row 4's fader
        { 560.0f, 83.0f, false, threadsZone },    // between two faders
        { 300.0f, 30.0f, false, windZone },
        { 300.0f, 53.5f, false, windZone },
        { 300.0f, 53.7f, false, threadsZone },
        { 300.0f, 222.8f, false, threadsZone },
        { 300.0f, 223.0f, false, groundZone },
        { 300.0f, 150.0f, false, threadsZone },
        { 100.0f, 60.0f, true, threadsZone },     // LIVE: no names,
        { 560.0f, 65.0f, true, threadsZone },     // and no faders
        { 300.0f, 30.0f, true, windZone },
    };

    for (const auto& c : cases)
    {
        const ThreadGeometry g { 576.0f, 262.0f, c.live };
        EXPECT_EQ (g.zoneAt ({ c.x, c.y }, sunOff), c.zone) << c.x << ", " << c.y << (c.live ? " live" : "");
    }
}

TEST (ThreadGeometry, TheSunFollowsToneAndDrive)
{
    EXPECT_EQ (design.sunAt (false, 20000.0f, 1.0f), sunOff);

    // 2 kHz is one decade of two: half way up; DRIVE 0.5 half way across.
    const auto sun = design.sunAt (true, 2000.0f, 0.5f);
    EXPECT_NEAR (sun.x, 288.0f, 1e-4);
    EXPECT_NEAR (sun.y, 142.0f, 1e-3);
    EXPECT_EQ (design.zoneAt (sun, sun), sunZone);
    EXPECT_EQ (design.zoneAt (sunOff, sun), windZone);

    EXPECT_NEAR (design.sunAt (true, 20000.0f, 0.0f).y, 42.0f, 1e-4);
    EXPECT_NEAR (design.sunAt (true, 50.0f, 1.0f).y, 242.0f, 1e-4);   // below 200 Hz counts as 200
}

TEST (ThreadGeometry, TinyViewsGiveFiniteFigures)
{
    for (const auto& size : { juce::Point<float> (0.0f, 0.0f), juce::Point<float> (3.0f, 3.0f),
                              juce::Point<float> (30.0f, 20.0f) })
    {
        const ThreadGeometry g { size.x, size.y, false };
        EXPECT_GE (g.innerWidth, 0.0f);
        EXPECT_TRUE (std::isfinite (g.rowAt (10.0f)));
        EXPECT_TRUE (std::isfinite (g.positionAt (10.0f)));
        EXPECT_TRUE (g.sunArea().getWidth() >= 0.0f && g.sunArea().getHeight() >= 0.0f);
        const auto sun = g.sunAt (true, 1000.0f, 0.5f);
        EXPECT_TRUE (std::isfinite (sun.x) && std::isfinite (sun.y));
        EXPECT_EQ (g.zoneAt ({ 1.0f, 1.0f }, sun), outsideZone);
    }
}

TEST (ThreadGeometry, HintsCursorsAndSoundFiles)
{
    EXPECT_EQ (zoneHint (outsideZone), "DROP A SOUND FILE ON A THREAD: IT FILLS IT");
    EXPECT_EQ (zoneHint (windZone), juce::String::fromUTF8 ("THE WIND  \xc2\xb7  SIDEWAYS: SPRAY  \xc2\xb7  UP: DENSITY"));
    EXPECT_EQ (zoneHint (levelZone),
               juce::String::fromUTF8 ("THAT THREAD'S LEVEL  \xc2\xb7  UP AND DOWN  \xc2\xb7  DOUBLE-CLICK: 80 %"));
    // The key that changes SIZE is named as this keyboard labels it.
    EXPECT_EQ (zoneHint (threadsZone),
               juce::String::fromUTF8 ("THE THREADS  \xc2\xb7  SIDEWAYS: POSITION  \xc2\xb7  UP / DOWN: THREAD  \xc2\xb7  "
                                       "ALT UP / DOWN: SIZE  \xc2\xb7  DOUBLE-CLICK: ESCARCHA"));

    EXPECT_EQ (zoneCursor (threadsZone), juce::MouseCursor::CrosshairCursor);
    EXPECT_EQ (zoneCursor (nameZone), juce::MouseCursor::PointingHandCursor);
    EXPECT_EQ (zoneCursor (sunZone), juce::MouseCursor::UpDownResizeCursor);
    EXPECT_EQ (zoneCursor (outsideZone), juce::MouseCursor::NormalCursor);

    for (const auto* path : { "/a/b.wav", "/a/B.AIFF", "/a/c.aif", "x.flac", "/s.Ogg", "/t.mp3", "/u.m4a", "/v.CAF" })
        EXPECT_TRUE (isThreadSoundFile (path)) << path;
    for (const auto* path : { "/a/b.txt", "/a/wav", "/a.wav/readme", "/a/b.wave", "" })
        EXPECT_FALSE (isThreadSoundFile (path)) << path;

    EXPECT_EQ (fileNameOf ("/home/me/rain.wav"), "rain.wav");
    EXPECT_EQ (fileNameOf ("C:\\Sounds\\rain.wav"), "rain.wav");
}
