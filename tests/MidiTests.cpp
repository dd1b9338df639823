// MIDI as the processor takes it: the channel and program-change filter, learned
// controllers and MIDI learn, "MIDI Map.xml", and the eight key voices.
#include "TestAccess.h"
#include "TestKit.h"
#include "processor/OrvoVelunorProcessor.h"
#include "processor/ProductFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace orvo::velunor;

namespace
{
    // One MIDI message as raw bytes with its sample position in the block. Raw bytes allow
    // messages that are cut short or carry impossible data. Equality includes the position, so a
    // message moved in time does not count as kept.
    struct Event
    {
        int position = 0;
        std::vector<juce::uint8> bytes;

        bool operator== (const Event& other) const { return position == other.position && bytes == other.bytes; }
    };

    juce::MidiBuffer makeMidi (const std::vector<Event>& events)
    {
        juce::MidiBuffer midi;
        for (const auto& e : events)
            midi.addEvent (e.bytes.data(), (int) e.bytes.size(), e.position);
        return midi;
    }

    std::vector<Event> eventsOf (const juce::MidiBuffer& midi)
    {
        std::vector<Event> events;
        for (const auto m : midi)
            events.push_back ({ m.samplePosition, std::vector<juce::uint8> (m.data, m.data + m.numBytes) });
        return events;
    }

    /** Every test starts without a remembered map, even when cases share a process. */
    bool forgetMapFile()
    {
        // The path is written out because no processor exists yet to ask for it. It must match the
        // file the processor reads, or a map left by an earlier case would be loaded. deleteFile
        // also succeeds when there is no file.
        return juce::File::getSpecialLocation (juce::File::userMusicDirectory)
            .getChildFile ("Marvesk/ORVO VELUNOR/MIDI Map.xml")
            .deleteFile();
    }

    // The map file is removed before the processor member is built, because construction loads it;
    // the constructor body then prepares for 48 kHz. map() and voice() go through the pointer on
    // each call, so they follow a processor that a case puts in place of the first, but cannot be
    // used between reset() and the next make_unique.
    struct MidiTest : ::testing::Test
    {
        const bool startedClean = forgetMapFile();
        std::unique_ptr<OrvoVelunorProcessor> processor = std::make_unique<OrvoVelunorProcessor>();
        juce::AudioBuffer<float> audio;

        MidiTest() { processor->prepareToPlay (48000.0, 512); }

        MidiMap& map() { return *processor->midiMap; }
        GrainEngine::Voice& voice (int v) { return TestAccess::of (processor->engine).voices[(size_t) v]; }

        /** One block; returns the MIDI buffer as the processor left it. */
        std::vector<Event> run (const std::vector<Event>& events, int samples = 128)
        {
            auto midi = makeMidi (events);
            // setSize is told to keep nothing, clear nothing and reuse its memory, so the samples
            // are undefined until clear().
            audio.setSize (2, samples, false, false, true);
            audio.clear();
            processor->processBlock (audio, midi);
            return eventsOf (midi);
        }

        void cc (int channel, int controller, int value) { run ({ { 0, { (juce::uint8) (0xB0 + channel - 1), (juce::uint8) controller, (juce::uint8) value } } }); }
        void noteOn (int note, int velocity = 100) { run ({ { 0, { 0x90, (juce::uint8) note, (juce::uint8) velocity } } }); }
        void noteOff (int note) { run ({ { 0, { 0x80, (juce::uint8) note, 0 } } }); }

        float normalised (int index) { return processor->params[index]->getValue(); }

        // Sets up a link without learning it and without writing the file. The slot is (channel -
        // 1) * 128 + controller, so channel 2, CC 7 is slot 135. It stores the target plus one,
        // because 0 means empty.
        void link (int channel, int controller, int target)
        {
            map().slots[(size_t) MidiMap::slotIndex (channel - 1, controller)].store (target + 1);
        }
    };
}

