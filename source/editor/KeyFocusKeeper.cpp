#include "editor/KeyFocusKeeper.h"

namespace orvo::velunor
{

KeyFocusKeeper::KeyFocusKeeper (juce::Component& owner)
    : juce::ComponentMovementWatcher (&owner), editor (owner)
{
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

KeyFocusKeeper::~KeyFocusKeeper()
{
    cancelPendingUpdate();
    juce::Desktop::getInstance().removeFocusChangeListener (this);
}

void KeyFocusKeeper::componentPeerChanged() { take(); }

void KeyFocusKeeper::componentVisibilityChanged() { take(); }

void KeyFocusKeeper::globalFocusChanged (juce::Component* focused)
{
    // Only the window around the editor: focus inside the editor, or in another window
    // altogether, stays where it is.
    if (focused != nullptr && focused->isParentOf (&editor))
        take();
}

void KeyFocusKeeper::take()
{
    triggerAsyncUpdate();
}

void KeyFocusKeeper::handleAsyncUpdate()
{
    if (editor.isShowing() && editor.getPeer() != nullptr && ! editor.hasKeyboardFocus (true))
        editor.grabKeyboardFocus();
}

} // namespace orvo::velunor
