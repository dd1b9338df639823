// The saved state: its framing, what it holds, restoring it into a fresh processor,
// and what a damaged or foreign block may and may not do.
#include "TestAccess.h"
#include "MessageLoop.h"
#include "TestKit.h"
#include "params/FactoryPresets.h"
#include "processor/OrvoVelunorProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

using namespace orvo::velunor;
using namespace testkit;

namespace
{
    // Creating the folder on every call is harmless, since createDirectory succeeds when it is
    // already there, so callers need no set-up order. Nothing below removes the folder: a sound
    // written by one test stays for the next. Tests that need an absent path use "gone.wav" and
    // "nowhere", so no test may create those names here.
    juce::File testFolder()
    {
        auto folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("state-tests");
        folder.createDirectory();
        return folder;
    }

    /** A short stereo sine, written as a real file so that the restore has to read it. */
    juce::File writeSound (const juce::String& name, float frequency)
    {
        // The phase moves on by frequency / 48000 of a turn per frame, so 440 makes 44 whole turns
        // over the 4800 frames. The lambda ignores its first argument, so the wave does not depend
        // on it.
        return writeWav (testFolder().getChildFile (name), 48000.0, 2, 4800, [=] (int, int i) {
            return 0.5f * std::sin ((float) i * frequency * juce::MathConstants<float>::twoPi / 48000.0f);
        }, 16);
    }

    // Saving goes through the call a host makes. The block is a snapshot of this moment, so a test
    // has to make its changes before calling this.
    juce::MemoryBlock saveOf (OrvoVelunorProcessor& p)
    {
        juce::MemoryBlock block;
        p.getStateInformation (block);
        return block;
    }

    // This is the host's entry point, which returns nothing: whether a block was refused shows
    // only in what changed. Tests that need the verdict itself call restoreState, which returns a
    // bool.
    void restore (OrvoVelunorProcessor& p, const juce::MemoryBlock& block)
    {
        p.setStateInformation (block.getData(), (int) block.getSize());
    }

    /** The XML of a block, as a tree. */
    juce::ValueTree treeOf (const juce::MemoryBlock& block)
    {
        // The text starts after 8 bytes of framing (4 of magic, 4 of length) and stops before one
        // closing zero, hence size - 9. Neither magic nor length is checked, so this is for blocks
        // known to be well framed and at least 9 bytes long. Text that does not parse gives an
        // invalid tree.
        const auto* bytes = static_cast<const char*> (block.getData());
        const auto text = juce::String::fromUTF8 (bytes + 8, (int) block.getSize() - 9);
        if (auto xml = juce::parseXML (text))
            return juce::ValueTree::fromXml (*xml);
        return {};
    }

    /** A block around any XML text, framed as every deliverable writes it. */
    juce::MemoryBlock blockOf (const juce::String& xmlText)
    {
        return stateBlockOf (xmlText);
    }

    // The tree has to be valid: createXml returns null for an invalid one, and the result is
    // dereferenced at once.
    juce::MemoryBlock blockOf (const juce::ValueTree& tree)
    {
        return blockOf (tree.createXml()->toString());
    }

    // googletest builds a new fixture, and so a new processor, for each test. Files on disk
    // outlive it: a links file saved by one instance is read by the next one opened, so the tests
    // that check whether a restore writes that file delete it first.
    struct StateTest : ::testing::Test
    {
        OrvoVelunorProcessor processor;

        // These work in plain units (a size of 260, a pitch of -7), while getValue and
        // setValueNotifyingHost on a parameter work in 0..1. The index is a pid. The pad's
        // parameters are not reached this way, so tests go through apvts.getParameter for "padX"
        // and "padZ".
        float value (OrvoVelunorProcessor& p, int index) { return plainOf (*p.params[index]); }
        float value (int index) { return value (processor, index); }
        void set (int index, float plain) { setPlain (*processor.params[index], plain); }

        /** The saved tree with `edit` applied, framed again. */
        template <typename Edit>
        juce::MemoryBlock edited (Edit&& edit)
        {
            // The block is taken from the fixture's processor at the moment of the call, so
            // whatever a test set beforehand is in it. The tree is parsed from that block and
            // shares nothing with the processor: an edit shows only once the result is restored.
            auto tree = treeOf (saveOf (processor));
            edit (tree);
            return blockOf (tree);
        }

        /** A step to undo ("SIZE", to 260) and RANDOM's snapshot, which only a restore of
            a parameter tree of ours takes away; no links file. Returns its file. */
        juce::File keepAStepAndARoll()
        {
            // The transaction is opened before the change so that the change lands in a step
            // called "SIZE", and the flush puts it in the tree before the block under test
            // arrives. The size ends at 260, whatever the caller set before. The links file is
            // deleted last, so its existence afterwards tells whether a restore wrote it.
            processor.undoManager.beginNewTransaction ("SIZE");
            set (pid::size, 260);
            processor.flushParameterWrites();
            TestAccess::of (processor).hasPreRoll = true;
            const auto links = processor.midiMap->getFile();
            links.deleteFile();
            return links;
        }

        // Writes the value as given, text included, so "nan" or "1e30" reaches the XML
        // unconverted. The loop variable is a copy, but a ValueTree copy refers to the same node,
        // so the tree itself changes. An id that is not in the tree changes nothing and reports
        // nothing.
        static void setParamText (juce::ValueTree& tree, const char* id, const juce::var& v)
        {
            for (auto child : tree)
                if (child["id"].toString() == id)
                    child.setProperty ("value", v, nullptr);
        }
    };
}

//==============================================================================
TEST_F (StateTest, FreshProcessorSavesItsDefaults)
{
    const auto block = saveOf (processor);
    // The checks below subtract 9 from an unsigned size, which would wrap around for a shorter
    // block, so the test stops here instead.
    ASSERT_GT (block.getSize(), 9u);

    const auto* bytes = static_cast<const juce::uint8*> (block.getData());
    EXPECT_EQ (juce::String::fromUTF8 ((const char*) bytes, 4), "VC2!");
    // The length field counts the text alone, without the 8 bytes before it or the zero after it:
    // a block of 1009 bytes stores 1000. It is little-endian on every platform.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (juce::uint32) block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);
    const auto text = juce::String::fromUTF8 ((const char*) bytes + 8, (int) block.getSize() - 9);
    // The declaration, its line breaks and the closing tag are compared as text because a parsed
    // tree would hide a difference in any of them.
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<ORVO_VELUNOR"));
    EXPECT_TRUE (text.endsWith ("</ORVO_VELUNOR>\r\n"));

    const auto tree = treeOf (block);
    ASSERT_TRUE (tree.hasType ("ORVO_VELUNOR"));
    EXPECT_EQ (tree["presetName"].toString(), "INIT");
    EXPECT_EQ (tree["factory"].toString(), "0");
    EXPECT_EQ (tree["version"].toString(), "0.2.1");
    // Reading a property that is absent also gives an empty string, so the presence of mapFolder
    // is checked apart from its value.
    EXPECT_TRUE (tree.hasProperty ("mapFolder"));
    EXPECT_EQ (tree["mapFolder"].toString(), "");

    int params = 0;
    for (const auto& child : tree)
        params += child.hasType ("PARAM") ? 1 : 0;
    // One PARAM per host parameter: the table's numParams plus the four further ones that
    // EveryHostParameterReadsBackTheRestoredValue counts. Adding a parameter changes this number.
    EXPECT_EQ (params, 79);

    // The element is written even with no links in it. A restore treats an empty one as no reason
    // to drop learned links, see ASongSavedBeforeAnyLinkKeepsTheLinksLearnedSinceAndTheirFile.
    const auto midiMap = tree.getChildWithName ("MIDI_MAP");
    ASSERT_TRUE (midiMap.isValid());
    EXPECT_EQ (midiMap.getNumChildren(), 0);

    // These are the same four values that a restore falls back on when the element is absent, as
    // the first case of MidiSettingsFromTheStateOrTheirDefaults expects. The two have to stay in
    // step.
    const auto settings = tree.getChildWithName ("MIDI_SETTINGS");
    EXPECT_EQ (settings["channel"].toString(), "0");
    EXPECT_EQ (settings["programChange"].toString(), "1");
    EXPECT_EQ (settings["thru"].toString(), "0");
    EXPECT_EQ (settings["outChannel"].toString(), "1");

    const auto vaiven = tree.getChildWithName ("VAIVEN");
    ASSERT_TRUE (vaiven.isValid());
    EXPECT_EQ (vaiven.getNumChildren(), 0);

    const auto threads = tree.getChildWithName ("THREADS");
    // Every slot gets a THREAD, an empty one too. Only slot 0 carries a second property,
    // "factory", for the built-in sound; an empty slot has its number and nothing else.
    ASSERT_EQ (threads.getNumChildren(), 5);
    EXPECT_TRUE ((bool) threads.getChild (0)["factory"]);
    for (int slot = 0; slot < 5; ++slot)
    {
        const auto thread = threads.getChild (slot);
        EXPECT_TRUE (thread.hasType ("THREAD"));
        EXPECT_EQ ((int) thread["slot"], slot);
        EXPECT_EQ (thread.getNumProperties(), slot == 0 ? 2 : 1);
    }
}

