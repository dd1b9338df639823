// The thread view's painting: the same state paints the same picture, and each piece of
// state shows where it should (frost, a take, LIVE, the sun, the drop frame, a missing
// file, the hint). Regions are compared, never glyph pixels.

#include "EditorTestKit.h"
#include "TestAccess.h"
#include "ThreadViewTestKit.h"

#include <map>

namespace
{
using namespace threadkit;

/** A sine of `length` samples at `hz` named `name`, with its overview: made once, in the
    first call for its name, as many views show it and none changes it. */
orvo::velunor::SamplePtr paintedSine (const juce::String& name, int length, double hz)
{
    static std::map<juce::String, orvo::velunor::SamplePtr> made;
    auto& sound = made[name];
    if (sound == nullptr)
    {
        auto sine = testkit::makeSine (length, hz);
        sine->name = name;
        orvo::velunor::computeOverview (*sine);
        sound = std::move (sine);
    }
    return sound;
}

/** The thread view with one sounding thread and the play position on it; the clock at 0,
    where the dew has not drifted yet. */
struct Painted : Stage
{
    Painted()
    {
        view.threads[0] = paintedSine ("rain", 48000, 3.0);
        view.display.hasSource = true;
        view.display.thread = 0.0f;
        view.display.playPosition = 0.4f;
        view.display.sizeFraction = 0.05f;
    }

    juce::Image shot() { return editorkit::paintedImage (view); }

    /** Pixels of an area that differ between two pictures by more than a little. */
    static int changedPixels (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
    {
        area = area.getIntersection (a.getBounds()).getIntersection (b.getBounds());   // outside, both are empty
        const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly), db (b, juce::Image::BitmapData::readOnly);
        int changed = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
        {
            if (editorkit::sameBytesInRow (da, db, y, area.getX(), area.getWidth()))
                continue;
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (! editorkit::near (da.getPixelColour (x, y), db.getPixelColour (x, y), 8))
                    ++changed;
        }
        return changed;
    }
};

/** A view where the editor has it: on a canvas scaled as a whole. */
struct Window
{
    Window (ThreadView& view, float s)
    {
        top.setSize (juce::roundToInt (700.0f * s), juce::roundToInt (420.0f * s));
        canvas.setBounds (0, 0, 700, 420);
        canvas.setTransform (juce::AffineTransform::scale (s));
        top.addAndMakeVisible (canvas);
        canvas.addAndMakeVisible (view);
        view.setTopLeftPosition (36, 96);
    }

    juce::Image shot() { return top.createComponentSnapshot (top.getLocalBounds()); }

    juce::Component top, canvas;
};

/** Pixels that differ between two pictures by more than `levels` on a channel. */
int differingPixels (const juce::Image& a, const juce::Image& b, int levels = 0)
{
    if (a.getBounds() != b.getBounds())
        return -1;

    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly), db (b, juce::Image::BitmapData::readOnly);
    int differing = 0;
    for (int y = 0; y < a.getHeight(); ++y)
    {
        if (editorkit::sameBytesInRow (da, db, y, 0, a.getWidth()))
            continue;
        for (int x = 0; x < a.getWidth(); ++x)
            differing += editorkit::near (da.getPixelColour (x, y), db.getPixelColour (x, y), levels) ? 0 : 1;
    }
    return differing;
}
} // namespace

TEST (ThreadViewPainting, TheSameStatePaintsTheSamePicture)
{
    Painted p;
    const auto first = p.shot(), second = p.shot();
    EXPECT_EQ (p.changedPixels (first, second, first.getBounds()), 0);

    // The dew drifts with the clock, and comes to rest under ESCARCHA.
    p.view.clock = 9.0f;
    EXPECT_GT (p.changedPixels (first, p.shot(), first.getBounds()), 0);

    p.view.frost = 1.0f;
    const auto frozen = p.shot();
    p.view.clock = 20.0f;
    EXPECT_EQ (p.changedPixels (frozen, p.shot(), frozen.getBounds()), 0);
}

