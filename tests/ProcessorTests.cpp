// The processor as a host sees it: buses, programs, parameters and their texts, the
// built-in sound on thread 1 and the thread slots.
#include "TestAccess.h"
#include "MessageLoop.h"
#include "TestKit.h"
#include "processor/OrvoVelunorProcessor.h"
#include "processor/ProductFiles.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <thread>

using namespace orvo::velunor;

namespace
{
    // GoogleTest builds a new fixture for each test, so each starts with a fresh processor, though
    // files on disk carry over from one to the next.
    struct ProcessorTest : ::testing::Test
    {
        OrvoVelunorProcessor processor;

        // Gives null for an unknown ID, and the tests use the result unchecked, so the ID must
        // exist.
        juce::RangedAudioParameter* param (const juce::String& id) { return processor.apvts.getParameter (id); }

        // Looks the spec up by ID and formats the plain value, not the 0..1 one. An unknown ID
        // gives "?", which matches no expected text.
        static juce::String textOf (const char* id, float value)
        {
            for (const auto& spec : paramSpecs())
                if (spec.id == id)
                    return OrvoVelunorProcessor::valueText (spec, value);
            return "?";
        }

        // Finishes the name and the overview before handing the sound out, so it is complete once
        // a thread slot or the map holds it.
        static SamplePtr makeSound (int length, const juce::String& name = "s")
        {
            auto s = testkit::makeSound (length, 1);
            s->name = name;
            computeOverview (*s);
            return s;
        }
    };
}

TEST_F (ProcessorTest, ReportsWhatHostsAsk)
{
    EXPECT_EQ (processor.getName(), "ORVO VELUNOR");
    EXPECT_DOUBLE_EQ (processor.getTailLengthSeconds(), 10.0);
    EXPECT_TRUE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_EQ (processor.getTotalNumInputChannels(), 2);
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 2);

    // INIT is program 0 and the others run from 1 to 100. An index just outside on either side
    // gives an empty name rather than a failure.
    EXPECT_EQ (processor.getNumPrograms(), 101);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "INIT");
    EXPECT_EQ (processor.getProgramName (100), "Live Under Ice");
    EXPECT_EQ (processor.getProgramName (-1), "");
    EXPECT_EQ (processor.getProgramName (101), "");
}

TEST_F (ProcessorTest, EditorOpensAsTheActiveOneAndClosesAsAHostClosesIt)
{
    // Twice: a host closes and reopens the window at will.
    for (int opening = 0; opening < 2; ++opening)
    {
        // The checks sit in a callback, which would pass unnoticed if it were never called; the
        // count proves that it ran exactly once per opening.
        int calls = 0;
        testkit::openEditor (processor, [&] (juce::AudioProcessorEditor& editor) {
            ++calls;
            EXPECT_EQ (processor.getActiveEditor(), &editor);
            EXPECT_EQ (&editor.processor, &processor);
            EXPECT_GT (editor.getWidth(), 0);
            EXPECT_GT (editor.getHeight(), 0);
        });
        EXPECT_EQ (calls, 1);
        // After closing, the processor must have forgotten the editor, or the second opening would
        // not start from a clean state.
        EXPECT_EQ (processor.getActiveEditor(), nullptr);
    }
}

TEST_F (ProcessorTest, FilesLiveInTheProductsFolderAndTheMapFolderIsRemembered)
{
    const auto product = juce::File::getSpecialLocation (juce::File::userMusicDirectory)
                             .getChildFile ("Marvesk").getChildFile ("ORVO VELUNOR");
    EXPECT_EQ (productFolder(), product);
    EXPECT_EQ (presetsFolder(), product.getChildFile ("Presets"));
    EXPECT_EQ (mapFolderFile(), product.getChildFile ("Map Folder.txt"));
    EXPECT_EQ (processor.midiMap->getFile(), product.getChildFile ("MIDI Map.xml"));

    // A processor starts on the folder the file names, trimmed.
    testkit::TemporaryFolder sounds ("orvo-map-");
    ASSERT_TRUE (product.createDirectory());
    // The blanks in front and the line break behind must both be dropped, or the text would name
    // no existing folder.
    ASSERT_TRUE (mapFolderFile().replaceWithText ("  " + sounds.file.getFullPathName() + "\n"));
    // The folder is read during construction, so the fixture's processor, built before the file
    // was written, can't show it; a second one can.
    OrvoVelunorProcessor next;
    EXPECT_EQ (next.map.getFolder(), sounds.file);
}

