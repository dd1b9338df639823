// The top bar's keys: HISTORY opens and closes its panel, UNDO and REDO walk the history,
// and the preset, MIDI and view keys open their menus.

#include "EditorTestKit.h"
#include "MessageLoop.h"
#include "TestKit.h"
#include "editor/OrvoVelunorEditor.h"
#include "params/ParamTable.h"
#include "processor/StepNames.h"
#include "views/RandomDock.h"

using namespace orvo::velunor;
using orvo::velunor::ui::HistoryPanel;
using orvo::velunor::ui::IconKey;

namespace
{
// Searches depth first: a component is tested before its children, and the first match in child
// order wins. Null means that no IconKey at or below the root carries the icon.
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
    // GoogleTest builds a new fixture for each test, so no test inherits the parameter values or
    // the undo steps of another one.
    OrvoVelunorProcessor processor;

    // The icon must be on a key under the editor, because the search result is dereferenced
    // without a check.
    void press (OrvoVelunorEditor& editor, int icon) { editorkit::click (*iconKey (editor, icon), editor); }

    // Null stands for a closed panel in these tests. Look the panel up again after a close, since
    // an earlier pointer is then stale.
    HistoryPanel* panelOf (OrvoVelunorEditor& editor) { return editorkit::childOfType<HistoryPanel> (editor); }

    float plain (int index) { return testkit::plainOf (*processor.params[index]); }

    /** SIZE to a value as one named step. */
    void sizeStep (float value)
    {
        float values[numParams];
        // The whole set of values is handed over, so each one starts at its current value and SIZE
        // is the only difference in the step.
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
        // Checked for null before the first press, and kept so that the toggle state can be read
        // with the panel open and closed.
        auto* key = iconKey (editor, IconKey::clock);
        ASSERT_NE (key, nullptr);
        EXPECT_EQ (panelOf (editor), nullptr);

        press (editor, IconKey::clock);
        auto* panel = panelOf (editor);
        ASSERT_NE (panel, nullptr);
        EXPECT_TRUE (key->getToggleState());
        EXPECT_TRUE (panel->isVisible());
        // The rectangle is x, y, width, height, so the panel spans 656 to 976 across and 64 to 464
        // down, in the coordinates of its parent.
        EXPECT_EQ (panel->getBounds(), juce::Rectangle<int> (656, 64, 320, 400));
        EXPECT_EQ (panel->getParentComponent(), editorkit::childOfType<OrvoVelunorEditor::Content> (editor));

        // Its message line is the editor's.
        sizeStep (500.0f);
        // The tick is called by hand, so the panel can take in the new step without waiting for
        // its timer. Row 1 is then one step back, as the message says.
        panel->timerCallback();
        panel->listBoxItemClicked (1, editorkit::mouseEvent (*panel, juce::ModifierKeys::leftButtonModifier));
        EXPECT_EQ (editor.getMessage(), "UNDO  |  BACK 1 STEP");

        press (editor, IconKey::clock);
        // No messages are pumped first: a close by the key has to take effect within the click
        // itself.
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
        // This press closes the panel that made the request and the next one opens another, so the
        // pending request arrives for a panel that is already gone.
        press (editor, IconKey::clock);
        press (editor, IconKey::clock);
        EXPECT_TRUE (testkit::pumpPosted());
        EXPECT_NE (panelOf (editor), nullptr);

        // A request left waiting when the editor goes.
        panelOf (editor)->onClose();
    });
    // Lets the waiting request arrive after the editor has gone. Nothing is asserted here; the
    // test passes if the delivery does no harm.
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
        // Kept as a reference, since older states sit further down the list: if this is row 0, one
        // undo must move it to row 1.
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
            // The call returns true only if a menu was active. False here shows that none is left
            // over, so true after the click proves that this key opened one.
            EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus());
            // A failed ASSERT returns from the lambda only, so the remaining keys are still tried.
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