TEST_F (StateTest, RoundTripIsByteForByte)
{
    const auto a = writeSound ("a.wav", 440.0f);
    const auto b = writeSound ("b.wav", 660.0f);

    // Everything here is moved off its default, because a value left at its default would look
    // restored in the fresh processor even if the block did not carry it.
    set (pid::size, 321);
    set (pid::grid, 3);
    set (pid::output, -4.5f);
    set (pid::lfo1On, 1);
    processor.apvts.getParameter ("padZ")->setValueNotifyingHost (0.25f);
    processor.presetName = "My Song";
    processor.currentProgram = 17;

    ASSERT_TRUE (processor.loadThread (a, 1));
    ASSERT_TRUE (processor.loadThread (b, 3));
    // Slot 4 holds no sound, only the path of one that could not be found. The save writes that
    // path as the slot's file, and the fresh processor, failing to read it, has to end up with the
    // same empty slot and the same remembered path.
    processor.missingPaths[4] = testFolder().getChildFile ("gone.wav").getFullPathName();

    // A slot stores its target plus one, so that 0 can mean "no link". The slot number is 128
    // times the channel counted from 0, plus the controller: 74 is controller 74 on the first
    // channel.
    processor.midiMap->slots[74].store (pid::position + 1);
    // Slot 128 * 2 + 7 = 263 is controller 7 on the third channel. The target 100003 lies far
    // beyond the parameter table, so this checks that a link to something other than a table
    // parameter is carried as well.
    processor.midiMap->slots[128 * 2 + 7].store (100003 + 1);
    processor.midiChannel = 5;
    processor.midiProgramChange = false;
    processor.midiThru = true;
    processor.midiOutChannel = 9;

    // Entries left alone stay empty optionals. Setting 2 and 6 leaves gaps on both sides, so a
    // restore that packed the shores together would show.
    OrvoVelunorProcessor::ShoreArray shores {};
    OrvoVelunorProcessor::Shore c { "C", defaultValues() };
    c.values[pid::size] = 812.5f;
    c.values[pid::pitch] = -7;
    shores[2] = c;
    shores[6] = OrvoVelunorProcessor::Shore { "G", defaultValues() };
    processor.setShores (shores);

    processor.map.setFolder (testFolder());

    // Saved only after every change above. Comparing this with the save of a second processor
    // covers whatever is in the block, including things with no check of their own below.
    const auto first = saveOf (processor);

    // A new processor rather than the old one: whatever it holds after the restore can only come
    // from the block or from its defaults.
    OrvoVelunorProcessor fresh;
    restore (fresh, first);
    const auto second = saveOf (fresh);
    EXPECT_EQ (first, second) << second.toString();

    EXPECT_EQ (fresh.presetName, "My Song");
    EXPECT_EQ (fresh.currentProgram, 17);
    EXPECT_FLOAT_EQ (value (fresh, pid::size), 321.0f);
    EXPECT_FLOAT_EQ (fresh.apvts.getParameter ("padZ")->getValue(), 0.25f);
    // An assertion rather than an expectation, because the next line dereferences the pointer.
    ASSERT_NE (fresh.engine.threads[1], nullptr);
    EXPECT_EQ (fresh.engine.threads[1]->path, a.getFullPathName());
    EXPECT_EQ (fresh.engine.threads[2], nullptr);
    EXPECT_EQ (fresh.engine.threads[3]->path, b.getFullPathName());
    EXPECT_EQ (fresh.engine.threads[4], nullptr);
    EXPECT_EQ (fresh.missingPaths[4], processor.missingPaths[4]);
    EXPECT_EQ (fresh.midiMap->slots[74].load(), pid::position + 1);
    // 263 is the 128 * 2 + 7 from above, and 100004 is the target 100003 plus one.
    EXPECT_EQ (fresh.midiMap->slots[263].load(), 100004);
    EXPECT_EQ (fresh.midiChannel.load(), 5);
    EXPECT_FALSE (fresh.midiProgramChange.load());
    EXPECT_TRUE (fresh.midiThru.load());
    EXPECT_EQ (fresh.midiOutChannel.load(), 9);
    ASSERT_TRUE (fresh.shores[2].has_value());
    EXPECT_EQ (fresh.shores[2]->name, "C");
    EXPECT_FLOAT_EQ (fresh.shores[2]->values[pid::size], 812.5f);
    EXPECT_FALSE (fresh.shores[0].has_value());
    EXPECT_TRUE (fresh.shores[6].has_value());
    EXPECT_EQ (fresh.map.getFolder(), testFolder());

    // The restore is no step, and nothing the tree flushes later makes one.
    EXPECT_FALSE (fresh.undoManager.canUndo());
    // Values still on their way from the parameters to the tree are pushed through now. If the
    // restore had left any, this is where they would be recorded as a step the user never made.
    fresh.flushParameterWrites();
    EXPECT_FALSE (fresh.undoManager.canUndo());
}

TEST_F (StateTest, ShoreValuesKeepSixDigitsAndSkipTheHeldOnes)
{
    OrvoVelunorProcessor::ShoreArray shores {};
    OrvoVelunorProcessor::Shore b { "Dawn", defaultValues() };
    // Both values are picked for their text: six significant digits turn 0.123456789 into
    // "0.123457", and 0.00001 comes out in exponent form as "1e-05".
    b.values[pid::spray] = 0.123456789f;
    b.values[pid::pan] = 0.00001f;
    shores[1] = b;
    shores[0] = b;   // A is the knobs: never written
    processor.setShores (shores);

    const auto vaiven = treeOf (saveOf (processor)).getChildWithName ("VAIVEN");
    // Two shores were set and one child is written. Its "index" is 1 although it is the first
    // child, so a reader has to go by that property and not by the position among the children.
    ASSERT_EQ (vaiven.getNumChildren(), 1);
    const auto shore = vaiven.getChild (0);
    EXPECT_EQ ((int) shore["index"], 1);
    EXPECT_EQ (shore["name"].toString(), "Dawn");

    juce::StringArray tokens;
    tokens.addTokens (shore["values"].toString(), " ", "");
    // This count pins the full set of parameters a shore stores; the names checked at the end are
    // examples of those left out. A new parameter changes it unless it is a held one.
    EXPECT_EQ (tokens.size(), 62);
    EXPECT_EQ (tokens[0], "source=0");
    EXPECT_TRUE (tokens.contains ("position=0.35"));
    EXPECT_TRUE (tokens.contains ("spray=0.123457"));
    EXPECT_TRUE (tokens.contains ("size=140"));
    EXPECT_TRUE (tokens.contains ("tone=9000"));
    EXPECT_TRUE (tokens.contains ("pan=1e-05"));
    // The '=' belongs to each prefix, so an id that only begins with the same letters does not
    // match.
    for (const auto& t : tokens)
        for (const char* held : { "freeze=", "mixLock=", "vaivenOn=", "vaivenPadY=", "tempo=" })
            EXPECT_FALSE (t.startsWith (held)) << t;
}

//==============================================================================
TEST_F (StateTest, MidiSettingsFromTheStateOrTheirDefaults)
{
    struct Case { const char* attributes; int channel; bool programChange; bool thru; int out; };
    // The channel is held to 0..16 and the output channel to 1..16: 20 becomes 16, -3 becomes 0,
    // 40 becomes 16 and an output of 0 becomes 1. Fractions are cut, 7.9 to 7. Wrapped to 32 bits,
    // 4294967297 would be 1 and 4294967296 would be 0 (off); here they give 16 and on. A "nan"
    // switch reads as off even where the default is on, while " yes" reads as on.
    const Case cases[] = {
        { nullptr, 0, true, false, 1 },                                                   // no child at all
        { "channel=\"20\" outChannel=\"0\"", 16, true, false, 1 },
        { "channel=\"-3\" programChange=\"0\" thru=\"1\" outChannel=\"40\"", 0, false, true, 16 },
        { "channel=\"nan\" outChannel=\"1e30\"", 0, true, false, 16 },
        { "channel=\"7.9\" outChannel=\"abc\"", 7, true, false, 1 },
        // Numbers past the whole-number range are big numbers, not wrapped around.
        { "channel=\"4294967297\" programChange=\"4294967296\" thru=\"-4294967296\"", 16, true, true, 1 },
        { "programChange=\"nan\" thru=\" yes\"", 0, false, true, 1 },
    };

    for (const auto& c : cases)
    {
        // Channel 3 and output channel 4 are expected by none of the cases, and the two switches
        // start opposite to their defaults, so a setting that the restore leaves alone does not
        // pass for a default.
        processor.midiChannel = 3;
        processor.midiProgramChange = false;
        processor.midiThru = true;
        processor.midiOutChannel = 4;

        restore (processor, edited ([&] (juce::ValueTree& tree)
        {
            // The saved element holds the values just set and has to go first: of two such
            // elements the first one counts, so an appended one would be ignored.
            tree.removeChild (tree.getChildWithName ("MIDI_SETTINGS"), nullptr);
            if (c.attributes != nullptr)
                tree.appendChild (juce::ValueTree::fromXml ("<MIDI_SETTINGS " + juce::String (c.attributes) + "/>"), nullptr);
        }));

        const auto name = c.attributes == nullptr ? "none" : c.attributes;
        EXPECT_EQ (processor.midiChannel.load(), c.channel) << name;
        EXPECT_EQ (processor.midiProgramChange.load(), c.programChange) << name;
        EXPECT_EQ (processor.midiThru.load(), c.thru) << name;
        EXPECT_EQ (processor.midiOutChannel.load(), c.out) << name;
    }
}