TEST_F (ProcessorTest, ARememberedMapFolderFileThatHoldsNoPathIsIgnored)
{
    testkit::TemporaryFolder sounds ("orvo-map-");
    ASSERT_TRUE (productFolder().createDirectory());

    // A folder that exists, then more blanks than any path has characters.
    const auto padded = sounds.file.getFullPathName() + juce::String::repeatedString (" ", 1024 * 1024);
    // Trimmed, this text would name a real folder. An empty result therefore shows that the file
    // was turned down for its length and not because the folder is missing.
    ASSERT_TRUE (mapFolderFile().replaceWithText (padded));
    {
        OrvoVelunorProcessor next;
        EXPECT_EQ (next.map.getFolder(), juce::File());
    }
    // Ignoring the file must leave it as it was. The size is in bytes and the length in
    // characters, so they agree as long as the path is plain ASCII.
    EXPECT_EQ (mapFolderFile().getSize(), (juce::int64) padded.length());

    // Opening a pipe that nobody writes to can block for good, so a processor that simply read the
    // file would hang in its constructor.
    ASSERT_TRUE (testkit::makePipe (mapFolderFile()));
    // Declared outside the lambda so that the processor built in there can still be looked at
    // afterwards.
    std::unique_ptr<OrvoVelunorProcessor> next;
    EXPECT_TRUE (testkit::endsWithoutWaitingOn (mapFolderFile(), [&] { next = std::make_unique<OrvoVelunorProcessor>(); }));
    EXPECT_EQ (next->map.getFolder(), juce::File());
}

TEST_F (ProcessorTest, AcceptsOnlyMatchingMonoOrStereo)
{
    using Set = juce::AudioChannelSet;
    // One input and one output set with the expected verdict. Matching alone is not enough, as 5.1
    // on both sides is refused, and so is a stereo output with the input disabled.
    struct Case { Set in, out; bool ok; };
    const Case cases[] = {
        { Set::mono(), Set::mono(), true },
        { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::stereo(), false },
        { Set::stereo(), Set::mono(), false },
        { Set::create5point1(), Set::create5point1(), false },
        { Set::disabled(), Set::stereo(), false },
    };
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (processor.checkBusesLayoutSupported (layout), c.ok)
            << c.in.getDescription() << " -> " << c.out.getDescription();
    }
}

TEST_F (ProcessorTest, HostSeesTheTableThenThePadAxes)
{
    const auto& hostParams = processor.getParameters();
    // An assertion rather than an expectation, because the loops below index up to 78 without
    // checking.
    ASSERT_EQ (hostParams.size(), 79);

    const auto& specs = paramSpecs();
    for (int i = 0; i < 79; ++i)
    {
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (hostParams[i]);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->getVersionHint(), 1);

        if (i < numParams)
        {
            const auto& spec = specs[(size_t) i];
            EXPECT_EQ (p->getParameterID(), spec.id);
            EXPECT_EQ (p->getName (100), spec.name);
            // The table index and the host index name the same object. Other tests rely on this
            // when they use a host index to pick a spec.
            EXPECT_EQ (processor.params[i], p);
            // The host keeps the default as a 0..1 value, so it is converted back, with a
            // tolerance for the rounding on the way.
            EXPECT_NEAR (p->convertFrom0to1 (p->getDefaultValue()), spec.defaultValue, 1e-4f) << spec.id;
            EXPECT_NEAR (p->getNormalisableRange().start, spec.min, 1e-6f);
            EXPECT_NEAR (p->getNormalisableRange().end, spec.max, 1e-6f);
            // The audio side starts with plain values equal to the defaults, before any block has
            // been processed.
            EXPECT_FLOAT_EQ (TestAccess::of (processor).blockValues[i], spec.defaultValue);
        }
    }

    const char* padIds[] = { "padX", "padY", "padZ", "padW" };
    const char* padNames[] = { "WXYZ X", "WXYZ Y", "WXYZ Z", "WXYZ W" };
    const float padDefaults[] = { 0.5f, 0.5f, 0.0f, 0.0f };
    for (int axis = 0; axis < 4; ++axis)
    {
        // The four pad axes take the host indices 75 to 78, after the table. They have no spec, so
        // their IDs, names and defaults are listed here.
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (hostParams[75 + axis]);
        EXPECT_EQ (p->getParameterID(), padIds[axis]);
        EXPECT_EQ (p->getName (100), padNames[axis]);
        EXPECT_FLOAT_EQ (p->getDefaultValue(), padDefaults[axis]);
    }

    // Skewed travel: the centre sits at mid-travel.
    EXPECT_NEAR (param ("size")->convertFrom0to1 (0.5f), 140.0f, 0.01f);
    EXPECT_NEAR (param ("output")->convertFrom0to1 (0.5f), 0.0f, 1e-4f);
}

