// What one process call's events become inside the CLAP wrapper: the parts a block is
// cut into, the MIDI the processor hears, and the play head's position in each part.
#include "BlockSplitter.h"
#include "ClapTestHost.h"
#include "MidiInput.h"
#include "TransportHead.h"

#include <gtest/gtest.h>

using namespace orvo::velunor::clap;
using claptest::EventList;

namespace
{
    /** Writes down what the splitter hands on, in order. */
    struct Recorder : BlockSplitter::Target
    {
        // Calls of all three kinds go into one list, so a comparison checks their order as well as
        // their values.
        std::vector<std::string> log;

        // The frame counts from the start of the whole block, which the log marks with "@".
        void change (const clap_event_header_t& e, std::uint32_t frame) override
        {
            log.push_back ((e.type == CLAP_EVENT_PARAM_VALUE ? "param@" : e.type == CLAP_EVENT_TRANSPORT ? "transport@" : "other@")
                           + std::to_string (frame));
        }

        // The offset counts from the start of the part that is rendered next, not from the start
        // of the block, which the log marks with "+". The note is handed over before the render
        // call of its part.
        void note (const clap_event_header_t&, std::uint32_t offset) override
        {
            log.push_back ("note+" + std::to_string (offset));
        }

        void render (std::uint32_t start, std::uint32_t frames) override
        {
            // Written as start and end instead of start and length, so that gaps and overlaps
            // between parts show: start 100 with 412 frames reads "render 100..512".
            log.push_back ("render " + std::to_string (start) + ".." + std::to_string (start + frames));
        }
    };

    struct Ev
    {
        char kind;            // 'p' parameter, 'n' note, 't' transport, 'g' gesture
        std::uint32_t time;
    };

    /** In the order given, whatever the times (a host that sends them out of order). */
    struct RawList
    {
        std::vector<claptest::AnyEvent> events;
        // The callbacks are plain function pointers and cannot capture, so they reach the events
        // through ctx. As ctx is the address of this object, a copy would still read the events of
        // the original.
        clap_input_events_t list {
            this,
            [] (const clap_input_events_t* l) { return (std::uint32_t) static_cast<RawList*> (l->ctx)->events.size(); },
            [] (const clap_input_events_t* l, std::uint32_t i) -> const clap_event_header_t* {
                // Points into the vector, so it holds only until the vector grows. The constructor
                // adds all events before anyone reads the list.
                return &static_cast<RawList*> (l->ctx)->events[i].header;
            }
        };

        explicit RawList (const std::vector<Ev>& evs)
        {
            for (const auto& e : evs)
            {
                claptest::AnyEvent a {};
                // Any letter other than p, n and t gives a gesture, which stands for the events
                // that cut nothing.
                const auto type = e.kind == 'p' ? CLAP_EVENT_PARAM_VALUE : e.kind == 'n' ? CLAP_EVENT_NOTE_ON
                                : e.kind == 't' ? CLAP_EVENT_TRANSPORT : CLAP_EVENT_PARAM_GESTURE_BEGIN;
                // Just the header is filled and the rest stays zero, since the recorder looks at
                // nothing but the type.
                a.header = claptest::headerOf ((std::uint16_t) type, sizeof (a), e.time);
                events.push_back (a);
            }
        }
    };

    // Copies the bytes out, so the result stays valid after the input is cleared. The sample
    // positions are left behind.
    std::vector<std::vector<std::uint8_t>> messagesOf (MidiInput& input)
    {
        std::vector<std::vector<std::uint8_t>> result;
        for (const auto m : input.buffer())
            result.emplace_back (m.data, m.data + m.numBytes);
        return result;
    }
}

//==============================================================================
TEST (ClapEvents, BlocksAreCutWhereParametersAndTransportChange)
{
    struct Case
    {
        const char* what;
        // The length of the block, and the most frames that a single render call may be given.
        std::uint32_t frames, longest;
        std::vector<Ev> events;
        std::vector<std::string> expected;
    };

    // With a parameter at 100, the first part is 0..100 and holds the note at 50. The notes at 100
    // and 300 fall into the part that starts at 100, at offsets 0 and 200. An event at 600 in a
    // block of 512 moves to frame 511, which leaves a last part of one frame. An event for 100
    // that comes after one for 300 takes effect at 300, because the frames before are already
    // rendered. Without frames there is no part for a note to ride in, so only the change is
    // handed on.
    const Case cases[] {
        { "no events", 512, 512, {}, { "render 0..512" } },
        { "parts no longer than prepared", 512, 200, {}, { "render 0..200", "render 200..400", "render 400..512" } },
        { "a change at the first frame cuts nothing", 512, 512, { { 'p', 0 } }, { "param@0", "render 0..512" } },
        { "notes ride in their part at their offset", 512, 512,
          { { 'n', 50 }, { 'p', 100 }, { 'n', 100 }, { 'n', 300 } },
          { "note+50", "render 0..100", "param@100", "note+0", "note+200", "render 100..512" } },
        { "a note at a cut belongs to the part after it", 512, 512,
          { { 'n', 100 }, { 'p', 100 } },
          { "render 0..100", "note+0", "param@100", "render 100..512" } },
        { "transport cuts too", 512, 512, { { 't', 256 } }, { "render 0..256", "transport@256", "render 256..512" } },
        { "other events pass without a cut", 512, 512, { { 'g', 100 } }, { "other@100", "render 0..512" } },
        { "past the end counts as the last frame", 512, 512, { { 'p', 600 } }, { "render 0..511", "param@511", "render 511..512" } },
        { "a late event out of order waits for the next part", 512, 512,
          { { 'p', 300 }, { 'p', 100 } },
          { "render 0..300", "param@300", "param@300", "render 300..512" } },
        { "no frames: changes only", 0, 512, { { 'p', 0 }, { 'n', 0 } }, { "param@0" } },
    };

    for (const auto& c : cases)
    {
        RawList events (c.events);
        Recorder recorder;
        BlockSplitter::run (&events.list, c.frames, c.longest, recorder);
        EXPECT_EQ (recorder.log, c.expected) << c.what;
    }

    // No event list at all counts as an empty one: the block is rendered whole.
    Recorder none;
    BlockSplitter::run (nullptr, 64, 64, none);
    EXPECT_EQ (none.log, std::vector<std::string> { "render 0..64" });
}

