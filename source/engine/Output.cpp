// The end of each sub-block: the MIXER, the auditioned MAP sound on top of it, the
// limiter with the guard that keeps a broken state from reaching the host, and the
// running take. Each has a loop of its own; only the guard's breakdown reaches across,
// as it stops the audition for the rest of the sub-block.

#include "engine/GrainEngine.h"
#include "params/ParamTable.h"

#include <algorithm>
#include <cmath>

namespace orvo::velunor
{

namespace
{
    constexpr float auditionLevel = 0.8f;
    constexpr double auditionFadeSeconds = 0.015;
    constexpr float takeWakeLevel = 0.004f;        // |left| + |right| that starts an armed take
    constexpr float takePeakFall = 0.99995f;
    constexpr float limiterKnee = 0.89f;
    constexpr float limiterRange = 0.11f;          // knee + range: the ceiling, never passed

    /** Soft ceiling: transparent up to the knee, then a tanh curve that never reaches
        full scale for a finite value (an infinity lands exactly on it). NaN passes, so
        the guard after it can see it. */
    inline float limit (float v) noexcept
    {
        const float magnitude = std::abs (v);
        if (! (magnitude > limiterKnee))
            return v;
        const float shaped = limiterKnee + limiterRange * std::tanh ((magnitude - limiterKnee) / limiterRange);
        return v < 0.0f ? -shaped : shaped;
    }

    /** One frame of an audition sound, linearly interpolated; silence outside it. */
    inline void readAudition (const Sample& sound, double position, float& left, float& right) noexcept
    {
        const auto& buffer = sound.buffer;
        const int size = buffer.getNumSamples();
        const auto i = (std::int64_t) position;

        if (i < 0 || i + 1 >= size)
        {
            left = right = 0.0f;
            return;
        }

        const float f = (float) (position - (double) i);
        const auto stride = (std::int64_t) buffer.getNumChannels();
        const float* l = buffer.frames() + stride * i;
        const float* r = l + stride - 1;   // the left channel again for a mono sound
        left = l[0] + f * (l[stride] - l[0]);
        right = r[0] + f * (r[stride] - r[0]);
    }

