#include "editor/Settings.h"

#include <cmath>

namespace orvo::velunor
{

std::unique_ptr<juce::PropertiesFile> openSettings()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "ORVO VELUNOR";
    options.filenameSuffix = "settings";
    options.folderName = "Marvesk";
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    options.millisecondsBeforeSaving = 3000;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    return std::make_unique<juce::PropertiesFile> (options);
}

int storedSkin (const juce::PropertiesFile* settings)
{
    if (settings == nullptr)
        return 1;
    return settings->getIntValue ("skin", 1) == 0 ? 0 : 1;
}

float storedScale (const juce::PropertiesFile* settings)
{
    if (settings == nullptr)
        return 1.0f;

    // The framework reads "nan" and "inf" as numbers; neither may size a window.
    const double scale = settings->getDoubleValue ("scale", 1.0);
    if (! std::isfinite (scale))
        return 1.0f;

    return (float) juce::jlimit ((double) minScale, (double) maxScale, scale);
}

juce::Point<int> editorSizeAt (float scale)
{
    return { juce::roundToInt (1000.0f * scale), juce::roundToInt (864.0f * scale) };
}

void storeSetting (juce::PropertiesFile* settings, const juce::String& key, const juce::var& value)
{
    if (settings == nullptr)
        return;

    // Two editors each hold the file in memory: without the reload, the one writing
    // last would put back the other's old values.
    settings->getAllProperties().clear();
    settings->reload();
    settings->setValue (key, value);
    settings->saveIfNeeded();
}

} // namespace orvo::velunor
