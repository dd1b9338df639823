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

/** The text of a small file from outside (see readSmallFile), decoded as the framework
    decodes a text file (UTF-16 after its byte order mark, else UTF-8); nothing when its
    UTF-8 is malformed, which the framework's strings would read past. */
std::optional<juce::String> readSmallTextFile (const juce::File& file, juce::int64 largest);

/** Strict UTF-8: every sequence well formed, shortest form, no surrogates, nothing above
    U+10FFFF. (The framework's own check lets malformed continuations by.) */
bool isStrictUtf8 (const char* text, size_t length);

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
