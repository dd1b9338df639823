#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

/** Small helpers shared by the effect stages (COLOR, ECHO, SPACE). Header-only so that
    the hot loops inline them. */
namespace orvo::velunor::fx
{

/** Values this small are far below anything audible (about -400 dB) but far above the
    subnormal range; feedback paths write zero instead, so a dying tail reaches true
    silence instead of recirculating subnormals, which are slow on most processors when
    the host has not switched on flush-to-zero. */
constexpr float flushBelow = 1.0e-20f;

inline float flush (float x) noexcept
{
    return std::abs (x) < flushBelow ? 0.0f : x;
}

/** A rational tanh, held at +-1 from +-3 on: the soft clip of the feedback and shimmer
    paths. Smooth through zero, where it passes small signals at unity. */
inline float softClip (float x) noexcept
{
    const float z = std::clamp (x, -3.0f, 3.0f);
    return z * (27.0f + z * z) / (27.0f + 9.0f * z * z);
}

/** 1 - e^(-2 pi f / rate): the step of a one-pole glide or filter at f Hz, worked out
    in double and applied in single precision. */
inline float onePoleStep (double hz, double rate) noexcept
{
    return (float) (1.0 - std::exp (-juce::MathConstants<double>::twoPi * hz / rate));
}

/** 1 - e^(-samples / (seconds x rate)): the step of a one-pole glide with a time
    constant of `seconds`, taken once for `samples` samples. */
inline double glideStep (double samples, double seconds, double rate) noexcept
{
    return 1.0 - std::exp (-samples / (seconds * rate));
}

/** A float's bits without its sign: zero for +0 and -0 only (a NaN is not zero), so
    that OR-ing them over many values says whether any of them is not zero. */
inline std::uint32_t magnitudeBits (float x) noexcept
{
    return std::bit_cast<std::uint32_t> (x) << 1;
}

/*  The tail stages, ECHO and SPACE, share one shape; each header says "a stage" and
    adds only what is its own.

    prepare (rate)          Sizes the lines for a rate and clears everything. Allocates.
    clear()                 Silent lines and a fresh state in constant time (the lines
                            restart, see DelayLine); type, on-flag and rate stay.
    clearOnSwitch (on, type)
                            Once per sub-block, whether the stage runs or not: switching
                            on, and a new type while on, start from silence, so that no
                            old tail is heard (StageSwitch below).
    process (settings, inL, inR, wetL, wetR, n)
                            Reads the input pair and adds the stage's output into the wet
                            pair.
    isAtRest (settings)     True when silent input would leave the output silent and
                            change nothing but what skipSilence() steps.
    skipSilence (settings, samples)
                            Steps what runs on through silence as `samples` samples of it
                            would, and writes the zeros they would write. Only after
                            isAtRest(), in the floating-point mode of processing.

    Inside, blockFor() works out a sub-block's fixed values once (a Block), and
    processType<type>() is one type's per-sample loop: the type is a template argument,
    so that each loop carries only its own branches. */

/** When an effect must start from silence: at switch-on, and at a new type while on, so
    that no old tail is heard. Asked once per sub-block, whether the effect runs or not. */
struct StageSwitch
{
    int lastType = 0;
    bool wasOn = false;

    /** True when the stage must clear now. A type change waits while the stage is not
        `ready` (has no lines yet). */
    bool clearDue (bool on, int type, bool ready) noexcept
    {
        const bool switchedOn = on && ! wasOn;
        wasOn = on;

        const bool newType = on && ready && type != lastType;
        if (newType)
            lastType = type;

        return switchedOn || newType;
    }
};

} // namespace orvo::velunor::fx
