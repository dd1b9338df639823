/*
 * Hands the manager five newly made formats, which it owns from then on; the WAV and AIFF ones
 * each pair a framework format with a header check.
 */
#include "soundfiles/SoundFormats.h"
#include "soundfiles/CheckedPcmFormat.h"
#include "soundfiles/FlacFormat.h"
#include "soundfiles/Mp3Format.h"
#include "soundfiles/OggVorbisFormat.h"

namespace orvo::velunor
{

void registerSoundFormats (juce::AudioFormatManager& formats)
{
    // The true makes WAV the manager's default format.
    formats.registerFormat (new CheckedPcmFormat (std::make_unique<juce::WavAudioFormat>(), checkWavHeader), true);
    formats.registerFormat (new CheckedPcmFormat (std::make_unique<juce::AiffAudioFormat>(), checkAiffHeader), false);
    formats.registerFormat (new FlacFormat(), false);
    formats.registerFormat (new OggVorbisFormat(), false);
    formats.registerFormat (new Mp3Format(), false);
}

} // namespace orvo::velunor
