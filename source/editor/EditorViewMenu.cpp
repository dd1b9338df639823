// The view menu: skin and size.

#include "editor/OrvoVelunorEditor.h"

void OrvoVelunorEditor::showViewMenu() {}
void OrvoVelunorEditor::applySkin() {}
