// The HISTORY panel over a real undo history: its rows, their names and times, clicks
// that undo or redo up to a row, and its keys.

#include "EditorTestKit.h"
#include "look/Skins.h"
#include "views/HistoryPanel.h"
#include "processor/StepNames.h"

#include <gtest/gtest.h>

using namespace orvo::velunor;
using orvo::velunor::ui::HistoryPanel;

namespace
{
/** One undoable step that adds one to a counter. */
struct Count final : juce::UndoableAction
{
    explicit Count (int& v) : value (v) {}
    bool perform() override { ++value; return true; }
    bool undo() override { --value; return true; }
    int& value;
};

struct HistoryPanelTest : ::testing::Test
{
    juce::UndoManager undoManager;
    int value = 0;
    juce::StringArray messages;

    void step (const juce::String& name)
    {
        undoManager.beginNewTransaction (name);
        undoManager.perform (new Count (value));
    }

    std::unique_ptr<HistoryPanel> makePanel()
    {
        auto panel = std::make_unique<HistoryPanel> (undoManager);
        panel->setBounds (0, 0, 320, 400);
        panel->onMessage = [this] (const juce::String& text) { messages.add (text); };
        return panel;
    }

    juce::StringArray labels (HistoryPanel& panel)
    {
        juce::StringArray texts;
        for (int row = 0; row < panel.getNumRows(); ++row)
            texts.add (panel.rowLabel (row));
        return texts;
    }

    void click (HistoryPanel& panel, int row)
    {
        panel.listBoxItemClicked (row, editorkit::mouseEvent (panel, juce::ModifierKeys::leftButtonModifier));
    }
};
} // namespace

//==============================================================================
TEST_F (HistoryPanelTest, AnEmptyHistoryIsOneRowThatDoesNothing)
{
    auto panel = makePanel();
    EXPECT_EQ (panel->getNumRows(), 1);
    EXPECT_EQ (panel->nowRow(), 0);
    EXPECT_EQ (panel->rowLabel (0), "NOW   OPENED");
    EXPECT_EQ (panel->rowTime (0), "");

    click (*panel, 0);
    EXPECT_TRUE (messages.isEmpty());
}

TEST_F (HistoryPanelTest, RowsRunFromTheNewestRedoDownToOpened)
{
    for (const auto* name : { "first", "second", "third", "fourth", "fifth" })
        step (stepName (name));
    undoManager.undo();
    undoManager.undo();

    auto panel = makePanel();
    EXPECT_EQ (labels (*panel), juce::StringArray ({ "FIFTH", "FOURTH", "NOW   THIRD", "SECOND", "FIRST", "OPENED" }));
    EXPECT_EQ (panel->nowRow(), 2);
}

TEST_F (HistoryPanelTest, AClickGoesToItsRow)
{
    const struct
    {
        int row;
        int value;
        const char* message;
    } cases[] = {
        { 0, 5, "REDO  |  FORWARD 2 STEPS" },
        { 1, 4, "REDO  |  FORWARD 1 STEP" },
        { 2, 3, nullptr },   // the NOW row
        { 3, 2, "UNDO  |  BACK 1 STEP" },
        { 5, 0, "UNDO  |  BACK 3 STEPS" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.row);
        undoManager.clearUndoHistory();
        value = 0;
        messages.clear();
        for (const auto* name : { "A", "B", "C", "D", "E" })
            step (stepName (name));
        undoManager.undo();
        undoManager.undo();

        auto panel = makePanel();
        click (*panel, c.row);
        EXPECT_EQ (value, c.value);
        EXPECT_EQ (messages.joinIntoString ("\n"), c.message != nullptr ? c.message : "");

        // The list follows at once: the row clicked is the new present.
        EXPECT_EQ (panel->nowRow(), c.row);
        EXPECT_TRUE (panel->rowLabel (panel->nowRow()).startsWith ("NOW   "));
    }
}

