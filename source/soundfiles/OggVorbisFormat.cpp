#include "soundfiles/OggVorbisFormat.h"
#include "soundfiles/DecoderReader.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace orvo::velunor
{

namespace
{
// Frames asked of the decoder at a time; it hands out at most what one packet holds.
constexpr int framesPerCall = 4096;

// A damaged stream reports each gap in its data as a hole and goes on after it; a run
// of this many gaps without audio is a file of nothing but gaps, and taken for the end.
constexpr int mostHolesInARow = 1024;

class OggVorbisReader final : public DecoderReader
{
public:
    explicit OggVorbisReader (juce::InputStream* in) : DecoderReader (in, "Ogg-Vorbis file")
    {
        const ov_callbacks callbacks { readBytes, seekBytes, nullptr, tellBytes };
        if (ov_open_callbacks (input, &file, nullptr, 0, callbacks) != 0)
            return;
        fileOpen = true;

        const auto* info = ov_info (&file, -1);
        const auto total = ov_pcm_total (&file, -1);
        if (info == nullptr || info->channels < 1 || info->rate <= 0 || total < 0)
            return;

        numChannels = (unsigned int) info->channels;
        sampleRate = (double) info->rate;
        bitsPerSample = 16;
        usesFloatingPointData = true;
        lengthInSamples = total;

        // The framework's reader seeks to the start before its first block whenever the
        // decoder is not already there; so does this one, for the same samples.
        if (ov_pcm_tell (&file) != 0 && ov_pcm_seek (&file, 0) != 0)
            return;

        reserveBlock (framesPerCall);
        opened = true;
    }

    ~OggVorbisReader() override
    {
        if (fileOpen)
            ov_clear (&file);
    }

private:
    int decodeNext() override
    {
        if (spent)
            return 0;

        for (int holes = 0; holes < mostHolesInARow; ++holes)
        {
            float** pcm = nullptr;
            int link = 0;
            const long got = ov_read_float (&file, &pcm, framesPerCall, &link);

            if (got == OV_HOLE)
                continue;

            // A link whose decoder could not be set up (a damaged setup header) leaves
            // libvorbis half-initialised: asked again, by a later read or a seek, it
            // divides by zero. The first failure is the last call.
            if (got < 0)
                spent = true;
            if (got <= 0)
                return 0;

            // Links of a chained file may differ: take the channels this link has, and
            // repeat its last one where it has fewer than the first link.
            const auto* info = ov_info (&file, link);
            const int linkChannels = info != nullptr ? info->channels : 0;
            if (linkChannels < 1)
                return 0;

            for (int ch = 0; ch < (int) numChannels; ++ch)
                std::memcpy (block[(size_t) ch].data(), pcm[std::min (ch, linkChannels - 1)], sizeof (float) * (size_t) got);

            return (int) got;
        }

        return 0;
    }

    bool seekTo (juce::int64 frame) override { return ! spent && ov_pcm_seek (&file, frame) == 0; }

    static juce::InputStream& stream (void* data) { return *static_cast<juce::InputStream*> (data); }

    static size_t readBytes (void* buffer, size_t size, size_t count, void* data)
    {
        if (size == 0)
            return 0;
        const auto wanted = (int) std::min (size * count, (size_t) 1 << 20);
        return (size_t) std::max (stream (data).read (buffer, wanted), 0) / size;
    }

    static int seekBytes (void* data, ogg_int64_t offset, int whence)
    {
        auto& in = stream (data);
        if (whence == SEEK_CUR)
            offset += in.getPosition();
        else if (whence == SEEK_END)
            offset += in.getTotalLength();

        return offset >= 0 && in.setPosition (offset) ? 0 : -1;
    }

    static long tellBytes (void* data) { return (long) stream (data).getPosition(); }

    OggVorbis_File file {};
    bool fileOpen = false, spent = false;
};
} // namespace

OggVorbisFormat::OggVorbisFormat() : ReadOnlyFormat ("Ogg-Vorbis file", ".ogg") {}

juce::AudioFormatReader* OggVorbisFormat::createReaderFor (juce::InputStream* in, bool deleteStreamIfOpeningFails)
{
    return openWith<OggVorbisReader> (in, deleteStreamIfOpeningFails);
}

} // namespace orvo::velunor
