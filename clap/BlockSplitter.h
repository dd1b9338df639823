#pragma once

#include <clap/events.h>

#include <cstdint>

namespace orvo::velunor::clap
{

/** Cuts one process call into parts at its parameter and transport events, so that
    each part renders with the values and the song position its first sample should
    have (the host's events are sample accurate), and hands every part its notes with
    offsets inside it. Events come in time order; one out of order is taken at the
    start of the part where it is met, and one past the block at its last frame. */
class BlockSplitter
{
public:
    /** What the parts go to. */
    struct Target
    {
        virtual ~Target() = default;

        /** An event that is no note (parameter, transport, anything else), due before
            the part starting at `frame` renders. */
        virtual void change (const clap_event_header_t& event, std::uint32_t frame) = 0;

        /** A note or MIDI event, at `offset` in the part about to render. */
        virtual void note (const clap_event_header_t& event, std::uint32_t offset) = 0;

        virtual void render (std::uint32_t start, std::uint32_t frames) = 0;
    };

    /** longest: the most frames one part may hold. A block of no frames only passes
        on its changes. */
    static void run (const clap_input_events_t* events, std::uint32_t frames, std::uint32_t longest, Target& target);

    /** True for the events that start a new part. */
    static bool cutsBlock (const clap_event_header_t& event) noexcept;

    /** True for note and MIDI events. */
    static bool isNote (const clap_event_header_t& event) noexcept;
};

} // namespace orvo::velunor::clap
