#include "engine/Sample.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace orvo::velunor
{

namespace
{
constexpr int minimumLength = 64;          // shorter files are clicks, not sounds
constexpr double maximumSeconds = 120.0;   // longer files load their first two minutes

// Headers are untrusted: a rate outside this range is damage, not a sound, and a
// huge bogus rate would otherwise blow up the two-minute frame cap.
constexpr double lowestRate = 1000.0;
constexpr double highestRate = 768000.0;

void zeroNonFinite (juce::AudioBuffer<float>& buffer)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        auto* data = buffer.getWritePointer (ch);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (data[i]))
                data[i] = 0.0f;
    }
}

SamplePtr decode (const juce::File& file, juce::AudioFormatManager& formats)
{
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr)
        return {};

    const double rate = reader->sampleRate;
    if (! std::isfinite (rate) || rate < lowestRate || rate > highestRate)
        return {};

    if (reader->numChannels < 1 || reader->lengthInSamples < minimumLength)
        return {};

    // Clamp before allocating so that a lying length field cannot ask for gigabytes.
    const auto cap = (juce::int64) (rate * maximumSeconds);
    const int length = (int) std::min (reader->lengthInSamples, cap);
    const int channels = reader->numChannels >= 2 ? 2 : 1;

    auto sample = std::make_shared<Sample>();
    sample->buffer.setSize (channels, length);

    if (! reader->read (sample->buffer.getArrayOfWritePointers(), channels, 0, length))
        return {};

    zeroNonFinite (sample->buffer);
    sample->sampleRate = rate;
    sample->name = file.getFileNameWithoutExtension();
    sample->path = file.getFullPathName();
    computeOverview (*sample);
    return sample;
}
} // namespace

void computeOverview (Sample& sample)
{
    auto& overview = sample.overview;
    overview.fill (0.0f);

    const auto n = (std::int64_t) sample.buffer.getNumSamples();
    if (n == 0)
        return;

    const int channels = sample.buffer.getNumChannels();
    float overall = 0.0f;

    for (int bin = 0; bin < Sample::overviewSize; ++bin)
    {
        // Short sounds repeat samples across bins rather than leave a bin empty.
        const auto start = ((std::int64_t) bin * n) / Sample::overviewSize;
        const auto end = std::min (n, std::max (start + 1, ((std::int64_t) bin + 1) * n / Sample::overviewSize));

        float peak = 0.0f;
        for (int ch = 0; ch < channels; ++ch)
        {
            const float* data = sample.buffer.getReadPointer (ch);
            for (auto i = start; i < end; ++i)
                peak = std::max (peak, std::abs (data[i]));
        }

        overview[(size_t) bin] = peak;
        overall = std::max (overall, peak);
    }

    // The loudest bin reads 1 whatever the level; the floor keeps silence at zero.
    overall = std::max (overall, 1.0e-6f);
    for (auto& value : overview)
        value /= overall;
}

SamplePtr loadSample (const juce::File& file, juce::AudioFormatManager& formats)
{
    // Callers treat an empty result as "could not use this file"; nothing may escape,
    // neither an allocation failure for a long file nor a throwing third-party decoder.
    try
    {
        return decode (file, formats);
    }
    catch (...)
    {
        return {};
    }
}

} // namespace orvo::velunor
