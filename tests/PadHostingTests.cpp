// The WXYZ pad inside the editor: opened and closed over the canvas, in the skin's
// colours, closed by ESC in its turn and by its own CLOSE key through the message loop.

#include "EditorPartsKit.h"
#include "EditorTestKit.h"
#include "MessageLoop.h"
#include "TestKit.h"
#include "editor/OrvoVelunorEditor.h"
#include "editor/SkinPadStyle.h"
#include "look/Skins.h"

#include <stdexcept>

using namespace orvo::velunor;

namespace
{
using editorkit::SkinScope;
using editorkit::asEditor;

// Searches the content's direct children and gives the first icon key that shows the crosshair. It
// throws when there is none, so that a missing key stops the test with a message instead of
// handing back a null to follow. The reference lasts only as long as the editor does.
juce::Button& padKeyOf (juce::AudioProcessorEditor& editor)
{
    for (auto* child : editorkit::childOfType<OrvoVelunorEditor::Content> (editor)->getChildren())
        if (auto* key = dynamic_cast<ui::IconKey*> (child); key != nullptr && key->icon == ui::IconKey::crosshair)
            return *key;
    throw std::runtime_error ("no pad key");
}
} // namespace

TEST (PadHosting, OpensOverTheCanvasAndClosesAgain)
{
    OrvoVelunorProcessor processor;
    testkit::openEditor (processor, [&] (juce::AudioProcessorEditor& editor)
    {
        auto& canvas = *editorkit::childOfType<OrvoVelunorEditor::Content> (editor);
        auto& key = padKeyOf (editor);

        // Three rounds, because a panel left behind or a key still lit after closing would only
        // spoil the next opening. The pad is looked up afresh in each round, since the one before
        // it has been destroyed.
        for (int round = 0; round < 3; ++round)
        {
            asEditor (editor).toggleOrvoPad();
            auto* pad = editorkit::childOfType<orvo::pad::Panel> (editor);
            ASSERT_NE (pad, nullptr);
            EXPECT_EQ (pad->getParentComponent(), &canvas);
            EXPECT_EQ (pad->getBounds(), juce::Rectangle<int> (150, 540, 700, 300));
            EXPECT_TRUE (editorkit::inFrontOnTheCanvas (canvas, *pad));
            EXPECT_TRUE (pad->isVisible());
            EXPECT_TRUE (key.getToggleState());

            // A new layout (a PAD flip, a resize) keeps it in place.
            asEditor (editor).layoutContent();
            EXPECT_EQ (pad->getBounds(), juce::Rectangle<int> (150, 540, 700, 300));

            asEditor (editor).toggleOrvoPad();
            EXPECT_EQ (editorkit::childOfType<orvo::pad::Panel> (editor), nullptr);
            EXPECT_FALSE (key.getToggleState());
        }
    });
}

TEST (PadHosting, EscapeClosesThePadAfterAWaitingLearn)
{
    OrvoVelunorProcessor processor;
    testkit::openEditor (processor, [&] (juce::AudioProcessorEditor& editor)
    {
        asEditor (editor).toggleOrvoPad();
        // The first ESC is spent on the waiting learn: the target goes back to -1 and the pad
        // stays open. Only the second reaches the pad. Both presses return true, so the editor
        // reports each as used.
        processor.midiMap->learnTarget = 75;

        const juce::KeyPress escape (juce::KeyPress::escapeKey);
        EXPECT_TRUE (editor.keyPressed (escape));
        EXPECT_EQ (processor.midiMap->learnTarget.load(), -1);
        EXPECT_NE (editorkit::childOfType<orvo::pad::Panel> (editor), nullptr);

        EXPECT_TRUE (editor.keyPressed (escape));
        EXPECT_EQ (editorkit::childOfType<orvo::pad::Panel> (editor), nullptr);
        EXPECT_FALSE (padKeyOf (editor).getToggleState());
    });
}

TEST (PadHosting, CloseKeyActsThroughTheMessageLoopOnlyWhileTheEditorLives)
{
    OrvoVelunorProcessor processor;
    testkit::openEditor (processor, [&] (juce::AudioProcessorEditor& editor)
    {
        asEditor (editor).toggleOrvoPad();
        auto* pad = editorkit::childOfType<orvo::pad::Panel> (editor);
        ASSERT_NE (pad, nullptr);

        // The callback is run directly, and the pad must still be there when it returns: closing
        // at once would destroy the key whose own callback is running. The panel goes only when
        // the posted request is delivered.
        pad->closeKey.onClick();
        EXPECT_NE (editorkit::childOfType<orvo::pad::Panel> (editor), nullptr);
        EXPECT_TRUE (testkit::pumpPosted());
        EXPECT_EQ (editorkit::childOfType<orvo::pad::Panel> (editor), nullptr);
        EXPECT_FALSE (padKeyOf (editor).getToggleState());

        // Asked for, then the key closes it first: the request finds nothing to do.
        asEditor (editor).toggleOrvoPad();
        editorkit::childOfType<orvo::pad::Panel> (editor)->closeKey.onClick();
        // The first toggle closes the panel that asked, the second opens a new one. The request
        // still in the queue belongs to the old panel and must not close its successor.
        asEditor (editor).toggleOrvoPad();
        asEditor (editor).toggleOrvoPad();
        EXPECT_TRUE (testkit::pumpPosted());
        EXPECT_NE (editorkit::childOfType<orvo::pad::Panel> (editor), nullptr);

        // Asked for, then the editor goes with its pad.
        editorkit::childOfType<orvo::pad::Panel> (editor)->closeKey.onClick();
    });
    // The last request is still queued when the editor goes, so pumping here delivers it to
    // nobody. The engine belongs to the processor and outlives the editor and its pad.
    testkit::pumpMessages (50);
    EXPECT_TRUE (processor.padEngine != nullptr);
}

TEST (PadHosting, StyleTakesTheSkinsColoursAndAReadableDim)
{
    for (int skin : { orvoSkin, nocheSkin })
    {
        SCOPED_TRACE (skin);
        // Set before the style is built, because skinPadStyle() takes no skin as an argument.
        const SkinScope scope (skin);
        const auto style = skinPadStyle();
        const auto& p = paletteOf (skin);

        EXPECT_EQ (style.name, "WXYZ");
        EXPECT_EQ (style.background, p[PaletteRole::windowBackground]);
        EXPECT_EQ (style.panel, p[PaletteRole::panelFill]);
        EXPECT_EQ (style.text, p[PaletteRole::text]);
        EXPECT_EQ (style.accent, p[PaletteRole::coolAccent]);
        EXPECT_EQ (style.line, p[PaletteRole::line]);
        // The dim colour is held to a contrast of at least 5 rather than to a palette role. It
        // must be opaque too, since a see-through colour would blend with what lies under it and
        // the ratio would no longer describe what is seen.
        EXPECT_GE (contrastRatio (style.dim, p[PaletteRole::raisedBackground]), 5.0f);
        EXPECT_EQ (style.dim.getAlpha(), 0xff);

        ASSERT_TRUE (style.font != nullptr && style.drawTitle != nullptr);
        // A request for 10 comes back as 14 while 20 stays 20: small text is raised to a readable
        // height and larger text is left alone.
        EXPECT_FLOAT_EQ (style.font (10.0f).getHeight(), 14.0f);
        EXPECT_FLOAT_EQ (style.font (20.0f).getHeight(), 20.0f);
        EXPECT_FLOAT_EQ (style.font (20.0f).getExtraKerningFactor(), 0.06f);
        EXPECT_FALSE (style.font (20.0f).isBold());
    }
}
