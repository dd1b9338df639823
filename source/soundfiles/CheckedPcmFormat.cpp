#include "soundfiles/CheckedPcmFormat.h"
#include "soundfiles/OggVorbisFormat.h"

#include <algorithm>

namespace orvo::velunor
{

namespace
{
/** The file as the framework's reader is to see it: the same bytes, but "JUNK" where
    the given chunk names lie, so that the reader steps over those chunks unread. */
class RenamedChunksStream final : public juce::InputStream
{
public:
    RenamedChunksStream (juce::InputStream* s, bool ownsSource, std::vector<juce::int64> names)
        : source (s, ownsSource), renamed (std::move (names)) {}

    /** From now on the source goes with this stream. */
    void takeSource() { source.set (source.get(), true); }

    juce::int64 getTotalLength() override          { return source->getTotalLength(); }
    bool isExhausted() override                    { return source->isExhausted(); }
    juce::int64 getPosition() override             { return source->getPosition(); }
    bool setPosition (juce::int64 position) override { return source->setPosition (position); }

    int read (void* destination, int numBytes) override
    {
        const auto start = source->getPosition();
        const int got = source->read (destination, numBytes);

        for (const auto name : renamed)
            for (int k = 0; k < 4; ++k)
                if (const auto at = name + k - start; at >= 0 && at < got)
                    static_cast<char*> (destination)[at] = "JUNK"[k];

        return got;
    }

private:
    juce::OptionalScopedPointer<juce::InputStream> source;
    const std::vector<juce::int64> renamed;
};
} // namespace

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

    const auto fileSize = in->getTotalLength();
    juce::AudioFormatReader* reader = nullptr;

    if (layout->xmlChunkNames.empty())
    {
        reader = framework->createReaderFor (in, deleteStreamIfOpeningFails);
    }
    else
    {
        // The framework deletes the stream it was given when it fails; the source goes
        // with it only when the caller asked for that.
        auto* renamed = new RenamedChunksStream (in, deleteStreamIfOpeningFails, layout->xmlChunkNames);
        reader = framework->createReaderFor (renamed, true);
        if (reader != nullptr)
            renamed->takeSource();
    }

    if (reader != nullptr)
        reader->lengthInSamples = std::min (reader->lengthInSamples, layout->framesIn (fileSize));

    return reader;
}

} // namespace orvo::velunor
