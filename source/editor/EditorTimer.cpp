// The editor's 33 ms timer: the one path from the processor's state to the screen.

#include "editor/ModuleZones.h"
#include "editor/OrvoVelunorEditor.h"

using namespace orvo::velunor;

void OrvoVelunorEditor::timerCallback()
{
    if (processor.presetName != presetKey.getButtonText())
        presetKey.setButtonText (processor.presetName);

    // VAIVÉN's zone changes face with PAD, from the host or an undo as much as a click.
    if ((processor.rawValues[pid::vaivenPad]->load() > 0.5f) != padShown)
    {
        layoutContent();
        content.repaint (zoneBounds[7]);
    }
}
