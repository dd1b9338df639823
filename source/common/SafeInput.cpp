#include "common/SafeInput.h"

#include "common/RegularFileStream.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace orvo
{

std::optional<juce::MemoryBlock> readSmallFile (const juce::File& file, juce::int64 largest)
{
    const auto in = RegularFileStream::open (file);
    if (in == nullptr || in->getTotalLength() > std::min (largest, (juce::int64) std::numeric_limits<int>::max()))
        return std::nullopt;

    // The stream never reads past the size it saw at opening, so a file that grows
    // meanwhile cannot push the read past the cap.
    juce::MemoryBlock bytes;
    const auto length = (size_t) in->getTotalLength();
    bytes.setSize (length);
    if ((size_t) in->read (bytes.getData(), (int) length) != length)
        return std::nullopt;

    return bytes;
}

std::optional<juce::String> readSmallTextFile (const juce::File& file, juce::int64 largest)
{
    const auto bytes = readSmallFile (file, largest);
    if (! bytes.has_value())
        return std::nullopt;

    const auto* data = static_cast<const char*> (bytes->getData());
    const auto size = bytes->getSize();

    if (size >= 2 && (juce::CharPointer_UTF16::isByteOrderMarkBigEndian (data)
                       || juce::CharPointer_UTF16::isByteOrderMarkLittleEndian (data)))
        return juce::String::createStringFromData (data, (int) size);

    const size_t start = size >= 3 && juce::CharPointer_UTF8::isByteOrderMark (data) ? 3 : 0;
    if (! isStrictUtf8 (data + start, size - start))
        return std::nullopt;

    return juce::String::fromUTF8 (data + start, (int) (size - start));
}

bool isStrictUtf8 (const char* text, size_t length)
{
    const auto* s = reinterpret_cast<const juce::uint8*> (text);
    size_t i = 0;

    while (i < length)
    {
        const auto c = s[i];
        if (c < 0x80) { ++i; continue; }

        int extra = 0;
        juce::uint32 code = 0, lowest = 0;
        if      ((c & 0xe0) == 0xc0) { extra = 1; code = c & 0x1fu; lowest = 0x80; }
        else if ((c & 0xf0) == 0xe0) { extra = 2; code = c & 0x0fu; lowest = 0x800; }
        else if ((c & 0xf8) == 0xf0) { extra = 3; code = c & 0x07u; lowest = 0x10000; }
        else return false;

        if (i + (size_t) extra >= length)
            return false;

        for (int k = 1; k <= extra; ++k)
        {
            const auto next = s[i + (size_t) k];
            if ((next & 0xc0) != 0x80)
                return false;
            code = (code << 6) | (next & 0x3fu);
        }

        if (code < lowest || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
            return false;

        i += (size_t) extra + 1;
    }

    return true;
}

int wholeNumber (const juce::var& value, int fallback, int lo, int hi)
{
    if (value.isVoid())
        return fallback;

    // Through a double: any text of digits, however long, lands on a number that the
    // range then holds.
    const auto v = (double) value;
    if (! std::isfinite (v))
        return fallback;

    return (int) juce::jlimit ((double) lo, (double) hi, std::trunc (v));
}

bool flagValue (const juce::var& value, bool fallback)
{
    if (value.isVoid())
        return fallback;

    if (! value.isString())
        return (bool) value;

    const auto text = value.toString().trim();
    if (text.equalsIgnoreCase ("true") || text.equalsIgnoreCase ("yes"))
        return true;

    // As the framework reads a flag's text: its whole part, 0 or not.
    const auto v = text.getDoubleValue();
    return std::isfinite (v) && std::abs (v) >= 1.0;
}

} // namespace orvo