TEST_F (HistoryPanelTest, NamesAndTimesAsTheStepsCarryThem)
{
    const auto separator = juce::String::charToString (stepSeparator);
    step ("tone  200 Hz > 400 Hz" + separator + "3723000");   // 01:02:03 UTC
    step ("plain name");                                       // from elsewhere: no stamp
    step (separator + "3723000");                              // named, but nothing visible
    step ({});                                                 // a press not named yet

    auto panel = makePanel();
    EXPECT_EQ (labels (*panel), juce::StringArray ({ "NOW   CHANGE", "CHANGE", "PLAIN NAME", "TONE  200 HZ > 400 HZ", "OPENED" }));
    EXPECT_EQ (panel->rowTime (0), "");
    EXPECT_EQ (panel->rowTime (1), "01:02:03");
    EXPECT_EQ (panel->rowTime (2), "");
    EXPECT_EQ (panel->rowTime (3), "01:02:03");
    EXPECT_EQ (panel->rowTime (4), "");
}

TEST_F (HistoryPanelTest, ThePollTakesOverNewSteps)
{
    step (stepName ("SIZE"));
    auto panel = makePanel();
    EXPECT_EQ (panel->getNumRows(), 2);

    // The same visible text a moment later is a new step all the same.
    juce::Thread::sleep (2);
    step (stepName ("SIZE"));
    EXPECT_EQ (panel->getNumRows(), 2);   // not before the poll
    panel->timerCallback();
    EXPECT_EQ (panel->getNumRows(), 3);
    EXPECT_EQ (panel->getTimerInterval(), 200);
}

TEST_F (HistoryPanelTest, EscAndTheCloseKeyAskToClose)
{
    auto panel = makePanel();
    int closes = 0;

    // Without an owner's request set, ESC is still taken.
    EXPECT_TRUE (panel->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));

    panel->onClose = [&] { ++closes; };
    EXPECT_TRUE (panel->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (panel->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_FALSE (panel->keyPressed (juce::KeyPress ('x')));
    EXPECT_EQ (closes, 1);

    auto* closeKey = editorkit::childOfType<juce::TextButton> (*panel);
    ASSERT_NE (closeKey, nullptr);
    EXPECT_EQ (closeKey->getButtonText(), "CLOSE");
    EXPECT_EQ (closeKey->getBounds(), juce::Rectangle<int> (228, 364, 76, 24));
    editorkit::click (*closeKey, *panel);
    EXPECT_EQ (closes, 2);
}

TEST_F (HistoryPanelTest, TheNowRowIsMarkedInTheAccent)
{
    step (stepName ("A"));
    step (stepName ("B"));
    undoManager.undo();
    auto panel = makePanel();

    for (const int skin : { orvoSkin, nocheSkin })
    {
        currentSkin = skin;
        const auto rowImage = [&] (int row)
        {
            juce::Image image (juce::Image::ARGB, 296, 24, true);
            juce::Graphics g (image);
            panel->paintListBoxItem (row, g, 296, 24, false);
            return image;
        };

        // The bar at the left edge of the NOW row (row 1), and nothing there on the others.
        EXPECT_TRUE (editorkit::near (rowImage (1).getPixelAt (3, 11), skinColour (PaletteRole::coolAccent)));
        EXPECT_EQ (rowImage (0).getPixelAt (3, 11).getAlpha(), 0);
        EXPECT_EQ (rowImage (2).getPixelAt (3, 11).getAlpha(), 0);
    }
}

TEST_F (HistoryPanelTest, OpensWithTheNowRowInView)
{
    // Longer histories than the panel shows, with the present at the top, in the middle
    // (steps undone) and at the foot (everything undone).
    for (const int undone : { 0, 12, 30 })
    {
        undoManager.clearUndoHistory();
        for (int i = 0; i < 30; ++i)
            step (stepName ("STEP " + juce::String (i)));
        for (int i = 0; i < undone; ++i)
            undoManager.undo();

        auto panel = makePanel();
        auto* list = editorkit::childOfType<juce::ListBox> (*panel);
        ASSERT_NE (list, nullptr);
        ASSERT_EQ (panel->nowRow(), undone);

        const auto viewArea = list->getViewport()->getBounds();
        const auto row = list->getRowPosition (panel->nowRow(), true);
        EXPECT_TRUE (viewArea.contains (row)) << undone << " undone: row " << row.toString() << " in " << viewArea.toString();
    }
}
