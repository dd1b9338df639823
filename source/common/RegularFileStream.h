#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace orvo
{

/** Reads a file from outside (a sound, a preset, a settings file) only when it is a
    regular file.

    A named pipe, a terminal or another device can carry the name of one of our files; opening
    such a thing the ordinary way waits for a writer, and reading it waits for data that
    may never come. Here the kind of file is checked before it is opened, the opening
    itself cannot wait, and the kind is checked once more on what was really opened (the
    name may have been swapped in between). The file's size at opening bounds everything
    read through the stream, so nothing read from it can claim more than the file holds. */
class RegularFileStream final : public juce::InputStream
{
public:
    /** A buffered stream over the file, or empty when the file is not a regular file or
        cannot be opened. Never waits on the file. */
    static std::unique_ptr<juce::InputStream> open (const juce::File& file);

    ~RegularFileStream() override;

    juce::int64 getTotalLength() override;
    bool isExhausted() override;
    int read (void* destination, int numBytes) override;
    juce::int64 getPosition() override;
    bool setPosition (juce::int64 newPosition) override;

private:
    RegularFileStream (int descriptor, juce::int64 size);

    const int descriptor;
    const juce::int64 size;
    juce::int64 position = 0;

    JUCE_DECLARE_NON_COPYABLE (RegularFileStream)
};

} // namespace orvo
