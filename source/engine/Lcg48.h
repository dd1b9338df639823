#pragma once

#include <algorithm>
#include <cstdint>

namespace orvo::velunor
{

/** The 48-bit linear congruential generator of drand48 (multiplier 0x5DEECE66D,
    increment 11, modulus 2^48). Its draws are part of what the product makes: the
    engine's drops, the built-in sound and the canvas's dust come back the same from the
    same seed only while these steps stay exactly as they are. */
class Lcg48
{
public:
    explicit constexpr Lcg48 (std::uint64_t seed) noexcept : state (seed) {}

    /** The largest float below 1, where a draw is held: the rounding to single precision
        would otherwise reach 1. */
    static constexpr float largestUnit = 0.99999988f;

    /** Advances a state one step and returns bits 16 to 47 of the new state. */
    static std::uint32_t step (std::uint64_t& state) noexcept
    {
        state = (state * 0x5DEECE66D + 11) & ((std::uint64_t (1) << 48) - 1);
        return (std::uint32_t) (state >> 16);
    }

    /** A draw's bits as a number in [0, 1): bits x 2^-32 in single precision, at most
        largestUnit. */
    static float unit (std::uint32_t bits) noexcept
    {
        return std::min ((float) bits * 0x1p-32f, largestUnit);
    }

    std::uint32_t nextBits() noexcept { return step (state); }
    float next() noexcept { return unit (nextBits()); }

private:
    std::uint64_t state;
};

} // namespace orvo::velunor