TEST (ThreadViewPainting, EachStateShowsWhereItShould)
{
    struct Case
    {
        const char* what;
        std::function<void (Painted&)> change;
        juce::Rectangle<int> changes;
        juce::Rectangle<int> stays;
    };

    const juce::Rectangle<int> row0 { 20, 48, 536, 30 }, name0 { 24, 52, 230, 12 }, name1 { 24, 86, 230, 12 },
                               name3 { 24, 154, 230, 12 }, sunSpot { 120, 56, 40, 40 }, hintLine { 12, 242, 552, 12 },
                               noThreadLine { 2, 205, 572, 18 }, leftFrame { 3, 20, 3, 220 };

    const Case cases[] = {
        { "ESCARCHA frosts the sounding thread", [] (auto& t) { t.view.frost = 1.0f; }, row0, name3 },
        { "a take running names its thread", [] (auto& t) {
              t.view.takeSlot = 0;
              t.view.display.recordState = GrainEngine::recordRunning;
              t.view.display.recordSeconds = 3.2f;
          }, name0, name1 },
        { "a take waiting for sound", [] (auto& t) {
              t.view.takeSlot = 1;
              t.view.display.recordState = GrainEngine::recordArmed;
          }, name1, name0 },
        { "LIVE shows one strand of the input", [] (auto& t) {
              t.view.display.liveSource = 1;
              t.view.display.liveOverview.fill (0.5f);
          }, { 20, 100, 536, 60 }, hintLine },
        { "COLOR lights the sun", [] (auto& t) { t.set (pid::colorOn, 1.0f); }, sunSpot, name3 },
        { "no sound anywhere", [] (auto& t) { t.view.display.hasSource = false; }, noThreadLine, name0 },
        { "a file dragged over", [] (auto& t) {
              t.view.fileDragEnter ({ "/a/rain.wav" }, 100, 100);
          }, leftFrame, name3 },
        { "a file that was not found", [] (auto& t) {
              t.view.missingPaths[3] = "/gone/lost.wav";
          }, name3, name0 },
        { "the pointer over the wind", [] (auto& t) {
              t.view.mouseMove (eventAt (t.view, { 300.0f, 30.0f }, none));
          }, hintLine, name0 },
        { "drops on the thread", [] (auto& t) {
              auto& drop = t.view.display.grains[0];
              drop.position = 0.5f;
              drop.loudness = 1.0f;
              drop.span = 0.02f;
              t.view.display.grainCount = 1;
          }, { 278, 60, 20, 40 }, name3 },
    };

    for (const auto& c : cases)
    {
        Painted fresh;
        const auto before = fresh.shot();
        c.change (fresh);
        const auto after = fresh.shot();

        EXPECT_GT (Painted::changedPixels (before, after, c.changes), 0) << c.what;
        EXPECT_EQ (Painted::changedPixels (before, after, c.stays), 0) << c.what;
    }
}

TEST (ThreadViewPainting, LeavingTheDragTakesTheFrameAway)
{
    Painted p;
    const auto before = p.shot();
    p.view.fileDragEnter ({ "/a/rain.wav" }, 100, 100);
    p.view.fileDragExit ({ "/a/rain.wav" });
    EXPECT_EQ (p.changedPixels (before, p.shot(), before.getBounds()), 0);
}

TEST (ThreadViewPainting, TinyViewsPaint)
{
    Painted p;
    p.set (pid::colorOn, 1.0f);
    p.view.frost = 1.0f;
    p.view.display.grainCount = 3;
    for (const auto& size : { juce::Point<int> (0, 0), juce::Point<int> (3, 3), juce::Point<int> (40, 12) })
    {
        p.view.setSize (size.x, size.y);
        const auto image = p.shot();
        EXPECT_GE (image.getWidth(), 1);
    }
}

