// The preset keys: the preset menu with the factory list and the user's files, stepping
// with < and >, and saving the current settings as a ".velunor" file.

#include "EditorPartsKit.h"
#include "EditorTestKit.h"
#include "MenuTestKit.h"
#include "MessageLoop.h"
#include "TestAccess.h"
#include "TestKit.h"
#include "editor/OrvoVelunorEditor.h"
#include "editor/Settings.h"
#include "look/MenuColumns.h"
#include "params/FactoryPresets.h"
#include "processor/ProductFiles.h"
#include "processor/StepNames.h"

using namespace orvo::velunor;

namespace
{
// Each test gets a fresh processor and the path of the user's preset folder. Tests that count
// files expect that folder to start without presets, so files left in it by one test could upset
// another if both see the same folder.
struct PresetMenuTest : ::testing::Test
{
    OrvoVelunorProcessor processor;
    const juce::File folder = presetsFolder();

    float plain (int index) { return testkit::plainOf (*processor.params[index]); }

    // The undo steps still open, the newest first, so [0] is the one undo() would take back next.
    // Steps already undone are not in it.
    juce::StringArray undoNames() { return processor.undoManager.getUndoDescriptions(); }

    /** Saves through the SAVE key, answering the dialog with `answer`. */
    void save (OrvoVelunorEditor& editor, const juce::File& answer)
    {
        // The chooser is replaced by one that answers at once, so the answer has been given when
        // the click returns. It is captured by value because the function stays in the editor
        // after this method ends. An empty File stands for a cancelled dialog and becomes an empty
        // list.
        editor.chooseFiles = [answer] (const ChooserRequest&, std::function<void (const juce::Array<juce::File>&)> done)
        {
            done (answer == juce::File() ? juce::Array<juce::File>() : juce::Array<juce::File> { answer });
        };
        editorkit::click (*editorkit::buttonWithText (editor, "SAVE"), editor);
    }
};
} // namespace

//==============================================================================
TEST_F (PresetMenuTest, FactoryListHasItsCategoriesAndTicksTheLabel)
{
    editorkit::withEditor<OrvoVelunorEditor> (processor, [&] (OrvoVelunorEditor& editor)
    {
        const auto& presets = factoryPresets();
        const auto lines = menukit::linesOf (editor.presetMenu ({}));

        // Headers where the category changes, each a word: the plural where English has
        // one, else the category as it is; then items 1..101.
        juce::StringArray headers;
        const juce::StringArray expectedHeaders { "INIT", "CLOUDS", "MISTS", "RAINS", "GLITCHES", "CHOIRS", "BACKWARD",
                                                  "PLACES", "SWARMS", "PULSES", "DARK", "LIVE" };
        int items = 0;
        for (const auto& line : lines)
        {
            // Headings and presets can have the same text, as INIT does, so the header flag
            // decides. Ids are the program number plus 1, which leaves 0 for a dismissed menu and
            // makes id 6 program 5.
            if (line.header)
                headers.add (line.text);
            else if (line.id >= 1 && line.id <= (int) presets.size())
            {
                EXPECT_EQ (line.text, presets[(size_t) line.id - 1].name);
                EXPECT_TRUE (line.enabled);
                ++items;
            }
        }
        EXPECT_EQ (headers, expectedHeaders);
        EXPECT_EQ (items, 101);
        EXPECT_EQ (lines[0].text, "INIT");
        EXPECT_TRUE (lines[0].header);
        EXPECT_EQ (lines[1].text, "INIT");
        EXPECT_EQ (lines[1].id, 1);

        // No files: no MY PRESETS.
        for (const auto& line : lines)
            EXPECT_NE (line.text, "MY PRESETS");

        EXPECT_EQ (menukit::tickedIds (editor.presetMenu ({})), std::vector<int> { 1 });
        processor.loadFactoryPreset (5);
        EXPECT_EQ (menukit::tickedIds (editor.presetMenu ({})), std::vector<int> { 6 });

        // A label that is no longer the preset's own name (saved under another): no tick.
        processor.presetName = "Night";
        EXPECT_TRUE (menukit::tickedIds (editor.presetMenu ({})).empty());
    });
}