TEST_F (ProcessorTest, DisplayTexts)
{
    struct Case { const char* id; float value; const char* text; };
    // Some texts shift or scale the value: a thread shows one more than it holds, 2.5 as "3.5",
    // and a share shows times 100, 0.35 as "35%". A pitch drops its decimal only close to a whole
    // number: 11.97 gives "+12 st" but 11.9 gives "+11.9 st".
    const Case cases[] = {
        { "size", 140.0f, "140 ms" },           { "spaceDecay", 4.0f, "4.00 s" },
        { "tone", 9000.0f, "9.00 kHz" },        { "tone", 12500.0f, "12.5 kHz" },
        { "lowCut", 150.0f, "150 Hz" },         { "scan", -0.5f, "x -0.50" },
        { "thread", 0.0f, "1" },                { "thread", 2.5f, "3.5" },
        { "pitch", 12.0f, "+12 st" },           { "pitch", -3.5f, "-3.5 st" },
        { "fine", 5.0f, "+5 ct" },              { "density", 14.0f, "14 / s" },
        { "density", 0.5f, "0.5 / s" },         { "output", 6.0f, "+6.0 dB" },
        { "output", 0.0f, "0.0 dB" },           { "tempo", 110.0f, "110.0 BPM" },
        { "position", 0.35f, "35%" },           { "width", 2.0f, "200%" },
        { "lfo1Depth", -0.25f, "-25%" },        { "vaivenPos", 0.5f, "50%" },

        // At the edges of the rules, the rule, the format and the sign are chosen by the
        // value itself, before it is rounded for showing.
        { "tone", 999.6f, "1000 Hz" },          { "tone", 1000.0f, "1.00 kHz" },
        { "tone", 9999.0f, "10.00 kHz" },       { "tone", 10000.0f, "10.0 kHz" },
        { "spaceDecay", 9.999f, "10.00 s" },    { "spaceDecay", 10.0f, "10.0 s" },
        { "pitch", 11.97f, "+12 st" },          { "pitch", 11.9f, "+11.9 st" },
        { "pitch", 0.02f, "+0 st" },            { "fine", 0.3f, "+0 ct" },
        { "thread", 1.99f, "3" },               { "thread", 1.9f, "2.9" },
        { "output", 0.04f, "+0.0 dB" },         { "density", 9.96f, "10.0 / s" },

        // Beside those edges: the other side of each, and values that round to zero
        // (a negative number carries its own minus; a whole number has none).
        { "spaceDecay", 9.994f, "9.99 s" },     { "tone", 999.4f, "999 Hz" },
        { "tone", 9994.0f, "9.99 kHz" },        { "density", 9.94f, "9.9 / s" },
        { "thread", 1.96f, "3.0" },             { "thread", 2.03f, "3.0" },
        { "pitch", -0.06f, "-0.1 st" },         { "pitch", -0.02f, "0 st" },
        { "scatter", 0.04f, "+0 st" },          { "fine", -0.3f, "0 ct" },
        { "output", -0.04f, "-0.0 dB" },        { "scan", -0.004f, "x -0.00" },
        { "output", -0.0f, "0.0 dB" },          { "scan", -0.0f, "x 0.00" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " " + juce::String (c.value));
        EXPECT_EQ (textOf (c.id, c.value), c.text);

        // Each text reads back to a value that shows it again, directly and through the
        // host parameter's travel.
        auto* p = param (c.id);
        // Host index and table index agree for the parameters of the table, so the position found
        // here picks the right spec.
        const auto& spec = paramSpecs()[(size_t) processor.getParameters().indexOf (p)];
        // The value read back need not equal the one shown, as many values share a text; it only
        // has to give the same text again.
        const auto back = OrvoVelunorProcessor::valueFromText (spec, c.text);
        EXPECT_EQ (OrvoVelunorProcessor::valueText (spec, back), c.text) << back;
        EXPECT_EQ (p->getText (p->getValueForText (c.text), 100), c.text);
    }

    // "10.00 s" stands for a value just below ten, "+0 st" for one just above zero.
    const auto& specs = paramSpecs();
    // Reading the text as exactly 10 would be wrong, since 10 shows as "10.0 s" with one decimal.
    // The value has to stay below ten yet close enough to round up to "10.00".
    EXPECT_LT (OrvoVelunorProcessor::valueFromText (specs[pid::spaceDecay], "10.00 s"), 10.0f);
    EXPECT_GT (OrvoVelunorProcessor::valueFromText (specs[pid::spaceDecay], "10.00 s"), 9.99f);
    EXPECT_GT (OrvoVelunorProcessor::valueFromText (specs[pid::pitch], "+0 st"), 0.0f);
    EXPECT_LT (OrvoVelunorProcessor::valueFromText (specs[pid::pitch], "+0 st"), 0.05f);

    // The same text must come out when the host asks with its own 0..1 value.
    EXPECT_EQ (param ("size")->getText (param ("size")->convertTo0to1 (140.0f), 100), "140 ms");
}

