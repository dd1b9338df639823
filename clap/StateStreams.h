#pragma once

#include <clap/stream.h>

#include <juce_core/juce_core.h>

#include <optional>

namespace orvo::velunor::clap
{

/** The host's state streams, read and written whole. A stream may move fewer bytes
    than asked at a time, so both loop until everything has gone through; a negative
    count is the stream's error. */
struct StateStreams
{
    /** Every byte up to the stream's end, or nothing when it fails or holds more than
        any state of ours. */
    static std::optional<juce::MemoryBlock> readAll (const clap_istream_t& stream);

    /** False when the stream fails or stops taking bytes. */
    static bool writeAll (const clap_ostream_t& stream, const juce::MemoryBlock& bytes);
};

} // namespace orvo::velunor::clap
