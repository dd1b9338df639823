#pragma once

#include "engine/Sample.h"

#include <atomic>
#include <map>
#include <vector>

namespace orvo::velunor
{

/** The MAP of a folder of sounds. For now it only remembers its folder and stays empty
    and ready; scanning, analysis and loading arrive with the MAP itself. */
class Map
{
public:
    struct Entry
    {
        juce::String path;
        juce::String name;
        float x = 0.0f, y = 0.0f;
    };

    Map() = default;

    /** Chooses the folder to lay out; an empty file leaves the map empty. */
    void setFolder (const juce::File& newFolder);

    juce::CriticalSection listLock;   // guards entries and cache
    juce::File folder;
    std::vector<Entry> entries;
    std::map<int, SamplePtr> cache;
    std::atomic<bool> ready { true };

    JUCE_DECLARE_NON_COPYABLE (Map)
};

/** The file that remembers the MAP folder, beside the presets folder. */
juce::File mapFolderFile();

} // namespace orvo::velunor
