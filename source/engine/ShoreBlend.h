#pragma once

// The VAIVÉN blend: carries the stored shores from the message thread to the audio
// thread and mixes them in normalised (0..1) parameter space, one mode per parameter.

#include "params/ParamTable.h"

#include <juce_core/juce_core.h>

#include <array>
#include <vector>

namespace orvo::velunor
{

//==============================================================================
/** A parameter's plain value on its host travel (0..1), and back. Switches and choices
    snap to whole steps on the way back, as their host parameters do, so a blended
    choice never lands a hair below its index and truncates to the wrong one. The
    table is built on first use; touch it once on the message thread before audio. */
float toNormalised (int index, float plain) noexcept;
float fromNormalised (int index, float normalised) noexcept;

//==============================================================================
/** The motion of the ferry and the puck: plain functions of the tide phase and the
    targets, so the audio path holds only the state. */
namespace vaiven
{
    enum TideShape { sine = 0, ramp = 1, step = 2, hold = 3 };

    /** Beats of one tide / one crossing for a choice index; bars count 4 beats. */
    double tideBeats (float choice) noexcept;
    double crossingBeats (float choice) noexcept;

    /** Route length 2..8 from the ROUTE choice. */
    int routeLength (float choice) noexcept;

    /** The ferry on the line for a tide phase 0..1 over a route of n shores. */
    float tideFerry (int shape, float phase, int n) noexcept;

    /** Moves value toward target by at most step. */
    float glide (float value, float target, float stepSize) noexcept;

    /** The puck on the pad for a tide phase, circling the centre the target gives. */
    void tidePuck (int shape, float phase, float targetX, float targetY, float& x, float& y) noexcept;

    /** Moves the puck along the straight line toward the target by at most stepSize. */
    void glidePuck (float& x, float& y, float targetX, float targetY, float stepSize) noexcept;
}

//==============================================================================
class ShoreBlend
{
public:
    enum Mode
    {
        keep = 0,     // never moved by VAIVÉN
        blend = 1,    // interpolated between shores
        nearest = 2   // taken whole from the nearer shore
    };

    static constexpr int numShores = 8;

    ShoreBlend();

    /** Sets every parameter's mode from the table: ESCARCHA, the mixer, VAIVÉN itself,
        TEMPO and the LFOs keep; switches and choices jump; the rest blend. */
    void setDefaultModes();

    //==============================================================================
    // Message thread: publishes one shore B..H (index 1..7) of normalised values.
    // Entry 0 is the knobs and is never published.
    void publish (int index, const float* normalised);
    void withdraw (int index);

    // Audio thread: takes over a newer generation when the lock is free; never waits.
    // Returns true when new copies were taken.
    bool takeOver() noexcept;

    /** The audio copy of shore i, or nullptr when that shore is absent (or i is 0). */
    const float* audioShore (int i) const noexcept
    {
        return (i > 0 && i < numShores && audioPresent[(size_t) i]) ? audioShores[(size_t) i].data() : nullptr;
    }

    //==============================================================================
    /** Bilinear blend over the pad's corners A (0,0), B (1,0), C (0,1), D (1,1).
        A null corner sounds like the knobs. Touches only modes, so the message
        thread may call it too. */
    void blendCorners (const float* knobs, const float* const corners[4], float x, float y, float* out) const noexcept;

    /** Blend along a route of n shores (2..8), position 0 = the first, 1 = the last.
        A null shore sounds like the knobs. */
    void blendLine (const float* knobs, const float* const* route, int n, float position, float* out) const noexcept;

    //==============================================================================
    std::vector<int> modes;

    juce::SpinLock lock;
    std::array<std::vector<float>, numShores> published;
    std::array<bool, numShores> present {};
    int generation = 0;

    std::array<std::vector<float>, numShores> audioShores;
    std::array<bool, numShores> audioPresent {};
    int consumedGeneration = 0;
};

} // namespace orvo::velunor
