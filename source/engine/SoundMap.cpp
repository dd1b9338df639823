#include "engine/SoundMap.h"
#include "common/FolderEntries.h"
#include "soundfiles/SoundFileReader.h"
#include "soundfiles/SoundFormats.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numeric>
#include <utility>

namespace orvo::velunor
{

namespace
{
const char* const soundExtensions = "wav;aif;aiff;flac;ogg;mp3;m4a;caf";

constexpr double analysedSeconds = 2.0;
constexpr double attackSeconds = 0.03;
constexpr float silenceFloor = 1.0e-4f;

std::filesystem::path nativePath (const juce::File& file)
{
    const auto* utf8 = file.getFullPathName().toRawUTF8();
    return std::filesystem::path (std::u8string (reinterpret_cast<const char8_t*> (utf8)));
}

// The directory's identity with every link resolved, so that a link back into the tree
// (or two links to one place) cannot make the walk go round.
std::filesystem::path realPath (const juce::File& directory)
{
    std::error_code error;
    auto real = std::filesystem::canonical (nativePath (directory), error);
    return error ? nativePath (directory) : real;
}
} // namespace

//==============================================================================
class Map::ListenJob final : public WorkerPool::Job
{
public:
    ListenJob (Map& m, juce::File f, int g)
        : WorkerPool::Job ("listen"), map (m), root (std::move (f)), jobGeneration (g) {}

    void run() override
    {
        auto files = collect();
        if (! files)
            return;

        if (files->size() > 1)
            std::sort (files->begin(), files->end());   // by path, as the platform compares them

        if (! current())
            return;

        whileCurrent ([&] { map.found = (int) files->size(); });

        std::vector<Entry> list;
        list.reserve (files->size());
        int handled = 0;

        for (const auto& file : *files)
        {
            if (! current())
                return;

            if (auto entry = analyse (file, map.listenFormats))
                list.push_back (std::move (*entry));

            ++handled;
            whileCurrent ([&] { map.listened = handled; });

            if (handled % publishEvery == 0)
            {
                auto copy = list;
                layout (copy);
                publish (std::move (copy), false);
            }
        }

        layout (list);
        publish (std::move (list), true);
    }

private:
    bool current() const
    {
        return ! shouldExit() && map.generation.load() == jobGeneration;
    }

    /** Writes the scan's counters while this job's folder is still the map's: under the
        lists' lock, where setFolder resets them, so that a job outdated between a check
        and its write leaves the next folder's counters alone. */
    template <typename Write>
    void whileCurrent (Write&& write)
    {
        const juce::ScopedLock lock (map.listLock);
        if (map.generation.load() == jobGeneration)
            write();
    }

    // Every publication checks the generation under the lock: setFolder raises it before
    // it empties the lists, so a job that ran past its stop request cannot bring an old
    // folder back.
    void publish (std::vector<Entry>&& list, bool last)
    {
        const juce::ScopedLock lock (map.listLock);
        if (map.generation.load() != jobGeneration)
            return;

        map.entries = std::move (list);
        map.cache.clear();
        map.pending.clear();

        if (last)
            map.ready = true;
    }

    // Depth first, every directory entered once by its real path. Empty when the job was
    // stopped or outdated. A sound or a folder whose name is not UTF-8 is counted in
    // `leftOut` and not followed: no path of it could be kept (in the list, a message or
    // a song), and the framework's strings cannot hold it safely.
    std::optional<std::vector<juce::File>> collect()
    {
        std::vector<juce::File> files;
        std::set<std::filesystem::path> seen;
        std::vector<orvo::FolderEntries> walk;

        auto enter = [&] (const juce::File& directory)
        {
            if (seen.insert (realPath (directory)).second)
                walk.emplace_back (directory);
        };

        enter (root);

        while (! walk.empty() && (int) files.size() < maxFiles)
        {
            if (! current())
                return std::nullopt;

            auto& here = walk.back();
            if (! here.next())
            {
                walk.pop_back();
                continue;
            }

            const auto file = here.getFile();
            const bool isDirectory = here.isDirectory();
            const bool isSound = ! isDirectory && file.hasFileExtension (soundExtensions);

            if (! here.nameIsText())
            {
                if (isDirectory || isSound)
                    whileCurrent ([this] { ++map.leftOut; });
            }
            else if (isDirectory)
            {
                enter (file);   // last: entering may move the entries
            }
            else if (isSound)
            {
                files.push_back (file);
            }
        }

        return files;
    }

