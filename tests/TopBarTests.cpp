// The top bar's keys: HISTORY opens and closes its panel, UNDO and REDO walk the history,
// and the preset, MIDI and view keys open their menus.

#include "EditorTestKit.h"
#include "MessageLoop.h"
#include "TestKit.h"
#include "editor/OrvoVelunorEditor.h"
#include "processor/StepNames.h"

using namespace orvo::velunor;
using orvo::velunor::ui::HistoryPanel;
using orvo::velunor::ui::IconKey;

namespace
{
IconKey* iconKey (juce::Component& root, int icon)
{
    if (auto* key = dynamic_cast<IconKey*> (&root); key != nullptr && key->icon == icon)
        return key;
    for (auto* child : root.getChildren())
        if (auto* found = iconKey (*child, icon))
            return found;
    return nullptr;
}

struct TopBarTest : ::testing::Test
{
    OrvoVelunorProcessor processor;

    void press (OrvoVelunorEditor& editor, int icon) { editorkit::click (*iconKey (editor, icon), editor); }

    HistoryPanel* panelOf (OrvoVelunorEditor& editor) { return editorkit::childOfType<HistoryPanel> (editor); }

    float plain (int index) { return testkit::plainOf (*processor.params[index]); }

    /** SIZE to a value as one named step. */
    void sizeStep (float value)
    {
        float values[numParams];
        for (int i = 0; i < numParams; ++i)
            values[i] = plain (i);
        values[pid::size] = value;
        processor.applyValues (values, stepName ("SIZE"));
    }
};
} // namespace

TEST_F (TopBarTest, HistoryKeyOpensAndClosesThePanel)
{
    editorkit::withEditor<OrvoVelunorEditor> (processor, [&] (OrvoVelunorEditor& editor)
    {
        auto* key = iconKey (editor, IconKey::clock);
        ASSERT_NE (key, nullptr);
        EXPECT_EQ (panelOf (editor), nullptr);

        press (editor, IconKey::clock);
        auto* panel = panelOf (editor);
        ASSERT_NE (panel, nullptr);
        EXPECT_TRUE (key->getToggleState());
        EXPECT_TRUE (panel->isVisible());
        EXPECT_EQ (panel->getBounds(), juce::Rectangle<int> (656, 64, 320, 400));
        EXPECT_EQ (panel->getParentComponent(), editorkit::childOfType<OrvoVelunorEditor::Content> (editor));

        // Its message line is the editor's.
        sizeStep (500.0f);
        panel->timerCallback();
        panel->listBoxItemClicked (1, editorkit::mouseEvent (*panel, juce::ModifierKeys::leftButtonModifier));
        EXPECT_EQ (editor.getMessage(), "UNDO  |  BACK 1 STEP");

        press (editor, IconKey::clock);
        EXPECT_EQ (panelOf (editor), nullptr);
        EXPECT_FALSE (key->getToggleState());
    });
}

TEST_F (TopBarTest, ACloseFromInsideThePanelWaitsForTheLoopAndClosesOnlyThatPanel)
{
    editorkit::withEditor<OrvoVelunorEditor> (processor, [&] (OrvoVelunorEditor& editor)
    {
        press (editor, IconKey::clock);
        EXPECT_TRUE (panelOf (editor)->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
        EXPECT_NE (panelOf (editor), nullptr);   // not while its own callback runs
        EXPECT_TRUE (testkit::pumpPosted());
        EXPECT_EQ (panelOf (editor), nullptr);
        EXPECT_FALSE (iconKey (editor, IconKey::clock)->getToggleState());

        // Asked to close, then closed and opened again by the key before the request
        // arrives: the new panel stays.
        press (editor, IconKey::clock);
        panelOf (editor)->onClose();
        press (editor, IconKey::clock);
        press (editor, IconKey::clock);
        EXPECT_TRUE (testkit::pumpPosted());
        EXPECT_NE (panelOf (editor), nullptr);

        // A request left waiting when the editor goes.
        panelOf (editor)->onClose();
    });
    testkit::pumpMessages (50);
}

TEST_F (TopBarTest, UndoAndRedoKeysWalkTheHistory)
{
    editorkit::withEditor<OrvoVelunorEditor> (processor, [&] (OrvoVelunorEditor& editor)
    {
        const float before = plain (pid::size);
        sizeStep (700.0f);
        press (editor, IconKey::clock);
        auto* panel = panelOf (editor);
        const int now = panel->nowRow();

        press (editor, IconKey::undoArrow);
        EXPECT_FLOAT_EQ (plain (pid::size), before);
        panel->timerCallback();
        EXPECT_EQ (panel->nowRow(), now + 1);

        press (editor, IconKey::redoArrow);
        EXPECT_NEAR (plain (pid::size), 700.0f, 0.01f);

        // Nothing left to redo: nothing happens.
        press (editor, IconKey::redoArrow);
        EXPECT_NEAR (plain (pid::size), 700.0f, 0.01f);
    });
}

TEST_F (TopBarTest, PresetMidiAndViewKeysOpenTheirMenus)
{
    editorkit::withEditor<OrvoVelunorEditor> (processor, [&] (OrvoVelunorEditor& editor)
    {
        editor.addToDesktop (0);
        editor.setVisible (true);

        const auto opensAMenu = [&] (juce::Component* key)
        {
            EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus());
            ASSERT_NE (key, nullptr);
            editorkit::click (*key, editor);
            EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
            testkit::pumpPosted();   // the dismissed menus go
        };

        juce::Component* presetKey = nullptr;
        for (auto* child : editorkit::childOfType<OrvoVelunorEditor::Content> (editor)->getChildren())
            if (child->getProperties()["style"] == juce::var ("preset"))
                presetKey = child;
        opensAMenu (presetKey);
        opensAMenu (iconKey (editor, IconKey::socket));
        opensAMenu (editorkit::childOfType<ui::SkinButton> (editor));
    });
}
