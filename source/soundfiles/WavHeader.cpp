#include "soundfiles/PcmLayout.h"

#include <cstring>

namespace orvo::velunor
{

namespace
{
// What the fmt chunks have said so far, in the types and with the arithmetic of the
// framework's reader (its counts are unsigned 32-bit and wrap).
struct WavFormat
{
    juce::uint32 channels = 0;
    juce::uint32 bits = 0;
    juce::int64 bytesPerFrame = 0;
    bool isFloat = false;
    bool oggVorbis = false;
};

bool isOggVorbisTag (juce::uint16 tag)
{
    return tag == 0x674f || tag == 0x6750 || tag == 0x6751 || tag == 0x676f || tag == 0x6770 || tag == 0x6771;
}

// The sub-format of WAVE_FORMAT_EXTENSIBLE: the GUID's first field is the plain format
// tag, the rest is the same for PCM and float, and another rest marks ambisonic B-format.
enum class SubFormat { pcm, ieeeFloat, other };

SubFormat readSubFormat (juce::InputStream& in)
{
    static constexpr unsigned char mediaTail[8] = { 0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71 };
    static constexpr unsigned char ambisonicTail[8] = { 0x86, 0x44, 0xc8, 0xc1, 0xca, 0x00, 0x00, 0x00 };

    const auto data1 = (juce::uint32) in.readInt();
    const auto data2 = (juce::uint16) in.readShort();
    const auto data3 = (juce::uint16) in.readShort();
    unsigned char data4[8] = {};
    in.read (data4, sizeof (data4));

    const bool media = data2 == 0x0000 && data3 == 0x0010 && std::memcmp (data4, mediaTail, 8) == 0;
    const bool ambisonic = data2 == 0x0721 && data3 == 0x11d3 && std::memcmp (data4, ambisonicTail, 8) == 0;

    if (data1 == 0x00000001 && (media || ambisonic))
        return SubFormat::pcm;
    if (data1 == 0x00000003 && media)
        return SubFormat::ieeeFloat;
    return SubFormat::other;
}

// Reads a fmt chunk's fields as the framework does; false when the file must go.
bool readFormat (juce::InputStream& in, juce::uint32 length, WavFormat& format)
{
    const auto tag = (juce::uint16) in.readShort();
    format.channels = (juce::uint32) in.readShort();
    const int rate = in.readInt();
    const int bytesPerSecond = in.readInt();
    in.skipNextBytes (2);
    format.bits = (juce::uint32) (int) in.readShort();

    // No rate, no sound; and the reader divides by it below (INT_MIN / -1 traps).
    if (rate <= 0)
        return false;

    if (format.bits > 64)
    {
        format.bytesPerFrame = bytesPerSecond / rate;
        if (format.channels != 0)
            format.bits = 8 * (juce::uint32) format.bytesPerFrame / format.channels;
    }
    else
    {
        format.bytesPerFrame = (int) (format.channels * format.bits / 8);
    }

    if (tag == 3)
    {
        format.isFloat = true;
    }
    else if (tag == 0xfffe)
    {
        if (length < 40)
        {
            format.bytesPerFrame = 0;
        }
        else
        {
            in.skipNextBytes (8);   // size, valid bits and channel mask
            const auto sub = readSubFormat (in);
            if (sub == SubFormat::ieeeFloat)
                format.isFloat = true;
            else if (sub == SubFormat::other)
                format.bytesPerFrame = 0;
        }
    }
    else if (isOggVorbisTag (tag))
    {
        format.oggVorbis = true;
    }
    else if (tag != 1)
    {
        format.bytesPerFrame = 0;
    }

    return true;
}

// The chunks that the reader fills a block of the claimed size for before reading them.
bool isAllocatedWhole (int type)
{
    return type == chunkName ("bext") || type == chunkName ("smpl") || type == chunkName ("inst")
        || type == chunkName ("INST") || type == chunkName ("cue ");
}

// The chunks whose reading the reader handles itself (anything else of no size ends the walk).
bool isKnown (int type)
{
    return isAllocatedWhole (type) || type == chunkName ("fmt ") || type == chunkName ("data")
        || type == chunkName ("axml") || type == chunkName ("iXML") || type == chunkName ("LIST")
        || type == chunkName ("acid") || type == chunkName ("Trkn");
}
} // namespace

std::optional<PcmLayout> checkWavHeader (juce::InputStream& in)
{
    const auto fileSize = in.getTotalLength();
    juce::uint64 end = 0;
    bool rf64 = false;

    const int first = in.readInt();
    if (first == chunkName ("RF64"))
    {
        in.skipNextBytes (4);
        rf64 = true;
    }
    else if (first == chunkName ("RIFF"))
    {
        const auto length = (juce::uint32) in.readInt();
        end = length + (juce::uint64) in.getPosition();
    }
    else
    {
        return std::nullopt;
    }

    const auto riffStart = in.getPosition();
    if (in.readInt() != chunkName ("WAVE"))
        return std::nullopt;

    juce::int64 rf64DataLength = 0;
    if (rf64)
    {
        if (in.readInt() != chunkName ("ds64"))
            return std::nullopt;

        const auto length = (juce::uint32) in.readInt();
        if (length < 28)
            return std::nullopt;

        const auto chunkEnd = in.getPosition() + length + (length & 1);
        end = (juce::uint64) in.readInt64() + (juce::uint64) riffStart;
        rf64DataLength = in.readInt64();
        in.setPosition (chunkEnd);

        // The reader adds this to a position: beyond any file it would overflow.
        if (rf64DataLength < 0 || rf64DataLength > ((juce::int64) 1 << 48))
            return std::nullopt;
    }

    WavFormat format;
    std::optional<juce::int64> dataStart;
    std::vector<juce::int64> xmlChunkNames;
    int chunks = 0;

    while ((juce::uint64) in.getPosition() < end && ! in.isExhausted())
    {
        if (++chunks > mostChunks)
            return std::nullopt;

        const int type = in.readInt();
        const auto length = (juce::uint32) in.readInt();
        const auto here = in.getPosition();
        const auto remaining = fileSize - here;
        auto chunkEnd = here + length + (length & 1);

        if (type == chunkName ("fmt "))
        {
            if (! readFormat (in, length, format))
                return std::nullopt;

            // The reader leaves at once and hands the whole file to its Ogg reader.
            if (format.oggVorbis)
            {
                PcmLayout ogg;
                ogg.oggVorbisInside = true;
                return ogg;
            }
        }
        else if (type == chunkName ("data"))
        {
            if (rf64 && rf64DataLength > 0)
                chunkEnd = here + rf64DataLength + (rf64DataLength & 1);
            dataStart = here;
        }
        else if (isAllocatedWhole (type) && (juce::int64) length > remaining)
        {
            return std::nullopt;
        }
        else if (type == chunkName ("axml") || type == chunkName ("iXML"))
        {
            xmlChunkNames.push_back (here - 8);
        }
        else if (type == chunkName ("LIST"))
        {
            if ((juce::int64) length > remaining)
                return std::nullopt;

            // The reader walks an "adtl" list's entries until it reaches the list's end;
            // an end past the file's end is never reached, and the walk never ends.
            if (in.readInt() == chunkName ("adtl") && chunkEnd > fileSize)
                return std::nullopt;
        }
        else if (! isKnown (type) && chunkEnd <= here)
        {
            break;
        }

        in.setPosition (chunkEnd);
    }

    if (! dataStart)
        return std::nullopt;

    auto layout = PcmLayout::of (format.channels, format.bits, format.bytesPerFrame, format.isFloat, *dataStart);
    if (layout)
        layout->xmlChunkNames = std::move (xmlChunkNames);
    return layout;
}

} // namespace orvo::velunor
