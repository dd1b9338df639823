#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace orvo::velunor
{

/** A sound file format that the product only ever reads: it writes nothing through a
    format manager (takes are written as WAV by the framework's writer directly). */
class ReadOnlyFormat : public juce::AudioFormat
{
public:
    using juce::AudioFormat::AudioFormat;
    using juce::AudioFormat::createWriterFor;

    juce::Array<int> getPossibleSampleRates() override { return {}; }
    juce::Array<int> getPossibleBitDepths() override { return {}; }
    bool canDoStereo() override { return true; }
    bool canDoMono() override { return true; }

    juce::AudioFormatWriter* createWriterFor (juce::OutputStream*, double, unsigned int, int,
                                              const juce::StringPairArray&, int) override
    {
        return nullptr;
    }

protected:
    /** A new reader of the given kind over the stream when it opens it; otherwise
        nothing, and the stream goes back to the caller unless the caller gave it up (the
        framework's rule for createReaderFor). */
    template <typename Reader>
    static juce::AudioFormatReader* openWith (juce::InputStream* in, bool deleteStreamIfOpeningFails)
    {
        auto reader = std::make_unique<Reader> (in);
        if (reader->isOpen())
            return reader.release();

        if (! deleteStreamIfOpeningFails)
            reader->input = nullptr;
        return nullptr;
    }
};

} // namespace orvo::velunor
