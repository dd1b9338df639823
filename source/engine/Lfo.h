#pragma once

// The three tempo-locked LFOs. They hold no state of their own: every output is a
// function of the beat clock, the parameters and a fixed seed per LFO, so a synced LFO
// repeats exactly with the song, random waves included.

#include "params/ParamTable.h"

#include <cstdint>

namespace orvo::velunor
{

struct Lfo
{
    static constexpr int count = 3;

    enum Wave { sine = 0, triangle, square, saw, ramp, random, drift };

    static constexpr std::uint64_t firstSeed = 0xFBC97840CC9E25B7u;

    /** Seed of LFO 0..2; the second and third are multiples of the first. */
    static constexpr std::uint64_t seedOf (int lfo) noexcept
    {
        return firstSeed * static_cast<std::uint64_t> (lfo + 1);
    }

    /** Beats of one cycle for a RATE choice; the bar entries count beatsPerBar. */
    static double beatsOf (float rateChoice, int beatsPerBar) noexcept;

    /** Stateless hash of a cycle number to 0..1 with 24 bits. */
    static float mix (std::int64_t cycle, std::uint64_t seed) noexcept;

    /** The wave at phase 0..1 of the given cycle. */
    static float waveAt (float waveChoice, float phase, std::int64_t cycle, std::uint64_t seed) noexcept;

    /** One LFO's output, -1..1, at a point of the beat clock. */
    static float valueAt (float waveChoice, double clock, double beats, std::uint64_t seed) noexcept;

    /** One slice: values = base plus the offsets of the LFOs that are on, applied on each
        target's travel; parameters no LFO moves keep the base value exactly. All three
        outputs go to outputs[] whether their LFO is on or not. */
    static void apply (const float* base, float* values, double clock, int beatsPerBar, float* outputs) noexcept;
};

} // namespace orvo::velunor
