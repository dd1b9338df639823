// The preset keys: stepping through the factory presets, the preset menu and saving a
// user preset.

#include "editor/OrvoVelunorEditor.h"

void OrvoVelunorEditor::stepPreset (int) {}              // the next or previous factory preset
void OrvoVelunorEditor::showPresetMenu() {}              // factory and user presets
void OrvoVelunorEditor::savePreset() {}                  // a user preset file
