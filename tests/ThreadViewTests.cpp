// The thread view played by mouse at its size on the canvas: the drag formulas of every
// zone, presses, double-clicks and wheel notches as named undo steps.

#include "ThreadViewTestKit.h"

#include <cmath>

namespace
{
using namespace threadkit;

// These tests play ThreadView with hand-made mouse events at its 576 x 262 size and read the
// outcome from the processor's raw parameter values, the undo manager, the view's messages and the
// host watch. Where a gesture starts decides what it plays, so the points below each stand for one
// zone. A fixture's processor and view last for a whole test, so the table tests put the
// parameters back before each row. They do so through set(), which also refreshes the values the
// view holds.
struct ThreadViewGestures : Fixture {};

// Press points at the view's design size (see ThreadGeometryTests for the zones).
const juce::Point<float> onThreads { 300.0f, 150.0f }, inWind { 300.0f, 30.0f }, onGround { 300.0f, 240.0f },
                         atRestingSun { 42.0f, 42.0f }, onLevel3 { 565.0f, 133.0f }, onLevel5 { 560.0f, 200.0f };
} // namespace

//==============================================================================
TEST_F (ThreadViewGestures, DragFormulasAtTheDesignSize)
{
    // Rows that scale or add to a start value take it from the parameter table. The POSITION,
    // THREAD and PITCH rows have their starts (0.35, 0 and 0) written in, so a changed default
    // there needs new numbers here.
    const float spray = defaultOf (pid::spray), size = defaultOf (pid::size), density = defaultOf (pid::density),
                tone = defaultOf (pid::tone), drive = defaultOf (pid::drive);
    const auto by = [] (juce::Point<float> p, float dx, float dy) { return p + juce::Point<float> (dx, dy); };

    // One gesture and the one parameter checked after it. A drag that moves two parameters, such
    // as the sun's TONE and DRIVE, therefore takes two rows.
    struct Case
    {
        const char* what;
        // Equal points make a plain click: drag() then sends no mouseDrag between press and
        // release.
        juce::Point<float> from, to;
        int mods;
        int index;
        // In the parameter's plain units, not normalised to 0..1.
        float expected;
    };

    // POSITION is (x - 20) / 536, so x = 300 gives 280 / 536; with shift it moves from where it
    // was, 50 px counting as 10. SIZE follows 2^(px / 45) and DENSITY 2^(px / 30), with a fifth of
    // the exponent under shift. PITCH rounds to whole semitones: 12 px is 2.4 and gives 2, 12.5 px
    // is 2.5 and gives 3. DRIVE is (x - 42) / 492, so x = 288 gives 0.5. A level moves 1.0 over 60
    // px, so 6 px is 0.1.
    const Case cases[] = {
        { "click: POSITION under x", onThreads, onThreads, none, pid::position, 280.0f / 536.0f },
        { "click: THREAD under y, between rows", onThreads, onThreads, none, pid::thread, 2.297903f },
        { "shift click moves nothing", onThreads, onThreads, shift, pid::position, 0.35f },
        { "alt click moves nothing", onThreads, onThreads, alt, pid::thread, 0.0f },
        { "shift drag: a fifth of the way", onThreads, by (onThreads, 50, 0), shift, pid::position, 0.35f + 10.0f / 536.0f },
        { "shift drag: THREAD still absolute", onThreads, by (onThreads, 50, -34), shift, pid::thread, 1.293459f },
        { "alt: 45 px up doubles SIZE", onThreads, by (onThreads, 0, -45), alt, pid::size, 2.0f * size },
        { "alt: 45 px down halves it", onThreads, by (onThreads, 0, 45), alt, pid::size, 0.5f * size },
        { "alt: 2 px is not a drag", onThreads, by (onThreads, 0, -2), alt, pid::size, size },
        { "alt: POSITION stays", onThreads, by (onThreads, 100, -45), alt, pid::position, 0.35f },
        { "alt + shift: a fifth of the doubling", onThreads, by (onThreads, 0, -45), alt | shift, pid::size, size * std::exp2 (0.2f) },
        { "alt: held at 2000 ms", onThreads, by (onThreads, 0, -1000), alt, pid::size, 2000.0f },
        { "alt: held at 5 ms", onThreads, by (onThreads, 0, 1000), alt, pid::size, 5.0f },
        { "wind: sideways is SPRAY", inWind, by (inWind, 53.6f, 0), none, pid::spray, spray + 0.1f },
        { "wind: 2 px is not SPRAY", inWind, by (inWind, 2, 0), none, pid::spray, spray },
        { "wind: 30 px up doubles DENSITY", inWind, by (inWind, 0, -30), none, pid::density, 2.0f * density },
        { "wind: shift, 30 px down", inWind, by (inWind, 0, 30), shift, pid::density, density * std::exp2 (-0.2f) },
        { "wind: held at 120", inWind, by (inWind, 0, -1000), none, pid::density, 120.0f },
        { "wind: held at 0.5", inWind, by (inWind, 0, 1000), none, pid::density, 0.5f },
        { "wind: SPRAY held at 0", inWind, by (inWind, -1000, 0), none, pid::spray, 0.0f },
        { "ground: 5 px a semitone", onGround, by (onGround, 0, -12), none, pid::pitch, 2.0f },
        { "ground: halves away from zero", onGround, by (onGround, 0, -12.5f), none, pid::pitch, 3.0f },
        { "ground: and downwards", onGround, by (onGround, 0, 12.5f), none, pid::pitch, -3.0f },
        { "ground: shift is free", onGround, by (onGround, 0, -15), shift, pid::pitch, 0.5f },
        { "ground: held at 24", onGround, by (onGround, 0, -400), none, pid::pitch, 24.0f },
        { "sun: a press turns COLOR on", atRestingSun, atRestingSun, none, pid::colorOn, 1.0f },
        { "sun: height is TONE", atRestingSun, { 288.0f, 142.0f }, none, pid::tone, 2000.0f },
        { "sun: across is DRIVE", atRestingSun, { 288.0f, 142.0f }, none, pid::drive, 0.5f },
        { "sun: above the area is 20 kHz", atRestingSun, { 288.0f, 10.0f }, none, pid::tone, 20000.0f },
        { "sun: shift, TONE by a fifth", atRestingSun, by (atRestingSun, 49.2f, -25), shift, pid::tone, tone * std::exp2 (0.2f) },
        { "sun: shift, DRIVE by a fifth", atRestingSun, by (atRestingSun, 49.2f, -25), shift, pid::drive, drive + 0.02f },
        { "sun: shift, TONE held at 20 kHz", atRestingSun, by (atRestingSun, 0, -2000), shift, pid::tone, 20000.0f },
        { "level: 6 px up", onLevel3, by (onLevel3, 0, -6), none, pid::threadLevel (2), 0.8f + 0.1f },
        { "level: shift, 30 px down", onLevel3, by (onLevel3, 0, 30), shift, pid::threadLevel (2), 0.8f - 0.1f },
        { "level: held at 0", onLevel5, by (onLevel5, 0, 200), none, pid::threadLevel (4), 0.0f },
    };

    for (const auto& c : cases)
    {
        // Without this reset a row would start from what the row before left, and the relative
        // drags would miss their numbers.
        for (int i = 0; i < numParams; ++i)
            set (i, defaultOf (i));
        // Has to follow the loop over all parameters, which would overwrite it. The level rows
        // count from this 0.8.
        for (int slot = 0; slot < 5; ++slot)
            set (pid::threadLevel (slot), 0.8f);

        drag (c.from, c.to, c.mods);
        // The tolerance is relative above 1 and absolute below it: 20 Hz at 20 kHz, but 0.001 for
        // a level of 0.9.
        EXPECT_NEAR (value (c.index), c.expected, 1e-3f * std::max (1.0f, std::abs (c.expected))) << c.what;
        // After the release no parameter gesture may still be open towards the host, even when the
        // row moved nothing.
        EXPECT_EQ (host.totalOpen(), 0) << c.what;
        EXPECT_FALSE (host.unbalanced) << c.what;
    }
}

