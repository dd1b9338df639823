#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <cfenv>
#include <memory>
#include <optional>

namespace orvo::velunor
{

/** One sound file opened for reading, with everything that a damaged or hostile file
    could do held in bounds. The one way the product reads a sound file: `loadSample` and
    the MAP's analysis both go through it.

    - Only a regular file is opened, and nothing waits on it (RegularFileStream).
    - The format is chosen as the framework's manager does, by extension, first claimant
      that opens the file; the manager's formats do the rest (see registerSoundFormats).
    - A header out of reason gives no reader: a rate outside 1 kHz to 768 kHz, no
      channels, fewer than 64 frames.
    - Audio is read block by block and stops where the data really ends, so memory
      follows what the file holds, not what its header claims.
    - A thread asked to stop stops reading at the next block.
    - Floating-point faults inside a decoder never trap, whatever the host has set. */
class SoundFileReader
{
public:
    static constexpr int minimumLength = 64;   // shorter files are clicks, not sounds
    static constexpr double lowestRate = 1000.0;
    static constexpr double highestRate = 768000.0;

    SoundFileReader (const juce::File& file, juce::AudioFormatManager& formats);
    ~SoundFileReader();

    /** The reader, or null when the file cannot be used. */
    juce::AudioFormatReader* get() const { return reader.get(); }

    /** Reads up to `frames` frames from the start of the file into `channels` channels
        (1 or 2: the file's first ones), stopping early where the file's data ends. Empty when
        the reader fails, the thread is asked to stop, or fewer than 64 frames came. */
    std::optional<juce::AudioBuffer<float>> readStart (int channels, juce::int64 frames);

private:
    // Declared first: the exceptions are held from before the file is opened until
    // after the reader is gone.
    struct HeldFloatExceptions
    {
        HeldFloatExceptions() { std::feholdexcept (&saved); }
        ~HeldFloatExceptions() { std::fesetenv (&saved); }   // drops whatever was raised meanwhile
        std::fenv_t saved {};
    } heldExceptions;

    std::unique_ptr<juce::AudioFormatReader> reader;

    JUCE_DECLARE_NON_COPYABLE (SoundFileReader)
};

} // namespace orvo::velunor
