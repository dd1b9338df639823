#pragma once

#include "params/ParamTable.h"

namespace orvo::velunor
{

/** One built-in sound setting: a full snapshot of the 75 parameters. */
struct Preset
{
    Preset (const char* nameUtf8, const char* categoryText);

    juce::String name;       // mixed case, as shown
    juce::String category;   // upper case; "INIT" only for INIT
    float values[numParams];
};

/** INIT and the hundred named presets, in program order; built once, never changed. */
const std::vector<Preset>& factoryPresets();

/** The heading a category's presets are listed under: the plural where the word has one
    ("GLITCH" gives "GLITCHES"), else the category as it is ("DARK", "LIVE", "INIT"). */
juce::String categoryHeading (const juce::String& category);

} // namespace orvo::velunor
