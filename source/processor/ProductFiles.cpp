#include "processor/ProductFiles.h"
#include "common/FolderEntries.h"
#include "soundfiles/SoundFormats.h"

#include <algorithm>

namespace orvo::velunor
{

juce::File makerFolder()
{
    return juce::File::getSpecialLocation (juce::File::userMusicDirectory).getChildFile ("Marvesk");
}

juce::File productFolder()
{
    return makerFolder().getChildFile (productFolderName);
}

juce::File presetsFolder()
{
    return productFolder().getChildFile ("Presets");
}

juce::Array<juce::File> userPresetFiles()
{
    juce::Array<juce::File> files;
    for (orvo::FolderEntries entries (presetsFolder()); entries.next();)
        if (entries.nameIsText() && ! entries.isDirectory() && entries.getFile().hasFileExtension (presetExtension))
            files.add (entries.getFile());

    // The folder lists in no particular order; a menu's ids must match the list the
    // user saw, and a name should stay where it was from one opening to the next.
    std::sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b)
    {
        const int byName = a.getFileName().compareNatural (b.getFileName());
        return byName != 0 ? byName < 0 : a.getFileName() < b.getFileName();
    });
    return files;
}

juce::File mapFolderFile()
{
    return productFolder().getChildFile ("Map Folder.txt");
}

juce::AudioFormatManager& basicFormats()
{
    static juce::AudioFormatManager manager;
    if (manager.getNumKnownFormats() == 0)
        registerSoundFormats (manager);
    return manager;
}

} // namespace orvo::velunor