namespace
{
/** A menu's top rows split where the framework will break its columns. */
std::vector<std::vector<const juce::PopupMenu::Item*>> columnsOf (const juce::PopupMenu& menu)
{
    // Starts with one open column and opens the next after a row marked shouldBreakAfter. A mark
    // on the very last row therefore leaves an empty column at the end, which the test below
    // rejects. The pointers lead into the menu, so it has to outlive the result. The iterator does
    // not enter submenus, so MY PRESETS counts as one row.
    std::vector<std::vector<const juce::PopupMenu::Item*>> columns (1);
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        columns.back().push_back (&it.getItem());
        if (it.getItem().shouldBreakAfter)
            columns.emplace_back();
    }
    return columns;
}
} // namespace

TEST_F (PresetMenuTest, ColumnsHoldWholeCategoriesAndNeverEndWithAHeading)
{
    for (const auto* name : { "Night.velunor", "Dawn.velunor" })
        ASSERT_TRUE (folder.getChildFile (name).create().wasOk());

    for (const int skin : { 0, 1 })
    {
        const editorkit::SkinScope scope (skin);
        editorkit::withEditor<OrvoVelunorEditor> (processor, [&] (OrvoVelunorEditor& editor)
        {
            auto& look = juce::LookAndFeel::getDefaultLookAndFeel();
            const juce::PopupMenu::Options options;
            // A row's size as the framework's menu window asks the look for it.
            const auto sizeOf = [&] (const juce::PopupMenu::Item& item)
            {
                int w = 0, h = 0;
                if (item.isSectionHeader)
                    look.getIdealPopupMenuSectionHeaderSizeWithOptions (item.text, -1, w, h, options);
                else
                    look.getIdealPopupMenuItemSizeWithOptions (item.text, item.isSeparator, 0, w, h, options);
                return juce::Point<int> (w, h);
            };
            const auto heightOf = [&] (const juce::PopupMenu::Item& item) { return sizeOf (item).y; };
            const int border = 2 * look.getPopupMenuBorderSizeWithOptions (options);

            // Screens from a small laptop's in a large window to a tall one: one column
            // when the list fits, else the fewest that hold it, of whole categories where
            // as many columns fit the width; no more columns than the width holds, which
            // then scroll.
            int widest = 0;
            // The list before any breaks gives the widest row, which the check on the total width
            // uses for each column. It is kept in a variable because the iterator refers to the
            // menu.
            const auto unbroken = editor.presetMenu (userPresetFiles());
            for (juce::PopupMenu::MenuItemIterator it (unbroken); it.next();)
                widest = std::max (widest, sizeOf (it.getItem()).x);
            // The two cases that scroll are short of room in different ways: 280 is too low even
            // with the columns that 1256 can hold, and 3 * widest leaves room for at most two
            // columns once each has its border. At 1256 x 400 nothing may scroll, but categories
            // may be split, so the check for whole ones is off.
            const struct { int width, height; bool scrolls, wholeCategories; } screens[] = {
                { 1256, 280, true, true }, { 1256, 400, false, false }, { 1256, 540, false, true }, { 1256, 700, false, true },
                { 1256, 1000, false, true }, { 1256, 1400, false, true }, { 1256, 4000, false, true }, { 3 * widest, 400, true, true },
            };
            for (const auto& screen : screens)
            {
                const auto height = screen.height;
                SCOPED_TRACE (juce::String (screen.width) + " x " + juce::String (height));
                // A fresh menu for each screen, because breakIntoColumns() writes its marks into
                // the menu it is given, and marks from the last screen could remain.
                auto menu = editor.presetMenu (userPresetFiles());
                breakIntoColumns (menu, look, { screen.width, height });
                const auto columns = columnsOf (menu);
                EXPECT_LE ((int) columns.size() * (widest + border), screen.width);

                int total = 0;
                for (const auto& column : columns)
                    for (const auto* item : column)
                        total += heightOf (*item);
                // Holds in both directions: a list that fits must not be broken, and one that does
                // not fit must be. The total is the sum over the columns, as breaking moves rows
                // but adds none.
                EXPECT_EQ (columns.size() == 1, total + border <= height);

                int tallestColumn = 0;
                for (const auto& column : columns)
                {
                    ASSERT_FALSE (column.empty());
                    EXPECT_FALSE (column.back()->isSectionHeader) << column.back()->text;
                    int columnHeight = border;
                    for (const auto* item : column)
                        columnHeight += heightOf (*item);
                    tallestColumn = std::max (tallestColumn, columnHeight);
                    if (screen.wholeCategories)
                    {
                        EXPECT_TRUE (column.front()->isSectionHeader) << column.front()->text;
                    }
                }
                EXPECT_EQ (tallestColumn > height, screen.scrolls);
            }

            // As it opens on its key, in the smallest and the standard window on the
            // test's screen (1280 x 1024): the framework lays out the columns it is
            // given, and none needs to scroll.
            for (const float scale : { 0.7f, 1.0f })
            {
                SCOPED_TRACE (scale);
                const auto size = editorSizeAt (scale);
                editor.setSize (size.x, size.y);
                editor.addToDesktop (0);
                editor.setVisible (true);
                const auto menu = editor.presetMenu (userPresetFiles());
                auto& desktop = juce::Desktop::getInstance();
                // The menu opens as a new component on the desktop, so its index is the count
                // taken before. The editor has to be on the desktop by then, or it would be
                // counted as the menu.
                const int before = desktop.getNumComponents();
                // The key is looked up by the preset's name, so the editor's timer runs once by
                // hand first instead of waiting for it to fire.
                editorkit::timerOf (editor).timerCallback();
                auto* key = editorkit::buttonWithText (editor, processor.presetName);
                ASSERT_NE (key, nullptr);
                key->onClick();
                testkit::pumpUntil ([&] { return desktop.getNumComponents() != before; });
                ASSERT_EQ (desktop.getNumComponents(), before + 1);

                // The window's rows in the menu's order: a column ends where the next row
                // stands to its right.
                auto* window = desktop.getComponent (before);
                std::vector<const juce::PopupMenu::Item*> rows;
                for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
                    rows.push_back (&it.getItem());
                // The window's children are matched with the rows by position alone, so a
                // difference in number would pair the checks below with the wrong rows.
                ASSERT_EQ ((size_t) window->getNumChildComponents(), rows.size());

                int columns = 1;
                for (size_t row = 0; row < rows.size(); ++row)
                {
                    const auto bounds = window->getChildComponent ((int) row)->getBounds();
                    EXPECT_LE (bounds.getBottom(), window->getHeight());
                    // The first half also keeps the second from asking for a child past the end.
                    // Within a column the rows share their left edge, so a larger x means that a
                    // new column starts.
                    const bool lastOfColumn = row + 1 == rows.size()
                                              || window->getChildComponent ((int) row + 1)->getX() > bounds.getX();
                    columns += lastOfColumn && row + 1 < rows.size() ? 1 : 0;
                    if (lastOfColumn)
                    {
                        EXPECT_FALSE (rows[row]->isSectionHeader) << rows[row]->text;
                    }
                }
                EXPECT_GT (columns, 1);
                // The window's bounds are multiplied by the editor's scale before they are
                // compared with the screen; the two units of slack take up rounding.
                const auto onScreen = (window->getBounds().toFloat() * scale).toNearestInt();
                EXPECT_TRUE (desktop.getDisplays().getPrimaryDisplay()->userArea.expanded (2).contains (onScreen)) << onScreen.toString();

                juce::PopupMenu::dismissAllActiveMenus();
                // The closed window has to be gone before the next pass counts the desktop's
                // components, or the new menu's index would be wrong.
                testkit::pumpMessages (30);
                editor.removeFromDesktop();
            }
        });
    }

    // An ASSERT inside the lambda only leaves the lambda, so these files are removed even after
    // such a failure.
    for (const auto& file : userPresetFiles())
        file.deleteFile();
}

