/*
 * Opens a sound file through the first registered format that accepts it and loads its beginning
 * into a float buffer. The constructor keeps the reader only if its rate, channel count and length
 * are within bounds; otherwise it stays null and readStart returns nothing. readStart takes the
 * reader's length afresh before each block and after the last, since reading can lower it.
 */
#include "soundfiles/SoundFileReader.h"
#include "common/RegularFileStream.h"
#include "soundfiles/StopRequest.h"

#include <algorithm>
#include <cmath>

namespace orvo::velunor
{

namespace
{
constexpr int framesPerRead = 65536;
constexpr int firstCapacity = 1 << 18;

std::unique_ptr<juce::AudioFormatReader> open (const juce::File& file, juce::AudioFormatManager& formats)
{
    for (int i = 0; i < formats.getNumKnownFormats(); ++i)
    {
        auto* format = formats.getKnownFormat (i);
        if (! format->canHandleFile (file))
            continue;

        // Each attempt gets a fresh stream, since a format that refused the file may have moved
        // the position of the last one. Passing false below leaves a refused stream with this
        // unique_ptr, which deletes it.
        auto stream = RegularFileStream::open (file);
        if (stream == nullptr)
            return {};

        if (auto* reader = format->createReaderFor (stream.get(), false))
        {
            stream.release();   // the reader's now
            return std::unique_ptr<juce::AudioFormatReader> (reader);
        }
    }

    return {};
}

bool isReasonable (const juce::AudioFormatReader& reader)
{
    const double rate = reader.sampleRate;
    return std::isfinite (rate) && rate >= SoundFileReader::lowestRate && rate <= SoundFileReader::highestRate
        && reader.numChannels >= 1 && reader.lengthInSamples >= SoundFileReader::minimumLength;
}
} // namespace

SoundFileReader::SoundFileReader (const juce::File& file, juce::AudioFormatManager& formats)
    : reader (open (file, formats))
{
    if (reader != nullptr && ! isReasonable (*reader))
        reader.reset();
}

SoundFileReader::~SoundFileReader() = default;

std::optional<juce::AudioBuffer<float>> SoundFileReader::readStart (int channels, juce::int64 frames)
{
    jassert (channels == 1 || channels == 2);
    if (reader == nullptr)
        return std::nullopt;

    // The buffer grows as the audio comes in; the reader may find that its data ends
    // before its header said, and then lowers its length.
    auto wanted = [&] { return std::min (frames, reader->lengthInSamples); };
    juce::AudioBuffer<float> audio (channels, (int) std::clamp (wanted(), (juce::int64) 1, (juce::int64) firstCapacity));
    juce::int64 done = 0;

    while (done < wanted())
    {
        if (stopRequested())
            return std::nullopt;

        const int n = (int) std::min ((juce::int64) framesPerRead, wanted() - done);
        // Capacity doubles when the block does not fit, capped at the wanted length: with 262144
        // frames held and 1000000 wanted, it becomes 524288.
        if (done + n > audio.getNumSamples())
            audio.setSize (channels, (int) std::min (wanted(), std::max (done + n, 2 * (juce::int64) audio.getNumSamples())),
                           true, false, true);

        float* destinations[2] = { audio.getWritePointer (0, (int) done),
                                   channels > 1 ? audio.getWritePointer (1, (int) done) : nullptr };
        if (! reader->read (destinations, channels, done, n))
            return std::nullopt;

        done += n;
    }

    // The last read may have lowered the length below done; the frames past the real end are
    // dropped here.
    const auto length = std::min (done, wanted());
    if (length < minimumLength)
        return std::nullopt;

    audio.setSize (channels, (int) length, true, false, true);
    return audio;
}

} // namespace orvo::velunor