    Map& map;
    const juce::File root;
    const int jobGeneration;
};

//==============================================================================
class Map::LoadJob final : public WorkerPool::Job
{
public:
    LoadJob (Map& m, int i, juce::String p, int g)
        : WorkerPool::Job ("load"), map (m), index (i), path (std::move (p)), jobGeneration (g) {}

    void run() override
    {
        if (shouldExit() || map.generation.load() != jobGeneration)
            return;

        SamplePtr sound;
        {
            const juce::ScopedLock lock (map.readLock);
            sound = loadSample (juce::File (path), map.loadFormats);
        }

        const juce::ScopedLock lock (map.listLock);

        // An outdated job leaves the sets alone: they belong to the new folder now,
        // which may already wait for a load of this very index.
        if (map.generation.load() != jobGeneration)
            return;

        map.pending.erase (index);
        if (sound != nullptr)
            map.cache[index] = std::move (sound);
    }

private:
    Map& map;
    const int index;
    const juce::String path;
    const int jobGeneration;
};

//==============================================================================
Map::Map (std::function<void()> folderChanged)
    : onFolderChange (std::move (folderChanged)),
      pool ("ORVO VELUNOR map", 2)
{
    registerSoundFormats (listenFormats);
    registerSoundFormats (loadFormats);
}

Map::~Map()
{
    ++generation;

    // The pool, destroyed first, then waits for its workers without a time limit: a job
    // still running after it would touch members that are about to go, and a worker
    // killed would end the process. The wait is for one step of a job, never for a
    // whole file: jobs check for the stop request before every directory entry and every
    // file, reading stops at its next block of audio (a FLAC length count at its next
    // frame), and what is left, opening one file, is bounded by that file's size (a
    // header walk stops after ten thousand chunks).
}

void Map::setFolder (const juce::File& newFolder)
{
    if (newFolder == folder && getNumEntries() > 0)
        return;

    const int g = ++generation;

    // The old indices are about to name other files: nothing may go on sounding by them.
    if (onFolderChange)
        onFolderChange();

    // The old jobs are asked to stop, not waited for: the message thread (a folder chosen,
    // a song restored) never waits on a file being read. What a job outdated by the new
    // generation still does is thrown away: it publishes lists, loads and counts only
    // while its generation is the map's, checked under the lists' lock.
    pool.stopAll (0);

    {
        // The folder too: a host may save the state from another thread.
        const juce::ScopedLock lock (listLock);
        folder = newFolder;
        entries.clear();
        cache.clear();
        pending.clear();
        listened = 0;
        found = 0;
        leftOut = 0;
    }

    if (newFolder.isDirectory())
    {
        ready = false;
        pool.add (std::make_unique<ListenJob> (*this, newFolder, g));
    }
    else
    {
        ready = true;
    }
}

std::vector<int> Map::nearest (float x, float y, int k) const
{
    std::vector<int> result;
    if (k < 1 || ! std::isfinite (x) || ! std::isfinite (y))
        return result;

    const juce::ScopedLock lock (listLock);

    std::vector<std::pair<float, int>> distances;
    distances.reserve (entries.size());

    for (size_t i = 0; i < entries.size(); ++i)
    {
        const float dx = entries[i].x - x;
        const float dy = entries[i].y - y;
        distances.emplace_back (dx * dx + dy * dy, (int) i);
    }

    const auto count = std::min ((size_t) k, distances.size());
    std::partial_sort (distances.begin(), distances.begin() + (std::ptrdiff_t) count, distances.end());

    result.reserve (count);
    for (size_t i = 0; i < count; ++i)
        result.push_back (distances[i].second);

    return result;
}

void Map::request (std::span<const int> indices)
{
    const int g = generation.load();
    const juce::ScopedLock lock (listLock);

    for (const int index : indices)
    {
        if (index < 0 || index >= (int) entries.size())
            continue;

        if (cache.count (index) != 0 || pending.count (index) != 0)
            continue;

        pending.insert (index);
        pool.add (std::make_unique<LoadJob> (*this, index, entries[(size_t) index].path, g));
    }

    // Lowest indices go first; the sounds asked for now stay even past the limit.
    for (auto it = cache.begin(); cache.size() > (size_t) cacheSize && it != cache.end();)
    {
        if (std::find (indices.begin(), indices.end(), it->first) == indices.end())
            it = cache.erase (it);
        else
            ++it;
    }
}

juce::File Map::getFolder() const
{
    const juce::ScopedLock lock (listLock);
    return folder;
}

SamplePtr Map::cachedSound (int index) const
{
    const juce::ScopedLock lock (listLock);
    const auto it = cache.find (index);
    return it != cache.end() ? it->second : SamplePtr();
}

int Map::getNumEntries() const
{
    const juce::ScopedLock lock (listLock);
    return (int) entries.size();
}

std::vector<Map::Entry> Map::copyEntries() const
{
    const juce::ScopedLock lock (listLock);
    return entries;
}

//==============================================================================
void Map::layout (std::vector<Entry>& list)
{
    const auto n = list.size();
    if (n == 0)
        return;

    if (n == 1)
    {
        list[0].x = list[0].y = 0.5f;
        return;
    }

    std::vector<size_t> order (n);
    const float last = (float) (n - 1);

    std::iota (order.begin(), order.end(), size_t { 0 });
    std::sort (order.begin(), order.end(), [&] (size_t a, size_t b) { return list[a].brightness < list[b].brightness; });
    for (size_t rank = 0; rank < n; ++rank)
        list[order[rank]].x = (float) rank / last;

    std::iota (order.begin(), order.end(), size_t { 0 });
    std::sort (order.begin(), order.end(), [&] (size_t a, size_t b) { return list[a].punch < list[b].punch; });
    for (size_t rank = 0; rank < n; ++rank)
        list[order[rank]].y = (float) rank / last;
}

std::optional<Map::Entry> Map::analyse (const juce::File& file, juce::AudioFormatManager& formats)
{
    // A third-party decoder may throw or fail to allocate; to the scan that is just a
    // file that gives no entry.
    try
    {
        SoundFileReader source (file, formats);
        const auto* reader = source.get();
        if (reader == nullptr)
            return std::nullopt;

        const double rate = reader->sampleRate;
        const auto audio = source.readStart (1, (juce::int64) (rate * analysedSeconds));
        if (! audio)
            return std::nullopt;

        const int n = audio->getNumSamples();
        const float* x = audio->getReadPointer (0);
        const int attackLength = std::min ((int) (rate * attackSeconds), n);

        float peak = 0.0f, attack = 0.0f;
        double energy = 0.0, change = 0.0;

        for (int i = 0; i < n; ++i)
        {
            const float level = std::abs (x[i]);
            peak = std::max (peak, level);
            if (i < attackLength)
                attack = std::max (attack, level);

            energy += (double) x[i] * (double) x[i];
            if (i > 0)
            {
                const double step = (double) (x[i] - x[i - 1]);
                change += step * step;
            }
        }

        if (! (peak >= silenceFloor))
            return std::nullopt;

        const double rms = std::sqrt (energy / n);
        const float crest = (float) (peak / std::max (rms, 1.0e-6));

        Entry entry;
        entry.path = file.getFullPathName();
        entry.brightness = (float) std::sqrt (change / std::max (energy, 1.0e-12));
        entry.punch = (0.5f * attack / peak + 0.5f) * crest;
        entry.seconds = (float) ((double) reader->lengthInSamples / rate);

        // A sample that is not a number poisons the sums; such an entry could not be
        // ranked, so the file counts as unusable.
        if (! std::isfinite (entry.brightness) || ! std::isfinite (entry.punch) || ! std::isfinite (entry.seconds))
            return std::nullopt;

        return entry;
    }
    catch (...)
    {
        return std::nullopt;
    }
}

} // namespace orvo::velunor
