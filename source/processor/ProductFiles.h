#pragma once

// Where the product keeps its files, and the one format manager its sounds load with.
// Everything lives in the product's folder inside the maker's folder in the user's
// music folder: "Presets", "Takes", "MIDI Map.xml", "Pad Templates.xml" and
// "Map Folder.txt".

#include <juce_audio_formats/juce_audio_formats.h>

namespace orvo::velunor
{

/** The product's folder name inside the maker's folder. */
constexpr const char* productFolderName = "ORVO VELUNOR";

/** The maker's folder in the user's music folder; each product keeps a folder in it. */
juce::File makerFolder();

/** The product's folder. Nothing here creates a folder or a file. */
juce::File productFolder();

/** The extension of a user preset file. */
constexpr const char* presetExtension = ".velunor";

/** The user's presets folder. */
juce::File presetsFolder();

/** The preset files in the presets folder (not its folders), in natural order by name;
    a file whose name is not UTF-8 is not among them (it could not be named anywhere). */
juce::Array<juce::File> userPresetFiles();

/** The file that remembers the MAP folder. */
juce::File mapFolderFile();

/** The one format manager shared by thread loading and the state restore. */
juce::AudioFormatManager& basicFormats();

} // namespace orvo::velunor