TEST (ClapEvents, NotesBecomeMidiAndDamagedOnesAreLeftOut)
{
    using Bytes = std::vector<std::vector<std::uint8_t>>;

    struct Case
    {
        const char* what;
        // Has to add exactly one event, as the loop below reads index 0 and no other.
        std::function<void (EventList&)> add;
        Bytes expected;
    };

    // Velocities from 0 to 1 are scaled to 127 and rounded: 0.8 gives 101.6 and so 102, 0.5 gives
    // 63.5 and so 64. A note on never goes below 1, since MIDI reads a note on with velocity 0 as
    // a note off; 0.001 would otherwise round to 0. The channel is the low half of the status
    // byte, so a note off on channel 2 starts with 0x82. A note off without a key becomes
    // controller 123, all notes off.
    const Case cases[] {
        { "note on", [] (EventList& e) { e.note (CLAP_EVENT_NOTE_ON, 0, 60, 0, 0.8); }, { { 0x90, 60, 102 } } },
        { "a faint note on still sounds", [] (EventList& e) { e.note (CLAP_EVENT_NOTE_ON, 0, 60, 1, 0.001); }, { { 0x91, 60, 1 } } },
        { "note on for any key", [] (EventList& e) { e.note (CLAP_EVENT_NOTE_ON, 0, -1); }, {} },
        { "key out of range", [] (EventList& e) { e.note (CLAP_EVENT_NOTE_ON, 0, 128); }, {} },
        { "channel out of range", [] (EventList& e) { e.note (CLAP_EVENT_NOTE_ON, 0, 60, 16); }, {} },
        { "another port", [] (EventList& e) { e.note (CLAP_EVENT_NOTE_ON, 0, 60, 0, 0.8, 1); }, {} },
        { "velocity not a number", [] (EventList& e) { e.note (CLAP_EVENT_NOTE_ON, 0, 60, 0, NAN); }, { { 0x90, 60, 1 } } },
        { "note off", [] (EventList& e) { e.note (CLAP_EVENT_NOTE_OFF, 0, 60, 2, 0.5); }, { { 0x82, 60, 64 } } },
        { "note off for every key", [] (EventList& e) { e.note (CLAP_EVENT_NOTE_OFF, 0, -1, 3); }, { { 0xB3, 123, 0 } } },
        { "choke", [] (EventList& e) { e.note (CLAP_EVENT_NOTE_CHOKE, 0, 61, 4, 0.9); }, { { 0x84, 61, 0 } } },
        { "MIDI controller", [] (EventList& e) { e.midi (0, 0xB0, 21, 127); }, { { 0xB0, 21, 127 } } },
        { "MIDI program change is two bytes", [] (EventList& e) { e.midi (0, 0xC5, 3, 99); }, { { 0xC5, 3 } } },
        { "MIDI clock is one byte", [] (EventList& e) { e.midi (0, 0xF8, 0); }, { { 0xF8 } } },
        { "MIDI starting with a data byte", [] (EventList& e) { e.midi (0, 0x40, 1, 2); }, {} },
        { "MIDI with a status byte for data", [] (EventList& e) { e.midi (0, 0x90, 200, 3); }, {} },
        { "system exclusive in three bytes", [] (EventList& e) { e.midi (0, 0xF0, 1, 2); }, {} },
        { "an event shorter than its kind", [] (EventList& e) {
              claptest::AnyEvent a {};
              // The header claims a size that ends before the key, so the event has to be refused
              // although the memory behind it holds a key.
              a.note.header = claptest::headerOf (CLAP_EVENT_NOTE_ON, sizeof (clap_event_header_t), 0);
              a.note.key = 60;
              e.add (a);
          }, {} },
        { "an event of another space", [] (EventList& e) {
              claptest::AnyEvent a {};
              a.midi.header = claptest::headerOf (CLAP_EVENT_MIDI, sizeof (clap_event_midi_t), 0);
              // A type number has its meaning only within its space. The rest is a valid note on,
              // so the space alone is the reason to leave the event out.
              a.midi.header.space_id = 7;
              a.midi.data[0] = 0x90;
              a.midi.data[1] = 60;
              a.midi.data[2] = 100;
              e.add (a);
          }, {} },
    };

    MidiInput input;
    // Room is set aside before any event is added, and is ample here so that no case fails for
    // want of it.
    input.reserve (4096);

    for (const auto& c : cases)
    {
        EventList events;
        c.add (events);
        input.clear();
        input.add (*events.get()->get (events.get(), 0), 0);
        EXPECT_EQ (messagesOf (input), c.expected) << c.what;
    }

    // Wildcard channels reach all sixteen.
    EventList chokeAll;
    // Both the key and the channel are wildcards, which gives one controller 120, all sound off,
    // for each channel. The last has status 0xBF, channel 15 counted from 0.
    chokeAll.note (CLAP_EVENT_NOTE_CHOKE, 0, -1, -1);
    input.clear();
    input.add (*chokeAll.get()->get (chokeAll.get(), 0), 0);
    const auto all = messagesOf (input);
    // Has to stop the test on a mismatch, as the next line reads the sixteenth message.
    ASSERT_EQ (all.size(), 16u);
    EXPECT_EQ (all[15], (std::vector<std::uint8_t> { 0xBF, 120, 0 }));
}