TEST_F (StateTest, ThreadsFromOlderAndOddStates)
{
    const auto a = writeSound ("a.wav", 440.0f);
    const auto b = writeSound ("b.wav", 550.0f);
    // Holding the pointer lets the test tell the very same sound from an equal one made again.
    const auto builtIn = processor.engine.threads[0];
    // Something has to sit in one of the later slots, or finding them empty after the restore
    // would prove nothing.
    processor.setThread (2, std::make_shared<Sample>());

    // Neither THREADS nor THREAD: the built-in sound on thread 1 (the very same one),
    // the rest empty.
    restore (processor, edited ([] (juce::ValueTree& tree) { tree.removeChild (tree.getChildWithName ("THREADS"), nullptr); }));
    EXPECT_EQ (processor.engine.threads[0], builtIn);
    for (int slot = 1; slot < 5; ++slot)
        EXPECT_EQ (processor.engine.threads[(size_t) slot], nullptr);

    // An older single THREAD with a file.
    restore (processor, edited ([&] (juce::ValueTree& tree)
    {
        // The older form is a THREAD directly under the root, with no slot number; its file goes
        // to the first thread. THREADS is removed so that the state holds the old form alone.
        tree.removeChild (tree.getChildWithName ("THREADS"), nullptr);
        tree.appendChild (juce::ValueTree ("THREAD").setProperty ("file", a.getFullPathName(), nullptr), nullptr);
    }));
    ASSERT_NE (processor.engine.threads[0], nullptr);
    EXPECT_EQ (processor.engine.threads[0]->path, a.getFullPathName());

    // Slots out of range are skipped; the later of two children with a file wins.
    restore (processor, edited ([&] (juce::ValueTree& tree)
    {
        auto threads = tree.getChildWithName ("THREADS");
        threads.removeAllChildren (nullptr);
        // Passing no key makes a child that has a slot number and nothing else, as the save writes
        // for an empty slot.
        const auto add = [&] (const juce::var& slot, const char* key, const juce::var& v)
        {
            juce::ValueTree t ("THREAD");
            t.setProperty ("slot", slot, nullptr);
            if (key != nullptr)
                t.setProperty (key, v, nullptr);
            threads.appendChild (t, nullptr);
        };
        // Valid slots are 0 to 4. 5 and -1 fall outside, and "nan" must not end up as slot 0,
        // which the check for an empty first thread would catch. Slot 2 is named three times:
        // first a, then b, then a child without a file, which does not take b away again. Slot 4
        // asks for the built-in sound.
        add (5, "file", a.getFullPathName());
        add (-1, "file", a.getFullPathName());
        add ("nan", "file", a.getFullPathName());
        add (2, "file", a.getFullPathName());
        add (2, "file", b.getFullPathName());
        add (2, nullptr, {});
        add (4, "factory", true);
    }));
    // No accepted child names slot 0. Since THREADS is there, the slot ends up empty; the built-in
    // sound comes back by itself only when the state has neither form.
    EXPECT_EQ (processor.engine.threads[0], nullptr);
    ASSERT_NE (processor.engine.threads[2], nullptr);
    EXPECT_EQ (processor.engine.threads[2]->path, b.getFullPathName());
    ASSERT_NE (processor.engine.threads[4], nullptr);
    // The built-in sound comes from no file, so its path is empty.
    EXPECT_TRUE (processor.engine.threads[4]->path.isEmpty());
}

TEST_F (StateTest, AMissingOrRelativeFileIsRememberedNotLost)
{
    const auto gone = testFolder().getChildFile ("gone.wav").getFullPathName();
    const juce::String relative ("sounds/rain.wav");
    // Even when it would lead somewhere from where the host happens to run.
    const auto nearby = juce::File::getCurrentWorkingDirectory().getChildFile (relative);
    nearby.getParentDirectory().createDirectory();
    writeSound ("rain.wav", 300.0f).copyFileTo (nearby);

    const auto block = edited ([&] (juce::ValueTree& tree)
    {
        // getChildWithName and getChild return handles to the nodes of this tree, so setting a
        // property on them changes the tree that gets framed.
        auto threads = tree.getChildWithName ("THREADS");
        threads.getChild (1).setProperty ("file", gone, nullptr);
        threads.getChild (2).setProperty ("file", relative, nullptr);
    });
    restore (processor, block);

    EXPECT_EQ (processor.engine.threads[1], nullptr);
    EXPECT_EQ (processor.engine.threads[2], nullptr);
    EXPECT_EQ (processor.missingPaths[1], gone);
    EXPECT_EQ (processor.missingPaths[2], relative);

    // The save writes a remembered path in the same "file" property as that of a loaded sound. A
    // song opened while its sound is away, then saved, still names that sound.
    const auto threads = treeOf (saveOf (processor)).getChildWithName ("THREADS");
    EXPECT_EQ (threads.getChild (1)["file"].toString(), gone);
    EXPECT_EQ (threads.getChild (2)["file"].toString(), relative);

    // A slot that is restored again forgets what it was missing.
    restore (processor, edited ([] (juce::ValueTree& tree)
    {
        // The state edited here is a new save, whose slot 1 names the missing file again. Taking
        // the property off leaves a slot that is empty on purpose, and the remembered path has to
        // go with it.
        tree.getChildWithName ("THREADS").getChild (1).removeProperty ("file", nullptr);
    }));
    EXPECT_TRUE (processor.missingPaths[1].isEmpty());
    // Done last, because the relative path has to lead to a real file through both restores above.
    juce::File::getCurrentWorkingDirectory().getChildFile ("sounds").deleteRecursively();
}

TEST_F (StateTest, LabelAndProgramAreHeldToTheList)
{
    struct Case { juce::var factory; int program; };
    // The list runs from 0 to 100, both included. Numbers outside go to the nearer end, and "nan"
    // becomes 0. Each expected program differs from the one before it (100, 0, 100, 0, 42), so a
    // restore that left currentProgram alone would fail at every case.
    const Case cases[] = { { 250, 100 }, { -4, 0 }, { "1e30", 100 }, { "nan", 0 }, { 42, 42 } };
    for (const auto& c : cases)
    {
        restore (processor, edited ([&] (juce::ValueTree& tree) { tree.setProperty ("factory", c.factory, nullptr); }));
        EXPECT_EQ (processor.currentProgram, c.program) << c.factory.toString();
    }

    restore (processor, edited ([] (juce::ValueTree& tree) { tree.removeProperty ("presetName", nullptr); }));
    EXPECT_EQ (processor.presetName, "INIT");
}

TEST_F (StateTest, ShoresAreReadTokenByToken)
{
    restore (processor, edited ([] (juce::ValueTree& tree)
    {
        auto vaiven = tree.getChildWithName ("VAIVEN");
        // The type defaults to SHORE, so that one call below can pass another element name with
        // otherwise valid contents.
        const auto add = [&] (const juce::var& index, const juce::String& name, const juce::String& values, const char* type = "SHORE")
        {
            juce::ValueTree s (type);
            s.setProperty ("index", index, nullptr);
            s.setProperty ("name", name, nullptr);
            s.setProperty ("values", values, nullptr);
            vaiven.appendChild (s, nullptr);
        };
        // Token by token: the double space yields nothing, size goes to its limit of 2000, pitch
        // is taken, and SIZE is no id because case counts, so size keeps 2000. "nothing" is
        // unknown. "density" without '=' counts as 0. chaos=nan and spray=inf leave the defaults,
        // position goes up to 0, and "abc" reads as 0.
        add (1, "B", "size=99999  pitch=-7 SIZE=3 nothing=4 density chaos=nan spray=inf position=-1e30 fine=abc");
        // Refused because index 0 is A, which is the knobs themselves. Index 8 is past the last
        // shore, and the child of another type is skipped whatever it holds. Of the two with index
        // 4 the later one stays.
        add (0, "A", "size=10");
        add (8, "I", "size=10");
        add (3, "D", "size=10", "NOT_A_SHORE");
        add (4, "first", "size=10");
        add (4, "second", "size=20");
    }));

    ASSERT_TRUE (processor.shores[1].has_value());
    const auto& b = processor.shores[1]->values;
    // Starting from the defaults covers the tokens that have to be ignored as well as every
    // parameter the text leaves out: a shore is filled with defaults first and then overwritten.
    auto expected = defaultValues();
    expected[pid::size] = 2000;        // held to the range
    expected[pid::pitch] = -7;
    expected[pid::density] = 0.5f;     // no number: 0, held to the range
    expected[pid::position] = 0;
    expected[pid::fine] = 0;
    for (int i = 0; i < numParams; ++i)
        EXPECT_FLOAT_EQ (b[(size_t) i], expected[(size_t) i]) << paramSpecs()[(size_t) i].id;

    EXPECT_FALSE (processor.shores[0].has_value());
    EXPECT_FALSE (processor.shores[3].has_value());
    ASSERT_TRUE (processor.shores[4].has_value());
    EXPECT_EQ (processor.shores[4]->name, "second");

    // A state without VAIVEN empties B..H.
    restore (processor, edited ([] (juce::ValueTree& tree) { tree.removeChild (tree.getChildWithName ("VAIVEN"), nullptr); }));
    for (const auto& shore : processor.shores)
        EXPECT_FALSE (shore.has_value());
}