TEST_F (PresetMenuTest, UserPresetsAreListedSortedInTheirSubmenu)
{
    EXPECT_TRUE (userPresetFiles().isEmpty());   // no folder yet

    // Two of these must not be listed: notes.txt for its extension and deep.velunor because it
    // lies in a subfolder.
    for (const auto* name : { "b.velunor", "Night 10.velunor", "A.velunor", "Night 9.velunor", "notes.txt",
                              "sub/deep.velunor" })
        ASSERT_TRUE (folder.getChildFile (name).create().wasOk());

    const auto files = userPresetFiles();
    juce::StringArray names;
    for (const auto& file : files)
        names.add (file.getFileNameWithoutExtension());
    // The order ignores case and reads numbers as numbers: A, b, then 9 before 10. Plain text
    // order would put both Night files before b, and 10 before 9.
    EXPECT_EQ (names, juce::StringArray ({ "A", "b", "Night 9", "Night 10" }));

    editorkit::withEditor<OrvoVelunorEditor> (processor, [&] (OrvoVelunorEditor& editor)
    {
        const auto lines = menukit::linesOf (editor.presetMenu (files));
        juce::StringArray listed;
        for (const auto& line : lines)
            if (line.within == "MY PRESETS")
            {
                // The ids count up from 1000 in the order of the files, and presetMenuResult()
                // turns them back into a position. Both must therefore get the same list.
                EXPECT_EQ (line.id, 1000 + listed.size());
                EXPECT_TRUE (line.enabled);
                EXPECT_FALSE (line.ticked);
                listed.add (line.text);
            }
        EXPECT_EQ (listed, names);
    });
}