TEST (ClapEvents, MidiBeyondItsRoomIsDroppedNotAllocated)
{
    // Room for two three-byte messages with their headers, no more.
    MidiInput input;
    // In the buffer each message takes four bytes for its position and two for its length before
    // its own bytes. Two notes therefore fill the 18 bytes, and a third would need 27.
    input.reserve (2 * (6 + 3));

    EventList events;
    for (int k = 0; k < 5; ++k)
        events.note (CLAP_EVENT_NOTE_ON, (std::uint32_t) k, 60 + k);
    for (std::uint32_t i = 0; i < 5; ++i)
        input.add (*events.get()->get (events.get(), i), (int) i);

    EXPECT_EQ (input.buffer().getNumEvents(), 2);
    // Clearing gives the room back, so an event that was dropped before now fits.
    input.clear();
    input.add (*events.get()->get (events.get(), 4), 0);
    EXPECT_EQ (input.buffer().getNumEvents(), 1);
}

TEST (ClapEvents, PlayHeadRunsOnThroughTheBlock)
{
    TransportHead head;
    head.setSampleRate (48000.0);

    // Without transport from the host there is no position at all, rather than one at zero.
    head.startBlock (nullptr);
    EXPECT_FALSE (head.getPosition().hasValue());

    const auto playing = claptest::playingAt (8.0, 120.0);
    head.startBlock (&playing);
    head.moveTo (24000);   // half a second: one beat at 120 BPM
    auto position = head.getPosition();
    ASSERT_TRUE (position.hasValue());
    EXPECT_TRUE (position->getIsPlaying());
    EXPECT_EQ (*position->getBpm(), 120.0);
    EXPECT_NEAR (*position->getPpqPosition(), 9.0, 1e-9);
    EXPECT_EQ (position->getTimeSignature()->numerator, 4);

    // A transport event inside the block starts the count again from its frame.
    const auto moved = claptest::playingAt (32.0, 60.0);
    // The new beat belongs to frame 100, not to the start of the block. At 60 BPM the 48000 frames
    // after it last one second and add one beat, so frame 48100 stands at 33.
    head.update (moved, 100);
    head.moveTo (100);
    EXPECT_NEAR (*head.getPosition()->getPpqPosition(), 32.0, 1e-9);
    head.moveTo (100 + 48000);
    EXPECT_NEAR (*head.getPosition()->getPpqPosition(), 33.0, 1e-9);

    // Stopped, the song position stays where the host put it.
    const auto stopped = claptest::playingAt (4.0, 120.0, false);
    head.startBlock (&stopped);
    // At 120 BPM a running transport would have moved on by more than a beat and a half over these
    // frames.
    head.moveTo (40000);
    EXPECT_FALSE (head.getPosition()->getIsPlaying());
    EXPECT_NEAR (*head.getPosition()->getPpqPosition(), 4.0, 1e-9);

    // What the host leaves out stays unknown.
    clap_event_transport_t bare {};
    // The flags for tempo and beats are not set, so the zeros in those fields are no values and
    // must come out as empty, not as 0 BPM or beat 0.
    bare.flags = CLAP_TRANSPORT_IS_PLAYING;
    head.startBlock (&bare);
    EXPECT_FALSE (head.getPosition()->getBpm().hasValue());
    EXPECT_FALSE (head.getPosition()->getPpqPosition().hasValue());
}