TEST_F (StateTest, ParameterValuesFromOutsideAreHeldToTheirRanges)
{
    restore (processor, edited ([] (juce::ValueTree& tree)
    {
        // Two rules meet here. Text that is not a finite number gives the parameter's default:
        // density "inf" goes to 14, not to its upper limit. A finite number outside the range goes
        // to the nearer end: tone 1e30 to 20000, pitch -1e30 to -24, grid 99 to 6. The last entry
        // is an ordinary value that has to pass unchanged.
        setParamText (tree, "size", "nan");
        setParamText (tree, "density", "inf");
        setParamText (tree, "tone", "1e30");
        setParamText (tree, "pitch", "-1e30");
        setParamText (tree, "grid", "99");
        setParamText (tree, "keysOn", "-inf");
        setParamText (tree, "padX", "7");
        setParamText (tree, "chaos", "0.9");
    }));

    EXPECT_FLOAT_EQ (value (pid::size), 140.0f);      // not a finite number: the default
    EXPECT_FLOAT_EQ (value (pid::density), 14.0f);
    EXPECT_FLOAT_EQ (value (pid::tone), 20000.0f);
    EXPECT_FLOAT_EQ (value (pid::pitch), -24.0f);
    EXPECT_FLOAT_EQ (value (pid::grid), 6.0f);
    EXPECT_FLOAT_EQ (value (pid::keysOn), 1.0f);
    EXPECT_FLOAT_EQ (processor.apvts.getParameter ("padX")->getValue(), 1.0f);
    EXPECT_FLOAT_EQ (value (pid::chaos), 0.9f);
    // The raw values are looked at for every parameter in the table, not only the eight edited, so
    // a bad number that spread to another one would show.
    for (int i = 0; i < numParams; ++i)
        EXPECT_TRUE (std::isfinite (processor.rawValues[i]->load())) << i;

    // What goes back to the host is clean too.
    const auto tree = treeOf (saveOf (processor));
    for (const auto& child : tree)
    {
        if (child.hasType ("PARAM"))
        {
            EXPECT_TRUE (std::isfinite ((double) child["value"])) << child["id"].toString();
        }
    }
}

TEST_F (StateTest, EveryHostParameterReadsBackTheRestoredValue)
{
    // A host moves every parameter to a raw value that the tree reads as the same plain
    // value (a switch at 0.3 is off, at 0.7 on; a choice a little beside its step; a
    // continuous value one step of the float beside it), then restores a state holding
    // the values before. The tree sees nothing changed; the host must still read each
    // value exactly as the state has it, not its own stale raw value.
    const auto state = saveOf (processor);
    const auto& all = processor.getParameters();
    // The table's parameters plus four more that have no entry in it. The loops here go over
    // getParameters(), so those four are covered too.
    ASSERT_EQ (all.size(), numParams + 4);

    std::vector<float> before;
    for (auto* p : all)
    {
        const auto v = p->getValue();
        before.push_back (v);
        // A shift of 0.3 of the gap between two steps stays nearer to the old step than to the
        // next. With two steps the gap is 1, so 0 becomes 0.3 and 1 becomes 0.7; with seven steps
        // the shift is 0.3 / 6 = 0.05. It turns downwards where it would pass 1.
        const auto step = p->isDiscrete() ? 0.3f / (float) (p->getNumSteps() - 1) : 0.0f;
        const auto nudged = p->isDiscrete() ? (v + step <= 1.0f ? v + step : v - step)
                                            : std::nextafter (v, v < 0.5f ? 1.0f : 0.0f);
        // nextafter aims at 1 from the lower half and at 0 from the upper half, so the result
        // always differs from v and stays within 0..1.
        p->setValueNotifyingHost (nudged);
    }

    restore (processor, state);

    for (int i = 0; i < all.size(); ++i)
    {
        SCOPED_TRACE (all[i]->getName (100));
        // A step has one exact raw value, so equality is required. A continuous value is converted
        // to plain units, to text and back, which may cost the last bits.
        if (all[i]->isDiscrete())
            EXPECT_EQ (all[i]->getValue(), before[(size_t) i]);
        else
            EXPECT_NEAR (all[i]->getValue(), before[(size_t) i], 1.0e-6f);
    }

    // Putting the host right is no step of its own.
    EXPECT_FALSE (processor.undoManager.canUndo());
}

TEST_F (StateTest, ASaveRightAfterChangesHoldsThemOnEveryThread)
{
    // A host's changes and a learned controller's moves reach the parameters at once and
    // the tree only when the message thread tells its listeners. A host may save before
    // that, on its own thread or any other: the save still holds every value, and a
    // fresh instance loads them all.
    processor.prepareToPlay (48000.0, 512);
    // slotIndex counts channels from 0, while the MIDI message below is made with channel 1; both
    // mean the first channel. The stored target is again the parameter's index plus one.
    processor.midiMap->slots[(size_t) MidiMap::slotIndex (0, 21)].store (pid::size + 1);
    const auto& all = processor.getParameters();

    std::vector<float> wanted;
    for (int i = 0; i < all.size(); ++i)
    {
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (all[i]);
        ASSERT_NE (p, nullptr);
        // Each target lies at least 0.3 from the default: 0.8 for defaults below 0.5, otherwise
        // 0.2. A value lost on the way would therefore come back as a visibly different default.
        ASSERT_TRUE (processor.moveFromHost (i, p->getDefaultValue() < 0.5f ? 0.8f : 0.2f));
        // The state holds plain values, so going to plain units and back gives what a restore can
        // return. A switch moved to 0.8 is on in plain units and comes back as 1.
        wanted.push_back (p->convertTo0to1 (p->convertFrom0to1 (p->getValue())));   // as a state holds it
    }

    juce::AudioBuffer<float> audio (2, 256);
    audio.clear();
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 21, 5), 0);
    // The controller comes after the host's moves and so has the last word on size: 5 of 127 is
    // about 0.039 instead of the host's 0.2 or 0.8. The expected value is read again because of
    // that.
    processor.processBlock (audio, midi);
    wanted[(size_t) pid::size] = all[pid::size]->getValue();   // continuous: held as it is
    ASSERT_NEAR (wanted[(size_t) pid::size], 5.0f / 127.0f, 1.0e-3f);

    juce::MemoryBlock elsewhere;
    // The thread is joined at once, so the block is complete before anyone reads it. This save
    // comes before the one on the message thread, and no messages have been pumped since the
    // changes, so it cannot lean on a tree that another call brought up to date.
    std::thread ([&] { processor.getStateInformation (elsewhere); }).join();
    const std::pair<const char*, juce::MemoryBlock> saves[] = { { "another thread", elsewhere },
                                                                { "the message thread", saveOf (processor) } };

    for (const auto& [where, block] : saves)
    {
        OrvoVelunorProcessor fresh;
        restore (fresh, block);
        const auto& loaded = fresh.getParameters();
        for (int i = 0; i < all.size(); ++i)
            EXPECT_NEAR (loaded[i]->getValue(), wanted[(size_t) i], 1.0e-5f) << where << ": " << all[i]->getName (100);
    }

    // The tree still hears of it all on the message thread (where the pad, given its
    // axes, moves its targets on).
    EXPECT_TRUE (testkit::pumpUntil ([&] {
        // Runs again on each pass of the message loop until all the values agree. The parameters
        // are read afresh each time instead of being compared with "wanted", because the pad may
        // still move some of them. The comparison is exact: the tree has to hold the parameter's
        // own plain value, not one close to it.
        for (auto* p : all)
            if (const auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
                ! juce::exactlyEqual ((float) processor.apvts.state.getChildWithProperty ("id", ranged->paramID)["value"],
                                                     ranged->convertFrom0to1 (ranged->getValue())))
                return false;
        return true;
    }));
}

