#pragma once

// The framework's plug-in wrappers on this system put the editor on screen without giving
// it the keyboard focus, and the application's window takes the focus for itself: either
// way keys would need a click first. The keeper gives the focus to the editor when it
// comes on screen in a window, and takes it over whenever the window around it is given
// the focus (a host that gives its window the focus gives it to the editor).

#include <juce_gui_basics/juce_gui_basics.h>

namespace orvo::velunor
{

class KeyFocusKeeper : private juce::ComponentMovementWatcher,
                       private juce::FocusChangeListener,
                       private juce::AsyncUpdater
{
public:
    explicit KeyFocusKeeper (juce::Component& editor);
    ~KeyFocusKeeper() override;

private:
    void componentMovedOrResized (bool, bool) override {}
    void componentPeerChanged() override;
    void componentVisibilityChanged() override;
    void globalFocusChanged (juce::Component* focused) override;

    /** Takes the focus at the next turn of the message loop: the window the editor just
        came into is put on screen after it is told so. */
    void take();
    void handleAsyncUpdate() override;

    juce::Component& editor;

    JUCE_DECLARE_NON_COPYABLE (KeyFocusKeeper)
};

} // namespace orvo::velunor
