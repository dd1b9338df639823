#pragma once

#include <juce_core/juce_core.h>

#include <limits>
#include <optional>

namespace orvo
{

/** The whole content of a small file from outside: nothing for a missing file, a folder,
    a pipe or a device (opening one can keep the reader waiting for ever), a file larger
    than `largest` bytes, or one that could not be read. */
std::optional<juce::MemoryBlock> readSmallFile (const juce::File& file, juce::int64 largest);

/** The text of a small file from outside (see readSmallFile): UTF-16 after its byte
    order mark, else UTF-8 (after its mark, if any); nothing when a sequence in it is
    malformed (see strictUtf8). */
std::optional<juce::String> readSmallTextFile (const juce::File& file, juce::int64 largest);

/** Strict UTF-8: every sequence well formed, shortest form, no surrogates, nothing above
    U+10FFFF. (The framework's own check lets malformed continuations by.) */
bool isStrictUtf8 (const char* text, size_t length);

/*  Bytes from outside become a juce::String only through strictUtf8 or repairedUtf8.
    The framework's own conversions trust that UTF-8 is well formed: from malformed bytes
    they size a string by one reading and fill it by another, writing past the block
    (text without a length), or keep the bytes as they are, which the string's later
    steps then read past. Each caller chooses what a malformed sequence means to it. */

/** The text of `length` bytes of UTF-8 when every sequence in them is well formed (see
    isStrictUtf8), nothing otherwise: for input that has a way to be refused. The text
    ends at the first zero byte, as a juce::String does. */
std::optional<juce::String> strictUtf8 (const char* bytes, size_t length);

/** The text of `length` bytes of UTF-8 with each malformed sequence (the longest start of
    a well-formed one, or else one byte) turned into U+FFFD: for input that must be
    taken as it is. The text ends at the first zero byte. */
juce::String repairedUtf8 (const char* bytes, size_t length);

/** The same two for text that the framework made from the file system's bytes without
    looking at them (a path from a drop or a file chooser, which on Linux need not be
    UTF-8): only its bytes are read, never its characters. */
std::optional<juce::String> strictUtf8 (const juce::String& unchecked);
juce::String repairedUtf8 (const juce::String& unchecked);

/** A whole number from outside (a property of a saved song or of a file) held to
    lo..hi, fractions cut toward zero; `fallback` when it is missing or not a finite
    number. Text is read as a number, never through the framework's text-to-int
    conversion, which wraps long digit runs around and has no defined result for some. */
int wholeNumber (const juce::var& value, int fallback,
                 int lo = std::numeric_limits<int>::min(), int hi = std::numeric_limits<int>::max());

/** A flag from outside as the framework writes them (1 and 0), or as a hand-edited file
    may ("true", "yes", any number that is not 0); `fallback` when it is missing. */
bool flagValue (const juce::var& value, bool fallback);

} // namespace orvo
