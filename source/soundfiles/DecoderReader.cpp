/*
 * Answers reads of any position and length from a decoder that delivers one block at a time. The
 * latest block is kept between calls, so small consecutive reads share one decode. A read that
 * continues exactly at its end decodes onward; any other position outside it seeks first.
 */
#include "soundfiles/DecoderReader.h"

#include <algorithm>
#include <cstring>

namespace orvo::velunor
{

void DecoderReader::reserveBlock (int frames)
{
    // Rows only grow, so a later, smaller block keeps the storage it has.
    block.resize (numChannels);
    for (auto& row : block)
        if ((int) row.size() < frames)
            row.resize ((size_t) frames);
}

bool DecoderReader::readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                                 juce::int64 startSampleInFile, int numSamples)
{
    clearSamplesBeyondAvailableLength (destChannels, numDestChannels, startOffsetInDestBuffer,
                                       startSampleInFile, numSamples, lengthInSamples);

    // Captures by reference: it clears only what is still missing, after the frames already
    // copied.
    auto zeroRest = [&]
    {
        for (int ch = 0; ch < numDestChannels; ++ch)
            if (destChannels[ch] != nullptr)
                std::fill_n (destChannels[ch] + startOffsetInDestBuffer, numSamples, 0);
    };

    while (numSamples > 0)
    {
        const auto blockEnd = blockStart + blockFrames;

        if (startSampleInFile >= blockStart && startSampleInFile < blockEnd)
        {
            const auto from = (size_t) (startSampleInFile - blockStart);
            // With frames 1000 to 1999 held, 300 wanted from 1900 gives n = 100; the next round
            // starts at 2000, the block's end, and decodes on without a seek.
            const int n = (int) std::min ((juce::int64) numSamples, blockEnd - startSampleInFile);

            for (int ch = 0; ch < numDestChannels; ++ch)
                if (destChannels[ch] != nullptr && ch < (int) block.size())
                    std::memcpy (destChannels[ch] + startOffsetInDestBuffer, block[(size_t) ch].data() + from,
                                 sizeof (int) * (size_t) n);

            startOffsetInDestBuffer += n;
            startSampleInFile += n;
            numSamples -= n;
            continue;
        }

        if (startSampleInFile == blockEnd)
        {
            blockStart = blockEnd;
        }
        else
        {
            // Emptied before seeking, so a failed seek leaves no old frames to match a later read.
            blockFrames = 0;
            if (! seekTo (startSampleInFile))
            {
                zeroRest();
                return true;
            }
            blockStart = startSampleInFile;
        }

        blockFrames = decodeNext();

        if (blockFrames <= 0)
        {
            // The data ends here, whatever the header promised.
            blockFrames = 0;
            // Later reads past this point are then cut off at the top, without decoding.
            lengthInSamples = std::min (lengthInSamples, blockStart);
            zeroRest();
            return true;
        }
    }

    return true;
}

} // namespace orvo::velunor
