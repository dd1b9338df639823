#include "engine/SoundFrames.h"

#include <algorithm>
#include <new>
#include <utility>

#if JUCE_LINUX
 #include <sys/mman.h>
#endif

namespace orvo::velunor
{

SoundFrames::SoundFrames (int channels, int length)
{
    setSize (channels, length);
}

SoundFrames::SoundFrames (const juce::AudioBuffer<float>& planar)
{
    // Written once, in order: a long sound is touched by this copy alone.
    allocate (planar.getNumChannels(), planar.getNumChannels() > 0 ? planar.getNumSamples() : 0);
    if (numSamples == 0)
        return;

    if (numChannels == 1)
    {
        std::copy_n (planar.getReadPointer (0), numSamples, data.get());
        return;
    }

    const float* left = planar.getReadPointer (0);
    const float* right = planar.getReadPointer (1);
    float* out = data.get();
    for (int i = 0; i < numSamples; ++i)
    {
        out[2 * i] = left[i];
        out[2 * i + 1] = right[i];
    }
}

SoundFrames::SoundFrames (SoundFrames&& other) noexcept
    : data (std::move (other.data)),
      numChannels (std::exchange (other.numChannels, 0)),
      numSamples (std::exchange (other.numSamples, 0))
{
}

SoundFrames& SoundFrames::operator= (SoundFrames&& other) noexcept
{
    data = std::move (other.data);
    numChannels = std::exchange (other.numChannels, 0);
    numSamples = std::exchange (other.numSamples, 0);
    return *this;
}

void SoundFrames::setSize (int channels, int length)
{
    allocate (channels, length);
    clear();
}

void SoundFrames::allocate (int channels, int length)
{
    numChannels = std::clamp (channels, 1, 2);
    numSamples = std::max (length, 0);
    const auto bytes = std::max ((size_t) numChannels * (size_t) numSamples * sizeof (float), sizeof (float));

    // A long sound lies in pages of 2 MB where the system has them. Hundreds of drops
    // read short runs all over up to five such sounds, so with small pages nearly every
    // run also waits for its page's address translation.
    constexpr size_t hugePage = (size_t) 2 << 20;
    data.reset();
    if (bytes >= hugePage)
    {
        const auto rounded = (bytes + hugePage - 1) / hugePage * hugePage;
        data.reset (static_cast<float*> (std::aligned_alloc (hugePage, rounded)));
       #if JUCE_LINUX
        if (data != nullptr)
            madvise (data.get(), rounded, MADV_HUGEPAGE);
       #endif
    }
    if (data == nullptr)
        data.reset (static_cast<float*> (std::malloc (bytes)));
    if (data == nullptr)
        throw std::bad_alloc();
}

void SoundFrames::clear() noexcept
{
    std::fill_n (data.get(), (size_t) numChannels * (size_t) numSamples, 0.0f);
}

juce::AudioBuffer<float> SoundFrames::toPlanar() const
{
    juce::AudioBuffer<float> planar (std::max (numChannels, 1), numSamples);
    for (int c = 0; c < planar.getNumChannels(); ++c)
    {
        float* out = planar.getWritePointer (c);
        for (int i = 0; i < numSamples; ++i)
            out[i] = numChannels > 0 ? getSample (c, i) : 0.0f;
    }
    return planar;
}

} // namespace orvo::velunor
