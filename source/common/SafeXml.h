#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace orvo
{

/** Parses XML text from outside (a host's state, a file's content) without ever
    reading another file: a document type declaration, and so any entity it could
    declare, is refused, and so is nesting deeper than any file of ours goes. */
std::unique_ptr<juce::XmlElement> parseXmlText (const juce::String& text);

} // namespace orvo
