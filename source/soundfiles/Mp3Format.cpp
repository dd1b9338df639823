#include "soundfiles/Mp3Format.h"
#include "soundfiles/DecoderReader.h"

#include <mpg123.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace orvo::velunor
{

namespace
{
// The most samples per channel that one MPEG frame decodes to.
constexpr int framesPerMpegFrame = 1152;

class Mp3Reader final : public DecoderReader
{
public:
    explicit Mp3Reader (juce::InputStream* in) : DecoderReader (in, "MP3 file")
    {
        if (handle == nullptr)
            return;

        // Quiet (no printing from inside a host); no gapless trimming (see the class);
        // no resampling; ID3v2 tags skipped unread (their sizes are only claims); and a
        // stream that turns into another one half-way is where the sound ends.
        mpg123_param (handle.get(), MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_SKIP_ID3V2 | MPG123_NO_FRANKENSTEIN, 0.0);
        mpg123_param (handle.get(), MPG123_REMOVE_FLAGS, MPG123_GAPLESS | MPG123_AUTO_RESAMPLE, 0.0);

        if (! allowFloats (MPG123_MONO | MPG123_STEREO)
            || mpg123_replace_reader_handle (handle.get(), readBytes, seekBytes, nullptr) != MPG123_OK
            || mpg123_open_handle (handle.get(), input) != MPG123_OK)
            return;

        long rate = 0;
        int channels = 0, encoding = 0;
        if (mpg123_getformat (handle.get(), &rate, &channels, &encoding) != MPG123_OK || rate <= 0
            || (channels != 1 && channels != 2) || encoding != MPG123_ENC_FLOAT_32)
            return;

        // From here on every frame comes out with the first frame's channel count.
        if (! allowFloats (channels == 1 ? MPG123_MONO : MPG123_STEREO))
            return;

        const auto length = mpg123_length (handle.get());
        if (length <= 0)
            return;

        sampleRate = (double) rate;
        numChannels = (unsigned int) channels;
        bitsPerSample = 32;
        usesFloatingPointData = true;
        lengthInSamples = (juce::int64) length;
        reserveBlock (framesPerMpegFrame);
        opened = true;
    }

private:
    bool allowFloats (int channels)
    {
        if (mpg123_format_none (handle.get()) != MPG123_OK)
            return false;

        const long* rates = nullptr;
        size_t count = 0;
        mpg123_rates (&rates, &count);
        for (size_t i = 0; i < count; ++i)
            if (mpg123_format (handle.get(), rates[i], channels, MPG123_ENC_FLOAT_32) != MPG123_OK)
                return false;
        return true;
    }

    int decodeNext() override
    {
        // Each call consumes a frame or junk before one; the decoder gives up on junk
        // after its resync limit, so the loop ends with the data at the latest.
        for (;;)
        {
            off_t frame = 0;
            unsigned char* audio = nullptr;
            size_t bytes = 0;
            const int result = mpg123_decode_frame (handle.get(), &frame, &audio, &bytes);

            if (result == MPG123_NEW_FORMAT)
            {
                long rate = 0;
                int channels = 0, encoding = 0;
                if (mpg123_getformat (handle.get(), &rate, &channels, &encoding) != MPG123_OK
                    || channels != (int) numChannels || encoding != MPG123_ENC_FLOAT_32)
                    return 0;
                continue;
            }

            if (result != MPG123_OK)
                return 0;

            const int frames = (int) (bytes / (sizeof (float) * numChannels));
            if (frames <= 0)
                continue;

            reserveBlock (frames);
            for (int i = 0; i < frames; ++i)
                for (int ch = 0; ch < (int) numChannels; ++ch)
                    std::memcpy (&block[(size_t) ch][(size_t) i], audio + sizeof (float) * ((size_t) i * numChannels + (size_t) ch),
                                 sizeof (float));
            return frames;
        }
    }

    bool seekTo (juce::int64 frame) override { return mpg123_seek (handle.get(), (off_t) frame, SEEK_SET) >= 0; }

    static juce::InputStream& stream (void* data) { return *static_cast<juce::InputStream*> (data); }

    static mpg123_ssize_t readBytes (void* data, void* buffer, size_t count)
    {
        return stream (data).read (buffer, (int) std::min (count, (size_t) 1 << 20));
    }

    static off_t seekBytes (void* data, off_t offset, int whence)
    {
        auto& in = stream (data);
        if (whence == SEEK_CUR)
            offset += (off_t) in.getPosition();
        else if (whence == SEEK_END)
            offset += (off_t) in.getTotalLength();

        return offset >= 0 && in.setPosition (offset) ? offset : -1;
    }

    const std::unique_ptr<mpg123_handle, decltype (&mpg123_delete)> handle { mpg123_new (nullptr, nullptr), mpg123_delete };
};
} // namespace

Mp3Format::Mp3Format() : ReadOnlyFormat ("MP3 file", ".mp3") {}

juce::AudioFormatReader* Mp3Format::createReaderFor (juce::InputStream* in, bool deleteStreamIfOpeningFails)
{
    return openWith<Mp3Reader> (in, deleteStreamIfOpeningFails);
}

} // namespace orvo::velunor