TEST_F (ProcessorTest, EveryDisplayTextParsesBackToWhatItShows)
{
    // A host that sets a parameter from text must land where the text says: the text
    // reads back to a value that shows the same text, and the host parameter lands on
    // that value (up to the rounding of its 0..1 travel).
    const auto& specs = paramSpecs();
    for (int i = 0; i < 79; ++i)
    {
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (processor.getParameters()[i]);
        // 41 evenly spaced positions, both ends included.
        for (int step = 0; step <= 40; ++step)
        {
            const auto normalised = (float) step / 40.0f;
            const auto text = p->getText (normalised, 100);
            const auto back = p->getValueForText (text);

            // Indices from numParams up have no spec, so the range check must come first. Pad axes
            // and stepped parameters take the other branch, which compares texts only.
            if (i < numParams && specs[(size_t) i].kind == ParamSpec::continuous)
            {
                const auto& spec = specs[(size_t) i];
                const auto plain = OrvoVelunorProcessor::valueFromText (spec, text);
                EXPECT_EQ (OrvoVelunorProcessor::valueText (spec, plain), text) << spec.id << " at " << normalised;
                // The tolerance grows with the range: a span of 1 allows 0.00001, a span of 1000
                // allows 0.01.
                EXPECT_NEAR (p->convertFrom0to1 (back), plain, 1e-5f * (spec.max - spec.min)) << spec.id;
            }
            else
            {
                EXPECT_EQ (p->getText (back, 100), text) << p->getName (100) << " at " << normalised;
            }
        }
    }

    // Plain numbers and percentages typed by hand.
    EXPECT_FLOAT_EQ (OrvoVelunorProcessor::valueFromText (specs[pid::position], "35"), 0.35f);
    EXPECT_FLOAT_EQ (OrvoVelunorProcessor::valueFromText (specs[pid::tone], "2.5 kHz"), 2500.0f);
    // Text without a number still gives a usable frequency, here 200 Hz.
    EXPECT_FLOAT_EQ (OrvoVelunorProcessor::valueFromText (specs[pid::tone], "nonsense"), 200.0f);
    // Undoes the shift of the display: thread 3 is stored as 2.
    EXPECT_FLOAT_EQ (OrvoVelunorProcessor::valueFromText (specs[pid::thread], "3"), 2.0f);
}

