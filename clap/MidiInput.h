#pragma once

#include <clap/events.h>

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>

namespace orvo::velunor::clap
{

/** The notes of one part as MIDI for the processor: CLAP note events and raw MIDI of
    the one note port. The buffer is sized once in activate(), and an event that would
    not fit is dropped, so the audio thread never allocates. Damaged or foreign events
    (a key or channel out of range, a data byte where a status byte belongs, system
    exclusive) are left out. */
class MidiInput
{
public:
    /** Main thread. */
    void reserve (std::size_t bytes);

    /** Audio thread. */
    void clear() noexcept;
    void add (const clap_event_header_t& event, int offset) noexcept;
    juce::MidiBuffer& buffer() noexcept { return midi; }

private:
    void addNote (const clap_event_header_t& event, int offset) noexcept;
    void addRaw (const clap_event_header_t& event, int offset) noexcept;
    void addMessage (std::uint8_t status, std::uint8_t first, std::uint8_t second, int offset) noexcept;
    void addMessage (const std::uint8_t* bytes, int size, int offset) noexcept;

    juce::MidiBuffer midi;
    std::size_t capacity = 0;
    std::size_t used = 0;
};

} // namespace orvo::velunor::clap
