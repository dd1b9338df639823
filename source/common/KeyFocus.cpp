/*
 * Moves the keyboard focus to the plug-in editor around a component.
 */
#include "common/KeyFocus.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace orvo
{

void takeKeyFocusBack (juce::Component& from)
{
    // The parent search starts above from, so from being the editor itself is tested first.
    juce::Component* window = dynamic_cast<juce::AudioProcessorEditor*> (&from);
    if (window == nullptr)
        window = from.findParentComponentOfClass<juce::AudioProcessorEditor>();
    if (window == nullptr)
        window = &from;

    if (window->isShowing())
        window->grabKeyboardFocus();
}

} // namespace orvo