TEST_F (ProcessorTest, EveryTextReadsBackToAValueThatShowsItAgain)
{
    // value -> text -> value -> text across the whole travel of every host parameter, as
    // a host checks its conversions: the second text is the first. And every step of a
    // stepped parameter reads back from its name to itself.
    for (auto* base : processor.getParameters())
    {
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (base);
        ASSERT_NE (p, nullptr);
        SCOPED_TRACE (p->getName (100));

        // Counts every mismatch but reports only the first three, so a broken parameter doesn't
        // flood the log with up to 10001 messages.
        int differing = 0;
        for (int k = 0; k <= 10000; ++k)
        {
            const auto text = p->getText ((float) k / 10000.0f, 100);
            const auto again = p->getText (p->getValueForText (text), 100);
            // The count rises only when the texts differ, because && skips its right side
            // otherwise.
            if (again != text && ++differing <= 3)
                ADD_FAILURE() << "\"" << text << "\" reads back as \"" << again << "\"";
        }
        EXPECT_EQ (differing, 0);

        if (p->isDiscrete())
        {
            for (int step = 0; step < p->getNumSteps(); ++step)
            {
                // Spreads the steps over 0..1 with both ends included: three steps give 0, 0.5 and
                // 1.
                const auto normalised = (float) step / (float) (p->getNumSteps() - 1);
                // Compared exactly: a step has to come back as the very same 0..1 value, not
                // merely as one with the same name.
                EXPECT_EQ (p->getValueForText (p->getText (normalised, 100)), normalised) << step;
            }
        }
    }
}

TEST_F (ProcessorTest, FreshProcessorHasTheBuiltInSoundOnThreadOne)
{
    // Slots count from zero, so thread 1 is slot 0.
    auto first = processor.engine.threads[0];
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first->name, "VADOV (FACTORY THREAD)");
    // The built-in sound comes from no file, so it has no path.
    EXPECT_TRUE (first->path.isEmpty());
    for (int slot = 1; slot < 5; ++slot)
        EXPECT_EQ (processor.engine.threads[(size_t) slot], nullptr);

    EXPECT_FALSE (processor.undoManager.canUndo());
    EXPECT_EQ (processor.presetName, "INIT");
    EXPECT_EQ (processor.currentProgram, 0);
    // Slot 1, that is thread 2, since the built-in sound fills slot 0.
    EXPECT_EQ (processor.firstFreeThread(), 1);
    for (auto& path : processor.missingPaths)
        EXPECT_TRUE (path.isEmpty());
}

TEST_F (ProcessorTest, SettingTheCurrentProgramAgainIsNoStep)
{
    // Moves a parameter away first. If choosing program 0 again loaded it anew, this value would
    // be lost and the check below would show it.
    processor.params[pid::size]->setValueNotifyingHost (0.9f);
    processor.setCurrentProgram (0);
    EXPECT_FALSE (processor.undoManager.canUndo());
    EXPECT_FLOAT_EQ (processor.params[pid::size]->getValue(), 0.9f);
}

TEST_F (ProcessorTest, ThreadSlotsClampAndSwapsUndo)
{
    auto a = makeSound (100, "a");
    auto b = makeSound (100, "b");

    // Indices outside 0 to 4 go to the nearest end: 7 lands in slot 4 and -1 in slot 0, where it
    // replaces the built-in sound.
    processor.setThread (7, a);
    EXPECT_EQ (processor.engine.threads[4], a);
    processor.setThread (-1, b);
    EXPECT_EQ (processor.engine.threads[0], b);
    // Slots 0 and 4 are now filled, so the first gap is still slot 1.
    EXPECT_EQ (processor.firstFreeThread(), 1);

    // Marks slot 2 as waiting for a file that wasn't found. Putting a sound there must clear the
    // mark.
    processor.missingPaths[2] = "/gone.wav";
    processor.swapThread (2, a, "THREAD 3  a");
    EXPECT_TRUE (processor.missingPaths[2].isEmpty());
    EXPECT_EQ (processor.engine.threads[2], a);

    // swapThread can be undone. Undo empties the slot again but doesn't bring the missing path
    // back, so the slot ends up plainly empty.
    processor.undoManager.undo();
    EXPECT_EQ (processor.engine.threads[2], nullptr);
    EXPECT_TRUE (processor.missingPaths[2].isEmpty());
    processor.undoManager.redo();
    EXPECT_EQ (processor.engine.threads[2], a);
}

