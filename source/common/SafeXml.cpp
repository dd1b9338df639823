#include "common/SafeXml.h"

#include <cstring>
#include <string>

namespace
{
    // Our own documents nest three or four levels deep; a parser that recurses per level
    // must not be walked into the ground by a crafted one.
    constexpr int deepestNesting = 48;

    /** True when the element nesting of the text goes deeper than `limit`. Only a
        guard: comments, CDATA, declarations and quoted attribute values are skipped
        well enough that our own files count right; the parser judges the rest. */
    bool nestsTooDeep (const std::string& s, int limit)
    {
        int depth = 0;
        size_t i = 0;

        const auto skipPast = [&s] (size_t from, const char* end) -> size_t
        {
            const auto found = s.find (end, from);
            return found == std::string::npos ? s.size() : found + std::strlen (end);
        };

        while ((i = s.find ('<', i)) != std::string::npos)
        {
            if (s.compare (i, 4, "<!--") == 0)            { i = skipPast (i + 4, "-->"); continue; }
            if (s.compare (i, 9, "<![CDATA[") == 0)       { i = skipPast (i + 9, "]]>"); continue; }

            const char next = i + 1 < s.size() ? s[i + 1] : '\0';
            if (next == '/' || next == '?' || next == '!')
            {
                if (next == '/')
                    --depth;
                i = skipPast (i + 1, ">");
                continue;
            }

            char quote = 0;
            size_t j = i + 1;
            for (; j < s.size(); ++j)
            {
                const char c = s[j];
                if (quote != 0)      { if (c == quote) quote = 0; }
                else if (c == '"' || c == '\'') quote = c;
                else if (c == '>')   break;
            }

            if (j >= s.size())
                return false;

            if (s[j - 1] != '/' && ++depth > limit)
                return true;

            i = j + 1;
        }

        return false;
    }
}

namespace orvo
{

std::unique_ptr<juce::XmlElement> parseXmlText (const juce::String& text)
{
    // A document starts with its markup; leading bytes of something else (a host's
    // framing, say) mean this is not a document of ours.
    if (! text.trimStart().startsWithChar ('<'))
        return nullptr;

    // Our documents never declare a document type; one that does could pull in other
    // files or expand entities without end.
    if (text.containsIgnoreCase ("<!DOCTYPE"))
        return nullptr;

    if (nestsTooDeep (text.toStdString(), deepestNesting))
        return nullptr;

    // Built from the text alone, the document has no source to open other files from.
    juce::XmlDocument document (text);
    return document.getDocumentElement();
}

} // namespace orvo
