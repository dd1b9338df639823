#include "engine/Lfo.h"
#include "engine/ShoreBlend.h"

#include <cmath>

namespace orvo::velunor
{

double Lfo::beatsOf (float rateChoice, int beatsPerBar) noexcept
{
    static constexpr double beats[] = { 0.125, 0.25, 1.0 / 3.0, 0.5, 2.0 / 3.0, 1.0, 2.0 };
    static constexpr double bars[] = { 1, 2, 4, 8, 16 };

    const int index = choiceIndex (rateChoice, 11);
    return index < 7 ? beats[index] : bars[index - 7] * (double) juce::jmax (1, beatsPerBar);
}

float Lfo::mix (std::int64_t cycle, std::uint64_t seed) noexcept
{
    auto h = ((std::uint64_t) cycle * 0x9E3779B97F4A7C15ull) ^ seed;
    h ^= h >> 31;
    h *= 0x94D049BB133111EBull;
    return (float) (h >> 40) * (1.0f / 16777216.0f);
}

float Lfo::waveAt (float waveChoice, float phase, std::int64_t cycle, std::uint64_t seed) noexcept
{
    switch (choiceIndex (waveChoice, drift))
    {
        case sine:      return std::sin (juce::MathConstants<float>::twoPi * phase);
        case triangle:  return phase < 0.25f ? 4.0f * phase : (phase < 0.75f ? 2.0f - 4.0f * phase : 4.0f * phase - 4.0f);
        case square:    return phase < 0.5f ? 1.0f : -1.0f;
        case saw:       return 1.0f - 2.0f * phase;
        case ramp:      return 2.0f * phase - 1.0f;
        case random:    return 2.0f * mix (cycle, seed) - 1.0f;

        case drift:
        default:
        {
            // Glides from this cycle's random value to the next one's.
            const float a = 2.0f * mix (cycle, seed) - 1.0f;
            const float b = 2.0f * mix (cycle + 1, seed) - 1.0f;
            const float e = 0.5f - 0.5f * std::cos (juce::MathConstants<float>::pi * phase);
            return a + (b - a) * e;
        }
    }
}

float Lfo::valueAt (float waveChoice, double clock, double beats, std::uint64_t seed) noexcept
{
    // A phase whose cycle no 64-bit count holds (or none at all) reads as the start.
    constexpr double cycleLimit = 9223372036854775808.0;   // 2^63
    double phase = clock / beats;
    if (! (std::abs (phase) < cycleLimit))
        phase = 0.0;

    const double whole = std::floor (phase);
    return waveAt (waveChoice, (float) (phase - whole), (std::int64_t) whole, seed);
}

void Lfo::apply (const float* base, float* values, double clock, int beatsPerBar, float* outputs) noexcept
{
    // At most three targets: gather their offsets so two LFOs on one target add up
    // before the result is held within the travel.
    int targets[count];
    float offsets[count];
    int numTargets = 0;

    for (int k = 0; k < count; ++k)
    {
        const float v = valueAt (base[pid::lfoWave (k)], clock, beatsOf (base[pid::lfoRate (k)], beatsPerBar), seedOf (k));
        outputs[k] = v;

        if (! isOn (base[pid::lfoOn (k)]))
            continue;

        const int target = lfoTargetParam (choiceIndex (base[pid::lfoTarget (k)], numLfoTargets - 1));
        const float offset = v * 0.5f * base[pid::lfoDepth (k)];

        int slot = 0;
        while (slot < numTargets && targets[slot] != target)
            ++slot;

        if (slot == numTargets)
        {
            targets[numTargets] = target;
            offsets[numTargets++] = 0.0f;
        }

        offsets[slot] += offset;
    }

    for (int t = 0; t < numTargets; ++t)
    {
        const int p = targets[t];

        // No offset, no round trip: a DEPTH of 0 leaves the knob's value bit for bit.
        if (juce::exactlyEqual (offsets[t], 0.0f))
            continue;

        const float x = juce::jlimit (0.0f, 1.0f, toNormalised (p, base[p]) + offsets[t]);
        values[p] = fromNormalised (p, x);
    }
}

} // namespace orvo::velunor