TEST_F (PresetMenuTest, ChoosingAFactoryPresetLoadsItAndTellsTheHost)
{
    testkit::HostWatch watch;
    // Taken off again at the end, because watch goes before the fixture's processor does and would
    // leave it with a dangling pointer.
    processor.addListener (&watch);

    editorkit::withEditor<OrvoVelunorEditor> (processor, [&] (OrvoVelunorEditor& editor)
    {
        const auto name = factoryPresets()[5].name;
        editor.presetMenuResult (6, {});
        EXPECT_EQ (processor.currentProgram, 5);
        EXPECT_EQ (processor.presetName, name);
        EXPECT_EQ (editor.getMessage(), "PRESET  |  " + name + "  |  UNDO BRINGS BACK WHAT YOU HAD");
        EXPECT_EQ (watch.programChanges, 1);

        // Undone, the program goes back, and the host hears of that too.
        processor.undoManager.undo();
        EXPECT_EQ (processor.presetName, "INIT");
        EXPECT_EQ (watch.programChanges, 2);

        // Dismissed, or ids the menu never had: nothing.
        editor.showMessage ("before");
        // These lie around the valid ranges: 102 is one past the 101 factory presets, 999 is just
        // below the user ids, and 1000 would be the first user preset, but the list passed in is
        // empty.
        for (const int result : { 0, -1, 102, 999, 1000 })
            editor.presetMenuResult (result, {});
        EXPECT_EQ (editor.getMessage(), "before");
        EXPECT_EQ (processor.currentProgram, 0);
        EXPECT_EQ (watch.programChanges, 2);
    });

    processor.removeListener (&watch);
}

