// VAIVÉN KEEP: the heard blend of the shores becomes the knobs.

#include "editor/OrvoVelunorEditor.h"

void OrvoVelunorEditor::keepVaiven() {}
