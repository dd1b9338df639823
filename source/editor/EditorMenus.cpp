// The editor's commands: the keys' menus, the panels they open and the switch between
// the thread view and the MAP.

#include "editor/OrvoVelunorEditor.h"

using namespace orvo::velunor;

void OrvoVelunorEditor::showMap (bool show)
{
    mapView.setVisible (show);
    threadView.setVisible (! show);
    threadsTab.setToggleState (! show, juce::dontSendNotification);
    mapTab.setToggleState (show, juce::dontSendNotification);
}

//==============================================================================
// Commands still to come, each with its own menu, chooser or panel. The keys are wired
// to them already.

void OrvoVelunorEditor::stepPreset (int) {}              // the next or previous factory preset
void OrvoVelunorEditor::showPresetMenu() {}              // factory and user presets
void OrvoVelunorEditor::savePreset() {}                  // a user preset file
void OrvoVelunorEditor::showMidiLinks() {}               // the learned links and MIDI settings
void OrvoVelunorEditor::showViewMenu() {}                // skin and size
void OrvoVelunorEditor::toggleRandomDock() {}            // the RANDOM dock
void OrvoVelunorEditor::toggleResetPanel() {}            // the RESET dock
void OrvoVelunorEditor::toggleHistory() {}               // the HISTORY panel
void OrvoVelunorEditor::showThreadMenu (int) {}          // the menu of one thread
void OrvoVelunorEditor::showLoadMenu() {}                // LOAD
void OrvoVelunorEditor::keepVaiven() {}                  // the heard VAIVÉN blend onto the knobs
juce::String OrvoVelunorEditor::sourceLine() const { return {}; }   // the thread view's source line