//==============================================================================
TEST_F (MidiTest, FilterKeepsExactlyWhatTheSettingsSay)
{
    // The low half of a status byte is the channel less one: 0x92 is channel 3 and 0x93 channel 4.
    // Each event has its own sample position, so a changed time or order would show.
    const Event noteOn3 { 0, { 0x92, 60, 100 } };
    const Event noteOn4 { 3, { 0x93, 61, 100 } };
    const Event program3 { 5, { 0xC2, 7 } };
    const Event program4 { 6, { 0xC3, 8 } };
    const Event cc3 { 7, { 0xB2, 1, 64 } };
    // Clock and sysex belong to no channel, so they are expected in every row below, even for
    // channel 16, where nothing else is left.
    const Event clock { 9, { 0xF8 } };
    const Event sysex { 11, { 0xF0, 0x7D, 0x01, 0xF7 } };
    const std::vector<Event> all { noteOn3, noteOn4, program3, program4, cc3, clock, sysex };

    // Channel 0 lets all channels through. The two settings add up: channel 3 without programs
    // loses program3 as well as the events of channel 4.
    struct Case { int channel; bool programs; std::vector<Event> kept; };
    const Case cases[] = {
        { 0, true, all },
        { 0, false, { noteOn3, noteOn4, cc3, clock, sysex } },
        { 3, true, { noteOn3, program3, cc3, clock, sysex } },
        { 3, false, { noteOn3, cc3, clock, sysex } },
        { 16, true, { clock, sysex } },
    };

    for (const auto& c : cases)
    {
        processor->midiChannel = c.channel;
        processor->midiProgramChange = c.programs;
        EXPECT_EQ (run (all), c.kept) << "channel " << c.channel << ", programs " << c.programs;
    }
}

TEST_F (MidiTest, FilteredProgramChangesReachTheTimerOnlyWhenAllowed)
{
    processor->midiProgramChange = false;
    run ({ { 0, { 0xC0, 5 } } });
    EXPECT_EQ (map().pendingProgram.load(), -1);

    processor->midiProgramChange = true;
    processor->midiChannel = 2;
    run ({ { 0, { 0xC0, 5 } } });
    EXPECT_EQ (map().pendingProgram.load(), -1);

    // 0xC1 is channel 2, the one listened to, so the same program number now gets through and
    // replaces the -1 that means none is waiting.
    run ({ { 0, { 0xC1, 5 } } });
    EXPECT_EQ (map().pendingProgram.load(), 5);
}

TEST_F (MidiTest, LearnLinksTheNextControllerAndMovesNothing)
{
    // Two controllers already move POSITION. Learning a third must replace both, so that one is
    // left for it.
    link (1, 74, pid::position);
    link (3, 10, pid::position);
    const auto before = normalised (pid::position);

    map().learnTarget = pid::position;
    cc (2, 7, 100);

    // Channel 2, CC 7 is slot 1 * 128 + 7 = 135. lastLearned holds the slot plus one, 136, so that
    // 0 can mean nothing was learned.
    EXPECT_EQ (map().slots[135].load(), pid::position + 1);
    EXPECT_EQ (map().slots[74].load(), 0);
    EXPECT_EQ (map().slots[(size_t) MidiMap::slotIndex (2, 10)].load(), 0);
    EXPECT_EQ (map().lastLearned.load(), 136);
    EXPECT_EQ (map().learnTarget.load(), -1);
    EXPECT_EQ (normalised (pid::position), before);

    // From now on the controller moves it.
    cc (2, 7, 64);
    EXPECT_FLOAT_EQ (normalised (pid::position), 64.0f / 127.0f);
}

TEST_F (MidiTest, TwoStateTargetsToggleOnARisingPress)
{
    for (const int target : { (int) pid::keysOn, (int) pid::source, (int) pid::keysMode })
    {
        link (1, 20, target);
        const auto start = normalised (target);

        int changes = 0;
        float last = start;
        // Only a rise from low to high toggles. The first 127 does, the second is still held, 0
        // lets go and the next 127 toggles back; 40 and 63 are too low to be a press. Two changes
        // bring the target back to its start, and the sequence ends low, ready for the next
        // target's first press.
        for (const int value : { 127, 127, 0, 127, 40, 63 })
        {
            cc (1, 20, value);
            if (std::abs (normalised (target) - last) > 0.5f)
                ++changes;
            last = normalised (target);
        }
        EXPECT_EQ (changes, 2) << MidiMap::targetName (target);
        EXPECT_EQ (last, start) << MidiMap::targetName (target);
    }
}

TEST_F (MidiTest, PadAxesAndActionsAreTargetsToo)
{
    link (1, 1, 77);   // WXYZ Z
    cc (1, 1, 127);
    EXPECT_FLOAT_EQ (processor->apvts.getParameter ("padZ")->getValue(), 1.0f);

    link (1, 2, MidiMap::actionBase + 3);
    cc (1, 2, 0);
    cc (1, 2, 100);
    // Taking the action with exchange empties the place, so the next check sees only a new press.
    EXPECT_EQ (map().pendingAction.exchange (-1), 3);
    cc (1, 2, 120);   // still held: no new press
    EXPECT_EQ (map().pendingAction.load(), -1);
}