TEST (ThreadViewPainting, ALongLineIsSqueezedToItsEndBeforeItIsCut)
{
    // The source line with the figures a long setting gives, and the same line with its
    // last word changed: squeezed, its end is on screen, so the two pictures differ.
    Painted p;
    const juce::String line ("THREAD 1  128.4 S     1999 MS  119.9 / S  ON 1/16T     A LINE LONGER THAN ITS PLACE ENDS HERE");
    const auto shotOf = [&] (const juce::String& text)
    {
        p.view.sourceText = text;
        return p.shot();
    };

    const auto a = shotOf (line), b = shotOf (line.replace ("HERE", "THERE"));
    EXPECT_GT (p.changedPixels (a, b, { 0, 0, 576, 30 }), 0);
}

TEST (ThreadViewPainting, AChangingSourceLineRedrawsItsChangedLettersAsTheWholePictureWould)
{
    // The grain size an LFO moves changes a few digits of the source line each tick: the
    // view redraws those letters only, while its letters keep their places, and the whole
    // line once they do not (a longer or shorter figure moves the rest, a line too long
    // for its place is squeezed). Unscaled and scaled as on the editor's canvas, the kept
    // picture must be the one a view painting the same text whole makes, pixel for pixel.
    const juce::String base ("THREAD 1  3.0 S     123 MS  10.0 / S");
    const juce::String texts[] {
        base,
        base.replace ("123", "124"),
        base.replace ("123", "99"),
        base.replace ("123", "1999"),
        base + "  ON 1/16T     A LINE LONGER THAN ITS PLACE ENDS HERE AND THEN SOME MORE OF IT",
        base.replace ("3.0 S", "3.1 S"),
        base.replace ("3.0 S     123", "3.1 S     987"),
        base.replace ("THREAD 1  3.0 S     123", "THREAD 2  4.7 S     986"),
        base,
    };

    for (const float scale : { 1.0f, 1.75f })
    {
        SCOPED_TRACE (scale);
        Painted kept;
        kept.view.sourceText = texts[0];
        Window keptWindow (kept.view, scale);
        keptWindow.shot();

        for (const auto& text : texts)
        {
            SCOPED_TRACE (text);
            kept.view.sourceText = text;
            kept.view.refresh();
            const auto shown = keptWindow.shot();

            Painted whole;
            whole.view.sourceText = text;
            whole.view.refresh();
            Window wholeWindow (whole.view, scale);
            EXPECT_EQ (differingPixels (shown, wholeWindow.shot()), 0);
        }
    }

    // A digit changing redraws a few letters' width; a line squeezed, or a figure
    // growing a digit, from the change on.
    Painted p;
    const auto whole = orvo::velunor::TestAccess::sourceLineChange (p.view, base, texts[4]);
    const auto digit = orvo::velunor::TestAccess::sourceLineChange (p.view, base, texts[1]);
    EXPECT_TRUE (orvo::velunor::TestAccess::sourceLineChange (p.view, base, base).isEmpty());
    EXPECT_GT (digit.getWidth(), 0.0f);
    EXPECT_LT (digit.getWidth(), whole.getWidth() / 8.0f);
    const auto longer = orvo::velunor::TestAccess::sourceLineChange (p.view, base, texts[3]);
    EXPECT_LT (longer.getX(), digit.getX() + 1.0f);
    EXPECT_GT (longer.getRight(), digit.getRight() + 10.0f);
}