TEST_F (ThreadViewGestures, LiveThreadsSetOnlyPosition)
{
    view.display.liveSource = 1;
    // Row 3 is far from row 0, where the drag ends, so a drag that still set THREAD would show.
    set (pid::thread, 3.0f);

    drag (onThreads, { 100.0f, 60.0f });   // row 0's name when not LIVE
    // Absolute even here: (100 - 20) / 536.
    EXPECT_NEAR (value (pid::position), 80.0f / 536.0f, 1e-4);
    EXPECT_FLOAT_EQ (value (pid::thread), 3.0f);
}

TEST_F (ThreadViewGestures, PressesThatPlayNothing)
{
    // No row is -1, so a menu that was never asked for cannot pass as row 1.
    int menuOf = -1;
    view.onThreadMenu = [&] (int row) { menuOf = row; };

    // The right button belongs to the MIDI-learn menu.
    view.mouseDown (eventAt (view, onThreads, juce::ModifierKeys::rightButtonModifier));
    // x = 20 would be POSITION 0, so a right-button drag that played would visibly leave 0.35.
    view.mouseDrag (eventAt (view, { 20.0f, 60.0f }, juce::ModifierKeys::rightButtonModifier));
    view.mouseUp (eventAt (view, { 20.0f, 60.0f }, none));
    EXPECT_FLOAT_EQ (value (pid::position), 0.35f);

    // A name asks for its thread's menu and does not drag.
    drag ({ 100.0f, 95.0f }, { 400.0f, 200.0f });
    // Rows count from 0, so this is the second thread's name.
    EXPECT_EQ (menuOf, 1);
    EXPECT_FLOAT_EQ (value (pid::position), 0.35f);

    // Pressed outside the box and dragged onto the threads: entering a zone later does not start a
    // gesture.
    drag ({ 1.0f, 1.0f }, onThreads);
    EXPECT_FLOAT_EQ (value (pid::position), 0.35f);
    // Covers all three presses above, and every parameter rather than POSITION alone.
    EXPECT_TRUE (host.changed.empty());
}