TEST_F (MidiTest, AMoveNotToldYetIsInTheSavedState)
{
    // The tree hears of a learned controller's move on the message thread, after the
    // block that made it; a state saved before that still holds the move, for a knob
    // and for a pad axis.
    link (1, 74, pid::position);
    link (1, 75, 78);   // WXYZ W
    run ({ { 0, { 0xB0, 74, 100 } }, { 0, { 0xB0, 75, 30 } } });

    juce::MemoryBlock saved;
    processor->getStateInformation (saved);
    const auto state = juce::ValueTree::fromXml (*juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize()));
    for (const auto& [id, value] : { std::pair { "position", 100 }, std::pair { "padW", 30 } })
    {
        const auto& parameter = *processor->apvts.getParameter (id);
        // The state holds the parameter's own units, not 0 to 1, so the controller value goes
        // through convertFrom0to1 first: 100 / 127 is about 0.787 normalised. The match must be
        // exact.
        EXPECT_EQ ((float) state.getChildWithProperty ("id", id)["value"], parameter.convertFrom0to1 ((float) value / 127.0f)) << id;
    }
}

TEST_F (MidiTest, LearnedLinksSurviveInTheFileForTheNextProcessor)
{
    map().learnTarget = pid::position;
    cc (1, 74, 10);
    map().learnTarget = MidiMap::actionBase + 4;
    cc (5, 3, 10);

    // What the processor's timer does once it collects the learned link.
    ASSERT_GT (map().lastLearned.exchange (0), 0);
    // The message loop does not run in this case, so the save is made by hand.
    map().save();

    const auto file = map().getFile();
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_EQ (file.getFileName(), "MIDI Map.xml");
    EXPECT_EQ (file.getParentDirectory(), presetsFolder().getParentDirectory());

    const auto xml = juce::XmlDocument::parse (file);
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("MIDI_MAP"));
    // Links are written in slot order: channel 1, CC 74 is slot 74 and channel 5, CC 3 is slot 4 *
    // 128 + 3 = 515.
    ASSERT_EQ (xml->getNumChildElements(), 2);
    const auto* first = xml->getChildElement (0);
    EXPECT_EQ (first->getTagName(), "LINK");
    EXPECT_EQ (first->getStringAttribute ("channel"), "1");
    EXPECT_EQ (first->getStringAttribute ("cc"), "74");
    // A parameter is stored by its id, an action by its distance from actionBase, so the 4 below
    // stands for actionBase + 4.
    EXPECT_EQ (first->getStringAttribute ("param"), "position");
    EXPECT_EQ (xml->getChildElement (1)->getStringAttribute ("action"), "4");

    processor = std::make_unique<OrvoVelunorProcessor>();
    EXPECT_EQ (map().slots[74].load(), pid::position + 1);
    EXPECT_EQ (map().slots[(size_t) MidiMap::slotIndex (4, 3)].load(), MidiMap::actionBase + 4 + 1);
}

