// Listing a folder from outside: every entry the framework's listing would give, in the
// same kinds, and names that are not UTF-8 kept out of every juce::String that opens a
// file.
#include "TestKit.h"
#include "common/FolderEntries.h"
#include "common/SafeInput.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
    /** Makes an entry whose name is exactly these bytes; a folder when `folder`. */
    bool makeRaw (const juce::File& parent, const std::string& name, bool folder)
    {
        const auto path = parent.getFullPathName().toStdString() + "/" + name;
        if (folder)
            return ::mkdir (path.c_str(), 0700) == 0;
        const int fd = ::open (path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        return fd >= 0 && ::close (fd) == 0;
    }
}

TEST (FolderEntries, EveryEntryOnceAndNamesThatAreNotUtf8NeverOpenAnything)
{
    testkit::TemporaryFolder temporary ("orvo-folder-entries-");
    const auto& folder = temporary.file;

    ASSERT_TRUE (folder.getChildFile ("rain.wav").create());
    ASSERT_TRUE (folder.getChildFile (".hidden.wav").create());
    ASSERT_TRUE (folder.getChildFile (juce::String::fromUTF8 ("caf\xc3\xa9.wav")).create());
    ASSERT_TRUE (folder.getChildFile ("Inside").createDirectory());
    ASSERT_EQ (::symlink ("Inside", folder.getChildFile ("to inside").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (::symlink ("nowhere", folder.getChildFile ("broken.wav").getFullPathName().toRawUTF8()), 0);
    ASSERT_TRUE (makeRaw (folder, "...", false));

    std::map<juce::String, std::pair<bool, bool>> expected {   // name: is text, is a folder
        { "rain.wav", { true, false } },
        { ".hidden.wav", { true, false } },
        { juce::String::fromUTF8 ("caf\xc3\xa9.wav"), { true, false } },
        { "Inside", { true, true } },
        { "to inside", { true, true } },
        { "broken.wav", { true, false } },
    };

    int n = 0;
    for (const auto& c : testkit::malformedUtf8())
    {
        if (c.bytes.find ('\0') != std::string::npos)
            continue;   // no name holds one
        const auto prefix = std::to_string (++n) + " ";
        const bool asFolder = n % 2 == 0;
        ASSERT_TRUE (makeRaw (folder, prefix + c.bytes, asFolder)) << c.what;
        expected[juce::String::fromUTF8 ((prefix + c.repaired).c_str())] = { false, asFolder };
    }

    std::map<juce::String, std::pair<bool, bool>> listed;
    for (orvo::FolderEntries entries (folder); entries.next();)
    {
        const auto& file = entries.getFile();
        EXPECT_EQ (file.getParentDirectory(), folder);
        EXPECT_TRUE (orvo::isStrictUtf8 (file.getFullPathName().toRawUTF8(), std::strlen (file.getFullPathName().toRawUTF8())));
        EXPECT_EQ (file.existsAsFile() || file.isDirectory() || file.isSymbolicLink(), entries.nameIsText()) << file.getFileName();
        EXPECT_TRUE (listed.emplace (file.getFileName(), std::pair (entries.nameIsText(), entries.isDirectory())).second);
    }
    EXPECT_EQ (listed, expected);

    // What cannot be listed lists nothing.
    orvo::FolderEntries missing (folder.getChildFile ("gone"));
    EXPECT_FALSE (missing.next());
    EXPECT_FALSE (missing.next());
}
