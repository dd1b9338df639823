#pragma once

#include "soundfiles/ReadOnlyFormat.h"

namespace orvo::velunor
{

/** "FLAC file" (.flac), decoded by the system's libFLAC, which is fuzzed continuously
    upstream. The samples are the framework's: the decoder's integers shifted up to 32
    bits, converted to floats by the framework's reader base. What differs from the
    framework's reader is what a damaged file can do: frames whose channel count or size
    differs from the stream's header, a header that claims more samples than the file
    holds, a length scan that a stop request ends. */
class FlacFormat final : public ReadOnlyFormat
{
public:
    FlacFormat();

    juce::AudioFormatReader* createReaderFor (juce::InputStream* in, bool deleteStreamIfOpeningFails) override;
};

} // namespace orvo::velunor