TEST_F (MidiTest, DamagedLinksAreSkippedOrHeldToMidi)
{
    // Channel 0 or 17 and cc 200 are held to the nearest MIDI value, and a missing channel or cc
    // becomes the lowest. Negative numbers, text, values such as 1e9, unknown parameters, actions
    // outside 0 to 4 and links without a target are skipped.
    auto tree = juce::ValueTree::fromXml (R"(<MIDI_MAP>
        <LINK channel="0" cc="1" param="position"/>
        <LINK channel="17" cc="2" param="position"/>
        <LINK channel="3" cc="200" param="spray"/>
        <LINK cc="5" param="size"/>
        <LINK channel="4" action="3"/>
        <LINK channel="-1" cc="9" param="position"/>
        <LINK channel="5" cc="-3" param="position"/>
        <LINK channel="99999999999" cc="9" param="position"/>
        <LINK channel="6" cc="1e9" param="position"/>
        <LINK channel="7" cc="abc" param="position"/>
        <LINK channel="8" cc="1" action="5"/>
        <LINK channel="8" cc="2" action="-1"/>
        <LINK channel="8" cc="3" action="2147483647"/>
        <LINK channel="8" cc="4" param="nothing"/>
        <LINK channel="8" cc="5"/>
        <OTHER channel="9" cc="6" param="pitch"/>
    </MIDI_MAP>)");
    ASSERT_TRUE (tree.isValid());
    map().fromValueTree (tree, false);

    std::vector<std::pair<int, int>> expected {
        { MidiMap::slotIndex (0, 5), pid::size },              // no channel: channel 1
        { MidiMap::slotIndex (0, 1), pid::position },          // channel 0: channel 1
        { MidiMap::slotIndex (2, 127), pid::spray },           // cc 200: 127
        { MidiMap::slotIndex (3, 0), MidiMap::actionBase + 3 },
        { MidiMap::slotIndex (8, 6), pid::pitch },             // any child type counts
        { MidiMap::slotIndex (15, 2), pid::position },         // channel 17: 16
    };
    // getLinks lists in slot order, so the expected pairs must be sorted the same way: spray, at 2
    // * 128 + 127 = 383, comes just before the action at 384.
    std::sort (expected.begin(), expected.end());

    std::vector<std::pair<int, int>> links;
    for (const auto& l : map().getLinks())
        links.emplace_back (MidiMap::slotIndex (l.channel - 1, l.cc), l.target);
    EXPECT_EQ (links, expected);
    EXPECT_FALSE (map().getFile().exists());

    // Another tree type changes nothing and writes nothing, even when asked to save.
    map().fromValueTree (juce::ValueTree ("SOMETHING"), true);
    EXPECT_EQ (map().getLinks().size(), expected.size());
    EXPECT_FALSE (map().getFile().exists());

    // An empty map clears every link and writes an empty root.
    map().fromValueTree (juce::ValueTree ("MIDI_MAP"), true);
    EXPECT_TRUE (map().getLinks().empty());
    // An empty map is saved as a file with an empty root; the file is not deleted.
    const auto xml = juce::XmlDocument::parse (map().getFile());
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("MIDI_MAP"));
    EXPECT_EQ (xml->getNumChildElements(), 0);
}

TEST_F (MidiTest, AnUnreadableFileLeavesTheMapEmpty)
{
    // Three ways to be unusable: no XML at all, XML cut off in the middle, and well-formed XML
    // with a foreign root. Construction must leave each file as it was.
    for (const char* content : { "not xml at all <<<", "<MIDI_MAP><LINK channel=", "<OTHER/>" })
    {
        ASSERT_TRUE (map().getFile().getParentDirectory().createDirectory());
        ASSERT_TRUE (map().getFile().replaceWithText (content));
        processor = std::make_unique<OrvoVelunorProcessor>();
        EXPECT_TRUE (map().getLinks().empty()) << content;
        EXPECT_EQ (map().getFile().loadFileAsString(), content);
    }
}

TEST_F (MidiTest, CraftedOrOversizedFilesNeitherBreakConstructionNorGetLost)
{
    const auto file = map().getFile();
    const auto aside = file.getSiblingFile ("MIDI Map (unreadable).xml");
    // This link would load from a file of normal size, so an empty map shows that the padded file
    // was refused as a whole.
    const juce::String link ("<LINK channel=\"1\" cc=\"7\" param=\"size\"/>");
    ASSERT_TRUE (file.getParentDirectory().createDirectory());

    auto cases = testkit::deeplyNested ("MIDI_MAP");
    // A map of ours padded far past the largest one (every controller of every channel).
    cases.push_back ({ "oversized", "<MIDI_MAP>" + link + juce::String::repeatedString (" ", 5 * 1024 * 1024) + "</MIDI_MAP>" });

    for (const auto& [what, text] : cases)
    {
        SCOPED_TRACE (what);
        processor.reset();
        ASSERT_TRUE (file.replaceWithText (text));
        testkit::onSmallStack ([this] { processor = std::make_unique<OrvoVelunorProcessor>(); });
        EXPECT_TRUE (map().getLinks().empty());
        EXPECT_EQ (file.loadFileAsString(), text);

        // The first save keeps the user's file aside instead of writing over it.
        map().clear();
        EXPECT_EQ (aside.loadFileAsString(), text);
        const auto written = juce::XmlDocument::parse (file);
        ASSERT_NE (written, nullptr);
        EXPECT_TRUE (written->hasTagName ("MIDI_MAP"));
        // Removed so that the next case finds its own text there, not this one's.
        ASSERT_TRUE (aside.deleteFile());
    }

    // A pipe in its place does not hold construction up.
    processor.reset();
    ASSERT_TRUE (testkit::makePipe (file));
    EXPECT_TRUE (testkit::endsWithoutWaitingOn (file, [this] { processor = std::make_unique<OrvoVelunorProcessor>(); }));
    EXPECT_TRUE (map().getLinks().empty());
}

