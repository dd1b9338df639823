#pragma once

// Where everything in the thread view sits, worked out from the view's size alone. The
// gestures and the painter both take their figures from here, so a hit test and the thing
// drawn under it can never drift apart; and the figures can be checked without a window.

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace orvo::velunor::ui
{

/** The regions of the thread view that a press, a wheel or the pointer can be in. */
enum ThreadZone
{
    outsideZone = 0,
    threadsZone = 1,
    windZone = 2,
    groundZone = 3,
    sunZone = 4,
    nameZone = 5,
    levelZone = 6
};

/** The thread view's figures for one size. The inner box starts at (2, 2); the wind band
    fills its top fifth, the five threads hang in the next part and the ground lies under
    them. In LIVE mode a single strand (the live row) stands for every row. */
struct ThreadGeometry
{
    ThreadGeometry (float width, float height, bool liveSource);

    float innerWidth;    // W'
    float innerHeight;   // H'
    float wind;          // height of the wind band
    float top;           // where the thread band starts
    float band;          // height of the thread band
    float rowPitch;      // distance between two rows
    float span;          // length of a thread, from x 20 to W' - 16
    bool live;

    static constexpr int numRows = 5;    // the threads, top to bottom
    static constexpr float threadLeft = 20.0f;
    static constexpr float sunInset = 42.0f;
    static constexpr float sunRadius = 13.0f;

    /** The rest line's anchor of a row (the live row's in LIVE mode). */
    float anchor (int row) const;

    /** How far the middle of a thread sags below its anchor. */
    float sag() const;

    /** The rest line of a row at t (0..1 along the thread). */
    float restY (int row, float t) const;
    float xAt (float t) const { return threadLeft + span * t; }

    /** The play window's shaded bands at a play position (0..1) with SPRAY's share of a
        thread (0..1) across: the band around the position, and its copies a thread's
        length to the left and right, where it wraps around the threads' ends. */
    std::array<juce::Rectangle<float>, 3> windowBands (float position, float spray) const;

    /** The row under a height, continuous and held to 0..4. */
    float rowAt (float y) const;

    /** The place along the threads under x, held to 0..1. */
    float positionAt (float x) const;

    /** The thread length that drags divide by: never below 1. */
    float dragSpan() const { return juce::jmax (1.0f, span); }

    juce::Rectangle<float> innerBox() const { return { 2.0f, 2.0f, innerWidth, innerHeight }; }
    juce::Rectangle<float> nameStrip (int row) const;
    juce::Rectangle<float> levelBox (int row) const;

    /** The area the sun travels: x from 42 across its width (DRIVE), y from 42 down its
        height (TONE, high at the top). Either may be 0 in a small view. */
    juce::Rectangle<float> sunArea() const;

    /** The sun's centre: at the area's corner while COLOR is off. */
    juce::Point<float> sunAt (bool colorOn, float tone, float drive) const;

    /** The zone of a point, given where the sun stands. */
    int zoneAt (juce::Point<float> point, juce::Point<float> sun) const;

    /** The row whose name strip holds a point, or -1. */
    int nameRowAt (juce::Point<float> point) const;

    /** The last row whose level box holds a point, or -1. */
    int levelRowAt (juce::Point<float> point) const;
};

/** The hint line the painter shows while the pointer is over a zone. */
juce::String zoneHint (int zone);

/** The mouse cursor over a zone. */
juce::MouseCursor::StandardCursorType zoneCursor (int zone);

/** The last part of a path, with its extension; a path stored on another system may
    separate its folders with backslashes. */
juce::String fileNameOf (const juce::String& path);

/** True when a path names a sound file the threads take, by its extension. */
bool isThreadSoundFile (const juce::String& path);

} // namespace orvo::velunor::ui
