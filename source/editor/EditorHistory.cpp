// The HISTORY key: opens and closes the HISTORY panel.

#include "editor/OrvoVelunorEditor.h"

void OrvoVelunorEditor::toggleHistory()
{
    if (historyPanel != nullptr)
    {
        historyPanel.reset();
        historyKey.setToggleState (false, juce::dontSendNotification);
        return;
    }

    historyPanel = std::make_unique<orvo::velunor::ui::HistoryPanel> (processor.undoManager);

    // Asked from inside the panel (its CLOSE key, ESC): the panel must not be destroyed
    // while its own callback runs, so the close waits for the next turn of the loop, and
    // then closes only this panel: not one opened again in between.
    historyPanel->onClose = [safe = SafePointer<OrvoVelunorEditor> (this),
                             panel = SafePointer<juce::Component> (historyPanel.get())]
    {
        juce::MessageManager::callAsync ([safe, panel]
        {
            if (safe != nullptr && panel != nullptr && safe->historyPanel.get() == panel.getComponent())
                safe->toggleHistory();
        });
    };
    historyPanel->onMessage = [this] (const juce::String& text) { showMessage (text); };

    content.addAndMakeVisible (*historyPanel);
    historyKey.setToggleState (true, juce::dontSendNotification);
    layoutContent();
}
