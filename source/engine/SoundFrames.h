#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdlib>
#include <memory>

namespace orvo::velunor
{

/** A sound's samples, one or two channels, stored frame after frame: a stereo sound
    keeps each left sample beside its right one. A drop reads both channels of the same
    stretch, so it then walks one stream of memory instead of two; with a couple of
    hundred drops at once, that halves the streams the memory system has to follow.

    Reads and writes name a channel and a sample, as with an audio buffer; frames()
    gives the interleaved block itself for the loops that walk it. */
class SoundFrames
{
public:
    SoundFrames() = default;

    /** `channels` (1 or 2) channels of `length` samples, all zero. */
    SoundFrames (int channels, int length);

    /** The same samples as a planar buffer of 1 or 2 channels (more are not kept). */
    explicit SoundFrames (const juce::AudioBuffer<float>& planar);

    /** The samples move; what they moved from is empty. */
    SoundFrames (SoundFrames&& other) noexcept;
    SoundFrames& operator= (SoundFrames&& other) noexcept;

    /** Resizes to `channels` (1 or 2) channels of `length` samples, all zero. */
    void setSize (int channels, int length);

    void clear() noexcept;

    int getNumChannels() const noexcept { return numChannels; }
    int getNumSamples() const noexcept { return numSamples; }

    float getSample (int channel, int index) const noexcept { return data[(size_t) index * (size_t) numChannels + (size_t) channel]; }
    void setSample (int channel, int index, float value) noexcept { data[(size_t) index * (size_t) numChannels + (size_t) channel] = value; }

    /** The samples, getNumChannels() floats per frame. */
    const float* frames() const noexcept { return data.get(); }
    float* frames() noexcept { return data.get(); }

    /** A planar copy, for code that hands channels to the framework. */
    juce::AudioBuffer<float> toPlanar() const;

private:
    struct Release
    {
        void operator() (float* p) const noexcept { std::free (p); }
    };

    /** Room for the samples, uninitialised. */
    void allocate (int channels, int length);

    std::unique_ptr<float[], Release> data;
    int numChannels = 0;
    int numSamples = 0;

    JUCE_DECLARE_NON_COPYABLE (SoundFrames)
};

} // namespace orvo::velunor
