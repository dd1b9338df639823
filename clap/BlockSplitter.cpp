/*
 * Turns one block of frames and its event list into a sequence of calls on the target: for each
 * part, first the events due in it, then its render. run() goes over the list twice per part, once
 * only to find where the part ends and once to deliver, and `next` carries the position on to the
 * following part. Both passes use the same clamped times, so they agree on which events belong.
 */
#include "BlockSplitter.h"

#include <algorithm>

namespace orvo::velunor::clap
{

bool BlockSplitter::cutsBlock (const clap_event_header_t& event) noexcept
{
    return event.space_id == CLAP_CORE_EVENT_SPACE_ID
        && (event.type == CLAP_EVENT_PARAM_VALUE || event.type == CLAP_EVENT_TRANSPORT);
}

bool BlockSplitter::isNote (const clap_event_header_t& event) noexcept
{
    if (event.space_id != CLAP_CORE_EVENT_SPACE_ID)
        return false;

    switch (event.type)
    {
        case CLAP_EVENT_NOTE_ON:
        case CLAP_EVENT_NOTE_OFF:
        case CLAP_EVENT_NOTE_CHOKE:
        case CLAP_EVENT_MIDI:
        case CLAP_EVENT_MIDI_SYSEX:
        case CLAP_EVENT_MIDI2:
            return true;
        default:
            return false;
    }
}

void BlockSplitter::run (const clap_input_events_t* events, std::uint32_t frames, std::uint32_t longest, Target& target)
{
    const bool hasEvents = events != nullptr && events->size != nullptr && events->get != nullptr;
    const auto count = hasEvents ? events->size (events) : 0u;

    auto eventAt = [events] (std::uint32_t index) { return events->get (events, index); };

    // Returning here also keeps `frames - 1` below from wrapping.
    if (frames == 0)
    {
        for (std::uint32_t i = 0; i < count; ++i)
            if (const auto* event = eventAt (i); event != nullptr && ! isNote (*event))
                target.change (*event, 0);
        return;
    }

    // A zero limit would give empty parts, and the loop would never advance.
    if (longest == 0)
        longest = frames;

    std::uint32_t next = 0;
    std::uint32_t start = 0;

    while (start < frames)
    {
        // Visits the events from `index` on that are due before `before`, until the
        // visitor says stop; gives the index where it stopped.
        auto walk = [&] (std::uint32_t index, std::uint32_t before, auto&& visit) {
            for (; index < count; ++index)
            {
                const auto* event = eventAt (index);
                if (event == nullptr)
                    continue;

                // Raising to `start` keeps `time - start` from wrapping for an event that comes
                // late.
                const auto time = std::max (start, std::min (event->time, frames - 1));
                if (time >= before || ! visit (*event, time))
                    break;
            }
            return index;
        };

        // Where this part ends: its longest length, the end of the block, or the next
        // event that cuts after its first frame.
        std::uint32_t end = start + std::min (longest, frames - start);
        walk (next, end, [&] (const clap_event_header_t& event, std::uint32_t time) {
            // An event on the part's first frame must not cut, or the part would be empty. With
            // 256 frames, longest 128 and a parameter at 100, the parts are 0-100, 100-228 and
            // 228-256.
            if (time > start && cutsBlock (event))
            {
                end = time;
                return false;
            }
            return true;
        });

        next = walk (next, end, [&] (const clap_event_header_t& event, std::uint32_t time) {
            if (isNote (event))
                target.note (event, time - start);
            else
                target.change (event, time);
            return true;
        });

        target.render (start, end - start);
        start = end;
    }
}

} // namespace orvo::velunor::clap
