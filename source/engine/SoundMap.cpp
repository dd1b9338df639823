#include "engine/SoundMap.h"

namespace orvo::velunor
{

void Map::setFolder (const juce::File& newFolder)
{
    const juce::ScopedLock lock (listLock);
    folder = newFolder;
    entries.clear();
    cache.clear();
    ready = true;
}

juce::File mapFolderFile()
{
    return juce::File::getSpecialLocation (juce::File::userMusicDirectory)
        .getChildFile ("Marvesk")
        .getChildFile ("ORVO VELUNOR")
        .getChildFile ("Map Folder.txt");
}

} // namespace orvo::velunor
