#include "common/SafeXml.h"
#include "common/SafeInput.h"

#include <cstring>
#include <optional>
#include <vector>

namespace
{
    using Text = juce::String::CharPointerType;
    using Elements = std::vector<std::unique_ptr<juce::XmlElement>>;

    bool startsWith (Text p, const char* prefix)
    {
        return juce::CharacterFunctions::compareUpTo (p, juce::CharPointer_ASCII (prefix), (int) std::strlen (prefix)) == 0;
    }

    /** The blanks the framework's parser skips between markup. */
    bool isBlank (juce::juce_wchar c)
    {
        return c == ' ' || (c >= 9 && c <= 13);
    }

    /** The characters the framework's parser takes into a name. */
    bool isNameCharacter (juce::juce_wchar c)
    {
        if (c < 128)
            return juce::CharacterFunctions::isLetterOrDigit ((char) c) || c == '_' || c == '-' || c == ':' || c == '.';
        return c >= 160 && juce::CharacterFunctions::isLetterOrDigit (c);
    }

    int digitValue (juce::juce_wchar c, bool hex)
    {
        if (hex)
            return juce::CharacterFunctions::getHexDigitValue (c);
        return c >= '0' && c <= '9' ? (int) (c - '0') : -1;
    }

    /** Character data being collected: a stream, because a string grown piece by piece
        copies itself whole at every piece. */
    class Characters
    {
    public:
        void add (Text from, Text to)  { bytes.write (from.getAddress(), (size_t) (to.getAddress() - from.getAddress())); }
        void add (juce::juce_wchar c)  { bytes.appendUTF8Char (c); }
        juce::String text() const      { return bytes.toUTF8(); }

    private:
        juce::MemoryOutputStream bytes;
    };

    /** Reads a document front to back with its open elements on a list of its own, so
        that no input drives a recursion; nested too deep, it stops. */
    class Reader
    {
    public:
        explicit Reader (const juce::String& source) : p (source.getCharPointer()) {}

        std::unique_ptr<juce::XmlElement> readDocument()
        {
            // Before the root: blanks, comments and processing instructions (the XML
            // declaration is one). A document type declaration is no name, so refused.
            for (;;)
            {
                skipBlanks();

                if (startsWith (p, "<!--"))
                {
                    if (! skipPast (4, "-->"))
                        return {};
                }
                else if (startsWith (p, "<?"))
                {
                    if (! skipPast (2, "?>"))
                        return {};
                }
                else
                {
                    break;
                }
            }

            if (*p != '<')
                return {};

            bool closed = false;
            auto root = readStartTag (closed);
            if (root == nullptr || closed)
                return root;

            // What follows the root is not read, as the framework's parser does not.
            std::vector<Open> open;
            open.push_back ({ std::move (root), {} });

            for (;;)
            {
                auto& children = open.back().children;

                if (*p != '<' || startsWith (p, "<!--"))
                {
                    if (! readText (children))
                        return {};
                }
                else if (startsWith (p, "<![CDATA["))
                {
                    const auto start = p + 9;
                    const auto end = skipPast (9, "]]>");
                    if (! end.has_value())
                        return {};
                    children.emplace_back (juce::XmlElement::createTextElement (juce::String (start, *end)));
                }
                else if (startsWith (p, "<?"))
                {
                    if (! skipPast (2, "?>"))
                        return {};
                }
                else if (startsWith (p, "</"))
                {
                    p += 2;
                    if (! readEndTag (open.back().element->getTagName()))
                        return {};

                    auto done = finish (std::move (open.back()));
                    open.pop_back();
                    if (open.empty())
                        return done;
                    open.back().children.push_back (std::move (done));
                }
                else
                {
                    if ((int) open.size() >= orvo::deepestNesting)
                        return {};

                    auto child = readStartTag (closed);
                    if (child == nullptr)
                        return {};

                    if (closed)
                        children.push_back (std::move (child));
                    else
                        open.push_back ({ std::move (child), {} });
                }
            }
        }

    private:
        struct Open
        {
            std::unique_ptr<juce::XmlElement> element;
            Elements children;
        };

        Text p;

        /** Moves past `skip` characters, then past the next `marker`; gives where the
            marker begins, or nothing when there is none. */
        std::optional<Text> skipPast (int skip, const char* marker)
        {
            p += skip;
            const auto at = p.indexOf (juce::CharPointer_ASCII (marker));
            if (at < 0)
                return std::nullopt;

            p += at;
            const auto markerStart = p;
            p += (int) std::strlen (marker);
            return markerStart;
        }

        void skipBlanks()
        {
            while (isBlank (*p))
                ++p;
        }

        /** Moves past the name at p; false when that is no valid XML name. */
        bool skipName()
        {
            const auto start = p;
            while (isNameCharacter (*p))
                ++p;
            return start != p && juce::XmlElement::isValidXmlName (juce::String (start, p));
        }

