#pragma once

// The HISTORY panel: every undo step of the processor's undo manager, newest at the
// top, with the time it was named. One click on a row undoes or redoes as many steps
// as it takes to get there. It knows only the undo manager and polls it (200 ms): the
// manager's change broadcasts come for every parameter write, far more often than the
// list can change.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace orvo::velunor::ui
{

class HistoryPanel : public juce::Component,
                     public juce::ListBoxModel,
                     public juce::Timer
{
public:
    explicit HistoryPanel (juce::UndoManager& undoManager);
    ~HistoryPanel() override;

    /** Asked by the CLOSE key and by ESC; the owner closes the panel later. */
    std::function<void()> onClose;

    /** One line for the editor's message strip. */
    std::function<void (const juce::String&)> onMessage;

    /** Told at once when a click on a row has undone or redone steps. */
    std::function<void()> onStepped;

    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;

    /** Takes over the undo manager's lists when they changed. */
    void timerCallback() override;

    /** The row that stands for the present state. */
    int nowRow() const { return redoNames.size(); }

    /** The text a row shows, "NOW   " included, and its time ("%H:%M:%S", or empty). */
    juce::String rowLabel (int row) const;
    juce::String rowTime (int row) const;

private:
    /** The transaction name a row stands for; empty for the "OPENED" row. */
    juce::String rowName (int row) const;

    juce::UndoManager& undoManager;
    juce::ListBox list { {}, this };
    juce::TextButton closeKey { "CLOSE" };
    juce::StringArray undoNames;   // newest first
    juce::StringArray redoNames;   // the next redo first

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HistoryPanel)
};

} // namespace orvo::velunor::ui
