#include "common/RegularFileStream.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvo
{

namespace
{
// Header parsers read a few bytes at a time and jump about; a buffer spares a system
// call for each of those small reads.
constexpr int bufferSize = 65536;

bool isRegular (const struct stat& status) { return S_ISREG (status.st_mode); }
} // namespace

std::unique_ptr<juce::InputStream> RegularFileStream::open (const juce::File& file)
{
    const auto path = file.getFullPathName().toRawUTF8();

    struct stat status {};
    if (::stat (path, &status) != 0 || ! isRegular (status))
        return {};

    // Non-blocking, so that a pipe swapped in after the check cannot hold the open, and
    // no controlling terminal, should a terminal be swapped in.
    const int descriptor = ::open (path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (descriptor < 0)
        return {};

    if (::fstat (descriptor, &status) != 0 || ! isRegular (status))
    {
        ::close (descriptor);
        return {};
    }

    std::unique_ptr<juce::InputStream> raw (new RegularFileStream (descriptor, (juce::int64) status.st_size));
    return std::make_unique<juce::BufferedInputStream> (raw.release(), bufferSize, true);
}

RegularFileStream::RegularFileStream (int d, juce::int64 s) : descriptor (d), size (s) {}

RegularFileStream::~RegularFileStream()
{
    ::close (descriptor);
}

juce::int64 RegularFileStream::getTotalLength() { return size; }

bool RegularFileStream::isExhausted() { return position >= size; }

juce::int64 RegularFileStream::getPosition() { return position; }

bool RegularFileStream::setPosition (juce::int64 newPosition)
{
    position = std::max ((juce::int64) 0, newPosition);
    return true;
}

int RegularFileStream::read (void* destination, int numBytes)
{
    // Never past the size seen at opening: a file that grows meanwhile gives no more.
    const auto wanted = std::clamp (size - position, (juce::int64) 0, (juce::int64) std::max (numBytes, 0));
    auto* out = static_cast<char*> (destination);
    juce::int64 done = 0;

    while (done < wanted)
    {
        const auto got = ::pread (descriptor, out + done, (size_t) (wanted - done), (off_t) (position + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += got;
    }

    position += done;
    return (int) done;
}

} // namespace orvo
