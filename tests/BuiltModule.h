#pragma once

#include <juce_core/juce_core.h>

/** The full path of a module the build made, named relative to the folder of the test
    program. The compile lines then hold no trace of where the checkout lies, so a fresh
    clone takes the test objects from the compiler cache as well. */
inline juce::String builtModulePath (const char* relativeToTestProgram)
{
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile)
        .getParentDirectory()
        .getChildFile (relativeToTestProgram)
        .getFullPathName();
}
