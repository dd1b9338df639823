#pragma once

// The user's pad templates file: one XML document, root "PADTEMPLATES", one "TEMPLATE"
// element per template. The list is never cached: every operation reads the file again
// right before changing it (several instances may share the file) and writes the whole
// list back at once.

#include "pad/PadEngine.h"

#include <vector>

namespace orvo::pad
{

/** The user's templates as the file holds them. */
struct UserTemplates
{
    std::vector<PadTemplate> templates;   // in file order

    /** False when the file exists but could not be read or parsed. Such a file is
        still the user's: it must never be written over with what was (not) read. */
    bool readable = true;
};

/** Reads the templates file. A missing or blank file reads as an empty, readable list;
    children of any tag under a root of any tag are read, missing attributes taking
    their defaults. */
UserTemplates readUserTemplates (const juce::File& file);

/** Writes the whole list over the file (through a temporary file that then replaces
    it), creating the folder when missing. False when the file could not be written;
    the old file then stays as it was. */
bool writeUserTemplates (const juce::File& file, const std::vector<PadTemplate>& templates);

} // namespace orvo::pad