TEST_F (PresetMenuTest, ChoosingAUserPresetIsOneNamedStep)
{
    testkit::HostWatch watch;
    processor.addListener (&watch);

    editorkit::withEditor<OrvoVelunorEditor> (processor, [&] (OrvoVelunorEditor& editor)
    {
        processor.setParameterValue (pid::size, 500.0f);
        save (editor, folder.getChildFile ("Night.velunor"));
        processor.setParameterValue (pid::size, 100.0f);
        // Saving has set the label to Night. Putting back INIT and another size makes sure that
        // loading changes both and that undo has two things to restore.
        processor.presetName = "INIT";
        const auto inside = TestAccess::of (processor);
        // Both flags are raised so that the check after loading proves they were cleared, not just
        // never set.
        inside.hasPreRoll = inside.atPreRoll = true;

        const auto files = userPresetFiles();
        ASSERT_EQ (files.size(), 1);
        const int stepsBefore = undoNames().size();

        editor.presetMenuResult (1000, files);
        EXPECT_NEAR (plain (pid::size), 500.0f, 0.01f);
        EXPECT_EQ (processor.presetName, "Night");
        EXPECT_EQ (processor.currentProgram, 0);
        EXPECT_FALSE (processor.holdsPreRoll() || processor.isAtPreRoll());
        EXPECT_EQ (editor.getMessage(), "PRESET  |  Night");
        EXPECT_EQ (watch.programChanges, 1);
        ASSERT_EQ (undoNames().size(), stepsBefore + 1);
        EXPECT_EQ (stepDisplayName (undoNames()[0]), "PRESET  Night");

        // The same values again: the label still makes it one step of its own.
        editor.presetMenuResult (1000, files);
        EXPECT_EQ (undoNames().size(), stepsBefore + 2);

        // Undo brings back the values and the label together.
        processor.undoManager.undo();
        processor.undoManager.undo();
        EXPECT_NEAR (plain (pid::size), 100.0f, 0.01f);
        EXPECT_EQ (processor.presetName, "INIT");

        // A file that is no preset changes nothing and says nothing.
        folder.getChildFile ("Broken.velunor").replaceWithText ("not a preset");
        editor.showMessage ("before");
        // Broken sorts before Night, so 1000 now means the new file; the list has to be read again
        // for that.
        editor.presetMenuResult (1000, userPresetFiles());
        EXPECT_EQ (editor.getMessage(), "before");
        EXPECT_EQ (processor.presetName, "INIT");
        EXPECT_EQ (undoNames().size(), stepsBefore);
    });

    processor.removeListener (&watch);
}

TEST_F (PresetMenuTest, StepsWrapAroundTheFactoryList)
{
    // With 101 presets the programs run from 0 to 100, and both ends wrap. Where a user preset's
    // name is set, the step still counts from the program that was loaded before: 0 goes on to 1,
    // or back round to 100.
    const struct
    {
        int program;
        const char* label;   // a user preset's when set
        int target;          // MIDI target of the key pressed: 100002 previous, 100001 next
        int expected;
    } cases[] = {
        { 0, nullptr, 100002, 100 },
        { 100, nullptr, 100001, 0 },
        { 5, nullptr, 100001, 6 },
        { 0, "Night", 100001, 1 },
        { 0, "Night", 100002, 100 },
    };

    editorkit::withEditor<OrvoVelunorEditor> (processor, [&] (OrvoVelunorEditor& editor)
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.program);
            processor.loadFactoryPreset (c.program);
            if (c.label != nullptr)
                processor.presetName = c.label;

            auto* key = editorkit::controlOf<juce::Button> (editor, c.target);
            ASSERT_NE (key, nullptr);
            editorkit::click (*key, editor);

            EXPECT_EQ (processor.currentProgram, c.expected);
            EXPECT_EQ (processor.presetName, factoryPresets()[(size_t) c.expected].name);
            EXPECT_EQ (editor.getMessage(), "PRESET  |  " + processor.presetName + "  |  UNDO BRINGS BACK WHAT YOU HAD");
        }
    });
}

