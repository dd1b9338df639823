#pragma once

#include <juce_core/juce_core.h>

#include <filesystem>

namespace orvo
{

/** The entries of one folder, one at a time, in the order the file system lists them
    (names made only of dots left out, hidden ones kept), as the framework's own listing
    gives them, but with every name checked before it becomes text.

    On Linux a name is bytes and need not be UTF-8 (a sound named in Latin-1, say). The
    framework's listing makes text of each name without looking at it, and for some bytes
    writes past the block it made for that text: no folder from outside goes through it. */
class FolderEntries
{
public:
    explicit FolderEntries (const juce::File& folder);

    /** Moves to the next entry; false at the end, or where the folder cannot be read on. */
    bool next();

    /** The entry. When its name is not UTF-8 (see nameIsText) the file carries the name
        with each malformed sequence turned into U+FFFD: fit to show and to judge by its
        extension, but naming nothing on the disk. */
    const juce::File& getFile() const noexcept { return file; }

    /** False for an entry whose name is not UTF-8: nothing may open it by getFile. */
    bool nameIsText() const noexcept { return isText; }

    /** True for a folder, or a link to one. */
    bool isDirectory() const noexcept { return directory; }

private:
    juce::String parent;
    std::filesystem::directory_iterator iterator;
    bool started = false;
    juce::File file;
    bool isText = false, directory = false;
};

} // namespace orvo
