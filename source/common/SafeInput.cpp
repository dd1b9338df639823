#include "common/SafeInput.h"

#include "common/RegularFileStream.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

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

namespace
{
/** The length of the well-formed UTF-8 sequence that starts at `s` (Unicode's table of
    well-formed byte sequences), or 0 with `malformed` set to how many bytes one U+FFFD
    stands for: the longest start of a well-formed sequence, at least one byte. */
size_t sequenceAt (const juce::uint8* s, size_t available, size_t& malformed) noexcept
{
    const auto c = s[0];
    if (c < 0x80)
        return 1;

    // The second byte's range rules out overlong forms, surrogates and code points past
    // U+10FFFF; every later byte is a plain continuation.
    size_t extra = 0;
    juce::uint8 lo = 0x80, hi = 0xbf;
    if      (c >= 0xc2 && c <= 0xdf) { extra = 1; }
    else if (c == 0xe0)              { extra = 2; lo = 0xa0; }
    else if (c == 0xed)              { extra = 2; hi = 0x9f; }
    else if (c >= 0xe1 && c <= 0xef) { extra = 2; }
    else if (c == 0xf0)              { extra = 3; lo = 0x90; }
    else if (c >= 0xf1 && c <= 0xf3) { extra = 3; }
    else if (c == 0xf4)              { extra = 3; hi = 0x8f; }
    else                             { malformed = 1; return 0; }

    for (size_t k = 1; k <= extra; ++k)
    {
        if (k >= available || s[k] < lo || s[k] > hi)
        {
            malformed = k;
            return 0;
        }
        lo = 0x80;
        hi = 0xbf;
    }

    return extra + 1;
}

/** Well-formed UTF-8 as it is: the framework copies it byte for byte, up to the first
    zero byte. The one place outside text becomes a juce::String. */
juce::String textOfCheckedUtf8 (const char* bytes, size_t length)
{
    length = ::strnlen (bytes, length);
    return juce::String (juce::CharPointer_UTF8 (bytes), juce::CharPointer_UTF8 (bytes + length));
}

/** UTF-16 code units (after the byte order mark) as text; nothing for a surrogate
    without its other half or a byte left over. */
std::optional<juce::String> strictUtf16 (const char* bytes, size_t length, bool bigEndian)
{
    if (length % 2 != 0)
        return std::nullopt;

    const auto unitAt = [&] (size_t i) -> juce::uint32
    {
        const auto* b = reinterpret_cast<const juce::uint8*> (bytes) + 2 * i;
        return bigEndian ? (juce::uint32) ((b[0] << 8) | b[1]) : (juce::uint32) ((b[1] << 8) | b[0]);
    };

    std::string utf8;
    utf8.reserve (length + length / 2);
    const auto units = length / 2;

    for (size_t i = 0; i < units; ++i)
    {
        auto c = unitAt (i);
        if (c >= 0xdc00 && c <= 0xdfff)
            return std::nullopt;

        if (c >= 0xd800 && c <= 0xdbff)
        {
            const auto low = i + 1 < units ? unitAt (i + 1) : 0u;
            if (low < 0xdc00 || low > 0xdfff)
                return std::nullopt;
            c = 0x10000 + ((c - 0xd800) << 10) + (low - 0xdc00);
            ++i;
        }

        char encoded[4];
        juce::CharPointer_UTF8 end (encoded);
        end.write ((juce::juce_wchar) c);
        utf8.append (encoded, (size_t) (end.getAddress() - encoded));
    }

    return textOfCheckedUtf8 (utf8.data(), utf8.size());
}
} // namespace

std::optional<juce::String> readSmallTextFile (const juce::File& file, juce::int64 largest)
{
    const auto bytes = readSmallFile (file, largest);
    if (! bytes.has_value())
        return std::nullopt;

    const auto* data = static_cast<const char*> (bytes->getData());
    const auto size = bytes->getSize();

    if (size >= 2 && (juce::CharPointer_UTF16::isByteOrderMarkBigEndian (data)
                       || juce::CharPointer_UTF16::isByteOrderMarkLittleEndian (data)))
        return strictUtf16 (data + 2, size - 2, juce::CharPointer_UTF16::isByteOrderMarkBigEndian (data));

    const size_t start = size >= 3 && juce::CharPointer_UTF8::isByteOrderMark (data) ? 3 : 0;
    return strictUtf8 (data + start, size - start);
}

bool isStrictUtf8 (const char* text, size_t length)
{
    const auto* s = reinterpret_cast<const juce::uint8*> (text);
    size_t malformed = 0;

    for (size_t i = 0; i < length;)
    {
        const auto n = sequenceAt (s + i, length - i, malformed);
        if (n == 0)
            return false;
        i += n;
    }

    return true;
}

std::optional<juce::String> strictUtf8 (const char* bytes, size_t length)
{
    if (length == 0)
        return juce::String();

    if (bytes == nullptr || ! isStrictUtf8 (bytes, length))
        return std::nullopt;

    return textOfCheckedUtf8 (bytes, length);
}

juce::String repairedUtf8 (const char* bytes, size_t length)
{
    if (bytes == nullptr || length == 0)
        return {};

    length = ::strnlen (bytes, length);
    if (isStrictUtf8 (bytes, length))
        return textOfCheckedUtf8 (bytes, length);

    const auto* s = reinterpret_cast<const juce::uint8*> (bytes);
    std::string repaired;
    repaired.reserve (length + 16);
    size_t malformed = 0;

    for (size_t i = 0; i < length;)
    {
        if (const auto n = sequenceAt (s + i, length - i, malformed); n > 0)
        {
            repaired.append (bytes + i, n);
            i += n;
        }
        else
        {
            repaired += "\xef\xbf\xbd";   // U+FFFD
            i += malformed;
        }
    }

    return textOfCheckedUtf8 (repaired.data(), repaired.size());
}

std::optional<juce::String> strictUtf8 (const juce::String& unchecked)
{
    const auto* bytes = unchecked.toRawUTF8();
    return strictUtf8 (bytes, std::strlen (bytes));
}

juce::String repairedUtf8 (const juce::String& unchecked)
{
    const auto* bytes = unchecked.toRawUTF8();
    return repairedUtf8 (bytes, std::strlen (bytes));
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
