#include "engine/Color.h"
#include "engine/EffectMath.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

namespace orvo::velunor
{

namespace
{
    // TONE's range, Hz.
    constexpr float toneLowest = 200.0f;
    constexpr float toneHighest = 20000.0f;
}

void Color::prepare (double rate) noexcept
{
    sampleRate = rate;
    clear();
}

void Color::clear() noexcept
{
    for (int c = 0; c < 2; ++c)
        filterL[c] = filterR[c] = 0.0f;
    heldL = heldR = holdCounter = 0.0f;
    toneSmoothed = -1.0f;
}

float Color::glideOver (int n) const noexcept
{
    // A 20 ms glide stepped once per call. Coefficients that depend on the rate are
    // worked out in double and applied in single precision.
    return (float) fx::glideStep ((double) n, 0.02, sampleRate);
}

float Color::holdOf (float bits) noexcept
{
    return 1.0f + 14.0f * bits * bits;
}

bool Color::isAtRest (const Settings& settings, int n) const noexcept
{
    if (toneSmoothed < 0.0f)
        return true;   // unset: the next call starts at the knobs, with a silent filter

    // A glide that stands still over the longest call stands still over any shorter one.
    const float glide = glideOver (n);
    auto still = [glide] (float now, float target) { return juce::exactlyEqual (now + (target - now) * glide, now); };
    if (! still (toneSmoothed, settings.tone) || ! still (resonanceSmoothed, settings.resonance)
        || ! still (driveSmoothed, settings.drive) || ! still (bitsSmoothed, settings.bits))
        return false;

    if (! settings.on)
        return true;   // the glides are all that runs

    for (const float state : { filterL[0], filterL[1], filterR[0], filterR[1] })
        if (! juce::exactlyEqual (state, 0.0f))
            return false;

    // The hold counter runs on every sample; only a hold of one sample leaves it where it is.
    const float hold = holdOf (std::clamp (bitsSmoothed, 0.0f, 1.0f));
    float counter = holdCounter + 1.0f;
    if (counter >= hold)
        counter -= hold;
    if (! juce::exactlyEqual (counter, holdCounter))
        return false;

    const bool reduced = bitsSmoothed > 0.001f;
    return ! reduced || (juce::exactlyEqual (heldL, 0.0f) && juce::exactlyEqual (heldR, 0.0f));
}

void Color::process (const Settings& settings, float* left, float* right, int n) noexcept
{
    if (n <= 0)
        return;

    // After a clear the smoothers start at the knobs rather than gliding in from
    // wherever they were.
    if (toneSmoothed < 0.0f)
    {
        toneSmoothed = settings.tone;
        resonanceSmoothed = settings.resonance;
        driveSmoothed = settings.drive;
        bitsSmoothed = settings.bits;
    }

    const float glide = glideOver (n);
    toneSmoothed += (settings.tone - toneSmoothed) * glide;
    resonanceSmoothed += (settings.resonance - resonanceSmoothed) * glide;
    driveSmoothed += (settings.drive - driveSmoothed) * glide;
    bitsSmoothed += (settings.bits - bitsSmoothed) * glide;

    if (! settings.on)
        return;

    // The knobs' own ranges bound these; holding them there keeps the filter stable
    // whatever a damaged value might carry.
    const float toneHz = std::clamp (toneSmoothed, toneLowest, toneHighest);
    const float res = std::clamp (resonanceSmoothed, 0.0f, 1.0f);
    const float drv = std::clamp (driveSmoothed, 0.0f, 1.0f);
    const float bts = std::clamp (bitsSmoothed, 0.0f, 1.0f);

    // State-variable low-pass with trapezoidal integrators (zero-delay feedback). Its
    // cutoff stays below 0.45 of the rate, short of where the prewarping runs away.
    const double cutoff = std::min ((double) toneHz, 0.45 * sampleRate);
    const float g = (float) std::tan (juce::MathConstants<double>::pi * cutoff / sampleRate);
    const float k = 2.0f - 1.85f * res;
    const float a1 = 1.0f / (1.0f + g * (g + k));

    const bool driven = driveSmoothed > 0.001f;
    const float driveGain = 1.0f + 7.0f * drv;
    const float driveNorm = 0.5f / std::tanh (0.5f * driveGain);   // 0.5 in, 0.5 out

    const bool reduced = bitsSmoothed > 0.001f;
    const float levels = std::exp2 (16.0f - 12.5f * bts);
    const float hold = holdOf (bts);

    float l1 = filterL[0], l2 = filterL[1];
    float r1 = filterR[0], r2 = filterR[1];
    float hl = heldL, hr = heldR;
    float counter = holdCounter;

    auto lowPass = [g, a1] (float x, float& s1, float& s2) noexcept
    {
        const float band = (s1 + g * (x - s2)) * a1;
        const float low = s2 + g * band;
        s1 = 2.0f * band - s1;
        s2 = 2.0f * low - s2;
        return low;
    };

    for (int j = 0; j < n; ++j)
    {
        // A fractional hold alternates between its neighbouring whole lengths; the
        // counter is shared, so both channels take their samples together.
        counter += 1.0f;
        const bool take = counter >= hold;
        if (take)
            counter -= hold;

        float xl = left[j];
        float xr = right[j];

        if (driven)
        {
            xl = std::tanh (xl * driveGain) * driveNorm;
            xr = std::tanh (xr * driveGain) * driveNorm;
        }

        // The filter runs on every sample, held or not.
        float yl = lowPass (xl, l1, l2);
        float yr = lowPass (xr, r1, r2);

        if (reduced)
        {
            if (take)
            {
                hl = std::round (yl * levels) / levels;
                hr = std::round (yr * levels) / levels;
            }
            yl = hl;
            yr = hr;
        }

        left[j] = yl;
        right[j] = yr;
    }

    // Flushing the integrators keeps a silent tail out of the subnormal range.
    filterL[0] = fx::flush (l1);
    filterL[1] = fx::flush (l2);
    filterR[0] = fx::flush (r1);
    filterR[1] = fx::flush (r2);
    heldL = hl;
    heldR = hr;
    holdCounter = counter;
}

} // namespace orvo::velunor