TEST_F (StateTest, DuplicateChildrenAreNotSavedAgain)
{
    restore (processor, edited ([] (juce::ValueTree& tree)
    {
        // Stale copies after the fresh ones, and a second PARAM for SIZE at the end.
        tree.appendChild (juce::ValueTree::fromXml ("<MIDI_SETTINGS channel=\"9\"/>"), nullptr);
        tree.appendChild (juce::ValueTree::fromXml ("<MIDI_MAP><LINK channel=\"1\" cc=\"1\" param=\"size\"/></MIDI_MAP>"), nullptr);
        tree.appendChild (juce::ValueTree::fromXml ("<VAIVEN/>"), nullptr);
        tree.appendChild (juce::ValueTree::fromXml ("<THREADS/>"), nullptr);
        tree.appendChild (juce::ValueTree::fromXml ("<THREAD file=\"/x.wav\"/>"), nullptr);
        tree.appendChild (juce::ValueTree::fromXml ("<PARAM id=\"size\" value=\"600\"/>"), nullptr);
        tree.appendChild (juce::ValueTree::fromXml ("<PAD template=\"second\"/>"), nullptr);
        // getChildWithName returns the first match, so this writes 2 into the saved element and
        // leaves the appended one at 9.
        tree.getChildWithName ("MIDI_SETTINGS").setProperty ("channel", 2, nullptr);
    }));

    EXPECT_EQ (processor.midiChannel.load(), 2);       // the first one counts
    EXPECT_FLOAT_EQ (value (pid::size), 600.0f);      // as the framework binds it: the last node

    // The duplicates had their effect on the restore, or were passed over; what matters from here
    // on is that the next save writes one of each. Otherwise a song would grow with every round of
    // loading and saving.
    const auto tree = treeOf (saveOf (processor));
    std::map<juce::String, int> count;
    int sizeNodes = 0;
    for (const auto& child : tree)
    {
        count[child.getType().toString()]++;
        sizeNodes += child["id"].toString() == "size" ? 1 : 0;
    }

    for (const char* type : { "MIDI_MAP", "MIDI_SETTINGS", "VAIVEN", "THREADS" })
        EXPECT_EQ (count[type], 1) << type;
    EXPECT_EQ (count["THREAD"], 0);
    // At most one, not exactly one: this test does not rely on the pad having an element of its
    // own in the state.
    EXPECT_LE (count["PAD"], 1);
    EXPECT_EQ (sizeNodes, 1);
    EXPECT_EQ (tree.getChildWithName ("MIDI_SETTINGS")["channel"].toString(), "2");

    // Saving and restoring again changes nothing more.
    const auto once = saveOf (processor);
    // A save restored into the processor that made it has to come out identical. That would fail
    // if anything from the edited state were still lingering outside the saved form.
    restore (processor, once);
    EXPECT_EQ (saveOf (processor), once);
}

TEST_F (StateTest, MissingParameterNodesAndValuesTakeTheirDefaultsAndStayUndoable)
{
    // CHAOS and SIZE away from their defaults, so that the default shows; ESCARCHA and
    // PITCH at theirs, where nothing moves when the tree is bound.
    set (pid::chaos, 0.9f);
    set (pid::size, 900);
    setPlain (*processor.apvts.getParameter ("padZ"), 0.8f);

    restore (processor, edited ([] (juce::ValueTree& tree)
    {
        // Counting down, because removing a child shifts those after it; going up would skip the
        // neighbour of each removed node.
        for (int i = tree.getNumChildren(); --i >= 0;)
        {
            auto child = tree.getChild (i);
            const auto id = child["id"].toString();
            // Two kinds of gap: freeze, chaos and padZ lose their whole node, size and pitch keep
            // the node but lose the value. Each kind has one parameter away from its default and
            // one already at it.
            if (id == "freeze" || id == "chaos" || id == "padZ")
                tree.removeChild (i, nullptr);
            else if (id == "size" || id == "pitch")
                child.removeProperty ("value", nullptr);
        }
    }));

    const auto defaults = defaultValues();
    for (const int i : { pid::chaos, pid::size, pid::freeze, pid::pitch })
        EXPECT_FLOAT_EQ (value (i), defaults[(size_t) i]) << paramSpecs()[(size_t) i].id;
    EXPECT_FLOAT_EQ (processor.apvts.getParameter ("padZ")->getValue(), 0.0f);

    // The next save writes every host parameter once, with its value.
    std::map<juce::String, int> written;
    // A PARAM without a value does not count, so a node that was re-created but left blank would
    // make the total fall short.
    for (const auto& child : treeOf (saveOf (processor)))
        if (child.hasType ("PARAM") && child.hasProperty ("value"))
            ++written[child["id"].toString()];
    EXPECT_EQ (written.size(), (size_t) processor.getParameters().size());
    for (const auto& [id, count] : written)
        EXPECT_EQ (count, 1) << id;

    // ESCARCHA switched right after the restore is a step that undoes.
    processor.toggleEscarcha();
    // freeze was at its default when the restore ran, so binding the tree moved nothing. The undo
    // below works only if the node was still given a value to go back to.
    ASSERT_FLOAT_EQ (value (pid::freeze), 1.0f);
    processor.undoManager.undo();
    EXPECT_FLOAT_EQ (value (pid::freeze), 0.0f);

    // Undoing a preset load brings the restored values back, not only the label.
    const auto& presets = factoryPresets();
    // The preset has to differ from the defaults in both pitch and size, or the undo would have
    // nothing to show for one of them. Searching by value keeps the test independent of the order
    // of the presets.
    const auto moving = std::find_if (presets.begin(), presets.end(), [&] (const auto& preset)
    {
        return ! juce::exactlyEqual (preset.values[pid::pitch], defaults[pid::pitch])
            && ! juce::exactlyEqual (preset.values[pid::size], defaults[pid::size]);
    });
    ASSERT_NE (moving, presets.end());
    // The distance from the start of the list is the preset's index, which is what the call takes.
    processor.loadFactoryPreset ((int) (moving - presets.begin()));
    ASSERT_NE (value (pid::pitch), defaults[pid::pitch]);
    processor.undoManager.undo();
    EXPECT_EQ (processor.presetName, "INIT");
    EXPECT_FLOAT_EQ (value (pid::size), defaults[pid::size]);
    EXPECT_FLOAT_EQ (value (pid::pitch), defaults[pid::pitch]);
}

TEST_F (StateTest, OnlyParameterNodesSetParameters)
{
    // All four are away from their defaults, so neither a reset to the default nor a value taken
    // from the wrong node can pass for the kept one.
    set (pid::density, 20);
    set (pid::size, 300);
    set (pid::pitch, -5);
    setPlain (*processor.apvts.getParameter ("padX"), 0.25f);

    // Children that are no parameter nodes but carry a parameter's id, after the real ones.
    restore (processor, edited ([] (juce::ValueTree& tree)
    {
        // Each of these would do harm if nodes were matched by id alone: a NaN for density, a
        // number far below the range for size, and a node with no value at all for padX.
        tree.appendChild (juce::ValueTree::fromXml ("<x id=\"density\" value=\"nan\"/>"), nullptr);
        tree.appendChild (juce::ValueTree::fromXml ("<y id=\"size\" value=\"-1e30\"/>"), nullptr);
        tree.appendChild (juce::ValueTree::fromXml ("<z id=\"padX\"/>"), nullptr);
        // The pad's own element is made to look like a parameter node for pitch. Its id and value
        // must have no effect on pitch, while "template", a setting that belongs to it, still has
        // to be read.
        auto pad = tree.getChildWithName ("PAD");
        pad.setProperty ("id", "pitch", nullptr);
        pad.setProperty ("value", "inf", nullptr);
        pad.setProperty ("template", "MINE", nullptr);
    }));

    const auto& specs = paramSpecs();
    // Looks at both views of a parameter: the 0..1 value the host reads and the raw plain value
    // against its own range. The second loop stops at numParams because the remaining host
    // parameters have no entry in the specs.
    const auto allSane = [&specs] (OrvoVelunorProcessor& p, const char* when)
    {
        for (auto* parameter : p.getParameters())
        {
            const auto v = parameter->getValue();
            EXPECT_TRUE (std::isfinite (v) && v >= 0.0f && v <= 1.0f) << when << ": " << parameter->getName (40);
        }
        for (int i = 0; i < numParams; ++i)
        {
            const auto v = p.rawValues[i]->load();
            EXPECT_TRUE (std::isfinite (v) && v >= specs[(size_t) i].min && v <= specs[(size_t) i].max)
                << when << ": " << specs[(size_t) i].id;
        }
    };

    allSane (processor, "restored");
    EXPECT_FLOAT_EQ (value (pid::density), 20.0f);
    EXPECT_FLOAT_EQ (value (pid::size), 300.0f);
    EXPECT_FLOAT_EQ (value (pid::pitch), -5.0f);
    EXPECT_FLOAT_EQ (processor.apvts.getParameter ("padX")->getValue(), 0.25f);
    EXPECT_EQ (processor.padEngine->currentTemplateName(), "MINE");   // the pad keeps its settings

    // Saved, restored elsewhere and through a preset load, nothing turns into a NaN.
    OrvoVelunorProcessor fresh;
    restore (fresh, saveOf (processor));
    allSane (fresh, "reloaded");
    EXPECT_FLOAT_EQ (value (fresh, pid::density), 20.0f);
    fresh.loadFactoryPreset (12);
    allSane (fresh, "after a preset");
}

