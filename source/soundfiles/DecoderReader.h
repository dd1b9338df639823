#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <vector>

namespace orvo::velunor
{

/** A reader over a decoding library that hands out audio a block at a time.

    The length that a compressed file's header gives is only a claim. Here it is an upper
    bound: when the decoder runs dry before it, the length shrinks to the frames really
    decoded, so a caller that reads block by block and watches `lengthInSamples` stops
    where the file's data stops instead of filling gigabytes of promised silence.

    Subclasses decode into `block` (one row per channel, `numChannels` rows, the values
    as this reader delivers them: integers, or the bits of floats when
    `usesFloatingPointData` is set). */
class DecoderReader : public juce::AudioFormatReader
{
public:
    using juce::AudioFormatReader::AudioFormatReader;

    bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                      juce::int64 startSampleInFile, int numSamples) final;

    /** True once the subclass's constructor found a stream it can decode. */
    bool isOpen() const { return opened; }

protected:
    /** Decodes the next block into `block`; its frame count, 0 when the data has ended
        or cannot be decoded any further. */
    virtual int decodeNext() = 0;

    /** Moves the decoder so that its next block starts at this frame; false when it
        cannot. */
    virtual bool seekTo (juce::int64 frame) = 0;

    /** Makes room for a block of this many frames in every channel. */
    void reserveBlock (int frames);

    std::vector<std::vector<int>> block;
    bool opened = false;

private:
    juce::int64 blockStart = 0;
    int blockFrames = 0;
};

} // namespace orvo::velunor