TEST_F (MidiTest, TargetNames)
{
    EXPECT_EQ (MidiMap::targetName (1), "POSITION");
    EXPECT_EQ (MidiMap::targetName (77), "WXYZ Z");
    EXPECT_EQ (MidiMap::targetName (100003), "ESCARCHA");
    // The bytes c3 89 are É in UTF-8. N is no hexadecimal digit, so the escape ends before it.
    EXPECT_EQ (MidiMap::targetName (pid::vaivenOn), juce::String::fromUTF8 ("VAIV\xc3\x89N"));
    // 79 follows the last pad axis, 99999 lies just below the actions and 100005 just past the
    // last of them.
    for (const int nothing : { -1, 79, 99999, 100005 })
        EXPECT_EQ (MidiMap::targetName (nothing), "") << nothing;
}

TEST_F (MidiTest, ForgetAndClearSave)
{
    link (1, 1, pid::pitch);
    link (2, 2, pid::pitch);
    link (3, 3, pid::size);
    map().forget (pid::pitch);
    ASSERT_EQ (map().getLinks().size(), 1u);
    EXPECT_EQ (map().getLinks()[0].target, pid::size);
    EXPECT_TRUE (map().getFile().existsAsFile());

    map().clear();
    EXPECT_TRUE (map().getLinks().empty());
    EXPECT_EQ (juce::XmlDocument::parse (map().getFile())->getNumChildElements(), 0);
}

//==============================================================================
TEST_F (MidiTest, ANinthNoteStealsTheOldestVoice)
{
    for (int k = 0; k < 9; ++k)
        noteOn (60 + k);

    // Notes 60 to 67 fill voices 0 to 7 in turn. The ninth, 68, finds none free and takes voice 0,
    // which has the oldest note-on.
    EXPECT_EQ (voice (0).note, 68);
    for (int v = 1; v < 8; ++v)
        EXPECT_EQ (voice (v).note, 60 + v);

    // The first key no longer owns a voice, so letting it go changes nothing.
    noteOff (60);
    for (int v = 0; v < 8; ++v)
        EXPECT_TRUE (voice (v).held) << v;

    // The next steal takes the oldest remaining note-on, note 61.
    noteOn (80);
    // Voice 0 was restarted by note 68, so age goes by the latest note-on and voice 1 is now the
    // oldest.
    EXPECT_EQ (voice (1).note, 80);
    EXPECT_EQ (TestAccess::of (processor->engine).noteCounter, 10u);
}

TEST_F (MidiTest, AReStruckNoteTakesItsOwnVoiceBack)
{
    noteOn (50);
    noteOn (64);
    // At 48 kHz the 0.030 s attack takes 1440 samples, so 4096 are enough for the level to build
    // up before the key is let go.
    run ({}, 4096);
    noteOff (64);
    // Stage 3 is the release, 1 the attack and 0 a voice at rest.
    ASSERT_EQ (voice (1).stage, 3);
    const auto level = voice (1).level;

    // One sample: the note acts before it, so the attack has climbed one step from
    // where the release had left the level.
    run ({ { 0, { 0x90, 64, 127 } } }, 1);
    EXPECT_EQ (voice (1).note, 64);
    EXPECT_EQ (voice (1).stage, 1);
    // One attack step is 1 / 1440, about 0.0007. The tolerance is far smaller, so a missing or
    // doubled step would fail.
    EXPECT_NEAR (voice (1).level, level + 1.0f / (0.030f * 48000.0f), 1.0e-5f);
    EXPECT_TRUE (voice (1).held);
    EXPECT_FLOAT_EQ (voice (1).velocity, 1.0f);
    EXPECT_EQ (voice (2).stage, 0);
}

TEST_F (MidiTest, NoteOnWithVelocityZeroIsANoteOff)
{
    noteOn (70, 1);
    // 1 / 127 is about 0.008, but the velocity is held to at least 0.05.
    EXPECT_FLOAT_EQ (voice (0).velocity, 0.05f);
    // 0x95 is channel 6, while the note began on channel 1: the voice is found by its note number,
    // whatever the channel.
    run ({ { 0, { 0x95, 70, 0 } } });
    EXPECT_FALSE (voice (0).held);
    EXPECT_EQ (voice (0).stage, 3);
}

