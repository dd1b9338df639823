#pragma once

// The help texts that the editor's controls show as tooltips: the product's own voice,
// each opening with the control's name in capitals.

#include <juce_core/juce_core.h>

namespace orvo::velunor
{

/** Controls whose help text is not the one of a table parameter. */
enum class HelpKey
{
    previousPreset,
    nextPreset,
    preset,
    save,
    midi,
    skin,
    random,
    undo,
    redo,
    history,
    reset,
    wxyz,
    thanks,
    threadsTab,
    mapTab,
    load,
    keep
};

juce::String helpText (HelpKey key);

/** The help text of the control bound to a table parameter 0..74. The three LFOs share
    the texts of WAVE, RATE, TARGET and DEPTH; their keys and the thread levels carry
    their number. Empty for an index outside the table. */
juce::String parameterHelp (int index);

} // namespace orvo::velunor