    double playbackStep (const Sample& sound, double engineRate) noexcept
    {
        return (sound.sampleRate > 0.0 ? sound.sampleRate : engineRate) / engineRate;
    }
}

//==============================================================================
Mixer::Settings GrainEngine::mixerSettings (const float* values) noexcept
{
    Mixer::Settings settings;
    settings.mix = values[pid::mix];
    settings.dry = isOn (values[pid::dryOn]);
    settings.lowCut = values[pid::lowCut];
    settings.width = values[pid::width];
    settings.volume = values[pid::output];
    return settings;
}

float GrainEngine::writeOutput (const float* values, juce::AudioBuffer<float>& slice, int start, int n) noexcept
{
    playAudition (n);

    mixer.process (mixerSettings (values), dropsL.data(), dropsR.data(), inputL.data(), inputR.data(), mixL.data(),
                   mixR.data(), n);

    float peak = 0.0f;
    const int brokenAt = limitAndGuard (slice, start, n, peak);

    // The breakdown's reset stopped the audition: the take hears silence after it.
    if (brokenAt + 1 < n)
    {
        juce::FloatVectorOperations::clear (auditionL.data() + brokenAt + 1, n - brokenAt - 1);
        juce::FloatVectorOperations::clear (auditionR.data() + brokenAt + 1, n - brokenAt - 1);
    }

    recordTake (n);
    return peak;
}

void GrainEngine::playAudition (int n) noexcept
{
    float* const outL = auditionL.data();
    float* const outR = auditionR.data();

    if (auditionNow == nullptr && auditionOld == nullptr)
    {
        juce::FloatVectorOperations::clear (outL, n);
        juce::FloatVectorOperations::clear (outR, n);
        return;
    }

    const float fadeStep = (float) (1.0 / (auditionFadeSeconds * sampleRate));

    // The sounds can only go away inside the loop, never change, so their steps hold
    // for the whole sub-block.
    const double stepNow = auditionNow != nullptr ? playbackStep (*auditionNow, sampleRate) : 0.0;
    const double stepOld = auditionOld != nullptr ? playbackStep (*auditionOld, sampleRate) : 0.0;

    for (int j = 0; j < n; ++j)
    {
        auditionFade = std::min (1.0f, auditionFade + fadeStep);
        float aL = 0.0f, aR = 0.0f;

        if (auditionNow != nullptr)
        {
            const auto& sound = *auditionNow;
            float l, r;
            readAudition (sound, auditionPos, l, r);
            aL += l * auditionFade;
            aR += r * auditionFade;
            auditionPos += stepNow;
            if (auditionPos >= sound.buffer.getNumSamples())
                auditionNow.reset();     // plays once, never loops
        }

        if (auditionOld != nullptr)
        {
            const auto& sound = *auditionOld;
            float l, r;
            readAudition (sound, auditionOldPos, l, r);
            aL += l * (1.0f - auditionFade);
            aR += r * (1.0f - auditionFade);
            auditionOldPos += stepOld;
            if (auditionFade >= 1.0f || auditionOldPos >= sound.buffer.getNumSamples())
                auditionOld.reset();
        }

        outL[j] = aL;
        outR[j] = aR;
    }
}

int GrainEngine::limitAndGuard (juce::AudioBuffer<float>& slice, int start, int n, float& peak) noexcept
{
    float* const outL = slice.getWritePointer (0, start);
    float* const outR = slice.getNumChannels() > 1 ? slice.getWritePointer (1, start) : nullptr;
    int brokenAt = n;

    for (int j = 0; j < n; ++j)
    {
        float L = 0.0f, R = 0.0f;

        if (brokenAt == n)
        {
            // The audition is played after the mixer, so no mixer control reaches it.
            L = limit (mixL[(size_t) j] + auditionLevel * auditionL[(size_t) j]);
            R = limit (mixR[(size_t) j] + auditionLevel * auditionR[(size_t) j]);

            // A NaN means something in the chain has broken down. Start afresh, once:
            // a reset clears megabytes of lines, and the smoothers it unsets only snap
            // back at the next sub-block, so the rest of this one stays silent.
            if (std::isnan (L) || std::isnan (R))
            {
                reset();
                brokenAt = j;
                L = R = 0.0f;
            }
        }

        if (outR != nullptr)
        {
            outL[j] = L;
            outR[j] = R;
        }
        else
        {
            outL[j] = (L + R) / 2.0f;
        }

        peak = std::max (peak, std::max (std::abs (L), std::abs (R)));
    }

    return brokenAt;
}

void GrainEngine::recordTake (int n) noexcept
{
    // Only the audio thread moves the recorder into and out of states 1 and 2, so one
    // look per sub-block tells whether the take needs any work here.
    const int takeState = recordState.load (std::memory_order_relaxed);
    if (takeState != recordArmed && takeState != recordRunning)
        return;

    const float* const inL = inputL.data();
    const float* const inR = inputR.data();
    float* const takeBufL = takeL.data();
    float* const takeBufR = takeR.data();
    const int takeCapacity = (int) std::min (takeL.size(), takeR.size());

    for (int j = 0; j < n; ++j)
    {
        if (recordState.load (std::memory_order_relaxed) == recordArmed && recordFromInput
            && std::abs (inL[j]) + std::abs (inR[j]) > takeWakeLevel)
            recordState.store (recordRunning, std::memory_order_relaxed);

        if (recordState.load (std::memory_order_relaxed) != recordRunning)
            continue;

        // The take ends when its buffers are full, whatever the frame counter was left
        // at: never write past them.
        const int frame = recordedFrames.load (std::memory_order_relaxed);
        if (frame >= takeCapacity)
        {
            recordState.store (recordFinished, std::memory_order_release);
            continue;
        }

        const float left = recordFromInput ? inL[j] : auditionL[(size_t) j];
        const float right = recordFromInput ? inR[j] : auditionR[(size_t) j];
        takeBufL[frame] = left;
        takeBufR[frame] = right;
        takePeak = std::max (std::max (std::abs (left), std::abs (right)), takePeakFall * takePeak);
        recordedFrames.store (frame + 1, std::memory_order_relaxed);
        if (frame + 1 >= takeCapacity)
            recordState.store (recordFinished, std::memory_order_release);
    }
}

} // namespace orvo::velunor