TEST_F (StateTest, BlocksThatAreNoStateOfOursChangeNothingAtAll)
{
    // What the user has: knobs, label, threads, links and MIDI settings, shores, the MAP
    // folder and the pad (all of which the saved block holds), a step to undo and the
    // RANDOM dock's snapshot.
    ASSERT_TRUE (processor.loadThread (writeSound ("a.wav", 440.0f), 2));
    set (pid::size, 250);
    processor.presetName = "Mine";
    processor.midiMap->slots[10].store (pid::size + 1);
    processor.midiChannel = 4;
    processor.midiThru = true;
    OrvoVelunorProcessor::ShoreArray shores {};
    shores[3] = OrvoVelunorProcessor::Shore { "D", defaultValues() };
    processor.setShores (shores);
    processor.map.setFolder (testFolder());
    setPlain (*processor.apvts.getParameter ("padZ"), 0.7f);
    // Comes after the other changes so that "SIZE" is the latest step, and before the save below
    // so that "before" already holds the size of 260.
    const auto links = keepAStepAndARoll();

    const auto before = saveOf (processor);
    std::vector<float> hostValues;
    for (auto* p : processor.getParameters())
        hostValues.push_back (p->getValue());

    // The blocks are made from a real state that differs in all of it.
    OrvoVelunorProcessor other;
    setPlain (*other.params[pid::size], 900);
    setPlain (*other.apvts.getParameter ("padZ"), 0.2f);
    other.presetName = "Theirs";
    other.midiChannel = 12;
    other.setThread (0, nullptr);
    const auto theirFolder = testFolder().getChildFile ("theirs");
    theirFolder.createDirectory();
    other.map.setFolder (theirFolder);
    const auto theirs = saveOf (other);

    // Each block goes in twice: once through restoreState for its verdict and once through the
    // host's entry point. The saved state does not hold the undo history, RANDOM's snapshot or the
    // links file, so those are compared apart from it, and so are the raw values the host reads.
    for (const auto& [what, block] : blocksThatAreNoState (theirs))
    {
        EXPECT_FALSE (processor.restoreState (block.getData(), (int) block.getSize())) << what;
        restore (processor, block);   // as the framework's wrappers hand it over

        EXPECT_EQ (saveOf (processor), before) << what;
        for (int i = 0; i < processor.getParameters().size(); ++i)
            EXPECT_EQ (processor.getParameters()[i]->getValue(), hostValues[(size_t) i]) << what << " " << i;
        // Comparing the description, and not just canUndo, also catches a history that was
        // replaced by some other step.
        EXPECT_EQ (processor.undoManager.getUndoDescription(), "SIZE") << what;
        EXPECT_TRUE (processor.holdsPreRoll()) << what;
        EXPECT_FALSE (links.existsAsFile()) << what;
    }

    // The real one restores.
    EXPECT_TRUE (processor.restoreState (theirs.getData(), (int) theirs.getSize()));
    EXPECT_FLOAT_EQ (value (pid::size), 900.0f);
    EXPECT_EQ (processor.presetName, "Theirs");
    EXPECT_EQ (processor.midiChannel.load(), 12);
    EXPECT_EQ (processor.engine.threads[0], nullptr);
    EXPECT_EQ (processor.map.getFolder(), theirFolder);
    // Unlike the refused blocks, a real restore does away with the step that was there.
    EXPECT_FALSE (processor.undoManager.canUndo());
}

TEST_F (StateTest, ARootOfAnotherTypeBringsEverythingButTheKnobsAndTheLabel)
{
    // What the user has: knobs, the pad, a label, a step to undo and RANDOM's snapshot.
    set (pid::size, 250);
    setPlain (*processor.apvts.getParameter ("padZ"), 0.7f);
    processor.presetName = "Mine";
    processor.currentProgram = 7;
    const auto links = keepAStepAndARoll();

    // Under another root, a state whose every part differs.
    OrvoVelunorProcessor other;
    setPlain (*other.params[pid::size], 900);
    setPlain (*other.apvts.getParameter ("padZ"), 0.2f);
    other.presetName = "Theirs";
    other.currentProgram = 3;
    other.midiChannel = 12;
    other.midiThru = true;
    other.midiMap->slots[128 + 7].store (pid::density + 1);
    OrvoVelunorProcessor::ShoreArray theirShores {};
    theirShores[5] = OrvoVelunorProcessor::Shore { "F", defaultValues() };
    other.setShores (theirShores);
    ASSERT_TRUE (other.loadThread (writeSound ("theirs.wav", 330.0f), 1));
    const auto theirFolder = testFolder().getChildFile ("their map");
    theirFolder.createDirectory();
    other.map.setFolder (theirFolder);
    // Made from a complete save, so the only ground for treating it differently is the type of its
    // root.
    const auto foreign = stateUnderAnotherRoot (saveOf (other));

    // It is a state: restored, and the host hears so.
    EXPECT_TRUE (processor.restoreState (foreign.getData(), (int) foreign.getSize()));

    // MIDI settings, threads, the MAP folder, links and shores come from it...
    EXPECT_EQ (processor.midiChannel.load(), 12);
    EXPECT_TRUE (processor.midiThru.load());
    ASSERT_NE (processor.engine.threads[1], nullptr);
    EXPECT_EQ (processor.engine.threads[1]->name, "theirs");
    EXPECT_EQ (processor.map.getFolder(), theirFolder);
    EXPECT_EQ (processor.midiMap->slots[128 + 7].load(), pid::density + 1);
    // The links file was deleted in keepAStepAndARoll, so finding it again means that the restore
    // stored the links it brought.
    EXPECT_TRUE (links.existsAsFile());
    EXPECT_FALSE (processor.shores[3].has_value());
    ASSERT_TRUE (processor.shores[5].has_value());
    EXPECT_EQ (processor.shores[5]->name, "F");

    // ... the knobs, the pad, the label, the undo history and RANDOM's snapshot stay.
    EXPECT_FLOAT_EQ (value (pid::size), 260.0f);
    EXPECT_FLOAT_EQ (processor.apvts.getParameter ("padZ")->getValue(), 0.7f);
    EXPECT_EQ (processor.presetName, "Mine");
    EXPECT_EQ (processor.currentProgram, 7);
    EXPECT_EQ (processor.undoManager.getUndoDescription(), "SIZE");
    EXPECT_TRUE (processor.holdsPreRoll());

    // The next save is of our type, with our knobs and what the foreign root brought.
    const auto saved = treeOf (saveOf (processor));
    EXPECT_TRUE (saved.hasType ("ORVO_VELUNOR"));
    EXPECT_EQ (saved["presetName"].toString(), "Mine");
    EXPECT_EQ (saved["mapFolder"].toString(), theirFolder.getFullPathName());
    EXPECT_EQ ((int) saved.getChildWithName ("MIDI_SETTINGS")["channel"], 12);
}

TEST_F (StateTest, MidiLinksOnlyWhenTheStateHasThem)
{
    const auto file = processor.midiMap->getFile();
    // The file goes first, so that its existence after each restore says whether that restore
    // wrote it.
    file.deleteFile();
    processor.midiMap->slots[10].store (pid::size + 1);

    restore (processor, edited ([] (juce::ValueTree& tree) { tree.removeChild (tree.getChildWithName ("MIDI_MAP"), nullptr); }));
    // With no MIDI_MAP in the state, the links stay as they are and nothing is written to disk.
    EXPECT_EQ (processor.midiMap->slots[10].load(), pid::size + 1);
    EXPECT_FALSE (file.existsAsFile());

    restore (processor, edited ([] (juce::ValueTree& tree)
    {
        auto map = tree.getChildWithName ("MIDI_MAP");
        map.removeAllChildren (nullptr);
        map.appendChild (juce::ValueTree::fromXml ("<LINK channel=\"2\" cc=\"3\" param=\"pitch\"/>"), nullptr);
    }));
    // With links in it the state replaces the whole set: the old link on slot 10 is gone, not
    // merged. The new one is on channel 2, controller 3, hence slot 128 * 1 + 3.
    EXPECT_EQ (processor.midiMap->slots[10].load(), 0);
    EXPECT_EQ (processor.midiMap->slots[128 + 3].load(), pid::pitch + 1);
    EXPECT_TRUE (file.existsAsFile());
}

TEST_F (StateTest, ASongSavedBeforeAnyLinkKeepsTheLinksLearnedSinceAndTheirFile)
{
    // The song is saved while nothing is learned; a link is learned afterwards and kept
    // in the shared links file, which every song and instance reads.
    const auto song = saveOf (processor);
    ASSERT_EQ (treeOf (song).getChildWithName ("MIDI_MAP").getNumChildren(), 0);

    processor.midiMap->slots[128 + 20].store (pid::density + 1);
    // Saved explicitly, because storing into a slot changes the link in memory only; the text read
    // next is the reference for the comparison after the restore.
    processor.midiMap->save();
    const auto file = processor.midiMap->getFile();
    const auto written = file.loadFileAsString();
    ASSERT_TRUE (written.contains ("density"));

    restore (processor, song);
    EXPECT_EQ (processor.midiMap->slots[128 + 20].load(), pid::density + 1);
    EXPECT_EQ (processor.midiMap->getLinks().size(), 1u);
    // Comparing the whole text shows that the restore neither emptied the file nor wrote something
    // else into it.
    EXPECT_EQ (file.loadFileAsString(), written);

    // Another instance that opens later still finds the link.
    OrvoVelunorProcessor later;
    EXPECT_EQ (later.midiMap->slots[128 + 20].load(), pid::density + 1);
}
TEST_F (StateTest, TheMapFolderOnlyFromAFullPathThatExists)
{
    const auto folder = testFolder();
    // One path is relative and the other is a full path to a folder that does not exist. Either
    // way the folder stays unset, which is what a default juce::File stands for.
    for (const juce::String& path : { juce::String ("relative/folder"), folder.getChildFile ("nowhere").getFullPathName() })
    {
        restore (processor, edited ([&] (juce::ValueTree& tree) { tree.setProperty ("mapFolder", path, nullptr); }));
        EXPECT_EQ (processor.map.getFolder(), juce::File()) << path;
    }

    restore (processor, edited ([&] (juce::ValueTree& tree) { tree.setProperty ("mapFolder", folder.getFullPathName(), nullptr); }));
    EXPECT_EQ (processor.map.getFolder(), folder);
}

