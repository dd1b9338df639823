// The menus the product opens, at the window's size: each one's rows and letters as tall on
// the screen as the LOAD menu's, whatever the window's scale and skin.

#include "EditorPartsKit.h"
#include "EditorTestKit.h"
#include "MessageLoop.h"
#include "TestKit.h"
#include "editor/OrvoVelunorEditor.h"
#include "editor/Settings.h"
#include "pad/PadPanel.h"

#include <map>

using namespace orvo::velunor;

namespace
{
/** What a menu's window shows of its size on the screen, in physical pixels. */
struct MenuHeights
{
    float row = 0.0f;    // its commonest row (a plain item)
    float text = 0.0f;   // its letters, as its look-and-feel draws them
};

/** Opens a menu and measures the window it opened, then closes it; nothing when no
    window opened. */
std::optional<MenuHeights> heightsOfMenuOpenedBy (const std::function<void()>& open)
{
    auto& desktop = juce::Desktop::getInstance();
    const int before = desktop.getNumComponents();
    open();

    std::optional<MenuHeights> heights;
    for (int i = before; i < desktop.getNumComponents(); ++i)
    {
        auto* window = desktop.getComponent (i);
        if (window == nullptr || window->getName() != "menu")
            continue;

        std::map<int, int> rowsOfHeight;
        for (auto* row : window->getChildren())
            ++rowsOfHeight[row->getHeight()];
        if (rowsOfHeight.empty())
            break;

        const auto commonest = std::max_element (rowsOfHeight.begin(), rowsOfHeight.end(),
                                                 [] (const auto& a, const auto& b) { return a.second < b.second; });
        const float scale = window->getDesktopScaleFactor();
        heights = MenuHeights { (float) commonest->first * scale, window->getLookAndFeel().getPopupMenuFont().getHeight() * scale };
        break;
    }

    juce::PopupMenu::dismissAllActiveMenus();
    testkit::pumpPosted();   // the dismissed menus go
    return heights;
}
} // namespace

TEST (MenuScale, EveryMenuIsAsTallAsTheLoadMenuAtEveryScaleInBothSkins)
{
    OrvoVelunorProcessor processor;
    testkit::openEditor (processor, [&] (juce::AudioProcessorEditor& base)
    {
        auto& editor = editorkit::asEditor (base);
        auto openers = editorkit::canvasMenuOpeners (editor);
        ASSERT_FALSE (openers.empty());

        // The pad's menus, once the pad is open over the canvas.
        openers.push_back ({ "the pad's", [&editor]
        {
            if (editorkit::childOfType<orvo::pad::Panel> (editor) == nullptr)
                editor.toggleOrvoPad();
            auto* pad = editorkit::childOfType<orvo::pad::Panel> (editor);
            ASSERT_NE (pad, nullptr);
            editorkit::buttonWithText (*pad, "TEMPLATES")->onClick();
        } });

        for (const float scale : { 0.7f, 1.0f, 1.75f })
            for (const int skin : { 0, 1 })
            {
                SCOPED_TRACE (juce::String (scale) + " skin " + juce::String (skin));
                const editorkit::SkinScope scope (skin);
                const auto size = editorSizeAt (scale);
                editor.setSize (size.x, size.y);

                const auto load = heightsOfMenuOpenedBy ([&] { editorkit::click (*editorkit::buttonWithText (editor, "LOAD"), editor); });
                ASSERT_TRUE (load.has_value());
                // The LOAD menu's letters are the window's: its font at the canvas's scale.
                EXPECT_NEAR (load->text, editor.getLookAndFeel().getPopupMenuFont().getHeight() * scale, 0.05f);

                for (const auto& [name, open] : openers)
                {
                    const auto menu = heightsOfMenuOpenedBy (open);
                    ASSERT_TRUE (menu.has_value()) << name;
                    EXPECT_NEAR (menu->row, load->row, 1.0f) << name;
                    EXPECT_NEAR (menu->text, load->text, 0.05f) << name;
                }
            }
    });
}