TEST_F (TopBarTest, AChangeMadeHereShowsOnTheControlsInThePaintThatShowsTheName)
{
    // A preset, an undo and a redo, a roll of RANDOM, a RESET and a step back in the
    // HISTORY, each on the message thread and with no tick of the editor's timer after it:
    // the first paint already shows the preset's name and every control at its new value,
    // as the paint after the next tick does.
    editorkit::withEditor<OrvoVelunorEditor> (processor, [&] (OrvoVelunorEditor& editor)
    {
        // Going through juce::Timer reaches the callback where it is public, and the reference
        // cast throws if the editor is not a Timer.
        auto& timer = dynamic_cast<juce::Timer&> (editor);
        timer.timerCallback();

        auto* next = editorkit::buttonWithText (editor, ">");
        juce::Component* presetKey = nullptr;
        for (auto* child : editorkit::childOfType<OrvoVelunorEditor::Content> (editor)->getChildren())
            if (child->getProperties()["style"] == juce::var ("preset"))
                presetKey = child;
        ASSERT_TRUE (next != nullptr && presetKey != nullptr);

        // An open dock is returned whatever icon is passed, so a caller that wants the other dock
        // must close the current one first.
        const auto dock = [&] (int icon) -> ui::RandomDock&
        {
            if (editorkit::childOfType<ui::RandomDock> (editor) == nullptr)
                press (editor, icon);
            return *editorkit::childOfType<ui::RandomDock> (editor);
        };
        // The order matters, as each change starts from what the last one left: undo needs the
        // preset step, redo needs the undo, and RESET and HISTORY each begin by closing the dock
        // opened before them.
        const std::pair<const char*, std::function<void()>> changes[] = {
            { "the next preset", [&] { editorkit::click (*next, editor); } },
            { "undo", [&] { press (editor, IconKey::undoArrow); } },
            { "redo", [&] { press (editor, IconKey::redoArrow); } },
            { "RANDOM", [&] { dock (IconKey::die).roll(); } },
            { "RESET", [&]
              {
                  press (editor, IconKey::die);   // RANDOM's dock closes, RESET's opens
                  dock (IconKey::dial).roll();
              } },
            { "a row of the HISTORY", [&]
              {
                  press (editor, IconKey::dial);
                  press (editor, IconKey::clock);
                  auto* panel = panelOf (editor);
                  // Undo and redo cancel out, leaving the preset, RANDOM and RESET. With one step
                  // for each, three rows back is the state before the preset.
                  panel->listBoxItemClicked (panel->nowRow() + 3, editorkit::mouseEvent (*panel, juce::ModifierKeys::leftButtonModifier));
              } },
        };

        // Where the preset's name and the controls are painted, in the editor.
        std::vector<juce::Rectangle<int>> places { editor.getLocalArea (presetKey->getParentComponent(), presetKey->getBounds()) };
        std::vector<std::pair<juce::Slider*, int>> sliders;
        // Only visible sliders bound to a parameter count; a target of numParams or more has no
        // entry among the parameters.
        for (const auto& [target, control] : editorkit::targetsUnder (editor))
            if (auto* slider = dynamic_cast<juce::Slider*> (control); slider != nullptr && target < numParams && slider->isVisible())
            {
                sliders.push_back ({ slider, target });
                // Bounds are relative to the parent, while the images are cropped in editor
                // coordinates, hence the conversion.
                places.push_back (editor.getLocalArea (slider->getParentComponent(), slider->getBounds()));
            }

        for (const auto& [what, change] : changes)
        {
            SCOPED_TRACE (what);
            std::vector<double> before;
            for (const auto& [slider, index] : sliders)
                before.push_back (slider->getValue());

            change();
            // Painted straight after the change, with no tick or message pumping between, so a
            // control that waits for the timer would still show its old value.
            const auto first = editorkit::paintedImage (editor);

            EXPECT_EQ (dynamic_cast<juce::Button&> (*presetKey).getButtonText(), processor.presetName);
            int moved = 0;
            for (size_t i = 0; i < sliders.size(); ++i)
            {
                const auto& [slider, index] = sliders[i];
                // The tolerance is a thousandth of the slider's range: 0.2 for a range of 0 to
                // 200.
                EXPECT_NEAR (slider->getValue(), plain (index), 1.0e-3 * (slider->getMaximum() - slider->getMinimum()))
                    << paramSpecs()[(size_t) index].name;
                moved += juce::approximatelyEqual (slider->getValue(), before[i]) ? 0 : 1;
            }
            // Without this, a change that did nothing would pass, because the sliders and the
            // parameters would still agree.
            EXPECT_GT (moved, 0);

            timer.timerCallback();
            const auto ticked = editorkit::paintedImage (editor);
            // Only the name and the sliders are compared, so a difference elsewhere in the editor
            // after the tick does not matter.
            for (const auto& place : places)
                EXPECT_TRUE (editorkit::samePixels (first.getClippedImage (place), ticked.getClippedImage (place))) << place.toString();
        }
    });
}
