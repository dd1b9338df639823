#include "soundfiles/FlacFormat.h"
#include "soundfiles/DecoderReader.h"
#include "soundfiles/StopRequest.h"

#include <FLAC/stream_decoder.h>

#include <algorithm>
#include <memory>
#include <utility>

namespace orvo::velunor
{

namespace
{
class FlacReader final : public DecoderReader
{
public:
    explicit FlacReader (juce::InputStream* in) : DecoderReader (in, "FLAC file")
    {
        if (decoder == nullptr
            || FLAC__stream_decoder_init_stream (decoder.get(), readBytes, seekBytes, tellBytes, totalBytes, atEnd,
                                                 takeFrame, takeInfo, noteError, this)
                   != FLAC__STREAM_DECODER_INIT_STATUS_OK)
            return;

        FLAC__stream_decoder_process_until_end_of_metadata (decoder.get());
        if (! gotInfo)
            return;

        // A stream written without knowing its length (piped from an encoder) says 0:
        // count the frames once, as the framework does, then start over.
        if (lengthInSamples == 0)
        {
            if (! countFrames())
                return;
            FLAC__stream_decoder_reset (decoder.get());
            FLAC__stream_decoder_process_until_end_of_metadata (decoder.get());
        }

        opened = true;
    }

private:
    int decodeNext() override
    {
        // A seek has already delivered the frame it landed in.
        if (std::exchange (seekLanded, false))
            return frames;

        frames = 0;

        // One call may meet metadata or junk before the next frame; each consumes input,
        // so the loop ends at the latest with the data.
        while (frames == 0)
        {
            const auto state = FLAC__stream_decoder_get_state (decoder.get());
            if (state == FLAC__STREAM_DECODER_END_OF_STREAM || state == FLAC__STREAM_DECODER_ABORTED
                || state == FLAC__STREAM_DECODER_MEMORY_ALLOCATION_ERROR || ! FLAC__stream_decoder_process_single (decoder.get()))
                break;
        }

        return frames;
    }

    bool seekTo (juce::int64 frame) override
    {
        frames = 0;
        if (FLAC__stream_decoder_get_state (decoder.get()) == FLAC__STREAM_DECODER_SEEK_ERROR)
            FLAC__stream_decoder_flush (decoder.get());

        // The decoder hands over the frame holding the target, cut to start there.
        const bool landed = FLAC__stream_decoder_seek_absolute (decoder.get(), (FLAC__uint64) frame) != 0;
        seekLanded = landed && frames > 0;
        return landed;
    }

    // Counts the frames to the end, ending early (and failing) on a stop request.
    bool countFrames()
    {
        counting = true;
        juce::int64 total = 0;
        for (;;)
        {
            if (stopRequested())
                return false;

            const int n = decodeNext();
            if (n == 0)
                break;
            total += n;
        }
        counting = false;
        lengthInSamples = total;
        return true;
    }

    void useInfo (const FLAC__StreamMetadata_StreamInfo& info)
    {
        if (gotInfo)
            return;

        gotInfo = info.channels >= 1 && info.channels <= FLAC__MAX_CHANNELS && info.sample_rate > 0
               && info.bits_per_sample >= 4 && info.bits_per_sample <= 32;
        if (! gotInfo)
            return;

        sampleRate = info.sample_rate;
        numChannels = info.channels;
        bitsPerSample = info.bits_per_sample;
        lengthInSamples = (juce::int64) info.total_samples;
        usesFloatingPointData = false;
    }

    void useFrame (const FLAC__Frame& frame, const FLAC__int32* const buffer[])
    {
        frames = (int) frame.header.blocksize;
        if (counting || frames <= 0)
            return;

        reserveBlock (frames);

        // Left-justified in 32 bits by the stream's sample width, as the framework does.
        // A frame with fewer channels than the stream repeats its last one.
        const auto shift = 32 - (int) bitsPerSample;
        const auto frameChannels = (int) std::clamp (frame.header.channels, 1u, (unsigned) FLAC__MAX_CHANNELS);

        for (int ch = 0; ch < (int) numChannels; ++ch)
        {
            const auto* source = buffer[std::min (ch, frameChannels - 1)];
            auto& row = block[(size_t) ch];
            for (int i = 0; i < frames; ++i)
                row[(size_t) i] = (int) ((juce::uint32) source[i] << shift);
        }
    }

    static FlacReader& self (void* data) { return *static_cast<FlacReader*> (data); }

    static FLAC__StreamDecoderReadStatus readBytes (const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* bytes, void* data)
    {
        const int wanted = (int) std::min (*bytes, (size_t) 1 << 20);
        const int got = self (data).input->read (buffer, wanted);
        *bytes = (size_t) std::max (got, 0);
        return got > 0 ? FLAC__STREAM_DECODER_READ_STATUS_CONTINUE : FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM;
    }

    static FLAC__StreamDecoderSeekStatus seekBytes (const FLAC__StreamDecoder*, FLAC__uint64 offset, void* data)
    {
        auto& stream = *self (data).input;
        if (offset > (FLAC__uint64) stream.getTotalLength())
            return FLAC__STREAM_DECODER_SEEK_STATUS_ERROR;
        return stream.setPosition ((juce::int64) offset) ? FLAC__STREAM_DECODER_SEEK_STATUS_OK
                                                         : FLAC__STREAM_DECODER_SEEK_STATUS_ERROR;
    }

    static FLAC__StreamDecoderTellStatus tellBytes (const FLAC__StreamDecoder*, FLAC__uint64* offset, void* data)
    {
        *offset = (FLAC__uint64) self (data).input->getPosition();
        return FLAC__STREAM_DECODER_TELL_STATUS_OK;
    }

    static FLAC__StreamDecoderLengthStatus totalBytes (const FLAC__StreamDecoder*, FLAC__uint64* length, void* data)
    {
        *length = (FLAC__uint64) self (data).input->getTotalLength();
        return FLAC__STREAM_DECODER_LENGTH_STATUS_OK;
    }

    static FLAC__bool atEnd (const FLAC__StreamDecoder*, void* data) { return self (data).input->isExhausted(); }

    static FLAC__StreamDecoderWriteStatus takeFrame (const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                                     const FLAC__int32* const buffer[], void* data)
    {
        self (data).useFrame (*frame, buffer);
        return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
    }

    static void takeInfo (const FLAC__StreamDecoder*, const FLAC__StreamMetadata* metadata, void* data)
    {
        if (metadata->type == FLAC__METADATA_TYPE_STREAMINFO)
            self (data).useInfo (metadata->data.stream_info);
    }

    // A damaged frame is the decoder's to skip or silence; nothing to do here.
    static void noteError (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void*) {}

    const std::unique_ptr<FLAC__StreamDecoder, decltype (&FLAC__stream_decoder_delete)> decoder {
        FLAC__stream_decoder_new(), FLAC__stream_decoder_delete
    };
    bool gotInfo = false, counting = false, seekLanded = false;
    int frames = 0;   // of the frame the last call delivered
};
} // namespace

FlacFormat::FlacFormat() : ReadOnlyFormat ("FLAC file", ".flac") {}

juce::AudioFormatReader* FlacFormat::createReaderFor (juce::InputStream* in, bool deleteStreamIfOpeningFails)
{
    return openWith<FlacReader> (in, deleteStreamIfOpeningFails);
}

} // namespace orvo::velunor