//==============================================================================
TEST_F (StateTest, BlocksThatAreNoStateChangeNothing)
{
    set (pid::size, 777);
    processor.midiChannel = 4;
    const auto before = saveOf (processor);
    const auto good = saveOf (processor);
    const auto* goodBytes = static_cast<const char*> (good.getData());

    // Copies the good block and replaces only bytes 4 to 7, the length field. The swap puts the
    // number in little-endian order on any machine, so magic and text stay valid and the length is
    // the only thing wrong.
    const auto withLength = [&] (juce::uint32 length)
    {
        juce::MemoryBlock b (good);
        const auto le = juce::ByteOrder::swapIfBigEndian (length);
        b.copyFrom (&le, 4, 4);
        return b;
    };

    // The literal needs its size of 24 spelled out because it contains zero bytes: 4 of magic, 4
    // of length, 15 of text and the closing zero. Towards the end, the entity that refers to
    // itself twice could be expanded without end, and 200000 open tags would exhaust the stack of
    // a reader that recurses once per level.
    const juce::MemoryBlock cases[] = {
        {},
        juce::MemoryBlock (goodBytes, 8),
        juce::MemoryBlock ("VD2!\x10\0\0\0<ORVO_VELUNOR/>", 24),                  // wrong magic
        withLength (0),
        withLength (0x80000000u),                                                   // reads as negative
        withLength (0xffffffffu),
        blockOf (""),
        blockOf ("not xml"),
        blockOf ("<ORVO_VELUNOR><PARAM id=\"size\" value=\"5\"/>"),                // cut short
        juce::MemoryBlock (goodBytes, good.getSize() / 2),                          // truncated block
        blockOf ("<!DOCTYPE ORVO_VELUNOR [<!ENTITY a \"&a;&a;\">]><ORVO_VELUNOR presetName=\"&a;\"/>"),
        blockOf (juce::String::repeatedString ("<a>", 200000)),
    };

    for (size_t i = 0; i < std::size (cases); ++i)
    {
        processor.setStateInformation (cases[i].getData(), (int) cases[i].getSize());
        EXPECT_EQ (saveOf (processor), before) << "case " << i;
    }

    // Invalid UTF-8 in the text.
    auto broken = blockOf ("<ORVO_VELUNOR presetName=\"xx\"/>");
    // Text starts at byte 8, and characters 26 and 27 of it are the two x's of the name. 0xc3
    // opens a two-byte sequence, but 0x28 is '(' and cannot continue it.
    static_cast<char*> (broken.getData())[8 + 26] = (char) 0xc3;
    static_cast<char*> (broken.getData())[8 + 27] = (char) 0x28;
    restore (processor, broken);
    EXPECT_EQ (saveOf (processor), before);
    // A null pointer with a positive size: the size alone must not lead to a read.
    processor.setStateInformation (nullptr, 100);
    EXPECT_EQ (saveOf (processor), before);
}

TEST_F (StateTest, TextThatIsNotUtf8IsNoStateOfOurs)
{
    set (pid::size, 777);
    const auto before = saveOf (processor);

    // Framed as ours, with nothing after the text: not even a closing zero.
    const auto framed = [] (const std::string& text)
    {
        std::vector<char> block (8 + text.size());
        const auto magic = juce::ByteOrder::swapIfBigEndian ((juce::uint32) 0x21324356);
        const auto length = juce::ByteOrder::swapIfBigEndian ((juce::uint32) text.size());
        std::memcpy (block.data(), &magic, 4);
        std::memcpy (block.data() + 4, &length, 4);
        std::memcpy (block.data() + 8, text.data(), text.size());
        return block;
    };

    // Puts the bytes in two places, inside an attribute and after the closed root element. The
    // second checks that the whole text is examined, not only the part up to the end of the root.
    const auto texts = [] (const std::string& bytes) -> std::vector<std::string>
    {
        return { "<ORVO_VELUNOR presetName=\"" + bytes + "\"/>", "<ORVO_VELUNOR presetName=\"x\"/>" + bytes };
    };

    // The same texts in UTF-8 are a state (so it is the bytes that are refused).
    for (const auto& text : texts ("caf\xc3\xa9"))
    {
        const auto block = framed (text);
        processor.setStateInformation (block.data(), (int) block.size());
        EXPECT_NE (saveOf (processor), before) << text;
        // Puts the processor back, so that the next text, and the refused ones further down, are
        // compared with the same starting point.
        restore (processor, before);
    }

    for (const auto& c : testkit::malformedUtf8())
    {
        if (c.bytes.find ('\0') != std::string::npos)
            continue;   // the text ends at a zero byte: what comes before is a state of its own

        for (const auto& text : texts (c.bytes))
        {
            const auto block = framed (text);
            processor.setStateInformation (block.data(), (int) block.size());
            EXPECT_EQ (saveOf (processor), before) << c.what;
        }
    }
}

TEST_F (StateTest, ThousandsOfDamagedBlocksNeverBreakAnything)
{
    set (pid::size, 1200);
    processor.loadFactoryPreset (71);
    OrvoVelunorProcessor::ShoreArray shores {};
    shores[1] = OrvoVelunorProcessor::Shore { "B", defaultValues() };
    processor.setShores (shores);
    const auto good = saveOf (processor);
    const auto& specs = paramSpecs();

    // One processor takes all the damaged blocks in turn, so an effect that builds up over several
    // restores has a chance to show as well.
    OrvoVelunorProcessor target;
    // The fixed seed gives the same blocks on every run, so the round number in a failure message
    // leads back to the same block.
    juce::Random rng (20240611);
    const char* junk[] = { "nan", "inf", "-inf", "1e30", "-1e30", "\"", "<", ">", "/>", "=", "&", "</PARAM>", "" };

    for (int round = 0; round < 3000; ++round)
    {
        juce::MemoryBlock block (good);
        auto* bytes = static_cast<char*> (block.getData());
        const int size = (int) block.getSize();

        switch (rng.nextInt (4))
        {
            case 0:   // a few random bytes anywhere, the framing included
                for (int k = 1 + rng.nextInt (4); --k >= 0;)
                    bytes[rng.nextInt (size)] = (char) rng.nextInt (256);
                break;
            case 1:   // cut short
                // The new size runs from 0 to one less than the full size, so at least one byte is
                // lost, and the cut may fall inside the framing.
                block.setSize ((size_t) rng.nextInt (size));
                break;
            case 2:   // a value replaced by something that is not one
            {
                auto text = juce::String::fromUTF8 (bytes + 8, size - 9);
                // The search starts at a random character, so any value may be hit. If none
                // follows, the text is framed again unaltered and the round is an ordinary
                // restore.
                const auto at = text.indexOf (rng.nextInt (text.length()), "value=\"");
                if (at >= 0)
                {
                    // value=" is 7 characters long, so at + 7 is the first character of the value,
                    // and the search from there finds its closing quote. value="0.35" may become
                    // value="nan"; a '<' or a stray quote breaks the XML itself, and the empty
                    // string leaves the value blank.
                    const auto end = text.indexOfChar (at + 7, '"');
                    text = text.substring (0, at + 7) + junk[rng.nextInt ((int) std::size (junk))] + text.substring (end);
                }
                block = blockOf (text);
                break;
            }
            default:  // a slice of the text moved somewhere else
            {
                auto text = juce::String::fromUTF8 (bytes + 8, size - 9);
                const auto from = rng.nextInt (text.length());
                // Up to 199 characters, which also stay where they were: the slice is inserted a
                // second time. That can double whole nodes as well as tear tags apart.
                const auto slice = text.substring (from, from + rng.nextInt (200));
                const auto to = rng.nextInt (text.length());
                block = blockOf (text.substring (0, to) + slice + text.substring (to));
                break;
            }
        }

        target.setStateInformation (block.getData(), (int) block.getSize());

        // Checked whether the block was accepted or refused, because these limits have to hold in
        // both cases. Assertions stop at the first bad round; later ones would start from a
        // processor already out of order.
        for (int i = 0; i < numParams; ++i)
        {
            const auto v = target.rawValues[i]->load();
            ASSERT_TRUE (std::isfinite (v) && v >= specs[(size_t) i].min && v <= specs[(size_t) i].max)
                << "round " << round << " " << specs[(size_t) i].id << " = " << v;
        }
        for (const auto& shore : target.shores)
        {
            if (shore.has_value())
            {
                for (int i = 0; i < numParams; ++i)
                    ASSERT_TRUE (std::isfinite (shore->values[(size_t) i])) << "round " << round;
            }
        }
        // Both checks include their ends: programs 0 to 100 and channels 0 to 16.
        ASSERT_TRUE (juce::isPositiveAndNotGreaterThan (target.currentProgram, 100));
        ASSERT_TRUE (juce::isPositiveAndNotGreaterThan (target.midiChannel.load(), 16));
    }
}

