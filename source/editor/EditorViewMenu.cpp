// The view menu: skin and size, each applied at once and remembered in the settings file.

#include "editor/OrvoVelunorEditor.h"

#include "common/KeyFocus.h"
#include "editor/CanvasGeometry.h"
#include "editor/Settings.h"

using namespace orvo::velunor;

namespace
{
    // Kept as written so that the settings file holds "0.85", not a float's long tail.
    constexpr std::array<double, 7> viewScales { 0.7, 0.85, 1.0, 1.15, 1.3, 1.5, 1.75 };
    constexpr int firstScaleId = 10;
}

juce::PopupMenu OrvoVelunorEditor::viewMenu() const
{
    juce::PopupMenu menu;
    menu.addSectionHeader ("SKIN");
    menu.addItem (1, "NOCHE", true, currentSkin == nocheSkin);
    menu.addItem (2, "ORVO", true, currentSkin == orvoSkin);

    menu.addSectionHeader ("SIZE  (or drag the bottom-right corner)");
    const double scale = getWidth() / (double) canvas::width;
    for (size_t i = 0; i < viewScales.size(); ++i)
        menu.addItem (firstScaleId + (int) i, juce::String (juce::roundToInt (viewScales[i] * 100.0)) + " %", true,
                      std::abs (scale - viewScales[i]) < 0.02);

    return menu;
}

void OrvoVelunorEditor::viewMenuResult (int result)
{
    if (result == 1 || result == 2)
    {
        applySkin (result == 1 ? nocheSkin : orvoSkin);
        return;
    }

    if (result < firstScaleId || result >= firstScaleId + (int) viewScales.size())
        return;   // dismissed, or an item this menu never had

    const auto index = (size_t) (result - firstScaleId);
    const double scale = juce::jlimit ((double) minScale, (double) maxScale, viewScales[index]);
    const auto size = editorSizeAt ((float) scale);
    setSize (size.x, size.y);
    storeSetting (settings.get(), settingKeys::scale, scale);
}

void OrvoVelunorEditor::showViewMenu()
{
    viewMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&skinKey),
                              [safe = SafePointer<OrvoVelunorEditor> (this)] (int result)
                              {
                                  if (safe == nullptr)
                                      return;
                                  orvo::takeKeyFocusBack (*safe);
                                  safe->viewMenuResult (result);
                              });
}

void OrvoVelunorEditor::applySkin (Skin skin)
{
    currentSkin = skin;
    lookAndFeel.applyPalette();

    // The pad takes its colours when it is built: build it again.
    if (padPanel != nullptr)
    {
        closePanel (CanvasPanel::pad);
        openPanel (CanvasPanel::pad);
    }

    layoutContent();
    storeSetting (settings.get(), settingKeys::skin, (int) skin);

    // Not a bare repaint: combo boxes, labels and the like copy their colours from the
    // look when it changes, and would keep the old skin's text colours otherwise.
    sendLookAndFeelChange();
}
