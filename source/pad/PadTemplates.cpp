#include "pad/PadTemplates.h"

#include "common/SafeInput.h"
#include "common/SafeXml.h"

namespace orvo::pad
{

namespace
{
    const char* const rootTag = "PADTEMPLATES";
    const char* const templateTag = "TEMPLATE";

    juce::String slotAttribute (const char* prefix, int slot)
    {
        return juce::String (prefix) + juce::String (slot);
    }

    /** Hand-edited files write their flags many ways: 1, true, yes... */
    bool readFlag (const juce::XmlElement& e, const juce::String& attribute)
    {
        const auto first = e.getStringAttribute (attribute).trimStart()[0];
        return first == '1' || first == 't' || first == 'T' || first == 'y' || first == 'Y';
    }

    PadTemplate fromElement (const juce::XmlElement& e)
    {
        PadTemplate t;
        t.name = e.getStringAttribute ("name");
        t.corners = readFlag (e, "corners");

        for (int slot = 0; slot < 4; ++slot)
        {
            t.axisTargets[(size_t) slot] = e.getStringAttribute (slotAttribute ("t", slot));
            t.cornerTargets[(size_t) slot] = e.getStringAttribute (slotAttribute ("c", slot));
            t.pullsDown[(size_t) slot] = readFlag (e, slotAttribute ("d", slot));
        }

        return t;
    }
}

UserTemplates readUserTemplates (const juce::File& file)
{
    if (! file.existsAsFile())
        return {};

    // Far larger than any list of templates, or no file to read at all (a pipe, say).
    const auto text = readSmallTextFile (file, largestDocument);
    if (! text.has_value())
        return { {}, false };

    if (! text->containsNonWhitespaceChars())
        return {};

    // Parsed from its text, so the file can never make the parser open another one.
    const auto xml = parseXmlText (*text);
    if (xml == nullptr)
        return { {}, false };

    UserTemplates result;
    for (const auto* child : xml->getChildIterator())
        if (! child->isTextElement())
            result.templates.push_back (fromElement (*child));

    return result;
}

bool writeUserTemplates (const juce::File& file, const std::vector<PadTemplate>& templates)
{
    juce::XmlElement root (rootTag);

    for (const auto& t : templates)
    {
        auto* e = root.createNewChildElement (templateTag);
        e->setAttribute ("name", t.name);
        e->setAttribute ("corners", t.corners ? 1 : 0);

        for (int slot = 0; slot < 4; ++slot)
        {
            e->setAttribute (slotAttribute ("t", slot), t.axisTargets[(size_t) slot]);
            e->setAttribute (slotAttribute ("c", slot), t.cornerTargets[(size_t) slot]);
            e->setAttribute (slotAttribute ("d", slot), t.pullsDown[(size_t) slot] ? 1 : 0);
        }
    }

    if (! file.getParentDirectory().createDirectory())
        return false;

    // The framework writes a temporary file beside the target and then moves it over,
    // so a failed or interrupted write never leaves half a file behind.
    return root.writeTo (file);
}

} // namespace orvo::pad
