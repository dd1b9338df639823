// The HISTORY panel: how it is built.

#include "editor/OrvoVelunorEditor.h"

// Creates the panel over the processor's undo manager and wires its callbacks to the editor, which
// keeps ownership; the caller gets only a reference.
juce::Component& OrvoVelunorEditor::buildHistoryPanel()
{
    historyPanel = std::make_unique<orvo::velunor::ui::HistoryPanel> (processor.undoManager);
    historyPanel->onClose = closeRequest (orvo::velunor::CanvasPanel::history, *historyPanel);
    historyPanel->onMessage = [this] (const juce::String& text) { showMessage (text); };
    historyPanel->onStepped = [this]
    {
        // A step through the history can change parameter values, so the controls and strip must
        // catch up.
        followControls();
        vaivenStrip.repaint();
    };
    return *historyPanel;
}
