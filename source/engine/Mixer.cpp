// The end of the chain in each sub-block: the effects' wet sum folded into the drops,
// the MIXER (LOW CUT, WIDTH, MIX, DRY, VOLUME), the auditioned MAP sound, the running
// take, the limiter and the guard that keeps a broken state from reaching the host.

#include "engine/GrainEngine.h"
#include "params/ParamTable.h"

#include <algorithm>
#include <cmath>

namespace orvo::velunor
{

namespace
{
    constexpr float smoothing = 0.002f;            // per sample, for MIX, VOLUME and WIDTH
    constexpr float auditionLevel = 0.8f;
    constexpr double auditionFadeSeconds = 0.015;
    constexpr float takeWakeLevel = 0.004f;        // |left| + |right| that starts an armed take
    constexpr float takePeakFall = 0.99995f;
    constexpr float limiterKnee = 0.89f;
    constexpr float limiterRange = 0.11f;          // knee + range: the ceiling, never passed

    bool isOn (float value) noexcept { return value >= 0.5f; }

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
        const float* l = buffer.getReadPointer (0);
        const float* r = buffer.getReadPointer (std::min (buffer.getNumChannels() - 1, 1));
        left = l[i] + f * (l[i + 1] - l[i]);
        right = r[i] + f * (r[i + 1] - r[i]);
    }

    double playbackStep (const Sample& sound, double engineRate) noexcept
    {
        return (sound.sampleRate > 0.0 ? sound.sampleRate : engineRate) / engineRate;
    }
}

//==============================================================================
void GrainEngine::runEffects (const float* values, int n) noexcept
{
    const bool echoOn = isOn (values[pid::echoOn]);
    const bool spaceOn = isOn (values[pid::spaceOn]);

    switchEcho (values);
    switchSpace (values);

    // With both off the wet pair is left alone: it may hold whatever it last held.
    if (! echoOn && ! spaceOn)
        return;

    juce::FloatVectorOperations::clear (wetL.data(), n);
    juce::FloatVectorOperations::clear (wetR.data(), n);

    if (echoOn)
        runEcho (values, schedule.bpm, n);
    if (spaceOn)
        runSpace (values, n);

    juce::FloatVectorOperations::add (dropsL.data(), wetL.data(), n);
    juce::FloatVectorOperations::add (dropsR.data(), wetR.data(), n);
}

//==============================================================================
float GrainEngine::writeOutput (const float* values, juce::AudioBuffer<float>& slice, int start, int n) noexcept
{
    const float mix = values[pid::mix];
    const bool dry = isOn (values[pid::dryOn]);
    const float width = values[pid::width];
    const float volume = values[pid::output];
    const float gain = volume > -100.0f ? std::pow (10.0f, volume / 20.0f) : 0.0f;
    const float alpha = std::exp (-2.0f * juce::MathConstants<float>::pi * values[pid::lowCut] / (float) sampleRate);

    // Unset after construction or a reset: start at the knobs instead of gliding there.
    if (mixSmoothed < 0.0f)
    {
        mixSmoothed = mix;
        volumeSmoothed = gain;
        widthSmoothed = width;
    }

    const float* const dL = dropsL.data();
    const float* const dR = dropsR.data();
    const float* const inL = inputL.data();
    const float* const inR = inputR.data();
    float* const takeBufL = takeL.data();
    float* const takeBufR = takeR.data();
    const int takeCapacity = (int) std::min (takeL.size(), takeR.size());

    float* const outL = slice.getWritePointer (0, start);
    float* const outR = slice.getNumChannels() > 1 ? slice.getWritePointer (1, start) : nullptr;

    const bool auditioning = auditionNow != nullptr || auditionOld != nullptr;
    const float fadeStep = (float) (1.0 / (auditionFadeSeconds * sampleRate));

    // The sounds can only go away inside the loop, never change, so their steps hold
    // for the whole sub-block.
    const double stepNow = auditionNow != nullptr ? playbackStep (*auditionNow, sampleRate) : 0.0;
    const double stepOld = auditionOld != nullptr ? playbackStep (*auditionOld, sampleRate) : 0.0;

    // Only the audio thread moves the recorder into and out of states 1 and 2, so one
    // look per sub-block tells whether the take needs any work here.
    const int takeState = recordState.load (std::memory_order_relaxed);
    const bool taking = takeState == recordArmed || takeState == recordRunning;

    bool broken = false;
    float peak = 0.0f;

    for (int j = 0; j < n; ++j)
    {
        // Audition: played after the mixer, so no mixer control reaches it.
        float aL = 0.0f, aR = 0.0f;
        if (auditioning && ! broken)
        {
            auditionFade = std::min (1.0f, auditionFade + fadeStep);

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
        }

        float L = 0.0f, R = 0.0f;
        if (! broken)
        {
            mixSmoothed += smoothing * (mix - mixSmoothed);
            volumeSmoothed += smoothing * (gain - volumeSmoothed);
            widthSmoothed += smoothing * (width - widthSmoothed);

            const float sL = dL[j];
            const float sR = dR[j];
            lowCutState[0] = sL + (lowCutState[0] - sL) * alpha;
            lowCutState[1] = sR + (lowCutState[1] - sR) * alpha;
            const float cutL = sL - lowCutState[0];
            const float cutR = sR - lowCutState[1];

            const float mid = (cutL + cutR) / 2.0f;
            const float side = (cutL - cutR) / 2.0f * widthSmoothed;
            L = mid + side;
            R = mid - side;

            L *= mixSmoothed;
            R *= mixSmoothed;
            if (dry)
            {
                L += (1.0f - mixSmoothed) * inL[j];
                R += (1.0f - mixSmoothed) * inR[j];
            }

            L *= volumeSmoothed;
            R *= volumeSmoothed;

            L += auditionLevel * aL;
            R += auditionLevel * aR;
        }

        if (taking)
        {
            if (recordState.load (std::memory_order_relaxed) == recordArmed && recordFromInput
                && std::abs (inL[j]) + std::abs (inR[j]) > takeWakeLevel)
                recordState.store (recordRunning, std::memory_order_relaxed);

            if (recordState.load (std::memory_order_relaxed) == recordRunning)
            {
                // The take ends when its buffers are full, whatever the frame counter
                // was left at: never write past them.
                const int frame = recordedFrames.load (std::memory_order_relaxed);
                if (frame >= takeCapacity)
                {
                    recordState.store (recordFinished, std::memory_order_release);
                }
                else
                {
                    const float left = recordFromInput ? inL[j] : aL;
                    const float right = recordFromInput ? inR[j] : aR;
                    takeBufL[frame] = left;
                    takeBufR[frame] = right;
                    takePeak = std::max (std::max (std::abs (left), std::abs (right)), takePeakFall * takePeak);
                    recordedFrames.store (frame + 1, std::memory_order_relaxed);
                    if (frame + 1 >= takeCapacity)
                        recordState.store (recordFinished, std::memory_order_release);
                }
            }
        }

        if (! broken)
        {
            L = limit (L);
            R = limit (R);

            // A NaN means something in the chain has broken down. Start afresh, once:
            // a reset clears megabytes of lines, and the smoothers it unsets only snap
            // back at the next sub-block, so the rest of this one stays silent.
            if (std::isnan (L) || std::isnan (R))
            {
                reset();
                broken = true;
            }
        }

        if (broken)
            L = R = 0.0f;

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

    return peak;
}

} // namespace orvo::velunor
