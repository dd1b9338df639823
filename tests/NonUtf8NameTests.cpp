// Files and folders whose names are not UTF-8 (a name on Linux is bytes: a sound named
// in Latin-1, say), met on every way a name reaches the product: the MAP's scan and its
// folder chooser, a drop on the threads, the sound chooser, the presets folder and the
// preset chooser, and the song saved afterwards. None of them may read past a string,
// and each either leaves such a name out with a word on the message line or refuses it.

#include "EditorTestKit.h"
#include "ThreadViewTestKit.h"
#include "editor/OrvoVelunorEditor.h"
#include "processor/ProductFiles.h"
#include "views/MapView.h"

#include <cstdio>

namespace
{
using namespace threadkit;

/** A name of raw bytes and the text the product shows for it. */
struct RawName
{
    std::string bytes;
    juce::String shown;
};

/** One name per malformed sequence that a name can hold (all but the zero byte), as
    long as names of sounds are. */
std::vector<RawName> rawNames (const std::string& extension)
{
    std::vector<RawName> names;
    int n = 0;
    for (const auto& c : testkit::malformedUtf8())
    {
        if (c.bytes.find ('\0') != std::string::npos)
            continue;
        const auto prefix = std::to_string (++n) + " ";
        const std::string rest (" rain on the roof, take two" + extension);
        names.push_back ({ prefix + c.bytes + rest, juce::String::fromUTF8 ((prefix + c.repaired + rest).c_str()) });
    }
    return names;
}

std::string rawPath (const juce::File& folder, const std::string& name)
{
    return folder.getFullPathName().toStdString() + "/" + name;
}

/** A path as a drop hands it over: the framework unescapes the dropped URI's bytes and
    keeps them as they are. */
juce::String dropped (const std::string& path)
{
    juce::String escaped;
    for (const auto c : path)
    {
        const auto byte = (unsigned char) c;
        escaped << (byte >= 0x80 ? "%" + juce::String::toHexString ((int) byte) : juce::String::charToString ((juce::juce_wchar) byte));
    }
    return juce::URL::removeEscapeChars (escaped);
}

/** A path as a file chooser hands it over: the framework makes text of the chooser
    program's output its own way. */
juce::File chosen (const std::string& path)
{
    return juce::File (juce::String::createStringFromData (path.data(), (int) path.size()));
}

struct NonUtf8Name : ::testing::Test, Stage
{
    NonUtf8Name()
    {
        rain = testkit::writeWav (sounds.getChildFile ("rain.wav"), 48000.0, 1, 4800, tone);
        for (const auto& name : names)
            writeRawWav (rawPath (sounds, name.bytes));

        // A folder of that kind, with a sound of its own inside.
        const auto inner = rawPath (sounds, "Gr\xfcn");
        EXPECT_EQ (::mkdir (inner.c_str(), 0700), 0);
        writeRawWav (inner + "/deep.wav");
    }

    void writeRawWav (const std::string& path)
    {
        const auto made = testkit::writeWav (temporary.file.getChildFile ("made.wav"), 48000.0, 1, 4800, tone);
        EXPECT_EQ (std::rename (made.getFullPathName().toRawUTF8(), path.c_str()), 0);
    }

    static float tone (int, int i) { return 0.5f * std::sin ((float) i * 0.05f); }

    testkit::TemporaryFolder temporary { "orvo-names-" };
    const juce::File sounds = temporary.file.getChildFile ("Sounds");
    const std::vector<RawName> names = rawNames (".wav");
    juce::File rain;
};
} // namespace

TEST_F (NonUtf8Name, TheMapListsTheRestAndSaysHowManyItLeftOut)
{
    MapView map (processor);
    map.onMessage = [this] (const juce::String& text) { messages.add (text); };
    std::function<void (const juce::File&)> answer;
    map.askForFolder = [&] (const juce::File&, std::function<void (const juce::File&)> done) { answer = std::move (done); };

    map.chooseFolder();
    ASSERT_TRUE (answer != nullptr);
    answer (sounds);
    ASSERT_TRUE (testkit::eventually ([this] { return processor.map.ready.load(); }));
    map.timerCallback();

    const auto entries = processor.map.copyEntries();
    ASSERT_EQ (entries.size(), 1u);
    EXPECT_EQ (entries[0].path, rain.getFullPathName());
    EXPECT_EQ (processor.map.found.load(), 1);
    EXPECT_EQ (processor.map.leftOut.load(), (int) names.size() + 1);   // the folder too
    EXPECT_EQ (messages[messages.size() - 1], "MAP  |  SOUNDS  |  LEFT OUT " + juce::String (names.size() + 1)
                                                  + " NAMES THAT ARE NOT UTF-8  |  RENAME THEM TO USE THEM");

    // A folder whose own path is not UTF-8: the MAP keeps what it has, and so does the
    // file that remembers it.
    const auto remembered = mapFolderFile().loadFileAsString();
    const auto other = rawPath (temporary.file, "Caf\xe9 Sounds");
    ASSERT_EQ (::mkdir (other.c_str(), 0700), 0);
    writeRawWav (other + "/wind.wav");

    map.chooseFolder();
    answer (chosen (other));
    EXPECT_EQ (messages[messages.size() - 1], juce::String::fromUTF8 ("MAP  |  CAF\xef\xbf\xbd SOUNDS  |  ITS PATH IS NOT UTF-8  |  THE MAP KEEPS ITS SOUNDS"));
    EXPECT_EQ (processor.map.getFolder(), sounds);
    EXPECT_EQ (mapFolderFile().loadFileAsString(), remembered);
}

