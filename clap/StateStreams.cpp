#include "StateStreams.h"

#include "common/SafeXml.h"

namespace orvo::velunor::clap
{

std::optional<juce::MemoryBlock> StateStreams::readAll (const clap_istream_t& stream)
{
    if (stream.read == nullptr)
        return {};

    juce::MemoryOutputStream bytes;
    char chunk[16384];

    for (;;)
    {
        const auto got = stream.read (&stream, chunk, sizeof (chunk));
        if (got < 0 || got > (std::int64_t) sizeof (chunk))
            return {};
        if (got == 0)
            break;

        // No state of ours comes near this size (its text and the framing around it): a
        // stream that goes on past it holds no state of ours and is not kept in memory.
        if (bytes.getDataSize() + (std::size_t) got > (std::size_t) orvo::largestDocument + 9)
            return {};

        bytes.write (chunk, (std::size_t) got);
    }

    return bytes.getMemoryBlock();
}

bool StateStreams::writeAll (const clap_ostream_t& stream, const juce::MemoryBlock& bytes)
{
    if (stream.write == nullptr)
        return false;

    const auto* data = static_cast<const char*> (bytes.getData());
    std::size_t done = 0;

    while (done < bytes.getSize())
    {
        const auto wrote = stream.write (&stream, data + done, bytes.getSize() - done);
        if (wrote <= 0 || (std::size_t) wrote > bytes.getSize() - done)
            return false;
        done += (std::size_t) wrote;
    }

    return true;
}

} // namespace orvo::velunor::clap
