#include "processor/ProductFiles.h"
#include "common/FolderEntries.h"
#include "soundfiles/SoundFormats.h"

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

juce::Array<juce::File> presetFiles()
{
    juce::Array<juce::File> files;
    for (orvo::FolderEntries entries (presetsFolder()); entries.next();)
        if (entries.nameIsText() && ! entries.isDirectory() && entries.getFile().hasFileExtension (".velunor"))
            files.add (entries.getFile());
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
