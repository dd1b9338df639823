// The built-in sound: eight seconds of drone, swept noise, plucked strings and bells.
// Every number and every draw below is part of the sound: saved songs that use the
// built-in thread come back only as they were if this synthesis never changes.
#include "engine/Lcg48.h"
#include "engine/Sample.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace orvo::velunor
{

namespace
{
constexpr double rate = 48000.0;
constexpr int length = 384000;                        // 8 s
constexpr double twoPi = (double) 6.2831854820251465f; // the single-precision value, on purpose

void addDrone (float* left, float* right)
{
    for (int i = 0; i < length; ++i)
    {
        const double t = i / rate;
        const float a = std::sin ((float) (twoPi * 36.71 * t));
        const float b = std::sin ((float) (twoPi * 55.0 * t + 0.4));
        const float c = std::sin ((float) (twoPi * 73.42 * t + 1.1));
        const float swell = std::sin ((float) (twoPi * 0.125 * t));   // one cycle over the 8 s
        const float v = (0.1f * a + 0.05f * b + 0.025f * c) * (0.55f + 0.45f * swell);
        left[i] += v;
        right[i] += v;
    }
}

// Trapezoidal state-variable filter, band-pass output only.
struct BandPass
{
    float s1 = 0.0f, s2 = 0.0f;

    float process (float in, float g, float k) noexcept
    {
        const float a = 1.0f / (1.0f + g * (g + k));
        const float bp = a * (s1 + g * (in - s2));
        const float lp = s2 + g * bp;
        s1 = 2.0f * bp - s1;
        s2 = 2.0f * lp - s2;
        return bp;
    }
};

void addBreath (float* left, float* right, Lcg48& random)
{
    constexpr float damping = 1.2f;
    constexpr float pi = 3.14159265358979f;
    BandPass filterL, filterR;

    for (int i = 0; i < length; ++i)
    {
        const double t = i / rate;
        const float noiseL = 2.0f * random.next() - 1.0f;
        const float noiseR = 2.0f * random.next() - 1.0f;

        const float centre = 500.0f + 380.0f * std::sin ((float) (twoPi * t / 5.3));
        const float g = std::tan (pi * centre / (float) rate);

        left[i] += 0.05f * filterL.process (noiseL, g, damping);
        right[i] += 0.05f * filterR.process (noiseR, g, damping);
    }
}

void addPlucks (float* left, float* right, Lcg48& random)
{
    static constexpr int notes[] = { 38, 41, 45, 48, 50, 52, 53, 57, 60, 62 };
    constexpr int maxNoteLength = 124800;   // 2.6 s
    constexpr int onsetRamp = 32;           // softens the burst's first click

    std::vector<float> ring;
    double noteTime = 0.05;

    while (noteTime < 7.4)
    {
        const auto pick = (int) (((std::uint64_t) random.nextBits() * 10u) >> 32);
        const double frequency = 440.0 * std::pow (2.0, (notes[pick] - 69) / 12.0);
        const int period = std::max (2, (int) std::lround (rate / frequency));

        ring.resize ((size_t) period);
        for (auto& value : ring)
            value = 2.0f * random.next() - 1.0f;

        const float pan = 0.2f + 0.6f * random.next();
        const float level = 0.22f + 0.18f * random.next();

        const int start = (int) (noteTime * rate);
        const int count = std::min (maxNoteLength, length - start);
        float previous = 0.0f;

        for (int j = 0; j < count; ++j)
        {
            auto& slot = ring[(size_t) (j % period)];
            const float y = slot;
            slot = (previous + y) * 0.5f * 0.996f;   // averaging plus loss: the string decays
            previous = y;

            const float ramp = j < onsetRamp ? (float) j / (float) onsetRamp : 1.0f;
            left[start + j] += (1.0f - pan) * level * y * ramp;
            right[start + j] += pan * level * y * ramp;
        }

        noteTime += 0.32 + 0.55 * random.next();
    }
}

void addBells (float* left, float* right, Lcg48& random)
{
    // Angular frequencies of 1761.99 Hz and 1174.66 Hz, as single-precision values.
    constexpr double high = 11070.90998747349;
    constexpr double low = 7380.606658315659;

    struct Strike { int start, count; };
    static constexpr Strike strikes[] = { { 81600, 86400 }, { 196799, 86400 }, { 302400, 81600 } };

    for (const auto& strike : strikes)
    {
        const double w = random.next() < 0.5f ? low : high;

        for (int j = 0; j < strike.count; ++j)
        {
            const double t = j / rate;
            const auto fundamental = (float) (std::exp (-2.0 * t) * std::sin (w * t));
            const auto second = (float) (0.5 * std::exp (-4.5 * t) * std::sin (2.76 * w * t));
            const auto third = (float) (std::exp (-7.0 * t) * std::sin (5.4 * w * t) / 3.0);
            const float s = fundamental + second + third;

            left[strike.start + j] += 0.05f * s;
            right[strike.start + j] += 0.04f * s;
        }
    }
}

void fadeEdges (float* left, float* right)
{
    constexpr int fade = 960;   // 20 ms; the first and last samples end at exactly zero
    for (int j = 0; j < fade; ++j)
    {
        const float gain = (float) j / (float) fade;
        left[j] *= gain;
        right[j] *= gain;
        left[length - 1 - j] *= gain;
        right[length - 1 - j] *= gain;
    }
}

void normalise (juce::AudioBuffer<float>& buffer)
{
    float peak = 0.0f;
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        peak = std::max (peak, buffer.getMagnitude (ch, 0, buffer.getNumSamples()));

    buffer.applyGain (0.9f / std::max (peak, 0.05f));
}

/** The built-in sound, synthesised. */
Sample synthesise()
{
    Sample sample;
    sample.sampleRate = rate;
    sample.name = "VADOV (FACTORY THREAD)";

    juce::AudioBuffer<float> layers (2, length);
    layers.clear();
    float* left = layers.getWritePointer (0);
    float* right = layers.getWritePointer (1);
    Lcg48 random { 1976 };

    // The layers share one generator, so their order fixes the sound.
    addDrone (left, right);
    addBreath (left, right, random);
    addPlucks (left, right, random);
    addBells (left, right, random);
    fadeEdges (left, right);
    normalise (layers);
    sample.buffer = SoundFrames (layers);

    computeOverview (sample);
    return sample;
}
} // namespace

SamplePtr makeFactoryThread()
{
    // Synthesised once, in the first call, and copied for every caller: a processor
    // starts with it, so each instance would otherwise spend as long synthesising it as
    // the rest of its construction takes several times over. Each call still hands out a
    // sound of its own, as a new synthesis would.
    static const Sample synthesised = synthesise();

    auto sample = std::make_shared<Sample>();
    sample->sampleRate = synthesised.sampleRate;
    sample->name = synthesised.name;
    sample->overview = synthesised.overview;

    const auto& from = synthesised.buffer;
    sample->buffer = SoundFrames (from.getNumChannels(), from.getNumSamples());
    std::copy_n (from.frames(), (size_t) from.getNumChannels() * (size_t) from.getNumSamples(), sample->buffer.frames());
    return sample;
}

} // namespace orvo::velunor
