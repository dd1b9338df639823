// The RANDOM and RESET docks: opening and closing them, and what their keys do.

#include "editor/OrvoVelunorEditor.h"

void OrvoVelunorEditor::toggleRandomDock() {}
void OrvoVelunorEditor::toggleResetPanel() {}
