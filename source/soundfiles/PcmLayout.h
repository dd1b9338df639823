#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace orvo::velunor
{

/** Where an uncompressed WAV or AIFF file keeps its audio, as the framework's reader for
    it will read it.

    The framework's WAV and AIFF readers believe their headers: a frame of no bytes makes
    them divide by zero, a frame wider than their copy buffer makes their read loop stand
    still, a chunk size is allocated as claimed, a marker count is looped through as
    claimed, and a file without a sound data chunk is read from an offset never set. The
    header checks below walk a file's chunks exactly as those readers do, on the same
    stream, and give a layout only when the reader will stay within what the file holds:
    a sample format it can copy, a frame that fits its buffer, metadata chunks that lie
    inside the file, and a data chunk. */
struct PcmLayout
{
    /** The framework's readers copy audio through a buffer of this many bytes, whole
        frames at a time; a wider frame never fits, and their loop makes no progress. */
    static constexpr int largestFrameBytes = 480 * 3 * 4;

    juce::int64 dataStart = 0;
    int bytesPerFrame = 0;

    /** A WAV whose format tag says Ogg-Vorbis: the framework hands such a file to its
        Ogg reader, and so do we, to ours. */
    bool oggVorbisInside = false;

    /** Where the identifiers of a WAV's "axml" and "iXML" chunks lie in the stream. The
        framework's reader parses their text with its XML parser, which reads past text
        that is not UTF-8 and recurses as deep as the elements nest; nothing of the
        product uses that metadata, so the reader is shown other chunk names there. */
    std::vector<juce::int64> xmlChunkNames;

    /** The layout of sound data in a sample format that the framework's readers copy as
        written: 8, 16, 24 or 32-bit integers or 32-bit floats, at least one channel, and
        frames of exactly the channels' bytes that fit the copy buffer. Other widths are
        accepted by those readers but never copied, so the sound would be whatever the
        memory held. The counts arrive as the readers hold them, sign-extended fields
        included. */
    static std::optional<PcmLayout> of (juce::uint64 channels, juce::uint64 bits, juce::int64 bytesPerFrame,
                                        bool isFloat, juce::int64 dataStart);

    /** The whole frames that a file of this size really holds from dataStart on: the
        bound for a length field that promises more than was ever written. */
    juce::int64 framesIn (juce::int64 fileSize) const
    {
        return bytesPerFrame > 0 ? std::max ((juce::int64) 0, fileSize - dataStart) / bytesPerFrame : 0;
    }
};

/** Chunk identifiers as the framework's readers compare them: four characters read as one
    little-endian int. */
constexpr int chunkName (const char (&name)[5])
{
    return (int) ((juce::uint32) (unsigned char) name[0] | ((juce::uint32) (unsigned char) name[1] << 8)
                  | ((juce::uint32) (unsigned char) name[2] << 16) | ((juce::uint32) (unsigned char) name[3] << 24));
}

/** No real file has nearly this many chunks; a file of thousands of tiny ones is built
    to keep a reader busy, walking it twice (here and in the reader). */
constexpr int mostChunks = 10000;

/** Walks a RIFF or RF64 WAVE file from the stream's position; the position is left
    anywhere. Empty when the framework's WAV reader must not see the file. */
std::optional<PcmLayout> checkWavHeader (juce::InputStream& in);

/** Walks an AIFF or AIFC file from the stream's position; the position is left anywhere.
    Empty when the framework's AIFF reader must not see the file. */
std::optional<PcmLayout> checkAiffHeader (juce::InputStream& in);

} // namespace orvo::velunor