TEST (ThreadViewPainting, DriftingDewRepaintsAsTheWholePictureWould)
{
    // While only the dew drifts, the view redraws the few pixels around each speck that
    // moved and keeps the rest of its picture. Over threads with and without sounds, with
    // the sun lit, unscaled and scaled as on the editor's canvas, the kept picture must be
    // the one a view painting the same state whole makes, pixel for pixel.
    const auto setUp = [] (Painted& p)
    {
        for (const int row : { 2, 3 })
            p.view.threads[(size_t) row] = paintedSine ("echo " + juce::String (row), 96000, 5.0 + row);
        p.set (pid::colorOn, 1.0f);
    };

    for (const float scale : { 1.0f, 1.75f })
    {
        SCOPED_TRACE (scale);
        Painted kept, whole;
        setUp (kept);
        setUp (whole);
        whole.view.threads = kept.view.threads;

        Window keptWindow (kept.view, scale), wholeWindow (whole.view, scale);
        keptWindow.shot();

        // Four seconds of ticks: every speck moves, some sink through the bottom. The
        // other view is told of each tick too (specks move on in steps), but paints once.
        for (int tick = 0; tick < 120; ++tick)
        {
            kept.view.clock += 0.033f;
            kept.view.refresh();
            keptWindow.shot();
            whole.view.clock = kept.view.clock;
            whole.view.refresh();
        }

        const auto a = keptWindow.shot(), b = wholeWindow.shot();
        ASSERT_EQ (a.getBounds(), b.getBounds());

        EXPECT_EQ (differingPixels (a, b), 0);
    }
}

TEST (ThreadViewPainting, MovingDropsRepaintAsTheWholePictureWould)
{
    // While a chord plays, the view redraws around the drops that changed, where they
    // were and where they are. Drops that move, swell and fade, come and go (the last of
    // the list first), some unchanged: the kept picture must be the one a view painting
    // the same state whole makes, pixel for pixel, unscaled and scaled.
    for (const float scale : { 1.0f, 1.75f })
    {
        SCOPED_TRACE (scale);
        Painted kept, whole;
        for (const int row : { 1, 3 })
            kept.view.threads[(size_t) row] = kept.view.threads[0];
        whole.view.threads = kept.view.threads;

        Window keptWindow (kept.view, scale), wholeWindow (whole.view, scale);
        keptWindow.shot();

        for (int tick = 0; tick < 40; ++tick)
        {
            auto& d = kept.view.display;
            d.grainCount = std::array<int, 6> { 6, 9, 9, 3, 0, 7 }[(size_t) tick % 6];
            for (int i = 0; i < d.grainCount; ++i)
            {
                auto& drop = d.grains[(size_t) i];
                const bool still = i % 3 == 0;   // left as it was since it came
                const float t = still ? 0.0f : (float) tick;
                drop.thread = i % 5;
                drop.position = std::fmod (0.17f * (float) i + 0.004f * t, 1.0f);
                drop.span = 0.004f + 0.01f * (float) (i % 4);
                drop.loudness = 0.5f + 0.5f * std::sin (0.7f * t + (float) i);
                drop.pitch = (float) ((i * 7) % 25) - 12.0f;
                drop.reverse = i % 2 == 1;
            }

            kept.view.clock += 0.033f;
            kept.view.refresh();
            keptWindow.shot();
            whole.view.display = d;
            whole.view.clock = kept.view.clock;
            whole.view.refresh();
        }

        // A thin line redrawn in pieces (a tail crossing where one area to redraw ends
        // and the next begins) may come out a level apart from the line drawn whole.
        EXPECT_EQ (differingPixels (keptWindow.shot(), wholeWindow.shot(), 1), 0);
    }
}

namespace
{
/** A view with sounds on threads 0, 2 and 3, THREAD at row 2 and COLOR's sun lit, with
    the play window and a few drops at a step of a song's play: the window moves with
    SCAN round the threads' end, swings with an LFO while SIZE changes, and its SPRAY
    narrows to nothing and widens to a whole thread. */
struct Song
{
    static constexpr int steps = 45;

    static void setUp (Painted& p)
    {
        for (const int row : { 2, 3 })
            p.view.threads[(size_t) row] = paintedSine ("echo " + juce::String (row), 96000, 5.0 + row);
        p.view.display.thread = 2.0f;
        p.set (pid::colorOn, 1.0f);
    }

