// Mouse presses on the canvas and every control on it: each press that may edit opens
// its own undo step.

#include "editor/OrvoVelunorEditor.h"

using namespace orvo::velunor;

void OrvoVelunorEditor::mouseDown (const juce::MouseEvent&)
{
    // The editor hears every press after the pressed control. The control's parameter
    // writes reach the undo manager later, when the tree takes them over, and then join
    // the step begun here: one press, one step.
    for (int i = 0; i < numParams; ++i)
        gestureSnapshot[(size_t) i] = processor.params[i]->convertFrom0to1 (processor.params[i]->getValue());
    ++gestureCount;
    processor.undoManager.beginNewTransaction();
}
