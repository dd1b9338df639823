#pragma once

// The MIDI-learn menus: one target's menu (a right press on a learnable control), the
// menu of a list of targets (the pad's axes) and the MIDI key's list of links with the
// MIDI settings. They only arm or cancel a learn, forget links and change the settings;
// catching the controller is the processor's work. None of it is an undo step.
//
// Each menu is built by one function and its result handled by another, so that the
// menus can be walked and answered without a window; the show functions join the two.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

class OrvoVelunorProcessor;

namespace orvo::velunor::ui
{

using MessageSink = std::function<void (const juce::String&)>;

/** Shows the MIDI-learn menu of one target, anchored at a component. The result is
    dropped once the anchor is gone: it belonged to a window that no longer exists. */
void showMidiMenu (OrvoVelunorProcessor& processor, int target, juce::Component* anchor, MessageSink onMessage);

/** Shows the MIDI-learn menu of several targets under a title, anchored at a component;
    dropped like showMidiMenu's once the anchor is gone. */
void showMidiMenuFor (OrvoVelunorProcessor& processor, std::vector<int> targets, const juce::String& title,
                      juce::Component* anchor, MessageSink onMessage);

/** One target's menu: 1 learn, 2 forget its links (when it has one), 3 cancel an armed
    learn (when one is armed). */
juce::PopupMenu midiMenu (OrvoVelunorProcessor& processor, int target);
void handleMidiMenu (OrvoVelunorProcessor& processor, int target, int result, const MessageSink& onMessage);

/** Several targets' menu: 100 + 2i learns target i, 101 + 2i forgets it, 3 cancels. */
juce::PopupMenu midiMenuFor (OrvoVelunorProcessor& processor, const std::vector<int>& targets,
                             const juce::String& title);
void handleMidiMenuFor (OrvoVelunorProcessor& processor, const std::vector<int>& targets, int result,
                        const MessageSink& onMessage);

/** The MIDI key's menu: the links, 2 cancel, 1 forget all, 1000..1016 the input channel,
    1020 program changes, and the ports line (1041 enabled when `standalonePorts`). */
juce::PopupMenu midiLinksMenu (OrvoVelunorProcessor& processor, bool standalonePorts);
void handleMidiLinks (OrvoVelunorProcessor& processor, int result, const MessageSink& onMessage);

} // namespace orvo::velunor::ui
