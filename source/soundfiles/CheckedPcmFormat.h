#pragma once

#include "soundfiles/PcmLayout.h"
#include "soundfiles/ReadOnlyFormat.h"

namespace orvo::velunor
{

/** The framework's WAV or AIFF reader behind a check of the file's header.

    The check (see PcmLayout) walks the chunks first and keeps from the framework's reader
    every file that would make it fault, hang or allocate beyond the file. A file that
    passes is read by the framework's reader exactly as before, only its length is held
    to the frames that the file really contains: a data size that promises gigabytes in a
    file of a few hundred bytes gives the few frames that are there. A WAV that wraps an
    Ogg-Vorbis stream goes to our Ogg-Vorbis reader, as the framework would send it to its
    own. */
class CheckedPcmFormat final : public ReadOnlyFormat
{
public:
    using Check = std::optional<PcmLayout> (*) (juce::InputStream&);

    CheckedPcmFormat (std::unique_ptr<juce::AudioFormat> framework, Check check);

    juce::AudioFormatReader* createReaderFor (juce::InputStream* in, bool deleteStreamIfOpeningFails) override;

private:
    const std::unique_ptr<juce::AudioFormat> framework;
    const Check check;
};

} // namespace orvo::velunor
