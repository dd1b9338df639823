// The WXYZ pad over the canvas: opening and closing it in the current skin's colours.

#include "editor/OrvoVelunorEditor.h"

void OrvoVelunorEditor::toggleOrvoPad() {}
