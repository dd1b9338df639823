#include "engine/Sample.h"
#include "soundfiles/SoundFileReader.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace orvo::velunor
{

namespace
{
constexpr double maximumSeconds = 120.0;   // longer files load their first two minutes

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
    SoundFileReader source (file, formats);
    const auto* reader = source.get();
    if (reader == nullptr)
        return {};

    const double rate = reader->sampleRate;
    auto audio = source.readStart (reader->numChannels >= 2 ? 2 : 1, (juce::int64) (rate * maximumSeconds));
    if (! audio)
        return {};

    zeroNonFinite (*audio);
    auto sample = std::make_shared<Sample>();
    sample->buffer = SoundFrames (*audio);
    audio.reset();   // the planar copy goes before the overview walks the frames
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
            const float* data = sample.buffer.frames() + ch;
            for (auto i = start; i < end; ++i)
                peak = std::max (peak, std::abs (data[i * channels]));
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