        /** A start tag at p ('<'); `closed` tells an empty element ("/>"). */
        std::unique_ptr<juce::XmlElement> readStartTag (bool& closed)
        {
            const auto tag = ++p;
            if (! skipName())
                return {};

            auto element = std::make_unique<juce::XmlElement> (tag, p);

            for (int attributes = 0;; ++attributes)
            {
                skipBlanks();
                const auto c = *p;

                if (c == '/' && p[1] == '>')
                {
                    p += 2;
                    closed = true;
                    return element;
                }

                if (c == '>')
                {
                    ++p;
                    closed = false;
                    return element;
                }

                // Each attribute set walks the ones before it: their number is held low.
                const auto name = p;
                if (attributes >= orvo::mostAttributes || ! skipName())
                    return {};
                const juce::Identifier attribute (name, p);

                skipBlanks();
                if (*p != '=')
                    return {};
                ++p;
                skipBlanks();

                juce::String value;
                if (! readQuoted (value))
                    return {};
                element->setAttribute (attribute, value);
            }
        }

        /** A quoted attribute value at p, references replaced; no other characters are
            changed, as the framework's parser changes none. */
        bool readQuoted (juce::String& value)
        {
            const auto quote = *p;
            if (quote != '"' && quote != '\'')
                return false;

            Characters characters;
            auto run = ++p;

            for (;;)
            {
                const auto c = *p;
                if (c == 0)
                    return false;

                if (c == quote)
                {
                    characters.add (run, p);
                    ++p;
                    value = characters.text();
                    return true;
                }

                if (c == '&')
                {
                    characters.add (run, p);
                    readReference (characters);
                    run = p;
                    continue;
                }

                ++p;
            }
        }

        /** The character a reference at p ('&') stands for; p moves past it. A '&' that
            begins no reference is kept as it stands. */
        void readReference (Characters& characters)
        {
            static constexpr struct { const char* name; char c; } named[] {
                { "amp;", '&' }, { "lt;", '<' }, { "gt;", '>' }, { "quot;", '"' }, { "apos;", '\'' }
            };

            auto q = p + 1;
            for (const auto& entity : named)
            {
                const auto length = (int) std::strlen (entity.name);
                if (q.compareIgnoreCaseUpTo (juce::CharPointer_ASCII (entity.name), length) == 0)
                {
                    characters.add ((juce::juce_wchar) entity.c);
                    p = q + length;
                    return;
                }
            }

            if (*q == '#')
            {
                ++q;
                const bool hex = *q == 'x' || *q == 'X';
                if (hex)
                    ++q;

                // At most eight digits: enough for every character there is.
                juce::uint32 code = 0;
                int digits = 0;
                for (; digits <= 8 && digitValue (*q, hex) >= 0; ++q, ++digits)
                    code = code * (hex ? 16u : 10u) + (juce::uint32) digitValue (*q, hex);

                const bool isCharacter = code > 0 && code <= 0x10ffff && (code < 0xd800 || code > 0xdfff);
                if (*q == ';' && digits > 0 && digits <= 8 && isCharacter)
                {
                    characters.add ((juce::juce_wchar) code);
                    p = q + 1;
                    return;
                }
            }

            characters.add ('&');
            ++p;
        }

        /** Character data up to the next markup, comments inside it skipped and line ends
            made LF, as the framework's parser does; kept as a text element unless it is
            all blank. False when the input ends first. */
        bool readText (Elements& into)
        {
            Characters characters;
            auto run = p;

            for (;;)
            {
                const auto c = *p;
                if (c == 0)
                    return false;

                if (c == '<')
                {
                    if (! startsWith (p, "<!--"))
                        break;

                    characters.add (run, p);
                    if (! skipPast (4, "-->"))
                        return false;
                    run = p;
                }
                else if (c == '&')
                {
                    characters.add (run, p);
                    readReference (characters);
                    run = p;
                }
                else if (c == '\r')
                {
                    characters.add (run, p);
                    characters.add ('\n');
                    if (*++p == '\n')
                        ++p;
                    run = p;
                }
                else
                {
                    ++p;
                }
            }

            characters.add (run, p);
            const auto text = characters.text();
            if (text.containsNonWhitespaceChars())
                into.emplace_back (juce::XmlElement::createTextElement (text));
            return true;
        }

        /** An end tag's name and '>' after "</"; it must close the element that is open. */
        bool readEndTag (const juce::String& tag)
        {
            const auto start = p;
            if (! skipName() || juce::String (start, p) != tag)
                return false;

            skipBlanks();
            if (*p != '>')
                return false;
            ++p;
            return true;
        }

        static std::unique_ptr<juce::XmlElement> finish (Open open)
        {
            // Put in front from the last one on: appending walks the whole list each time.
            for (auto child = open.children.rbegin(); child != open.children.rend(); ++child)
                open.element->prependChildElement (child->release());
            return std::move (open.element);
        }
    };
}

namespace orvo
{

std::unique_ptr<juce::XmlElement> parseXmlText (const juce::String& text)
{
    if (text.getNumBytesAsUTF8() > (size_t) largestDocument)
        return nullptr;

    return Reader (text).readDocument();
}

std::unique_ptr<juce::XmlElement> parseXmlFile (const juce::File& file)
{
    const auto text = readSmallTextFile (file, largestDocument);
    return text.has_value() ? parseXmlText (*text) : nullptr;
}

} // namespace orvo