TEST_F (ProcessorTest, SoundsHeldTwiceAreStillFreedWhenUnused)
{
    // Watches the sound without keeping it alive, so it expires exactly when the last owner lets
    // go.
    std::weak_ptr<const Sample> watch;
    {
        auto s = makeSound (100);
        watch = s;
        processor.setThread (1, s);
        processor.setThread (2, s);            // the same sound twice in the keep-alive list
    }
    processor.setThread (1, nullptr);
    EXPECT_FALSE (watch.expired());            // slot 3 still holds it
    processor.setThread (2, nullptr);
    // Emptying the last slot frees the sound at once, with no sweep in between, although it was
    // entered twice.
    EXPECT_TRUE (watch.expired());

    // Through undo history: a swap keeps the sound alive until the history lets go.
    {
        auto s = makeSound (100);
        watch = s;
        processor.swapThread (1, s, "THREAD 2  s");
    }
    // Ends on an undo, so the slot no longer holds the sound and only the redo step still needs
    // it.
    processor.undoManager.undo();
    processor.undoManager.redo();
    processor.undoManager.undo();
    // A sweep must not take a sound that redo could put back.
    processor.sweepSamples();
    EXPECT_FALSE (watch.expired());
    // Once the history is gone nobody needs the sound, and the next sweep frees it.
    processor.undoManager.clearUndoHistory();
    processor.sweepSamples();
    EXPECT_TRUE (watch.expired());
}

TEST_F (ProcessorTest, AuditionedSoundsAreNeverFreedOnTheAudioThread)
{
    processor.prepareToPlay (48000.0, 512);
    auto& engine = processor.engine;

    // Every way the audio thread lets go of an audition the map no longer caches: pushed
    // out by another, stopped, or stopped and then reset by the guard before the fade.
    struct Ending
    {
        const char* name;
        std::function<void()> onMessageThread;
        bool resetOnAudioThread;
    };
    // The lambdas run only inside the loop below, after index 99 has been filled, so "replaced"
    // finds a sound to play.
    const Ending endings[] {
        { "replaced", [&] { processor.auditionMapSound (99); }, false },
        { "stopped", [&] { processor.stopAudition(); }, false },
        { "stopped, then reset", [&] { processor.stopAudition(); }, true },
    };

    {
        // The cache is changed only under listLock, here and at each later insertion and removal.
        const juce::ScopedLock lock (processor.map.listLock);
        processor.map.cache[99] = makeSound (4800, "other");
    }

    int index = 0;
    for (const auto& ending : endings)
    {
        SCOPED_TRACE (ending.name);
        // A default thread ID belongs to no running thread, so freedOn stays different from
        // audioThread for as long as the sound is alive.
        std::thread::id audioThread, freedOn;
        std::weak_ptr<const Sample> watch;
        {
            auto* raw = new Sample();
            // 48000 samples against the 2048 of one audio run: the sound is still far from its end
            // when it is replaced or stopped, so it is that step which lets go of it.
            raw->buffer.setSize (2, 48000);
            raw->buffer.clear();
            // The deleter runs on whichever thread drops the last reference and notes it, which is
            // what this test measures.
            SamplePtr sound (raw, [&freedOn] (const Sample* s) { freedOn = std::this_thread::get_id(); delete s; });
            watch = sound;
            const juce::ScopedLock lock (processor.map.listLock);
            // Moved, not copied, so that no local reference is left to hide who holds the sound
            // last.
            processor.map.cache[index] = std::move (sound);
        }

        processor.auditionMapSound (index);
        {
            const juce::ScopedLock lock (processor.map.listLock);
            processor.map.cache.erase (index);   // the map lets go: the engine holds the last copies
        }
        ++index;

        auto runAudio = [&] (bool reset) {
            // A real second thread stands in for the audio thread. It is joined before going on,
            // so the steps of the two threads never overlap.
            std::thread audio ([&] {
                audioThread = std::this_thread::get_id();
                // The reset comes before the first block, so the stopped audition has had no block
                // in which to fade out.
                if (reset)
                    engine.reset();
                juce::AudioBuffer<float> buffer (2, 512);
                juce::MidiBuffer midi;
                for (int b = 0; b < 4; ++b)
                {
                    buffer.clear();
                    processor.processBlock (buffer, midi);
                }
            });
            audio.join();
        };

        runAudio (false);   // the audition starts playing
        ending.onMessageThread();
        runAudio (ending.resetOnAudioThread);

        // Checked before the sweep: if the audio thread had dropped the last reference, the
        // deleter would have recorded its ID by now.
        EXPECT_NE (freedOn, audioThread);
        processor.sweepSamples();   // the timer's sweep
        EXPECT_TRUE (watch.expired());
        // The test's own thread plays the message thread, and the sweep called here is what freed
        // the sound.
        EXPECT_EQ (freedOn, std::this_thread::get_id());
        // After "replaced" the sound from index 99 is still auditioned; stopping it gives the next
        // ending a quiet start.
        processor.stopAudition();
    }
}

