// The panels over the canvas as one family: RANDOM, RESET and the pad share the canvas's
// bottom and never stand open together, HISTORY opens beside any of them, and ESC closes
// one panel a press, the bottom one before HISTORY.

#include "EditorTestKit.h"
#include "TestKit.h"
#include "editor/OrvoVelunorEditor.h"

#include <gtest/gtest.h>

using namespace orvo::velunor;
using orvo::velunor::ui::IconKey;

namespace
{
// Checks the editor from two sides: which panel components are on the canvas, and which keys of
// the top bar stand lit. Both come back as sorted lists of the same names, so a test can compare
// one with the other and catch a key that stays lit after its panel has gone.
struct CanvasPanelsTest : ::testing::Test
{
    OrvoVelunorProcessor processor;

    // The name is the one that openPanels() and litKeys() report, and the icon is what keyOf()
    // searches for, so a changed name must change in openPanels() too.
    struct Kind { const char* name; int icon; };
    static constexpr Kind bottom[] { { "RANDOM", IconKey::die }, { "RESET", IconKey::dial }, { "PAD", IconKey::crosshair } };
    static constexpr Kind history { "HISTORY", IconKey::clock };

    // Goes through the tree depth first and returns the first key with the icon. The icon must be
    // somewhere under root, because the result is dereferenced as it is.
    static IconKey& keyOf (juce::Component& root, int icon)
    {
        // A std::function rather than auto, since the lambda has to call itself by name for the
        // children.
        const std::function<IconKey* (juce::Component&)> find = [&] (juce::Component& c) -> IconKey*
        {
            if (auto* key = dynamic_cast<IconKey*> (&c); key != nullptr && key->icon == icon)
                return key;
            for (auto* child : c.getChildren())
                if (auto* key = find (*child))
                    return key;
            return nullptr;
        };
        return *find (root);
    }

    static void press (OrvoVelunorEditor& editor, const Kind& kind) { editorkit::click (keyOf (editor, kind.icon), editor); }

    /** The panels on the canvas, by name, in a fixed order. */
    static juce::StringArray openPanels (OrvoVelunorEditor& editor)
    {
        juce::StringArray open;
        for (auto* child : editorkit::childOfType<OrvoVelunorEditor::Content> (editor)->getChildren())
        {
            // RANDOM and RESET are the same class, so the number of chips tells them apart: eight
            // is RANDOM, any other count is RESET. A change to the chips of RANDOM has to be
            // followed here.
            if (auto* dock = dynamic_cast<ui::RandomDock*> (child))
                open.add (dock->getNumChips() == 8 ? "RANDOM" : "RESET");
            else if (dynamic_cast<orvo::pad::Panel*> (child) != nullptr)
                open.add ("PAD");
            else if (dynamic_cast<ui::HistoryPanel*> (child) != nullptr)
                open.add ("HISTORY");
        }
        // The order of the children is no part of what is tested, so sorting makes the list depend
        // on the open panels alone.
        open.sort (false);
        return open;
    }

    /** The top bar's keys that stand lit, named as their panels. */
    static juce::StringArray litKeys (OrvoVelunorEditor& editor)
    {
        juce::StringArray lit;
        for (const auto& kind : bottom)
            if (keyOf (editor, kind.icon).getToggleState())
                lit.add (kind.name);
        if (keyOf (editor, history.icon).getToggleState())
            lit.add (history.name);
        lit.sort (false);
        return lit;
    }

    // Sorted like the lists it is compared with, so { "RESET", "HISTORY" } matches a canvas that
    // reports HISTORY, RESET.
    static juce::StringArray names (std::initializer_list<const char*> list)
    {
        juce::StringArray result;
        for (auto* name : list)
            result.add (name);
        result.sort (false);
        return result;
    }
};
} // namespace

TEST_F (CanvasPanelsTest, BottomPanelsTakeTurnsWhileHistoryStaysOpenBesideThem)
{
    editorkit::withEditor<OrvoVelunorEditor> (processor, [&] (OrvoVelunorEditor& editor)
    {
        // Opened once before all the pairs and never pressed again, so every later check also
        // shows that no switch below has closed it.
        press (editor, history);

        for (const auto& first : bottom)
            for (const auto& second : bottom)
            {
                // Both references go into the same array, so equal addresses mean the same panel.
                // That leaves six ordered pairs out of nine.
                if (&first == &second)
                    continue;
                SCOPED_TRACE (juce::String (first.name) + " then " + second.name);

                press (editor, first);
                EXPECT_EQ (openPanels (editor), names ({ first.name, "HISTORY" }));
                press (editor, second);
                EXPECT_EQ (openPanels (editor), names ({ second.name, "HISTORY" }));
                EXPECT_EQ (litKeys (editor), openPanels (editor));

                // A second press on the key of an open panel closes it. This also brings back the
                // state with HISTORY alone from which the next pair starts.
                press (editor, second);
                EXPECT_EQ (openPanels (editor), names ({ "HISTORY" }));
                EXPECT_EQ (litKeys (editor), openPanels (editor));
            }
    });
}

TEST_F (CanvasPanelsTest, EscapeClosesTheBottomPanelFirstThenHistoryOneAPress)
{
    editorkit::withEditor<OrvoVelunorEditor> (processor, [&] (OrvoVelunorEditor& editor)
    {
        const juce::KeyPress escape (juce::KeyPress::escapeKey);

        for (const auto& kind : bottom)
        {
            SCOPED_TRACE (kind.name);

            // Opened in either order, the bottom panel goes first.
            for (const bool historyFirst : { true, false })
            {
                press (editor, historyFirst ? history : kind);
                press (editor, historyFirst ? kind : history);
                // An assertion that ends the lambda, since the two ESC presses below mean nothing
                // unless both panels are open.
                ASSERT_EQ (openPanels (editor), names ({ kind.name, "HISTORY" }));

                // The key goes straight to the editor, without needing keyboard focus. True means
                // that the editor used the key.
                EXPECT_TRUE (editor.keyPressed (escape));
                EXPECT_EQ (openPanels (editor), names ({ "HISTORY" }));
                EXPECT_EQ (litKeys (editor), openPanels (editor));

                // The second press leaves the canvas empty, which the next round relies on: a
                // panel still open would be closed by its key instead of opened.
                EXPECT_TRUE (editor.keyPressed (escape));
                EXPECT_TRUE (openPanels (editor).isEmpty());
                EXPECT_TRUE (litKeys (editor).isEmpty());
            }
        }
    });
}
