// The MIDI-learn menus and the MIDI key's list of links and settings.

#include "editor/MidiLearnMenu.h"
#include "editor/OrvoVelunorEditor.h"

namespace orvo::velunor::ui
{

void showMidiMenu (OrvoVelunorProcessor&, int, juce::Component*, MessageSink) {}

void showMidiMenuFor (OrvoVelunorProcessor&, std::vector<int>, const juce::String&, juce::Component*, MessageSink) {}

} // namespace orvo::velunor::ui

void OrvoVelunorEditor::showMidiLinks() {}               // the learned links and MIDI settings
