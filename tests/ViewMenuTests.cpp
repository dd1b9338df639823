// The view menu: the two skins and seven sizes, applied at once and in the settings file
// at once.

#include "EditorTestKit.h"
#include "MenuTestKit.h"
#include "TestKit.h"
#include "editor/OrvoVelunorEditor.h"
#include "editor/Settings.h"

#include <limits>

using namespace orvo::velunor;

namespace
{
// Checks the editor's view menu from both sides: what it lists and ticks, and what an answer does
// to the window, the colours and the settings. The tests read the menu from a live editor and feed
// item ids to viewMenuResult, so no popup has to open. Stored values are read through newly opened
// settings, so a choice must already have reached the file. Checks that no file exists hold only
// if a test starts without one and in the noche skin at 1000 x 864.
struct ViewMenuTest : ::testing::Test
{
    OrvoVelunorProcessor processor;
    const juce::File settingsFile = openSettings()->getFile();

    /** The settings as a fresh reader finds them on disk. */
    juce::String stored (const char* key) { return openSettings()->getValue (key); }
};
} // namespace

TEST_F (ViewMenuTest, ListsTheSkinsAndSizesWithTheCurrentOnesTicked)
{
    editorkit::withEditor<OrvoVelunorEditor> (processor, [&] (OrvoVelunorEditor& editor)
    {
        const auto lines = menukit::linesOf (editor.viewMenu());
        juce::StringArray texts;
        for (const auto& line : lines)
        {
            texts.add (line.text);
            // Headers are let off because they only title a group and cannot be chosen.
            EXPECT_TRUE (line.enabled || line.header);
        }
        EXPECT_EQ (texts, juce::StringArray ({ "SKIN", "NOCHE", "ORVO", "SIZE  (or drag the bottom-right corner)", "70 %",
                                               "85 %", "100 %", "115 %", "130 %", "150 %", "175 %" }));
        EXPECT_TRUE (lines[0].header && lines[3].header);
        // Skins have ids 1 and 2, sizes 10 to 16 in list order, so 12 is 100 %.
        EXPECT_EQ (menukit::choosableIds (editor.viewMenu()), (std::vector<int> { 1, 2, 10, 11, 12, 13, 14, 15, 16 }));

        EXPECT_EQ (menukit::tickedIds (editor.viewMenu()), (std::vector<int> { 1, 12 }));

        // Near enough to a size still ticks it; a corner drag further away ticks none.
        editor.setSize (1010, 873);
        // 1010 / 1000 is 1.01, still ticked as 100 %; 1030 gives 1.03, which leaves only the skin
        // ticked.
        EXPECT_EQ (menukit::tickedIds (editor.viewMenu()), (std::vector<int> { 1, 12 }));
        editor.setSize (1030, 890);
        EXPECT_EQ (menukit::tickedIds (editor.viewMenu()), (std::vector<int> { 1 }));

        // Set without going through the menu, so the tick must come from currentSkin when the menu
        // is built. The width is still 1030, hence no size tick.
        currentSkin = orvoSkin;
        EXPECT_EQ (menukit::tickedIds (editor.viewMenu()), (std::vector<int> { 2 }));
    });
}

TEST_F (ViewMenuTest, ASizeResizesInPlaceAndIsRememberedAtOnce)
{
    // Heights are 864 times the scale, rounded: 0.85 gives 734.4, so 734. 100 % comes last, after
    // 175 %, so going back to it is a real change that must be stored.
    const struct
    {
        int id;
        int width, height;
        const char* scale;
    } cases[] = {
        { 10, 700, 605, "0.7" },
        { 11, 850, 734, "0.85" },
        { 13, 1150, 994, "1.15" },
        { 14, 1300, 1123, "1.3" },
        { 16, 1750, 1512, "1.75" },
        { 12, 1000, 864, "1.0" },
    };

    editorkit::withEditor<OrvoVelunorEditor> (processor, [&] (OrvoVelunorEditor& editor)
    {
        // A corner away from 0, 0 shows that resizing keeps the window's position.
        editor.setTopLeftPosition (30, 40);

        // A drag of the corner is not a choice: nothing is written for it.
        editor.setBoundsConstrained ({ 30, 40, 1200, 1037 });
        EXPECT_FALSE (settingsFile.existsAsFile());

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.id);
            editor.viewMenuResult (c.id);
            EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (30, 40, c.width, c.height));
            EXPECT_EQ (stored ("scale"), c.scale);
            EXPECT_FLOAT_EQ (storedScale (openSettings().get()), editor.getWidth() / 1000.0f);
        }
    });
}

TEST_F (ViewMenuTest, ASkinRecoloursEverythingAndIsRememberedAtOnce)
{
    editorkit::withEditor<OrvoVelunorEditor> (processor, [&] (OrvoVelunorEditor& editor)
    {
        auto* box = editorkit::controlOf<juce::ComboBox> (editor, pid::source);
        // A failed assertion leaves this lambda before boxText can dereference null.
        ASSERT_NE (box, nullptr);
        const auto boxText = [&] { return editorkit::childOfType<juce::Label> (*box)->findColour (juce::Label::textColourId); };

        // Orvo goes first because the editor opens in noche, so both passes really change the
        // skin.
        for (const auto& [id, skin] : { std::pair { 2, orvoSkin }, std::pair { 1, nocheSkin } })
        {
            SCOPED_TRACE (id);
            editor.viewMenuResult (id);
            EXPECT_EQ (currentSkin, skin);
            EXPECT_EQ (stored ("skin"), juce::String (skin));
            EXPECT_EQ (editor.getLookAndFeel().findColour (juce::PopupMenu::backgroundColourId), paletteOf (skin)[PaletteRole::panelFill]);

            // Text colours that controls copied from the look follow it too.
            EXPECT_EQ (boxText(), paletteOf (skin)[PaletteRole::text]);
        }
        // A skin choice stores no scale along with it.
        EXPECT_TRUE (stored ("scale").isEmpty());
    });
}

TEST_F (ViewMenuTest, OtherAnswersChangeNothing)
{
    editorkit::withEditor<OrvoVelunorEditor> (processor, [&] (OrvoVelunorEditor& editor)
    {
        // 0 is what JUCE returns for a dismissed menu; 3, 9 and 17 lie just outside the two id
        // ranges, and the int limits would expose overflow in id arithmetic.
        for (const int id : { 0, -1, 3, 9, 17, 1000, std::numeric_limits<int>::min(), std::numeric_limits<int>::max() })
            editor.viewMenuResult (id);

        EXPECT_EQ (currentSkin, nocheSkin);
        EXPECT_EQ (editor.getWidth(), 1000);
        EXPECT_FALSE (settingsFile.existsAsFile());
    });
}
