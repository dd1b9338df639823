#include "soundfiles/CheckedPcmFormat.h"
#include "soundfiles/OggVorbisFormat.h"

#include <algorithm>

namespace orvo::velunor
{

CheckedPcmFormat::CheckedPcmFormat (std::unique_ptr<juce::AudioFormat> f, Check c)
    : ReadOnlyFormat (f->getFormatName(), f->getFileExtensions()),
      framework (std::move (f)),
      check (c)
{
}

juce::AudioFormatReader* CheckedPcmFormat::createReaderFor (juce::InputStream* in, bool deleteStreamIfOpeningFails)
{
    const auto start = in->getPosition();
    const auto layout = check (*in);
    in->setPosition (start);

    if (layout && layout->oggVorbisInside)
        return OggVorbisFormat().createReaderFor (in, deleteStreamIfOpeningFails);

    if (! layout)
    {
        if (deleteStreamIfOpeningFails)
            delete in;
        return nullptr;
    }

    auto* reader = framework->createReaderFor (in, deleteStreamIfOpeningFails);
    if (reader != nullptr)
        reader->lengthInSamples = std::min (reader->lengthInSamples, layout->framesIn (in->getTotalLength()));

    return reader;
}

} // namespace orvo::velunor
