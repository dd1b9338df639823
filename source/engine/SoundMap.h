#pragma once

#include "engine/Sample.h"
#include "engine/WorkerPool.h"

#include <atomic>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <vector>

namespace orvo::velunor
{

/** The MAP: a folder of sounds laid out on the unit square by how they sound, brightness
    across and punch upwards, each as its rank among the folder's sounds.

    The folder is scanned and analysed on one of two worker threads (the "listen" job),
    which publishes the growing list every 40 files; sounds near the pointer are loaded
    ahead of use by "load" jobs into a small cache. An entry's index names the same file
    until the folder changes, so the view, the cache and the audition all speak in
    indices.

    Everything but the jobs runs on the message thread. The members are public because
    the MAP view, the processor and the tests read them directly; `entries`, `cache` and
    `pending` only ever under `listLock`. */
class Map
{
public:
    struct Entry
    {
        juce::String path;
        float brightness = 0.0f;   // change energy against signal energy, 0 or more
        float punch = 0.0f;        // crest factor, weighted by how early the peak comes
        float seconds = 0.0f;      // of the whole file, not only the part analysed
        float x = 0.0f;            // rank of brightness, 0..1
        float y = 0.0f;            // rank of punch, 0..1
    };

    static constexpr int maxFiles = 3000;
    static constexpr int publishEvery = 40;
    static constexpr int cacheSize = 48;

    /** `folderChanged` runs on the message thread whenever setFolder starts over, before
        the old indices stop meaning anything: the owner ends an audition there. */
    explicit Map (std::function<void()> folderChanged = {});
    ~Map();

    /** Makes the folder the mapped one and scans it; a folder that is not a directory
        leaves the map empty and ready. The folder already mapped is not scanned again. */
    void setFolder (const juce::File& newFolder);
    juce::File getFolder() const;

    /** Indices of the k entries nearest to (x, y), nearest first, ties by lower index. */
    std::vector<int> nearest (float x, float y, int k) const;

    /** Makes sure the sounds of these entries are cached or on their way, then trims the
        cache to 48 sounds, sparing the ones asked for now. */
    void request (std::span<const int> indices);

    /** The cached sound of an entry, or empty. */
    SamplePtr cachedSound (int index) const;

    int getNumEntries() const;
    std::vector<Entry> copyEntries() const;

    /** Reads the first two seconds of the file's first channel and measures them. No
        entry for a file that cannot be used: unreadable, a header out of reason, fewer
        than 64 samples, silence, or measures that are not finite. Position is left 0. */
    static std::optional<Entry> analyse (const juce::File& file, juce::AudioFormatManager& formats);

    //==============================================================================
    // Declared before the pool: the pool goes first, so no worker outlives what it uses.
    juce::File folder;                        // written by setFolder under listLock
    const std::function<void()> onFolderChange;
    juce::AudioFormatManager listenFormats;   // the scan's alone
    juce::AudioFormatManager loadFormats;     // the loads', under readLock
    juce::CriticalSection readLock;
    mutable juce::CriticalSection listLock;   // guards entries, cache, pending (and folder's writes)
    std::vector<Entry> entries;
    std::map<int, SamplePtr> cache;
    std::set<int> pending;
    std::atomic<int> listened { 0 };
    std::atomic<int> found { 0 };
    std::atomic<int> leftOut { 0 };           // sounds and folders the scan passed over: names not UTF-8
    std::atomic<bool> ready { true };
    std::atomic<int> generation { 0 };
    WorkerPool pool;

private:
    class ListenJob;
    class LoadJob;

    static void layout (std::vector<Entry>& list);

    JUCE_DECLARE_NON_COPYABLE (Map)
};

} // namespace orvo::velunor
