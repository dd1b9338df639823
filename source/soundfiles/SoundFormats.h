#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

namespace orvo::velunor
{

/** Registers the formats that the product reads sounds with, under the framework's names
    and extensions: "WAV file" and "AIFF file" (the framework's readers behind a check of
    the header), "FLAC file", "Ogg-Vorbis file" and "MP3 file" (decoded by the system's
    libraries, which are built for hostile input). Every file in a user's folder is read
    by the MAP without the user opening it, so none of them may be able to crash, hang or
    exhaust the product. */
void registerSoundFormats (juce::AudioFormatManager& formats);

} // namespace orvo::velunor
