#include "common/FolderEntries.h"

#include "common/SafeInput.h"

namespace orvo
{

FolderEntries::FolderEntries (const juce::File& folder)
    : parent (juce::File::addTrailingSeparator (folder.getFullPathName()))
{
    // A folder that cannot be opened lists nothing, as with the framework's listing.
    std::error_code error;
    iterator = std::filesystem::directory_iterator (std::filesystem::path (folder.getFullPathName().toStdString()), error);
    if (error)
        iterator = {};
}

bool FolderEntries::next()
{
    std::error_code error;

    for (;;)
    {
        if (iterator == std::filesystem::directory_iterator())
            return false;

        if (started)
            iterator.increment (error);
        started = true;

        if (error || iterator == std::filesystem::directory_iterator())
        {
            iterator = {};
            return false;
        }

        const std::string name = iterator->path().filename().native();
        if (name.find_first_not_of ('.') == std::string::npos)
            continue;

        const auto text = strictUtf8 (name.data(), name.size());
        isText = text.has_value();
        file = juce::File::createFileWithoutCheckingPath (parent + (isText ? *text : repairedUtf8 (name.data(), name.size())));

        // Links are followed, as the framework does; one that leads nowhere is no folder.
        std::error_code kind;
        directory = iterator->is_directory (kind);
        return true;
    }
}

} // namespace orvo
