#pragma once

#include "engine/SoundFrames.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <array>
#include <memory>

namespace orvo::velunor
{

// One immutable sound. Built once by its producer, then shared read-only between
// the message thread, the MAP's workers, the audio thread and the views.
struct Sample
{
    static constexpr int overviewSize = 512;

    SoundFrames buffer;                // 1 or 2 channels, frame after frame
    double sampleRate = 48000.0;
    juce::String name;
    juce::String path;                 // empty marks the built-in sound
    std::array<float, overviewSize> overview {};
};

using SamplePtr = std::shared_ptr<const Sample>;

// Fills the 512-point peak overview from the buffer (loudest bin reads 1).
void computeOverview (Sample& sample);

// Decodes a sound file (see SoundFileReader for what a damaged one can and cannot do).
// Returns an empty pointer for anything unusable, and on a thread that was asked to stop
// while it read; never throws.
SamplePtr loadSample (const juce::File& file, juce::AudioFormatManager& formats);

// The built-in sound: a sound of its own on every call, the same samples each time,
// synthesised in the first call (message thread only).
SamplePtr makeFactoryThread();

} // namespace orvo::velunor
