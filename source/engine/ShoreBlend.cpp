/*
 * Turns up to eight stored parameter sets into one, following a moving position on a line or a
 * square. Sets arrive as normalised values through publish() under a spin lock; takeOver() copies
 * them to the audio side when the generation has changed, and the two blend functions mix whatever
 * pointers they are given. The vaiven functions hold no state: the caller keeps phase and position
 * and passes them in. setDefaultModes() belongs before audio starts, since it builds the range
 * table and chooses how each parameter is mixed.
 */
#include "engine/ShoreBlend.h"

#include <algorithm>
#include <cmath>

namespace orvo::velunor
{

namespace
{
    struct Travels
    {
        Travels()
        {
            const auto& specs = paramSpecs();
            for (size_t k = 0; k < ranges.size(); ++k)
            {
                const auto& spec = specs[k];
                // The interval of 1 makes snapToLegalValue() round switches and choices to whole
                // steps; a 0 to 3 choice at 0.4 converts to 1.2 and lands on 1.
                ranges[k] = spec.kind == ParamSpec::continuous ? travelOf (spec)
                                                               : juce::NormalisableRange<float> (spec.min, spec.max, 1.0f);
            }
        }

        std::array<juce::NormalisableRange<float>, numParams> ranges;
    };

    const Travels& travels()
    {
        static const Travels t;
        return t;
    }

    // Expects e within 0..1, so callers clamp first. The slope is zero at both ends, so a crossing
    // starts and stops without a jerk; 0.25 gives about 0.156.
    float smoothStep (float e) noexcept { return e * e * (3.0f - 2.0f * e); }

    constexpr float twoPi = juce::MathConstants<float>::twoPi;
}

float toNormalised (int index, float plain) noexcept
{
    return travels().ranges[(size_t) index].convertTo0to1 (plain);
}

float fromNormalised (int index, float normalised) noexcept
{
    // The way back ends on a legal value, as it does for the host parameter: switches
    // and choices land on their nearer whole step, everything stays within its travel.
    const auto& range = travels().ranges[(size_t) index];
    return range.snapToLegalValue (range.convertFrom0to1 (normalised));
}

//==============================================================================
namespace vaiven
{
    double tideBeats (float choice) noexcept
    {
        static constexpr double beats[] = { 1, 2, 4, 8, 16, 32, 64, 128, 256 };
        // The 8 is the table's last index and has to change together with the table's length.
        return beats[choiceIndex (choice, 8)];
    }

    double crossingBeats (float choice) noexcept
    {
        static constexpr double beats[] = { 0, 0.25, 1, 2, 4, 8, 16, 32, 64 };
        // The first entry is zero beats, so code that divides by the result has to treat that
        // choice apart.
        return beats[choiceIndex (choice, 8)];
    }

    int routeLength (float choice) noexcept
    {
        return choiceIndex (choice, 6) + 2;
    }

    float tideFerry (int shape, float phase, int n) noexcept
    {
        // At least two shores keeps legs at 1 or more, so the divisions below are never by zero.
        n = juce::jlimit (2, ShoreBlend::numShores, n);
        const float legs = (float) (n - 1);

        switch (shape)
        {
            case ramp:
                return phase;

            case step:
                // The phase is cut into n equal slots: with n = 4, phase 0.6 gives slot 2 and
                // position 2/3. The cap keeps phase 1 on the last shore.
                return (float) juce::jmin ((int) ((float) n * phase), n - 1) / legs;

            case hold:
            {
                // Out and back; each leg waits at its shore for the first half and
                // crosses smoothly in the second.
                const float x = std::abs (2.0f * phase - 1.0f);
                // Phase 0 gives t = 0 and phase 0.5 gives t = legs. With n = 3, phase 0.2 gives t
                // = 0.8, e = 0.6 and a position of 0.324.
                const float t = (1.0f - x) * legs;
                // At the turning point t equals legs; the cap keeps i on the last leg, where e
                // reaches 1 and lands exactly on the last shore.
                const int i = juce::jmin ((int) std::floor (t), n - 2);
                const float e = juce::jlimit (0.0f, 1.0f, ((t - (float) i) - 0.5f) * 2.0f);
                return ((float) i + smoothStep (e)) / legs;
            }

            case sine:
            default:
                return 0.5f - 0.5f * std::cos (twoPi * phase);
        }
    }