TEST_F (NonUtf8Name, TheMapSaysOneNameOrHowManyNames)
{
    MapView map (processor);
    map.onMessage = [this] (const juce::String& text) { messages.add (text); };
    std::function<void (const juce::File&)> answer;
    map.askForFolder = [&] (const juce::File&, std::function<void (const juce::File&)> done) { answer = std::move (done); };

    const struct { int leftOut; const char* words; } cases[] = {
        { 1, "LEFT OUT 1 NAME THAT IS NOT UTF-8  |  RENAME IT TO USE IT" },
        { 2, "LEFT OUT 2 NAMES THAT ARE NOT UTF-8  |  RENAME THEM TO USE THEM" },
    };
    for (const auto& c : cases)
    {
        const auto folder = temporary.file.getChildFile ("LEFT " + juce::String (c.leftOut));
        ASSERT_TRUE (folder.createDirectory().wasOk());
        testkit::writeWav (folder.getChildFile ("rain.wav"), 48000.0, 1, 4800, tone);
        for (int i = 0; i < c.leftOut; ++i)
            writeRawWav (rawPath (folder, names[(size_t) i].bytes));

        map.chooseFolder();
        ASSERT_TRUE (answer != nullptr);
        answer (folder);
        ASSERT_TRUE (testkit::eventually ([this] { return processor.map.ready.load(); }));
        map.timerCallback();
        EXPECT_EQ (messages[messages.size() - 1], "MAP  |  LEFT " + juce::String (c.leftOut) + "  |  " + c.words);
    }
}

TEST_F (NonUtf8Name, ADropRefusesThemAndTheSongNeverHoldsThem)
{
    constexpr int row3 = 140;   // a height whose row rounds to the third thread

    juce::StringArray paths, expected;
    for (const auto& name : names)
    {
        paths.add (dropped (rawPath (sounds, name.bytes)));
        expected.add ("THREAD 3  |  COULD NOT READ " + name.shown.toUpperCase() + "  |  ITS PATH IS NOT UTF-8");
    }
    paths.add (dropped (rain.getFullPathName().toStdString()));
    expected.add ("THREAD 3  |  RAIN  |  UNDO BRINGS BACK WHAT WAS THERE");

    // Taken for sound files by their extensions, so the drop arrives and can be told.
    EXPECT_TRUE (view.isInterestedInFileDrag ({ paths[0] }));
    view.filesDropped (paths, 300, row3);
    ASSERT_TRUE (settle (view));

    EXPECT_EQ (messages, expected);
    EXPECT_EQ (threadName (2), "rain");
    EXPECT_EQ (processor.undoManager.getUndoDescriptions().size(), 1);

    // The song saved now names what loaded, and finds it again.
    juce::MemoryBlock song;
    processor.getStateInformation (song);
    OrvoVelunorProcessor again;
    again.setStateInformation (song.getData(), (int) song.getSize());
    EXPECT_EQ (threadkit::threadName (again, 2), "rain");
    for (int slot = 0; slot < 5; ++slot)
        EXPECT_EQ (again.missingPaths[slot], juce::String()) << slot;
}

TEST_F (NonUtf8Name, TheSoundChooserRefusesThem)
{
    editorkit::withEditor<OrvoVelunorEditor> (processor, [&] (OrvoVelunorEditor& editor)
    {
        std::function<void (const juce::Array<juce::File>&)> answer;
        editor.chooseFiles = [&] (const ChooserRequest&, std::function<void (const juce::Array<juce::File>&)> done) { answer = std::move (done); };
        auto* threads = editorkit::childOfType<ThreadView> (editor);
        ASSERT_NE (threads, nullptr);
        threads->onMessage = [this] (const juce::String& text) { messages.add (text); };

        for (const auto& name : names)
        {
            SCOPED_TRACE (name.shown);
            messages.clear();
            editor.loadMenuChosen (1, 0);   // LOAD ONTO THREAD 1: the chooser at once
            ASSERT_TRUE (answer != nullptr);
            answer ({ chosen (rawPath (sounds, name.bytes)) });
            ASSERT_TRUE (settle (*threads));

            // Either the framework kept the bytes and the path is refused, or it read
            // them as another encoding, and that names no file.
            ASSERT_EQ (messages.size(), 1);
            EXPECT_TRUE (messages[0].startsWith ("THREAD 1  |  COULD NOT READ ")) << messages[0];
            EXPECT_EQ (threadName (0), "-");
            EXPECT_FALSE (processor.undoManager.canUndo());
        }
    });
}

TEST_F (NonUtf8Name, PresetListsLeaveThemOutAndNoPresetIsSavedUnderOne)
{
    const auto folder = presetsFolder();
    ASSERT_TRUE (folder.createDirectory());
    ASSERT_TRUE (folder.getChildFile ("Good.velunor").replaceWithText ("<ORVO_VELUNOR/>"));
    for (const auto& name : rawNames (".velunor"))
    {
        std::FILE* file = std::fopen (rawPath (folder, name.bytes).c_str(), "w");
        ASSERT_NE (file, nullptr);
        std::fclose (file);
    }

    // The one listing the preset menu and the shore menus share.
    EXPECT_EQ (userPresetFiles(), juce::Array<juce::File> { folder.getChildFile ("Good.velunor") });

    editorkit::withEditor<OrvoVelunorEditor> (processor, [&] (OrvoVelunorEditor& editor)
    {
        const auto label = processor.presetName;
        editor.saveChosenPreset (chosen (rawPath (folder, "Caf\xe9 Night.velunor")));
        EXPECT_EQ (editor.getMessage(), juce::String::fromUTF8 ("NOT SAVED  |  Caf\xef\xbf\xbd Night  |  ITS PATH IS NOT UTF-8"));
        EXPECT_EQ (processor.presetName, label);
        EXPECT_NE (::access (rawPath (folder, "Caf\xe9 Night.velunor").c_str(), F_OK), 0);
    });
}
