/*
 * Turns CLAP note events and raw MIDI events into short MIDI messages in one buffer, each at the
 * sample offset its caller gives. add() sorts events by type, the note and raw paths check and
 * translate them, and both end in the same addMessage(), which keeps a byte count against the
 * budget set by reserve(). Call reserve() before adding, and clear() to start a new batch within
 * the same budget. Events that are malformed or do not fit are dropped silently.
 */
#include "MidiInput.h"

#include <cmath>

namespace orvo::velunor::clap
{

namespace
{
    // Status bytes with the channel bits empty: the zero-based channel is or-ed into the low four,
    // so a note-on for channel 2 is 0x92.
    constexpr std::uint8_t noteOff = 0x80;
    constexpr std::uint8_t noteOn = 0x90;
    constexpr std::uint8_t controller = 0xB0;
    constexpr std::uint8_t allSoundOff = 120;
    constexpr std::uint8_t allNotesOff = 123;

    // The framework's event header: a sample position and a byte count.
    constexpr std::size_t eventOverhead = sizeof (std::int32_t) + sizeof (std::uint16_t);

    // Scales 0..1 to 0..127 and then applies the floor: 0.5 gives 64, while 0.003 rounds to 0 and
    // becomes 1 when lowest is 1. NaN would slip through jlimit, so non-finite values count as 0
    // first.
    std::uint8_t velocityByte (double velocity, int lowest)
    {
        const auto v = std::isfinite (velocity) ? velocity : 0.0;
        return (std::uint8_t) juce::jlimit (lowest, 127, (int) std::lround (juce::jlimit (0.0, 1.0, v) * 127.0));
    }
}

void MidiInput::reserve (std::size_t bytes)
{
    midi.clear();
    midi.ensureSize (bytes);
    capacity = bytes;
    used = 0;
}

void MidiInput::clear() noexcept
{
    midi.clear();
    used = 0;
}

void MidiInput::add (const clap_event_header_t& event, int offset) noexcept
{
    // Type numbers have their core meaning only in the core space; elsewhere the same number may
    // be another event.
    if (event.space_id != CLAP_CORE_EVENT_SPACE_ID)
        return;

    if (event.type == CLAP_EVENT_MIDI)
        addRaw (event, offset);
    else if (event.type == CLAP_EVENT_NOTE_ON || event.type == CLAP_EVENT_NOTE_OFF || event.type == CLAP_EVENT_NOTE_CHOKE)
        addNote (event, offset);
}

void MidiInput::addNote (const clap_event_header_t& event, int offset) noexcept
{
    // The size is tested before the cast, so no field is read beyond the event's end.
    if (event.size < sizeof (clap_event_note_t))
        return;

    const auto& note = reinterpret_cast<const clap_event_note_t&> (event);
    const bool anyKey = note.key == -1;
    const bool anyChannel = note.channel == -1;

    // One note port: index 0, or -1 for every port.
    if ((note.port_index != 0 && note.port_index != -1)
        || (! anyKey && ! juce::isPositiveAndBelow ((int) note.key, 128))
        || (! anyChannel && ! juce::isPositiveAndBelow ((int) note.channel, 16)))
        return;

    const int firstChannel = anyChannel ? 0 : note.channel;
    const int lastChannel = anyChannel ? 15 : note.channel;

    if (event.type == CLAP_EVENT_NOTE_ON)
    {
        // A note-on names its key and channel, and a velocity that rounds to 0 must
        // still sound: MIDI would read it as a note-off.
        if (! anyKey && ! anyChannel)
            addMessage ((std::uint8_t) (noteOn | note.channel), (std::uint8_t) note.key, velocityByte (note.velocity, 1), offset);
        return;
    }

    for (int channel = firstChannel; channel <= lastChannel; ++channel)
    {
        if (anyKey)
        {
            // Every key: a choke silences at once, a note-off lets them release.
            const auto which = event.type == CLAP_EVENT_NOTE_CHOKE ? allSoundOff : allNotesOff;
            addMessage ((std::uint8_t) (controller | channel), which, 0, offset);
        }
        else
        {
            // MIDI has no message that silences a single key, so a choke of one key goes out as a
            // note-off with velocity 0.
            const auto velocity = event.type == CLAP_EVENT_NOTE_CHOKE ? 0.0 : note.velocity;
            addMessage ((std::uint8_t) (noteOff | channel), (std::uint8_t) note.key, velocityByte (velocity, 0), offset);
        }
    }
}

void MidiInput::addRaw (const clap_event_header_t& event, int offset) noexcept
{
    if (event.size < sizeof (clap_event_midi_t))
        return;

    const auto& message = reinterpret_cast<const clap_event_midi_t&> (event);
    const auto status = message.data[0];

    // A status byte first; system exclusive has no place in three bytes.
    if (message.port_index != 0 || status < 0x80 || status == 0xF0 || status == 0xF7)
        return;

    // Only the bytes the message uses are checked and stored: a program change (0xC0) is two bytes
    // long, so data[2] is ignored.
    const auto size = juce::MidiMessage::getMessageLengthFromFirstByte (status);
    for (int i = 1; i < size; ++i)
        if (message.data[i] >= 0x80)
            return;

    addMessage (message.data, size, offset);
}

void MidiInput::addMessage (std::uint8_t status, std::uint8_t first, std::uint8_t second, int offset) noexcept
{
    const std::uint8_t bytes[] { status, first, second };
    addMessage (bytes, 3, offset);
}

void MidiInput::addMessage (const std::uint8_t* bytes, int size, int offset) noexcept
{
    const auto needed = eventOverhead + (std::size_t) size;
    // A three-byte message costs 6 + 3 = 9 bytes, so a budget of 90 holds ten and the eleventh is
    // dropped whole rather than making the buffer grow.
    if (used + needed > capacity)
        return;

    midi.addEvent (bytes, size, offset);
    used += needed;
}

} // namespace orvo::velunor::clap
