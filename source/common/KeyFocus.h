#pragma once

// Keys reach a window only while it holds the keyboard focus. A popup menu or a file
// chooser takes the focus to a window of its own, which is gone when it closes, and on
// this system nothing gives the focus back: until a click, ESC, undo and redo would reach
// nobody. So whatever opens one takes the focus back when it closes, whatever its answer.

#include <juce_gui_basics/juce_gui_basics.h>

namespace orvo
{

/** Gives the keyboard focus back to the plug-in window `from` lies in (the audio plug-in
    editor that holds it, or `from` itself when none does); nothing while it is not on
    screen. */
void takeKeyFocusBack (juce::Component& from);

} // namespace orvo
