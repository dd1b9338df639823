#pragma once

// The component properties by which controls tell the look how to draw them, and the
// editor's gestures what they stand for: each name written once, so that a misspelt
// one does not compile (a misspelt string would quietly fall back to a default).

#include <juce_core/juce_core.h>

namespace orvo::velunor::role
{

// Property names.
inline const juce::Identifier style { "style" };         // keys: one of the styles below; a pill when absent
inline const juce::Identifier heard { "heard" };         // keys and combo boxes: bool; sliders: the heard 0..1 travel position
inline const juce::Identifier bipolar { "bipolar" };     // rotary sliders: the lit arc starts at the middle of the travel
inline const juce::Identifier side { "side" };           // rotary sliders: `light`, `roll`, or `text` for the accent colour
inline const juce::Identifier midiTarget { "midiTarget" };   // what a right-click learns and a wheel turns; negative: an ordinary press
inline const juce::Identifier namesOwnSteps { "namesOwnSteps" };   // a view that opens and names its own undo steps
inline const juce::Identifier tipBelow { "tipBelow" };   // a control whose tooltip opens below it, never over it

// Values of `style` and `side`.
inline constexpr const char* pill = "pill";
inline constexpr const char* tab = "tab";
inline constexpr const char* preset = "preset";
inline constexpr const char* icon = "icon";
inline constexpr const char* light = "light";
inline constexpr const char* roll = "roll";
inline constexpr const char* player = "player";
inline constexpr const char* text = "text";

} // namespace orvo::velunor::role
