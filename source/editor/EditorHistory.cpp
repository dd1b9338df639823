// The HISTORY key: opens and closes the HISTORY panel.

#include "editor/OrvoVelunorEditor.h"

void OrvoVelunorEditor::toggleHistory() {}