    float glide (float value, float target, float stepSize) noexcept
    {
        // Clamping against the target prevents overshoot, so the value comes to rest on it instead
        // of swinging around it.
        return target > value ? juce::jmin (value + stepSize, target)
                              : juce::jmax (value - stepSize, target);
    }

    // Only the sine and ramp shapes move around the target; step and hold visit the corners
    // whatever the target is.
    void tidePuck (int shape, float phase, float targetX, float targetY, float& x, float& y) noexcept
    {
        // The circuit of the corners: A, B, D, C.
        static constexpr float cornerX[] = { 0.0f, 1.0f, 1.0f, 0.0f };
        static constexpr float cornerY[] = { 0.0f, 0.0f, 1.0f, 1.0f };

        // Held in so the circle and the figure 8 always fit on the square.
        const float cx = juce::jlimit (0.3f, 0.7f, targetX);
        const float cy = juce::jlimit (0.3f, 0.7f, targetY);

        switch (shape)
        {
            case ramp:
                x = cx + 0.3f * std::sin (twoPi * phase);
                // Twice the frequency of x makes y complete two swings per tide, which draws the
                // figure 8.
                y = cy + 0.18f * std::sin (2.0f * twoPi * phase);
                break;

            case step:
            {
                const int k = juce::jlimit (0, 3, (int) (4.0f * phase));
                x = cornerX[k];
                y = cornerY[k];
                break;
            }

            case hold:
            {
                const int k = juce::jlimit (0, 3, (int) (4.0f * phase));
                const int next = (k + 1) % 4;
                // Each quarter of the phase waits, then crosses: phase 0.2 gives k = 0 and e =
                // 0.648, so the puck is at (0.648, 0) on the way from A to B.
                const float e = smoothStep (juce::jlimit (0.0f, 1.0f, ((4.0f * phase - (float) k) - 0.5f) * 2.0f));
                x = cornerX[k] + e * (cornerX[next] - cornerX[k]);
                y = cornerY[k] + e * (cornerY[next] - cornerY[k]);
                break;
            }

            case sine:
            default:
                x = cx + 0.3f * std::cos (twoPi * phase);
                y = cy + 0.3f * std::sin (twoPi * phase);
                break;
        }

        x = juce::jlimit (0.0f, 1.0f, x);
        y = juce::jlimit (0.0f, 1.0f, y);
    }

