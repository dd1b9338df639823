// The small text files the product reads from outside (a user preset, the pad templates,
// the MIDI links, the settings, the remembered MAP folder), hand-edited or damaged: a
// file whose text is not well-formed UTF-8, or UTF-16 after its byte order mark, is
// refused whole, as a file that does not parse is, and what the same file says in good
// text is taken.
#include "TestKit.h"
#include "editor/Settings.h"
#include "pad/PadTemplates.h"
#include "processor/MidiMap.h"
#include "processor/OrvoVelunorProcessor.h"
#include "processor/ProductFiles.h"

#include <gtest/gtest.h>

using namespace orvo::velunor;

namespace
{
/** A file the product reads, its content in good text with '@' where a name goes, and
    whether the product, reading it now, takes what it says. */
struct Reader
{
    const char* what;
    juce::File file;
    std::string text;
    std::function<bool()> takesIt;
};

/** UTF-16 little-endian after its byte order mark; '@' becomes the given code units. */
std::string utf16 (const std::string& text, std::vector<juce::uint16> atMark)
{
    std::string bytes ("\xff\xfe", 2);
    const auto put = [&] (juce::uint32 unit) { bytes += (char) (unit & 0xff); bytes += (char) (unit >> 8); };
    const auto decoded = juce::String::fromUTF8 (text.c_str());
    for (auto t = decoded.getCharPointer(); ! t.isEmpty();)
    {
        if (const auto c = (juce::uint32) t.getAndAdvance(); c != '@')
            put (c);
        else
            for (const auto unit : atMark)
                put (unit);
    }
    return bytes;
}

std::string withMark (std::string text, const std::string& bytes)
{
    return text.replace (text.find ('@'), 1, bytes);
}

struct TextFiles : ::testing::Test
{
    TextFiles()
    {
        productFolder().createDirectory();
        presetsFolder().createDirectory();
    }

    std::vector<Reader> readers()
    {
        auto preset = processor.copyState();
        preset.setProperty ("presetName", "@", nullptr);

        const auto templates = productFolder().getChildFile ("Pad Templates.xml");
        orvo::pad::writeUserTemplates (templates, { testkit::axes ("@", "size", "tone", "", "") });

        auto& links = *processor.midiMap;

        return {
            { "a user preset", presetsFolder().getChildFile ("Rain.velunor"), preset.createXml()->toString().toStdString(),
              [this] { return processor.loadUserPreset (presetsFolder().getChildFile ("Rain.velunor")); } },
            { "the pad templates", templates, templates.loadFileAsString().toStdString(),
              [templates] { const auto read = orvo::pad::readUserTemplates (templates); return read.readable && read.templates.size() == 1; } },
            { "the MIDI links", links.getFile(), "<MIDI_MAP><LINK channel=\"1\" cc=\"7\" param=\"size\" note=\"@\"/></MIDI_MAP>",
              [&links]
              {
                  links.fromValueTree (juce::ValueTree ("MIDI_MAP"), false);   // none, and nothing written
                  links.load();
                  return ! links.getLinks().empty();
              } },
            { "the settings", openSettings()->getFile(), "<PROPERTIES><VALUE name=\"@\" val=\"1\"/></PROPERTIES>",
              [] { const auto file = openSettings()->getFile(); return file.existsAsFile(); } },
            { "the MAP folder", mapFolderFile(), folder.file.getFullPathName().toStdString() + "/@",
              [] { OrvoVelunorProcessor p; return p.map.getFolder() != juce::File(); } },
        };
    }

    /** Writes the bytes as the file, and a folder of that name for the MAP's file to find. */
    void write (const Reader& reader, const std::string& bytes, const std::string& name)
    {
        reader.file.deleteFile();
        reader.file.getParentDirectory().createDirectory();
        ASSERT_TRUE (reader.file.replaceWithData (bytes.data(), bytes.size()));
        ::mkdir ((folder.file.getFullPathName().toStdString() + "/" + name).c_str(), 0700);
    }

    testkit::TemporaryFolder folder { "orvo-text-files-" };
    OrvoVelunorProcessor processor;
};
} // namespace

TEST_F (TextFiles, TextThatIsNotUtf8IsRefusedWhole)
{
    const std::string good ("caf\xc3\xa9");
    const std::vector<std::pair<const char*, std::vector<juce::uint16>>> brokenUtf16 {
        { "UTF-16 with a high surrogate alone", { 0xd83d, 'x' } },
        { "UTF-16 with a low surrogate alone", { 0xde00 } },
        { "UTF-16 with two high surrogates", { 0xd83d, 0xd83d, 0xde00 } },
    };

    for (const auto& reader : readers())
    {
        SCOPED_TRACE (reader.what);

        write (reader, withMark (reader.text, good), good);
        EXPECT_TRUE (reader.takesIt());
        write (reader, utf16 (reader.text, { 'c', 'a', 'f', 0xe9 }), good);
        EXPECT_TRUE (reader.takesIt());

        for (const auto& c : testkit::malformedUtf8())
        {
            write (reader, withMark (reader.text, c.bytes), c.bytes.substr (0, c.bytes.find ('\0')));
            EXPECT_FALSE (reader.takesIt()) << c.what;
        }

        for (const auto& [what, units] : brokenUtf16)
        {
            write (reader, utf16 (reader.text, units), good);
            EXPECT_FALSE (reader.takesIt()) << what;
        }

        // Cut inside a code unit, or inside a pair.
        auto cut = utf16 (reader.text, {}) + "x";
        write (reader, cut, good);
        EXPECT_FALSE (reader.takesIt()) << "a byte left over";
        cut = utf16 (reader.text, {}) + std::string ("\x3d\xd8", 2);
        write (reader, cut, good);
        EXPECT_FALSE (reader.takesIt()) << "a high surrogate at the end";
    }
}
