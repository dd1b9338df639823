#pragma once

// The MIDI-learn menus: one target's menu (a right press on a learnable control) and the
// menu of a list of targets (the pad's axes). They only arm or cancel a learn and forget
// links; catching the controller is the processor's work.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

class OrvoVelunorProcessor;

namespace orvo::velunor::ui
{

using MessageSink = std::function<void (const juce::String&)>;

/** Shows the MIDI-learn menu of one target, anchored at a component. */
void showMidiMenu (OrvoVelunorProcessor& processor, int target, juce::Component* anchor, MessageSink onMessage);

/** Shows the MIDI-learn menu of several targets under a title, anchored at a component. */
void showMidiMenuFor (OrvoVelunorProcessor& processor, std::vector<int> targets, const juce::String& title,
                      juce::Component* anchor, MessageSink onMessage);

} // namespace orvo::velunor::ui