    void glidePuck (float& x, float& y, float targetX, float targetY, float stepSize) noexcept
    {
        const float dx = targetX - x, dy = targetY - y;
        const float distance = std::sqrt (dx * dx + dy * dy);

        // With a step of zero or more this also catches a distance of zero, which would otherwise
        // divide by zero below.
        if (stepSize >= distance)
        {
            x = targetX;
            y = targetY;
            return;
        }

        // One factor for both axes keeps the path straight: an offset of (0.3, 0.4) with step 0.1
        // moves by (0.06, 0.08).
        x += dx * (stepSize / distance);
        y += dy * (stepSize / distance);
    }
}

//==============================================================================
ShoreBlend::ShoreBlend()
    : modes ((size_t) numParams, (int) blend)
{
    // Full size from the start, so the copies in publish() and takeOver() never allocate.
    for (auto& v : published)   v.assign ((size_t) numParams, 0.0f);
    for (auto& v : audioShores) v.assign ((size_t) numParams, 0.0f);
}

void ShoreBlend::setDefaultModes()
{
    const auto& specs = paramSpecs();
    travels();   // built here, on the message thread, never first on the audio thread

    for (int k = 0; k < numParams; ++k)
    {
        const bool continuous = specs[(size_t) k].kind == ParamSpec::continuous;
        // keptFromVaiven() outranks the kind, so even a continuous parameter can stay with the
        // knobs.
        modes[(size_t) k] = keptFromVaiven (k) ? keep : (continuous ? blend : nearest);
    }
}

//==============================================================================
void ShoreBlend::publish (int index, const float* normalised)
{
    // A non-null pointer must lead to numParams values, since that many are copied.
    if (index <= 0 || index >= numShores || normalised == nullptr)
        return;

    const juce::SpinLock::ScopedLockType sl (lock);
    std::copy (normalised, normalised + numParams, published[(size_t) index].begin());
    present[(size_t) index] = true;
    ++generation;
}

void ShoreBlend::withdraw (int index)
{
    if (index <= 0 || index >= numShores)
        return;

    const juce::SpinLock::ScopedLockType sl (lock);
    // The old values stay in place; the raised generation makes the audio side pick up the cleared
    // flag.
    present[(size_t) index] = false;
    ++generation;
}

bool ShoreBlend::takeOver() noexcept
{
    const juce::SpinLock::ScopedTryLockType sl (lock);

    // The generation is read only once the lock is held. A failed try leaves consumedGeneration
    // alone, so a later call still sees the change; several changes in between are taken over in
    // one go.
    if (! sl.isLocked() || generation == consumedGeneration)
        return false;

    for (size_t i = 1; i < (size_t) numShores; ++i)
    {
        audioPresent[i] = present[i];
        if (present[i])
            std::copy (published[i].begin(), published[i].end(), audioShores[i].begin());
    }

    consumedGeneration = generation;
    return true;
}

//==============================================================================
void ShoreBlend::blendCorners (const float* knobs, const float* const corners[4], float x, float y, float* out) const noexcept
{
    x = juce::jlimit (0.0f, 1.0f, x);
    y = juce::jlimit (0.0f, 1.0f, y);

    // The weights sum to 1: x = 0.25, y = 0.5 gives 0.375, 0.125, 0.375, 0.125.
    const float w[4] = { (1.0f - x) * (1.0f - y), x * (1.0f - y), (1.0f - x) * y, x * y };

    const float* c[4];
    for (int i = 0; i < 4; ++i)
        c[i] = corners[i] != nullptr ? corners[i] : knobs;

    // Ties go to the earlier corner, so the centre of the square picks A.
    int near = 0;
    if (w[1] > w[0])                    near = 1;
    if (w[2] > std::max (w[0], w[1]))   near = 2;
    if (w[3] > w[near])                 near = 3;

    const float* nearCorner = c[near];

    for (int k = 0; k < numParams; ++k)
    {
        switch (modes[(size_t) k])
        {
            // Each pass reads only index k before writing it, so out may be the same array as
            // knobs.
            case blend:    out[k] = w[0] * c[0][k] + w[1] * c[1][k] + w[2] * c[2][k] + w[3] * c[3][k]; break;
            case nearest:  out[k] = nearCorner[k]; break;
            default:       out[k] = knobs[k]; break;
        }
    }
}

void ShoreBlend::blendLine (const float* knobs, const float* const* route, int n, float position, float* out) const noexcept
{
    n = juce::jlimit (2, numShores, n);

    const float p = juce::jlimit (0.0f, 1.0f, position);
    const float t = p * (float) (n - 1);
    // Stopping at n - 2 keeps route[i + 1] inside the route; position 1 then gives f = 1 on the
    // last leg.
    const int i = juce::jlimit (0, n - 2, (int) std::floor (t));
    const float f = juce::jlimit (0.0f, 1.0f, t - (float) i);

    const float* a = route[i] != nullptr ? route[i] : knobs;
    const float* b = route[i + 1] != nullptr ? route[i + 1] : knobs;
    // A tie goes to the later shore: n = 4 at position 0.5 gives t = 1.5, f = 0.5 and picks
    // route[2].
    const float* nearer = f < 0.5f ? a : b;

    for (int k = 0; k < numParams; ++k)
    {
        switch (modes[(size_t) k])
        {
            case blend:    out[k] = a[k] + (b[k] - a[k]) * f; break;
            case nearest:  out[k] = nearer[k]; break;
            default:       out[k] = knobs[k]; break;
        }
    }
}

} // namespace orvo::velunor
