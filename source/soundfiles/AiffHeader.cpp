#include "soundfiles/PcmLayout.h"

namespace orvo::velunor
{

namespace
{
// What the COMM chunk said, in the types of the framework's reader.
struct AiffFormat
{
    juce::uint32 channels = 0;
    juce::uint32 bits = 0;
    bool isFloat = false;
};

// Reads a COMM chunk as the framework does; false for a rate or a compression that makes
// it stop with no usable sound.
bool readFormat (juce::InputStream& in, juce::uint32 length, AiffFormat& format)
{
    format.channels = (juce::uint32) in.readShortBigEndian();
    in.skipNextBytes (4);   // the frame count: the reader's business, bounded by the file later
    format.bits = (juce::uint32) in.readShortBigEndian();

    unsigned char rate[10] = {};
    in.read (rate, sizeof (rate));
    if ((rate[0] & 0x80) != 0 || rate[0] <= 0x3f || rate[0] > 0x40 || (rate[0] == 0x40 && rate[1] > 0x1c))
        return false;

    if (length <= 18)
        return true;   // no compression field: big-endian PCM

    const int compression = in.readInt();
    if (compression == chunkName ("fl32") || compression == chunkName ("FL32"))
        format.isFloat = true;
    else if (compression != chunkName ("NONE") && compression != chunkName ("twos") && compression != chunkName ("sowt"))
        return false;

    return true;
}

// The reader loops once per marker or comment as counted, reading past the chunk when
// the count lies. Each entry is a few fixed bytes and a padded text; the entries must
// fit the chunk, which bounds that loop by the file's real size.
bool entriesFit (juce::InputStream& in, juce::int64 chunkEnd, int fixedBytes, bool wideLength)
{
    const int count = (juce::uint16) in.readShortBigEndian();

    for (int i = 0; i < count; ++i)
    {
        in.skipNextBytes (fixedBytes);
        const int text = wideLength ? (int) (juce::uint16) in.readShortBigEndian() : (int) (juce::uint8) in.readByte();

        // A marker's name is a Pascal string padded to even size with its length byte;
        // a comment's text is padded to even size.
        const int padded = wideLength ? text + (text & 1) : text + ((text & 1) == 0 ? 1 : 0);
        in.skipNextBytes (padded);

        if (in.getPosition() > chunkEnd)
            return false;
    }

    return true;
}
} // namespace

std::optional<PcmLayout> checkAiffHeader (juce::InputStream& in)
{
    const auto fileSize = in.getTotalLength();

    if (in.readInt() != chunkName ("FORM"))
        return std::nullopt;

    const int formLength = in.readIntBigEndian();
    const auto end = in.getPosition() + formLength;

    const int kind = in.readInt();
    if (kind != chunkName ("AIFF") && kind != chunkName ("AIFC"))
        return std::nullopt;

    AiffFormat format;
    std::optional<juce::int64> dataStart;
    bool gotFormat = false, gotVersion = false;
    int chunks = 0;

    while (in.getPosition() < end)
    {
        if (++chunks > mostChunks)
            return std::nullopt;

        const int type = in.readInt();
        const auto length = (juce::uint32) in.readIntBigEndian();
        const auto here = in.getPosition();
        const auto chunkEnd = here + length;
        const bool inside = (juce::int64) length <= fileSize - here;

        if (type == chunkName ("FVER"))
        {
            gotVersion = true;
            const auto version = (juce::uint32) in.readIntBigEndian();
            if (version != 0 && version != 0xa2805140)
                break;
        }
        else if (type == chunkName ("COMM"))
        {
            gotFormat = true;
            if (! readFormat (in, length, format))
                return std::nullopt;
        }
        else if (type == chunkName ("SSND"))
        {
            // The offset skips a block-aligned lead-in; backwards it would point at the
            // header itself.
            const int offset = in.readIntBigEndian();
            if (offset < 0)
                return std::nullopt;
            dataStart = in.getPosition() + 4 + offset;
        }
        else if (type == chunkName ("MARK"))
        {
            if (! inside || ! entriesFit (in, chunkEnd, 6, false))
                return std::nullopt;
        }
        else if (type == chunkName ("COMT"))
        {
            if (! inside || ! entriesFit (in, chunkEnd, 6, true))
                return std::nullopt;
        }
        else if (type == chunkName ("INST"))
        {
            if (! inside)   // the reader fills a block of the claimed size
                return std::nullopt;
        }
        else if (type != chunkName ("basc") && type != chunkName ("cate")
                 && ((gotVersion && dataStart && gotFormat) || chunkEnd < here || in.isExhausted()))
        {
            break;
        }

        in.setPosition (chunkEnd + (chunkEnd & 1));
    }

    // Without a sound data chunk the reader would read from a start it never set, and
    // without a format it has none.
    if (! dataStart || ! gotFormat)
        return std::nullopt;

    const auto bytesPerFrame = (juce::int64) (int) ((format.channels * format.bits) >> 3);
    return PcmLayout::of (format.channels, format.bits, bytesPerFrame, format.isFloat, *dataStart);
}

} // namespace orvo::velunor
