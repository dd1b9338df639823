#pragma once

// The user-interface settings that belong to the user rather than to a song: the skin,
// the editor's size and the state of the RANDOM and RESET docks. The standalone
// application and every plug-in instance share one file, so each writer first takes
// over what the others wrote and then changes only its own key.

#include <juce_data_structures/juce_data_structures.h>
#include <juce_graphics/juce_graphics.h>

#include <memory>

namespace orvo::velunor
{

/** The file's keys, each spelled here alone: what its reader and its writer call it. */
namespace settingKeys
{
    inline constexpr const char* skin = "skin";          // 0 for ORVO, else NOCHE
    inline constexpr const char* scale = "scale";        // the editor's size factor
    inline constexpr const char* randomDock = "random";  // the RANDOM dock's ticks and amount
    inline constexpr const char* resetDock = "reset";    // the RESET dock's ticks
}

constexpr float minScale = 0.7f;
constexpr float maxScale = 1.75f;

/** Opens the settings file (on Linux ~/Marvesk/ORVO VELUNOR.settings). A missing or
    unreadable file gives empty settings. */
std::unique_ptr<juce::PropertiesFile> openSettings();

/** The stored skin: 0 for a stored 0 (or text that reads as 0), 1 for anything else,
    absent included. */
int storedSkin (const juce::PropertiesFile* settings);

/** The stored size factor held to 0.7..1.75; 1 when absent or not a finite number. */
float storedScale (const juce::PropertiesFile* settings);

/** The editor's size at a factor: the canvas's scaled, each side to the nearest integer. */
juce::Point<int> editorSizeAt (float scale);

/** Stores one key and saves the file at once. Reloads the file first, so that what
    another editor stored meanwhile is kept, not written back as it was. */
void storeSetting (juce::PropertiesFile* settings, const juce::String& key, const juce::var& value);

} // namespace orvo::velunor
