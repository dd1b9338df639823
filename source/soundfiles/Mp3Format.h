#pragma once

#include "soundfiles/ReadOnlyFormat.h"

namespace orvo::velunor
{

/** "MP3 file" (.mp3), decoded by the system's libmpg123, which is fuzzed continuously
    upstream (the framework's own MPEG decoder reads past its arrays on crafted frames).

    Decoded without gapless trimming, like the framework's decoder: the decoder's delay
    and the encoder's padding stay in, so a sound starts and ends where it used to and
    its length is a whole number of MPEG frames. The floats differ from the framework's
    decoder's only by the rounding of two implementations of the same synthesis. */
class Mp3Format final : public ReadOnlyFormat
{
public:
    Mp3Format();

    juce::AudioFormatReader* createReaderFor (juce::InputStream* in, bool deleteStreamIfOpeningFails) override;
};

} // namespace orvo::velunor