TEST_F (ThreadViewGestures, DoubleClicks)
{
    // Away from 0.8, so that the double-click's return to it can be seen.
    set (pid::threadLevel (4), 0.3f);
    doubleClick (onLevel5);
    EXPECT_NEAR (value (pid::threadLevel (4)), 0.8f, 1e-5);
    EXPECT_EQ (host.totalOpen(), 0);

    // The threads, the wind and the ground freeze and thaw the dew, each its own step.
    doubleClick (onThreads);
    EXPECT_GT (value (pid::freeze), 0.5f);
    EXPECT_EQ (newestStep(), "ESCARCHA  ON");
    doubleClick (inWind);
    EXPECT_LT (value (pid::freeze), 0.5f);
    doubleClick (onGround);
    EXPECT_GT (value (pid::freeze), 0.5f);
    // The whole list is compared, so the double-click on the level must have said nothing.
    EXPECT_EQ (messages, juce::StringArray ({ "ESCARCHA  |  THE DEW FREEZES ON THE THREAD (DOUBLE-CLICK OR ESC TO THAW)",
                                              "ESCARCHA  |  THAWED  |  THE THREAD MOVES AGAIN",
                                              "ESCARCHA  |  THE DEW FREEZES ON THE THREAD (DOUBLE-CLICK OR ESC TO THAW)" }));

    // Neither the sun nor a name. (With COLOR off, the press would light the sun and
    // move it from under the pointer before the double-click came.)
    view.onThreadMenu = [] (int) {};
    set (pid::colorOn, 1.0f);
    // The lit sun's place depends on TONE and DRIVE, so the point is worked out from their
    // defaults instead of being fixed like the others.
    doubleClick (view.geometry().sunAt (true, defaultOf (pid::tone), defaultOf (pid::drive)));
    doubleClick ({ 100.0f, 95.0f });
    EXPECT_GT (value (pid::freeze), 0.5f);
    // The count also catches two toggles that cancel out, which the value of freeze alone would
    // not show.
    EXPECT_EQ (messages.size(), 3);
}

TEST_F (ThreadViewGestures, EachWheelNotchIsANamedStep)
{
    struct Case
    {
        juce::Point<float> at;
        float delta;
        int mods;
        int index;
        float expected;
        const char* step;
    };

    // SIZE doubles from 140 to 280 at a delta of 0.5, and with shift grows by 2^0.25 to about
    // 166.5. PITCH goes a whole semitone at 0.1, just as it does at 1.0 further down. Level 5
    // drops by 0.1, from 0.8 to 0.7.
    const Case cases[] = {
        { onThreads, 0.5f, none, pid::size, 280.0f, "SIZE" },
        { onThreads, 0.5f, shift, pid::size, 140.0f * std::exp2 (0.25f), "SIZE" },
        { inWind, -0.5f, none, pid::density, 7.0f, "DENSITY" },
        { onGround, 0.1f, none, pid::pitch, 1.0f, "PITCH" },
        { onGround, 0.0f, none, pid::pitch, -1.0f, "PITCH" },   // a sideways wheel lowers it
        { atRestingSun, 1.0f, none, pid::resonance, 0.4f, "RESONANCE" },
        { onLevel5, -0.4f, none, pid::threadLevel (4), 0.7f, "THREAD 5 LEVEL" },
    };

    for (const auto& c : cases)
    {
        for (const int index : { pid::size, pid::density, pid::pitch, pid::resonance })
            set (index, defaultOf (index));
        set (pid::threadLevel (4), 0.8f);
        // Comes after the resets, so that the step read below can only be the wheel's.
        processor.undoManager.clearUndoHistory();

        wheel (c.at, c.delta, c.mods);
        EXPECT_NEAR (value (c.index), c.expected, 1e-3f * std::max (1.0f, std::abs (c.expected))) << c.step;
        EXPECT_EQ (newestStep(), c.step);
        // A notch may change one parameter only; a second change in the same transaction would
        // raise this count.
        EXPECT_EQ (processor.undoManager.getNumActionsInCurrentTransaction(), 1) << c.step;
        EXPECT_EQ (host.totalOpen(), 0);
    }

    // Two notches are two steps: undo takes back one.
    processor.undoManager.clearUndoHistory();
    // PITCH is at its default of 0 here, since the last row reset it and then turned only a level.
    // The two notches share a name and follow at once, yet must not merge into one step.
    wheel (onGround, 1.0f);
    wheel (onGround, 1.0f);
    EXPECT_FLOAT_EQ (value (pid::pitch), 2.0f);
    processor.undoManager.undo();
    EXPECT_FLOAT_EQ (value (pid::pitch), 1.0f);

    // Outside the box and over a name the wheel does nothing.
    processor.undoManager.clearUndoHistory();
    wheel ({ 1.0f, 1.0f }, 1.0f);
    wheel ({ 100.0f, 95.0f }, 1.0f);
    // With the history just cleared, a single step from either notch would make this true.
    EXPECT_FALSE (processor.undoManager.canUndo());
}