    static void play (Painted& p, int step)
    {
        auto& d = p.view.display;
        const float t = (float) step;
        if (step < 15)
        {
            d.playPosition = std::fmod (0.9f + 0.013f * t, 1.0f);
            d.sizeFraction = 0.05f;
            p.set (pid::spray, 0.12f);
        }
        else if (step < 30)
        {
            d.playPosition = 0.5f + 0.3f * std::sin (0.4f * t);
            d.sizeFraction = 0.02f + 0.1f * std::abs (std::sin (0.3f * t));
            p.set (pid::spray, 0.3f);
        }
        else
        {
            d.playPosition = 0.3f + 0.007f * t;
            p.set (pid::spray, std::array<float, 5> { 0.0f, 1.0f, 0.004f, 0.6f, 0.97f }[(size_t) step % 5]);
        }

        d.grainCount = 3 + step % 4;
        for (int i = 0; i < d.grainCount; ++i)
        {
            auto& drop = d.grains[(size_t) i];
            drop.thread = (2 + i) % 5;
            drop.position = std::fmod (d.playPosition + 0.02f * (float) (i - 2) + 1.0f, 1.0f);
            drop.span = 0.004f + 0.01f * (float) (i % 3);
            drop.loudness = 0.5f + 0.5f * std::sin (0.7f * t + (float) i);
            drop.pitch = (float) ((i * 7) % 25) - 12.0f;
            drop.reverse = i % 2 == 1;
        }
    }

    /** Runs a song's test unscaled and scaled as on the editor's canvas: a kept view set
        up for the song, shown in a window that has painted it once. */
    static void atBothSizes (const std::function<void (Painted& kept, Window& keptWindow, float scale)>& run)
    {
        for (const float scale : { 1.0f, 1.75f })
        {
            SCOPED_TRACE (scale);
            Painted kept;
            setUp (kept);
            Window keptWindow (kept.view, scale);
            keptWindow.shot();
            run (kept, keptWindow, scale);
        }
    }

    /** What a view painting whole shows after as many ticks as a kept one has had, with
        the kept one's sounds and the state `finish` gives it. It is told of every tick
        (specks move on in steps), but paints once. */
    static juce::Image paintedWhole (Painted& kept, int ticks, float scale, const std::function<void (Painted&)>& finish)
    {
        Painted whole;
        setUp (whole);
        whole.view.threads = kept.view.threads;
        for (int tick = 0; tick < ticks; ++tick)
        {
            whole.view.clock += 0.033f;
            whole.view.refresh();
        }
        finish (whole);
        whole.view.refresh();
        Window wholeWindow (whole.view, scale);
        return wholeWindow.shot();
    }
};
} // namespace

TEST (ThreadViewPainting, AMovingPlayWindowRepaintsAsTheWholePictureWould)
{
    // While a song plays, the view keeps what stands still drawn and composes over it
    // the shaded window, its sides and needle, the bracket, the drops and the dew. At
    // every third step of the song, unscaled and scaled as on the editor's canvas, the
    // kept picture must be the one a view painting the same state whole makes, pixel for
    // pixel.
    Song::atBothSizes ([&] (Painted& kept, Window& keptWindow, float scale)
    {
        for (int step = 0; step < Song::steps; ++step)
        {
            Song::play (kept, step);
            kept.view.clock += 0.033f;
            kept.view.refresh();
            const auto shown = keptWindow.shot();
            if (step % 3 != 0)
                continue;

            const auto whole = Song::paintedWhole (kept, step + 1, scale, [&] (Painted& p)
            {
                p.view.display = kept.view.display;
                p.set (pid::spray, kept.value (pid::spray));
            });
            EXPECT_EQ (differingPixels (shown, whole), 0) << "step " << step;
        }
    });
}

