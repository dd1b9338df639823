#pragma once

#include "soundfiles/ReadOnlyFormat.h"

namespace orvo::velunor
{

/** "Ogg-Vorbis file" (.ogg), decoded by the system's libvorbisfile, as the framework's
    reader does, so the samples are the same floats. What differs is what a damaged or
    chained file can do: a later link with fewer channels than the first (the framework
    then copies channels that do not exist), a length from a made-up granule position,
    a hole in the data. */
class OggVorbisFormat final : public ReadOnlyFormat
{
public:
    OggVorbisFormat();

    juce::AudioFormatReader* createReaderFor (juce::InputStream* in, bool deleteStreamIfOpeningFails) override;
};

} // namespace orvo::velunor