//==============================================================================
TEST_F (PresetMenuTest, SavingWritesTheWholeStateUnderTheChosenName)
{
    editorkit::withEditor<OrvoVelunorEditor> (processor, [&] (OrvoVelunorEditor& editor)
    {
        processor.loadFactoryPreset (5);
        processor.setParameterValue (pid::size, 321.0f);
        const int stepsBefore = undoNames().size();

        ChooserRequest asked;
        std::function<void (const juce::Array<juce::File>&)> answer;
        // This chooser keeps the request and the callback and answers nothing, as a dialog that is
        // still open would. The checks on what was asked can then run before the answer.
        editor.chooseFiles = [&] (const ChooserRequest& request, std::function<void (const juce::Array<juce::File>&)> done)
        {
            asked = request;
            answer = std::move (done);
        };
        editorkit::click (*editorkit::buttonWithText (editor, "SAVE"), editor);
        ASSERT_TRUE (answer != nullptr);

        EXPECT_EQ (asked.title, "Save these settings");
        // Despite its name the field holds a whole path, the folder and the suggested file name.
        EXPECT_EQ (asked.folder, folder.getChildFile (processor.presetName + ".velunor"));
        EXPECT_EQ (asked.patterns, "*.velunor");
        EXPECT_EQ (asked.flags, juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles);
        EXPECT_TRUE (folder.isDirectory());   // made before the dialog opens

        // Any other extension becomes ".velunor".
        answer ({ folder.getChildFile ("Night.txt") });
        const auto file = folder.getChildFile ("Night.velunor");
        ASSERT_TRUE (file.existsAsFile());
        EXPECT_FALSE (folder.getChildFile ("Night.txt").exists());

        const auto text = file.loadFileAsString();
        EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));

        const auto xml = juce::parseXML (text);
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (xml->getTagName(), "ORVO_VELUNOR");
        const int attributes = xml->getNumAttributes();
        // The check on the count keeps attributes - 3 from going below zero. The three are
        // expected last and in this order.
        ASSERT_GE (attributes, 3);
        EXPECT_EQ (xml->getAttributeName (attributes - 3), "presetName");
        EXPECT_EQ (xml->getAttributeName (attributes - 2), "factory");
        EXPECT_EQ (xml->getAttributeName (attributes - 1), "version");
        EXPECT_EQ (xml->getStringAttribute ("presetName"), "Night");
        // Still 5 although size was changed by hand: the number tells which program was loaded,
        // not that the settings are equal to it.
        EXPECT_EQ (xml->getStringAttribute ("factory"), "5");
        EXPECT_EQ (xml->getStringAttribute ("version"), "0.2.1");

        std::map<juce::String, double> values;
        for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
            values[param->getStringAttribute ("id")] = param->getDoubleAttribute ("value");
        // One value for each parameter plus the four pad axes checked below. This has to come
        // before the loop, since operator[] adds an entry with 0 for an id that is missing and
        // would falsify the count.
        EXPECT_EQ (values.size(), (size_t) numParams + 4);
        for (int i = 0; i < numParams; ++i)
            EXPECT_NEAR (values[paramSpecs()[(size_t) i].id], plain (i), 1.0e-4) << paramSpecs()[(size_t) i].id;
        for (const auto* axis : { "padX", "padY", "padZ", "padW" })
            EXPECT_EQ (values.count (axis), 1u) << axis;
        EXPECT_NE (xml->getChildByName ("PAD"), nullptr);

        // The label takes the file's name; the program and the history stay as they were.
        EXPECT_EQ (processor.presetName, "Night");
        EXPECT_EQ (processor.currentProgram, 5);
        EXPECT_EQ (undoNames().size(), stepsBefore);
        EXPECT_EQ (editor.getMessage(), "SAVED  |  Night  |  MY PRESETS");

        // What was saved reads back as the same values.
        const auto read = processor.readPresetFile (file);
        ASSERT_TRUE (read.has_value());
        EXPECT_NEAR ((*read)[(size_t) pid::size], 321.0f, 0.01f);
    });
}