TEST (ThreadViewPainting, AWindowSweepingOverDewThatDriftedAtRestRepaintsAsTheWholePictureWould)
{
    // At rest the kept layers are taken from nowhere while the dew drifts, some specks
    // sinking through the bottom and starting again at the top; then the play window
    // sweeps across every column. Wherever it goes, shaded or clear, the layers must have
    // been drawn again around every place a speck passed at rest, so that the kept picture
    // is the one a view painting the same state whole makes, pixel for pixel.
    constexpr int restTicks = 300, sweepSteps = 24;
    const auto sweep = [] (Painted& p, int step)
    {
        p.view.display.playPosition = (float) step / (float) sweepSteps;
        p.view.display.sizeFraction = 0.08f;
    };

    Song::atBothSizes ([&] (Painted& kept, Window& keptWindow, float scale)
    {
        for (int tick = 0; tick < restTicks + sweepSteps; ++tick)
        {
            if (tick >= restTicks)
                sweep (kept, tick - restTicks);
            kept.view.clock += 0.033f;
            kept.view.refresh();
            const auto shown = keptWindow.shot();
            if (tick < restTicks || (tick - restTicks) % 4 != 3)
                continue;

            const auto whole = Song::paintedWhole (kept, tick + 1, scale, [&] (Painted& p) { sweep (p, tick - restTicks); });
            EXPECT_EQ (differingPixels (shown, whole), 0) << "sweep step " << tick - restTicks;
        }
    });
}

TEST (ThreadViewPainting, WhatStandsStillIsDrawnAgainOnlyWhenItChanges)
{
    // The view keeps the strands, the sun, the names and the levels drawn. What moves
    // while a song plays leaves them as they are; a change to what they show draws them
    // again, and the picture follows it.
    struct Case
    {
        const char* what;
        std::function<void (Painted&)> change;
        bool drawsAgain;
    };
    const Case cases[] {
        { "the play window moves", [] (auto& p) { p.view.display.playPosition = 0.62f; }, false },
        { "SIZE changes", [] (auto& p) { p.view.display.sizeFraction = 0.2f; }, false },
        { "SPRAY widens the window", [] (auto& p) { p.set (pid::spray, 0.5f); }, false },
        { "drops come", [] (auto& p) { Song::play (p, 7); }, false },
        { "the dew drifts", [] (auto& p) { p.view.clock += 2.0f; }, false },
        { "the source line changes", [] (auto& p) { p.view.sourceText = "THREAD 3  9.9 S"; }, false },
        { "a thread's level moves", [] (auto& p) { p.set (pid::threadLevel (3), 0.3f); }, true },
        { "a thread takes another sound", [] (auto& p) { p.view.threads[4] = p.view.threads[2]; }, true },
        { "DRIVE moves the sun", [] (auto& p) { p.set (pid::drive, 0.9f); }, true },
        { "THREAD points at another row", [] (auto& p) { p.view.display.thread = 3.0f; }, true },
        { "ESCARCHA frosts the threads", [] (auto& p) { p.view.frost = 0.5f; }, true },
    };

    for (const float scale : { 1.0f, 1.75f })
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.what) + " at " + juce::String (scale));
            Painted kept;
            Song::setUp (kept);
            Window keptWindow (kept.view, scale);
            kept.view.refresh();
            keptWindow.shot();
            const int drawn = orvo::velunor::TestAccess::keptLayersDrawn (kept.view);

            c.change (kept);
            kept.view.refresh();
            const auto shown = keptWindow.shot();
            EXPECT_EQ (orvo::velunor::TestAccess::keptLayersDrawn (kept.view), drawn + (c.drawsAgain ? 1 : 0));

            Painted whole;
            Song::setUp (whole);
            c.change (whole);
            whole.view.threads = kept.view.threads;
            whole.view.clock = kept.view.clock;
            whole.view.refresh();
            Window wholeWindow (whole.view, scale);
            EXPECT_EQ (differingPixels (shown, wholeWindow.shot()), 0);
        }
}
