// The panels over the canvas (RANDOM, RESET, the pad, HISTORY): what the editor holds of
// each, and how they are opened, closed and closed from inside, all alike.

#include "editor/CanvasGeometry.h"
#include "editor/OrvoVelunorEditor.h"

#include "editor/Settings.h"

using namespace orvo::velunor;

namespace
{
    /** A RANDOM or RESET dock's place, with its chips in rows of up to seven. */
    juce::Rectangle<int> dockBounds (const ui::RandomDock* dock)
    {
        if (dock == nullptr)
            return {};

        const int chips = dock->getNumChips();
        const int perRow = std::min (chips, 7) < 2 ? 1 : std::min (chips, 7);
        const int rows = (chips + perRow - 1) / perRow;
        return canvas::dockArea (rows);
    }
}

OrvoVelunorEditor::PanelParts OrvoVelunorEditor::partsOf (CanvasPanel panel)
{
    // The docks keep their ticks and amount in the settings between openings: their
    // builders restore them, closing stores them.
    switch (panel)
    {
        case CanvasPanel::random:
            return { .open = randomDock.get(), .key = randomKey, .build = &OrvoVelunorEditor::buildRandomDock,
                     .drop = [this] { storeSetting (settings.get(), settingKeys::randomDock, randomDock->saveState()); randomDock.reset(); },
                     .bounds = dockBounds (randomDock.get()), .sharesBottom = true, .takesKeys = true };

        case CanvasPanel::reset:
            return { .open = resetDock.get(), .key = resetKey, .build = &OrvoVelunorEditor::buildResetDock,
                     .drop = [this] { storeSetting (settings.get(), settingKeys::resetDock, resetDock->saveState()); resetDock.reset(); },
                     .bounds = dockBounds (resetDock.get()), .sharesBottom = true, .takesKeys = true };

        case CanvasPanel::pad:
            return { .open = padPanel.get(), .key = padKey, .build = &OrvoVelunorEditor::buildOrvoPad,
                     .drop = [this] { padPanel.reset(); },
                     .bounds = canvas::padArea, .sharesBottom = true, .takesKeys = true };

        case CanvasPanel::history:
            return { .open = historyPanel.get(), .key = historyKey, .build = &OrvoVelunorEditor::buildHistoryPanel,
                     .drop = [this] { historyPanel.reset(); },
                     .bounds = canvas::historyArea, .sharesBottom = false, .takesKeys = false };
    }
    jassertfalse;
    return partsOf (CanvasPanel::random);
}

void OrvoVelunorEditor::togglePanel (CanvasPanel panel)
{
    if (partsOf (panel).open != nullptr)
        closePanel (panel);
    else
        openPanel (panel);
}

void OrvoVelunorEditor::openPanel (CanvasPanel panel)
{
    const auto parts = partsOf (panel);
    if (parts.sharesBottom)
        for (const auto other : canvasPanels)
            if (other != panel)
                if (const auto otherParts = partsOf (other); otherParts.sharesBottom && otherParts.open != nullptr)
                    closePanel (other);

    auto& opened = (this->*parts.build)();
    content.addAndMakeVisible (opened);   // in front of every other child
    parts.key.setToggleState (true, juce::dontSendNotification);
    layoutContent();
    if (parts.takesKeys)
        opened.grabKeyboardFocus();
}

void OrvoVelunorEditor::closePanel (CanvasPanel panel)
{
    const auto parts = partsOf (panel);
    if (parts.open == nullptr)
        return;

    parts.drop();
    parts.key.setToggleState (false, juce::dontSendNotification);
}

void OrvoVelunorEditor::layoutPanels()
{
    for (const auto panel : canvasPanels)
        if (const auto parts = partsOf (panel); parts.open != nullptr)
            parts.open->setBounds (parts.bounds);
}

std::optional<CanvasPanel> OrvoVelunorEditor::firstOpenPanel()
{
    for (const auto panel : canvasPanels)
        if (partsOf (panel).open != nullptr)
            return panel;
    return std::nullopt;
}

std::function<void()> OrvoVelunorEditor::closeIfStillOpen (CanvasPanel panel, juce::Component& which)
{
    // By the time it runs the editor may be gone, or this panel closed and maybe another
    // one opened in its place: only this very panel is closed.
    return [editor = SafePointer<OrvoVelunorEditor> (this), panel, which = SafePointer<juce::Component> (&which)]
    {
        if (editor != nullptr && which != nullptr && editor->partsOf (panel).open == which.getComponent())
            editor->closePanel (panel);
    };
}

std::function<void()> OrvoVelunorEditor::closeRequest (CanvasPanel panel, juce::Component& which)
{
    // Asked from inside the panel (its CLOSE key, ESC): the close waits for the next turn
    // of the loop, so the panel is never destroyed inside its own handler.
    return [close = closeIfStillOpen (panel, which)] { juce::MessageManager::callAsync (close); };
}
