// The panels over the canvas (RANDOM, RESET, the pad, HISTORY): opened, closed and
// closed from inside by one set of functions, by the rules of CanvasPanels.h.

#include "editor/OrvoVelunorEditor.h"

#include "editor/Settings.h"

using namespace orvo::velunor;
using orvo::velunor::ui::RandomDock;

void OrvoVelunorEditor::togglePanel (CanvasPanel panel)
{
    if (panelOpen (panel) != nullptr)
    {
        closePanel (panel);
        return;
    }

    const auto& rule = ruleOf (panel);
    if (rule.sharesBottom)
        for (const auto& other : canvasPanelRules)
            if (other.sharesBottom && other.panel != panel && panelOpen (other.panel) != nullptr)
                closePanel (other.panel);

    auto& opened = buildPanel (panel);
    if (rule.settingsKey != nullptr && settings != nullptr)
        if (auto* dock = dynamic_cast<RandomDock*> (&opened))
            dock->restoreState (settings->getValue (rule.settingsKey));

    content.addAndMakeVisible (opened);   // in front of every other child
    panelKey (panel).setToggleState (true, juce::dontSendNotification);
    layoutContent();
    if (rule.takesKeys)
        opened.grabKeyboardFocus();
}

void OrvoVelunorEditor::closePanel (CanvasPanel panel)
{
    if (const auto* key = ruleOf (panel).settingsKey)
        if (auto* dock = dynamic_cast<RandomDock*> (panelOpen (panel)))
            storeSetting (settings.get(), key, dock->saveState());

    switch (panel)
    {
        case CanvasPanel::random:  randomDock.reset(); break;
        case CanvasPanel::reset:   resetDock.reset(); break;
        case CanvasPanel::pad:     padPanel.reset(); break;
        case CanvasPanel::history: historyPanel.reset(); break;
    }
    panelKey (panel).setToggleState (false, juce::dontSendNotification);
}

juce::Component* OrvoVelunorEditor::panelOpen (CanvasPanel panel) const
{
    switch (panel)
    {
        case CanvasPanel::random:  return randomDock.get();
        case CanvasPanel::reset:   return resetDock.get();
        case CanvasPanel::pad:     return padPanel.get();
        case CanvasPanel::history: return historyPanel.get();
    }
    return nullptr;
}

juce::Button& OrvoVelunorEditor::panelKey (CanvasPanel panel)
{
    switch (panel)
    {
        case CanvasPanel::random:  return randomKey;
        case CanvasPanel::reset:   return resetKey;
        case CanvasPanel::pad:     return padKey;
        case CanvasPanel::history: return historyKey;
    }
    return randomKey;
}

juce::Component& OrvoVelunorEditor::buildPanel (CanvasPanel panel)
{
    switch (panel)
    {
        case CanvasPanel::random:  return buildRandomDock();
        case CanvasPanel::reset:   return buildResetDock();
        case CanvasPanel::pad:     return buildOrvoPad();
        case CanvasPanel::history: return buildHistoryPanel();
    }
    return buildRandomDock();
}

std::optional<CanvasPanel> OrvoVelunorEditor::firstOpenPanel() const
{
    for (const auto& rule : canvasPanelRules)
        if (panelOpen (rule.panel) != nullptr)
            return rule.panel;
    return std::nullopt;
}

std::function<void()> OrvoVelunorEditor::closeRequest (CanvasPanel panel, juce::Component& which)
{
    // Asked from inside the panel (its CLOSE key, ESC): the close waits for the next turn
    // of the loop, when the editor may be gone, or this panel closed and maybe another
    // one opened in its place; only this very panel is closed.
    return [editor = SafePointer<OrvoVelunorEditor> (this), panel, which = SafePointer<juce::Component> (&which)]
    {
        juce::MessageManager::callAsync ([editor, panel, which]
        {
            if (editor != nullptr && which != nullptr && editor->panelOpen (panel) == which.getComponent())
                editor->closePanel (panel);
        });
    };
}