TEST_F (PresetMenuTest, TheSuggestedFileNameIsALegalOne)
{
    // Separators, colons and control characters are dropped, then leading dots and outer spaces; a
    // name with nothing left becomes PRESET. So ../../etc/passwd shrinks to ....etcpasswd and then
    // to etcpasswd. The last label is written in two pieces because the a is a hex digit and would
    // otherwise be read as part of the escape before it.
    const std::pair<const char*, const char*> cases[] = {
        { "Night", "Night.velunor" },
        { "../../etc/passwd", "etcpasswd.velunor" },
        { "a/b\\c:d", "abcd.velunor" },
        { "..", "PRESET.velunor" },
        { "", "PRESET.velunor" },
        { "  . hidden ", "hidden.velunor" },
        { "tab\there\x1f", "tabhere.velunor" },
        { "Ni\xc3\xb1" "a", "Ni\xc3\xb1" "a.velunor" },
    };

    editorkit::withEditor<OrvoVelunorEditor> (processor, [&] (OrvoVelunorEditor& editor)
    {
        for (const auto& [label, expected] : cases)
        {
            SCOPED_TRACE (label);
            processor.presetName = juce::String::fromUTF8 (label);
            juce::File start;
            editor.chooseFiles = [&] (const ChooserRequest& request, std::function<void (const juce::Array<juce::File>&)>)
            {
                start = request.folder;
            };
            editorkit::click (*editorkit::buttonWithText (editor, "SAVE"), editor);
            EXPECT_EQ (start.getFileName(), juce::String::fromUTF8 (expected));
            EXPECT_EQ (start.getParentDirectory(), folder);
        }
    });
}

TEST_F (PresetMenuTest, ASaveThatCannotBeWrittenSaysSoAndKeepsTheOldFile)
{
    editorkit::withEditor<OrvoVelunorEditor> (processor, [&] (OrvoVelunorEditor& editor)
    {
        folder.createDirectory();

        // A folder that cannot be made: a file stands where it would go.
        const auto blocker = folder.getChildFile ("blocker");
        blocker.replaceWithText ("in the way");
        // The chosen path has a plain file as its parent, so the folder cannot be made; the
        // message still names the chosen file.
        save (editor, blocker.getChildFile ("Night.velunor"));
        EXPECT_EQ (editor.getMessage(), "NOT SAVED  |  Night  |  THE FILE COULD NOT BE WRITTEN");
        EXPECT_EQ (processor.presetName, "INIT");

        // A file that exists already, whose new copy cannot be made beside it (the
        // temporary name is longer than the file system allows): the old one stays whole.
        const auto name = juce::String::repeatedString ("n", 242);
        const auto existing = folder.getChildFile (name + ".velunor");
        ASSERT_TRUE (existing.create().wasOk() && existing.appendText ("the old preset"));
        save (editor, existing);
        EXPECT_EQ (existing.loadFileAsString(), "the old preset");
        EXPECT_EQ (editor.getMessage(), "NOT SAVED  |  " + name + "  |  THE FILE COULD NOT BE WRITTEN");
        EXPECT_EQ (processor.presetName, "INIT");
        // The two are blocker and the old preset, so a temporary file left behind would raise the
        // count.
        EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false).size(), 2);   // no leftovers

        // A cancelled dialog: nothing at all.
        editor.showMessage ("before");
        save (editor, juce::File());
        EXPECT_EQ (editor.getMessage(), "before");
        EXPECT_EQ (processor.presetName, "INIT");
    });
}

TEST_F (PresetMenuTest, AnAnswerAfterTheEditorHasGoneDoesNothing)
{
    // Declared outside the editor's block so that the callback outlives the editor, as a dialog
    // answered late would.
    std::function<void (const juce::Array<juce::File>&)> answer;
    editorkit::withEditor<OrvoVelunorEditor> (processor, [&] (OrvoVelunorEditor& editor)
    {
        editor.chooseFiles = [&] (const ChooserRequest&, std::function<void (const juce::Array<juce::File>&)> done)
        {
            answer = std::move (done);
        };
        editorkit::click (*editorkit::buttonWithText (editor, "SAVE"), editor);
    });

    ASSERT_TRUE (answer != nullptr);
    // The callback has to notice that its editor is gone before it touches it; neither file nor
    // label may change.
    answer ({ folder.getChildFile ("Late.velunor") });
    EXPECT_FALSE (folder.getChildFile ("Late.velunor").exists());
    EXPECT_EQ (processor.presetName, "INIT");
}
