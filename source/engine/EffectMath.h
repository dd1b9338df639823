#pragma once

#include <cmath>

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

/** A line value that reads as silence when it was not written since the line's last
    clear: after a clear a line writes from index 0 on, so exactly the indices below the
    count of samples written since are fresh. */
inline float tap (const float* line, int index, int fresh) noexcept
{
    return index < fresh ? line[index] : 0.0f;
}

} // namespace orvo::velunor::fx
