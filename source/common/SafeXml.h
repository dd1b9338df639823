#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace orvo
{

/** The longest document read, in bytes: far past any file or state of ours (the largest,
    a song with every controller of every channel learned, stays under 200 KB). */
constexpr int largestDocument = 4 * 1024 * 1024;

/** The deepest nesting of elements read; our own documents go three levels deep. */
constexpr int deepestNesting = 48;

/** The most attributes one element may carry; ours carry at most twenty. */
constexpr int mostAttributes = 256;

/** Parses XML text from outside (a host's state, a file's content) into elements as the
    framework's own parser would, without its recursion and without ever reading another
    file: a document type declaration, and so any entity it could declare, is refused,
    and so is a document larger, nested deeper or with more attributes to an element
    than any of ours. Anything that is not well formed is refused whole. */
std::unique_ptr<juce::XmlElement> parseXmlText (const juce::String& text);

/** parseXmlText on the text of a file from outside (see readSmallTextFile). */
std::unique_ptr<juce::XmlElement> parseXmlFile (const juce::File& file);

} // namespace orvo