TEST_F (StateTest, DeeplyNestedStatesChangeNothingOnASmallStack)
{
    set (pid::size, 321);
    const auto before = saveOf (processor);

    for (const auto& [what, text] : testkit::deeplyNested ("ORVO_VELUNOR"))
    {
        const auto block = blockOf (text);
        // Only the restore runs on the small stack. Building the block and comparing the saves
        // stay outside, so their own need for stack plays no part.
        testkit::onSmallStack ([&] { restore (processor, block); });
        EXPECT_EQ (saveOf (processor), before) << what;
    }

    // A state of ours holding a foreign child nested near the limit restores there, and
    // saves there, whole.
    set (pid::size, 654);
    const auto deepButFine = edited ([] (juce::ValueTree& tree)
    {
        juce::ValueTree inner ("x");
        // One innermost node wrapped 40 times gives 41 nested elements, the depth counted at the
        // end.
        for (int level = 0; level < 40; ++level)
        {
            juce::ValueTree outer ("x");
            outer.appendChild (inner, nullptr);
            inner = outer;
        }
        tree.appendChild (inner, nullptr);
    });
    restore (processor, before);

    juce::MemoryBlock again;
    testkit::onSmallStack ([&]
    {
        restore (processor, deepButFine);
        // Saving walks the nested nodes as well, so it has to manage with the small stack just
        // like the restore.
        processor.getStateInformation (again);
    });
    EXPECT_FLOAT_EQ (value (pid::size), 654.0f);
    int depth = 0;
    // Follows the first "x" inside each "x" down to the innermost. A child dropped or cut off at
    // some level would give less than 41.
    for (auto x = treeOf (again).getChildWithName ("x"); x.isValid(); x = x.getChildWithName ("x"))
        ++depth;
    EXPECT_EQ (depth, 41);
}

TEST_F (StateTest, OversizedStatesAreRefusedAndWideOnesRestore)
{
    set (pid::size, 321);
    const auto before = saveOf (processor);
    set (pid::size, 900);
    const auto saved = saveOf (processor);
    const auto ours = juce::String::fromUTF8 (static_cast<const char*> (saved.getData()) + 8, (int) saved.getSize() - 9);
    // Back to 321, so that an accepted state (900) and a refused one (321) can be told apart by
    // the size alone.
    restore (processor, before);
    const auto rootAt = ours.indexOf ("<ORVO_VELUNOR");
    const auto withInside = [&] (const juce::String& extra)
    {
        // The extra text goes in front of the first PARAM, inside the root. The state's own nodes
        // all come after it, so where the last node counts, they win over the inserted ones. The
        // search starts at the root's tag to pass over the XML declaration.
        const auto firstChild = ours.indexOf (rootAt, "<PARAM");
        return blockOf (ours.substring (0, firstChild) + extra + ours.substring (firstChild));
    };

    // Our own state with a comment far past anything a state of ours holds: refused whole.
    restore (processor, withInside ("<!--" + juce::String::repeatedString ("x", 5 * 1024 * 1024) + "-->"));
    EXPECT_FLOAT_EQ (value (pid::size), 321.0f);
    EXPECT_EQ (saveOf (processor), before);

    // Hundreds of thousands of small children within the limit are sorted out; how the
    // time grows with their number is measured in the benchmark's wide input section.
    restore (processor, withInside (juce::String::repeatedString ("<THREAD/>", 120000)
                                    + juce::String::repeatedString ("<PARAM id=\"size\" value=\"1\"/>", 60000)));
    EXPECT_FLOAT_EQ (value (pid::size), 900.0f);   // the last node for a parameter counts
    // The same number of children as an ordinary save: none of the 180000 inserted ones is carried
    // along.
    EXPECT_EQ (treeOf (saveOf (processor)).getNumChildren(), treeOf (before).getNumChildren());
}

TEST_F (StateTest, ASoundReusedAtARestoreIsStillFreedLater)
{
    // A weak pointer, so that the test does not itself keep the sound alive and expired() depends
    // on the processor alone.
    std::weak_ptr<const Sample> builtIn = processor.engine.threads[0];
    const auto block = saveOf (processor);

    restore (processor, block);   // the built-in sound is kept, and listed once more
    restore (processor, block);
    EXPECT_EQ (processor.engine.threads[0], builtIn.lock());

    restore (processor, edited ([] (juce::ValueTree& tree)
    {
        // Without "factory" and without a file, slot 0 is restored as empty, which takes the last
        // use of the built-in sound away.
        tree.getChildWithName ("THREADS").getChild (0).removeProperty ("factory", nullptr);
    }));
    processor.sweepSamples();
    // After two restores that kept the sound, a single sweep still has to let go of it: being
    // listed more than once must not count as being in use.
    EXPECT_TRUE (builtIn.expired());
}

TEST_F (StateTest, ASwappedOutSoundLivesOnlyAsLongAsItsUndoStep)
{
    std::weak_ptr<const Sample> old = processor.engine.threads[0];
    auto replacement = std::make_shared<Sample>();
    replacement->buffer.setSize (1, 4800);
    replacement->buffer.clear();

    processor.swapThread (0, replacement, "THREAD 1  x");
    processor.sweepSamples();
    // The thread no longer plays this sound, but the undo step holds it, so the sweep has to leave
    // it alone.
    EXPECT_FALSE (old.expired());             // undo can still bring it back

    processor.undoManager.undo();
    // The same object comes back, not a copy loaded again. After the redo it is again held by the
    // step alone.
    EXPECT_EQ (processor.engine.threads[0], old.lock());
    processor.undoManager.redo();
    processor.sweepSamples();
    EXPECT_FALSE (old.expired());

    // Clearing the history drops the step and with it the last need for the old sound; the sweep
    // that follows is what releases it.
    processor.undoManager.clearUndoHistory();
    processor.sweepSamples();
    EXPECT_TRUE (old.expired());
}

TEST_F (StateTest, NamesAndOrderOfTheSavedElements)
{
    // Other readers of a song see the XML as text: attribute and child order are part
    // of the format, and a restore must not reshuffle them.
    OrvoVelunorProcessor::ShoreArray shores {};
    // One shore, one link and one missing path are set so that VAIVEN, MIDI_MAP and slot 4 have
    // something to show: their attribute names are read from actual children below.
    shores[1] = OrvoVelunorProcessor::Shore { "B", defaultValues() };
    processor.setShores (shores);
    processor.midiMap->slots[74].store (pid::position + 1);
    processor.missingPaths[4] = testFolder().getChildFile ("gone.wav").getFullPathName();
    processor.loadFactoryPreset (3);

    const auto namesOf = [] (const juce::ValueTree& t)
    {
        juce::StringArray names;
        // Joins the names in the order the node stores them, so a swapped pair fails the
        // comparison just as a missing name does.
        for (int i = 0; i < t.getNumProperties(); ++i)
            names.add (t.getPropertyName (i).toString());
        return names.joinIntoString (" ");
    };

    OrvoVelunorProcessor fresh;
    restore (fresh, saveOf (processor));

    // The second processor has been through a restore and the first has not; both have to write
    // the same order.
    for (auto* p : { &processor, &fresh })
    {
        const auto tree = treeOf (saveOf (*p));
        EXPECT_EQ (namesOf (tree), "presetName factory version mapFolder");

        const int n = tree.getNumChildren();
        ASSERT_GT (n, 4);
        juce::StringArray lastTypes;
        // The four elements that are not parameters come last, in a fixed order. Before them only
        // PARAM and PAD may appear, and their order among themselves is left open.
        for (int i = n - 4; i < n; ++i)
            lastTypes.add (tree.getChild (i).getType().toString());
        EXPECT_EQ (lastTypes.joinIntoString (" "), "MIDI_MAP MIDI_SETTINGS VAIVEN THREADS");
        for (int i = 0; i < n - 4; ++i)
            EXPECT_TRUE (tree.getChild (i).hasType ("PARAM") || tree.getChild (i).hasType ("PAD")) << i;

        EXPECT_EQ (namesOf (tree.getChildWithName ("MIDI_MAP").getChild (0)), "channel cc param");
        EXPECT_EQ (namesOf (tree.getChildWithName ("MIDI_SETTINGS")), "channel programChange thru outChannel");
        EXPECT_EQ (namesOf (tree.getChildWithName ("VAIVEN").getChild (0)), "index name values");

        const auto threads = tree.getChildWithName ("THREADS");
        // The three forms of a slot: the built-in sound, an empty one, and one with a path, here
        // that of the missing file.
        EXPECT_EQ (namesOf (threads.getChild (0)), "slot factory");
        EXPECT_EQ (namesOf (threads.getChild (1)), "slot");
        EXPECT_EQ (namesOf (threads.getChild (4)), "slot file");
    }
}