TEST_F (ProcessorTest, AuditionsWhileTheHostIsStoppedAreLetGoSoon)
{
    // Never prepared: no audio runs, and the editor auditions one MAP sound after another
    // that the map's cache lets go of. Each must be freed, on the message thread, soon
    // after the next one replaces it (the last one once the audition stops).
    struct Watched
    {
        std::weak_ptr<const Sample> sound;
        std::thread::id freedOn;
    };
    // Each deleter refers to its own element, so the elements must stay where they are, as they do
    // in a fixed array.
    std::array<Watched, 4> watched;

    // About a second later (the limit only ends a test where it never comes).
    const auto freedSoon = [] (const Watched& w) { return testkit::pumpUntil ([&] { return w.sound.expired(); }); };

    for (int index = 0; index < (int) watched.size(); ++index)
    {
        auto& w = watched[(size_t) index];
        {
            auto* raw = new Sample();
            raw->buffer.setSize (2, 48000);
            SamplePtr sound (raw, [&w] (const Sample* s) { w.freedOn = std::this_thread::get_id(); delete s; });
            w.sound = sound;
            const juce::ScopedLock lock (processor.map.listLock);
            processor.map.cache[index] = std::move (sound);
        }

        processor.auditionMapSound (index);
        {
            const juce::ScopedLock lock (processor.map.listLock);
            processor.map.cache.erase (index);
        }

        // The first sound has no predecessor. From then on each new audition must release the one
        // before it, even though no audio block ever picks up the change.
        if (index > 0)
        {
            SCOPED_TRACE (index - 1);
            EXPECT_TRUE (freedSoon (watched[(size_t) index - 1]));
            EXPECT_EQ (watched[(size_t) index - 1].freedOn, std::this_thread::get_id());
        }
    }

    // The cache has dropped the last sound too, so only the running audition keeps it. This shows
    // that the cleanup doesn't free a sound still in use.
    EXPECT_FALSE (watched.back().sound.expired());   // still auditioned
    processor.stopAudition();
    EXPECT_TRUE (freedSoon (watched.back()));
    EXPECT_EQ (watched.back().freedOn, std::this_thread::get_id());
}

TEST_F (ProcessorTest, UnreadableFileLoadsNothing)
{
    auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("not-audio.wav");
    // The name ends in .wav, so it is the content that has to be refused and not the extension.
    file.replaceWithText ("this is not a sound");
    EXPECT_FALSE (processor.loadThread (file, 1));
    // A failed load changes nothing: the slot stays empty and no undo step is left behind.
    EXPECT_EQ (processor.engine.threads[1], nullptr);
    EXPECT_FALSE (processor.undoManager.canUndo());
    file.deleteFile();
}

TEST_F (ProcessorTest, SilentBlocksStayFiniteBeforeAndAfterPrepare)
{
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    // A new AudioBuffer doesn't clear its samples, so they are set to silence before use.
    buffer.clear();
    processor.processBlock (buffer, midi);   // before prepareToPlay

    processor.prepareToPlay (48000.0, 512);
    // One NaN in the left input. If it got into anything that feeds back, it would spread, so each
    // sample of both channels is checked below.
    buffer.setSample (0, 3, std::numeric_limits<float>::quiet_NaN());
    processor.processBlock (buffer, midi);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 512; ++i)
            EXPECT_TRUE (std::isfinite (buffer.getSample (ch, i)));
    EXPECT_NE (processor.heartbeat.load(), 0u);
}