TEST_F (MidiTest, SustainHoldsReleasedKeysUntilThePedalLifts)
{
    cc (1, 64, 127);
    noteOn (60);
    noteOn (62);
    noteOff (60);
    // The key is up but the pedal, CC 64, is down, so the voice is marked and stays out of the
    // release.
    EXPECT_TRUE (voice (0).sustained);
    EXPECT_NE (voice (0).stage, 3);

    cc (1, 64, 0);
    EXPECT_FALSE (TestAccess::of (processor->engine).sustain);
    EXPECT_EQ (voice (0).stage, 3);
    EXPECT_FALSE (voice (0).sustained);
    EXPECT_TRUE (voice (1).held);
    EXPECT_NE (voice (1).stage, 3);
}

TEST_F (MidiTest, AllNotesAndAllSoundOffReleaseEverythingAndLiftThePedal)
{
    for (const int controller : { 120, 123 })
    {
        cc (1, 64, 127);
        noteOn (60);
        noteOn (61);
        // Note 60 stays pressed and 61 is held by the pedal alone, so both ways of holding a voice
        // are covered.
        noteOff (61);
        cc (1, controller, 0);

        EXPECT_FALSE (TestAccess::of (processor->engine).sustain) << controller;
        for (int v = 0; v < 2; ++v)
        {
            EXPECT_EQ (voice (v).stage, 3) << controller;
            EXPECT_FALSE (voice (v).held);
            EXPECT_FALSE (voice (v).sustained);
        }
        for (int v = 2; v < 8; ++v)
            EXPECT_EQ (voice (v).stage, 0) << controller;

        // Puts the two releasing voices to rest, so the second controller starts from the same
        // state as the first.
        processor->engine.reset();
    }
}

TEST_F (MidiTest, PitchBendCoversTwoSemitonesEitherWay)
{
    struct Case { juce::uint8 lsb, msb; float bend; };
    // A bend is msb * 128 + lsb, with 8192 in the middle. The top value, 16383, is only 8191 steps
    // above it, so the upward bend ends just short of two semitones, while 0 gives exactly -2.
    for (const auto& c : { Case { 0x00, 0x40, 0.0f }, Case { 0x7F, 0x7F, 2.0f * 8191.0f / 8192.0f }, Case { 0x00, 0x00, -2.0f } })
    {
        run ({ { 0, { 0xE3, c.lsb, c.msb } } });
        EXPECT_FLOAT_EQ (TestAccess::of (processor->engine).pitchBend, c.bend);
    }
}

TEST_F (MidiTest, DamagedMessagesNeverReachSlotsOrVoices)
{
    // An armed learn, a sounding note and a bend away from the centre give the damaged messages
    // something to disturb. The bend is 0x50 * 128 = 10240, which is 2048 / 8192 * 2 = 0.5
    // semitones.
    map().learnTarget = pid::size;
    noteOn (60);
    run ({ { 0, { 0xE0, 0x00, 0x50 } } });
    const auto bend = TestAccess::of (processor->engine).pitchBend;

    // Messages cut short, data bytes above 0x7F, and one without a status byte. Masking off the
    // top bit would not do: 0xBC would become 0x3C, note 60, and release the voice in use, and
    // 0x85 would become program 5.
    const std::vector<Event> damaged {
        { 0, { 0xB0 } },
        { 0, { 0xB0, 0x7F } },
        { 0, { 0xBF, 0xFF, 0xFF } },
        { 0, { 0xB5, 0x80, 0x10 } },
        { 0, { 0x90 } },
        { 0, { 0x90, 0xC8, 0x7F } },
        { 0, { 0x9F, 0x3C, 0xFF } },
        { 0, { 0x80, 0x3C } },
        { 0, { 0x80, 0xBC, 0x00 } },
        { 0, { 0xE0 } },
        { 0, { 0xE0, 0x7F } },
        { 0, { 0xE0, 0xFF, 0xFF } },
        { 0, { 0xC0 } },
        { 0, { 0xC0, 0x85 } },
        { 0, { 0x3C, 0x40, 0x40 } },
    };
    // Channel 1 brings the channel filter in as well; both settings must end the same.
    for (const int channel : { 0, 1 })
    {
        processor->midiChannel = channel;
        run (damaged);
    }

    EXPECT_EQ (map().learnTarget.load(), pid::size);
    EXPECT_TRUE (map().getLinks().empty());
    EXPECT_EQ (map().pendingProgram.load(), -1);
    EXPECT_EQ (TestAccess::of (processor->engine).pitchBend, bend);
    EXPECT_EQ (voice (0).note, 60);
    EXPECT_TRUE (voice (0).held);
    for (int v = 1; v < 8; ++v)
        EXPECT_EQ (voice (v).stage, 0) << v;
}
