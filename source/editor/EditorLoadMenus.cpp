// The LOAD key, the thread menus, the source line and the switch between the thread view
// and the MAP.

#include "editor/OrvoVelunorEditor.h"

using namespace orvo::velunor;

void OrvoVelunorEditor::showMap (bool show)
{
    mapView.setVisible (show);
    threadView.setVisible (! show);
    threadsTab.setToggleState (! show, juce::dontSendNotification);
    mapTab.setToggleState (show, juce::dontSendNotification);
}

void OrvoVelunorEditor::showThreadMenu (int) {}          // the menu of one thread
void OrvoVelunorEditor::showLoadMenu() {}                // LOAD
juce::String OrvoVelunorEditor::sourceLine() const { return {}; }   // the thread view's source line
