#include "editor/Settings.h"

#include "editor/CanvasGeometry.h"

#include "common/SafeInput.h"
#include "common/SafeXml.h"

#include <cmath>

namespace orvo::velunor
{

namespace
{
    /** The framework reads the file with a parser of its own that trusts what it reads:
        a settings file that our reader refuses (edited past repair, nested past reason,
        far too large, a pipe) is moved aside under a name of its own before the framework
        sees it, so the editor opens with default settings and the user's file is kept. */
    void setAsideIfUnreadable (const juce::File& file)
    {
        if (! file.existsAsFile())
            return;

        if (const auto text = readSmallTextFile (file, largestDocument))
        {
            if (text->trim().isEmpty())
                return;
            if (const auto xml = parseXmlText (*text); xml != nullptr && xml->hasTagName ("PROPERTIES"))
                return;
        }

        file.moveFileTo (file.getSiblingFile ("ORVO VELUNOR (unreadable).settings").getNonexistentSibling());
    }
}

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
    setAsideIfUnreadable (options.getDefaultFile());
    return std::make_unique<juce::PropertiesFile> (options);
}

int storedSkin (const juce::PropertiesFile* settings)
{
    if (settings == nullptr)
        return 1;
    return settings->getIntValue (settingKeys::skin, 1) == 0 ? 0 : 1;
}

float storedScale (const juce::PropertiesFile* settings)
{
    if (settings == nullptr)
        return 1.0f;

    // The framework reads "nan" and "inf" as numbers; neither may size a window.
    const double scale = settings->getDoubleValue (settingKeys::scale, 1.0);
    if (! std::isfinite (scale))
        return 1.0f;

    return (float) juce::jlimit ((double) minScale, (double) maxScale, scale);
}

juce::Point<int> editorSizeAt (float scale)
{
    return { juce::roundToInt ((float) canvas::width * scale), juce::roundToInt ((float) canvas::height * scale) };
}

void storeSetting (juce::PropertiesFile* settings, const juce::String& key, const juce::var& value)
{
    if (settings == nullptr)
        return;

    // Two editors each hold the file in memory: without the reload, the one writing
    // last would put back the other's old values.
    settings->getAllProperties().clear();
    setAsideIfUnreadable (settings->getFile());
    settings->reload();
    settings->setValue (key, value);
    settings->saveIfNeeded();
}

} // namespace orvo::velunor
