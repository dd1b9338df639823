/*
 * Filters, widens, blends and scales a block of drops sample by sample. The filter memory and
 * three smoothed controls carry over between process calls, so splitting a block leaves no seam.
 * prepare and clear unset them, and isAtRest inspects them without moving anything.
 */
#include "engine/Mixer.h"

#include <juce_core/juce_core.h>

#include <cmath>

namespace orvo::velunor
{

namespace
{
    constexpr float smoothing = 0.002f;            // per sample, for MIX, VOLUME and WIDTH
}

void Mixer::prepare (double rate) noexcept
{
    sampleRate = rate;
    clear();
}

void Mixer::clear() noexcept
{
    lowCutState[0] = lowCutState[1] = 0.0f;
    mixSmoothed = volumeSmoothed = widthSmoothed = -1.0f;
}

float Mixer::gainOf (const Settings& settings) noexcept
{
    // 0 dB gives 1 and -20 dB gives 0.1; the cutoff makes the bottom an exact zero, where the
    // formula would leave 0.00001.
    return settings.volume > -100.0f ? std::pow (10.0f, settings.volume / 20.0f) : 0.0f;
}

bool Mixer::isAtRest (const Settings& settings) const noexcept
{
    if (mixSmoothed < 0.0f)
        return true;   // unset: the next call starts at the knobs

    // Rounding can stall a glide just short of its target, so this asks whether another step would
    // still move the value, not whether it has arrived.
    auto still = [] (float now, float target) { return juce::exactlyEqual (now + smoothing * (target - now), now); };
    return juce::exactlyEqual (lowCutState[0], 0.0f) && juce::exactlyEqual (lowCutState[1], 0.0f)
        && still (mixSmoothed, settings.mix) && still (volumeSmoothed, gainOf (settings))
        && still (widthSmoothed, settings.width);
}

void Mixer::process (const Settings& settings, const float* dropsL, const float* dropsR,
                     const float* inL, const float* inR, float* outL, float* outR, int n) noexcept
{
    const float mix = settings.mix;
    const float width = settings.width;
    const float gain = gainOf (settings);
    const float alpha = std::exp (-2.0f * juce::MathConstants<float>::pi * settings.lowCut / (float) sampleRate);

    // Unset after construction or a clear: start at the knobs instead of gliding there.
    if (mixSmoothed < 0.0f)
    {
        // MIX alone marks the unset state, so all three must be set together.
        mixSmoothed = mix;
        volumeSmoothed = gain;
        widthSmoothed = width;
    }

    float mixNow = mixSmoothed, volumeNow = volumeSmoothed, widthNow = widthSmoothed;
    float cutStateL = lowCutState[0], cutStateR = lowCutState[1];

    for (int j = 0; j < n; ++j)
    {
        mixNow += smoothing * (mix - mixNow);
        volumeNow += smoothing * (gain - volumeNow);
        widthNow += smoothing * (width - widthNow);

        // LOW CUT: a one-pole high-pass, the drops less their low-passed selves.
        const float sL = dropsL[j];
        const float sR = dropsR[j];
        cutStateL = sL + (cutStateL - sL) * alpha;
        cutStateR = sR + (cutStateR - sR) * alpha;
        const float cutL = sL - cutStateL;
        const float cutR = sR - cutStateR;

        const float mid = (cutL + cutR) / 2.0f;
        // Width 0 gives mono, 1 changes nothing; at 2, a left-only 1.0 becomes 1.5 and -0.5.
        const float side = (cutL - cutR) / 2.0f * widthNow;
        float L = mid + side;
        float R = mid - side;

        L *= mixNow;
        R *= mixNow;
        if (settings.dry)
        {
            // The input joins after LOW CUT and WIDTH, so only MIX and VOLUME shape it.
            L += (1.0f - mixNow) * inL[j];
            R += (1.0f - mixNow) * inR[j];
        }

        outL[j] = L * volumeNow;
        outR[j] = R * volumeNow;
    }

    mixSmoothed = mixNow;
    volumeSmoothed = volumeNow;
    widthSmoothed = widthNow;
    lowCutState[0] = cutStateL;
    lowCutState[1] = cutStateR;
}

} // namespace orvo::velunor
