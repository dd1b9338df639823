// The factory presets, preset loading with its held values, user preset files, and the
// named undo steps that change many knobs at once.
#include "TestAccess.h"
#include "TestKit.h"
#include "params/FactoryPresets.h"
#include "processor/OrvoVelunorProcessor.h"
#include "processor/StepNames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <thread>

using namespace orvo::velunor;
using namespace testkit;

namespace
{
    // The index is one of the pid constants and the value is in plain units (180 for a size, -2
    // for an output), so the tables below read like the preset list itself.
    struct Value { int index; float value; };

    /** Every value that differs from the defaults, as the list of built-in presets gives it. */
    void expectExactly (const Preset& preset, std::initializer_list<Value> changed)
    {
        // Starting from the defaults and overwriting only the listed entries makes the check work
        // both ways: a listed value that is wrong fails, and so does a value the preset changes
        // without being listed. An empty list therefore demands a preset equal to the defaults
        // throughout. If an index were listed twice, the later entry would win.
        auto expected = defaultValues();
        for (const auto& c : changed)
            expected[(size_t) c.index] = c.value;

        for (int i = 0; i < numParams; ++i)
            EXPECT_FLOAT_EQ (preset.values[i], expected[(size_t) i]) << preset.name << " at " << paramSpecs()[(size_t) i].id;
    }

    // Counts the parameters whose plain values lie more than 1.0e-6 apart, whatever their range. A
    // switch that flips and a size that moves by 100 both count as one.
    int differences (const Preset& a, const Preset& b)
    {
        int n = 0;
        for (int i = 0; i < numParams; ++i)
            n += std::abs (a.values[i] - b.values[i]) > 1.0e-6f ? 1 : 0;
        return n;
    }

    // GoogleTest builds a new fixture for each test, so each one starts from a processor of its
    // own, with the label INIT and nothing to undo. Tests may leave knobs, labels and history in
    // any state when they end.
    struct PresetTest : ::testing::Test
    {
        OrvoVelunorProcessor processor;
        // Only picks an unused name; the file exists once a test writes to it, and the destructor
        // removes it. Sibling files that tests create beside it are not covered and have to be
        // deleted by hand.
        juce::TemporaryFile tempFile { ".velunor" };

        float value (int index) { return plainOf (*processor.params[index]); }
        void set (int index, float plain) { setPlain (*processor.params[index], plain); }

        // JUCE lists the undoable transactions newest first, so the size is the number of steps
        // that can still be undone. An undo lowers it.
        int numSteps() { return processor.undoManager.getUndoDescriptions().size(); }
        // The stored description goes through stepDisplayName before it is compared, since steps
        // are opened with stepName() and not with the bare text.
        juce::String lastStep() { return stepDisplayName (processor.undoManager.getUndoDescription()); }

        /** A user preset file as the editor writes it, with some PARAM values replaced. */
        juce::File writePreset (std::initializer_list<std::pair<const char*, const char*>> values)
        {
            // A ValueTree is a handle to shared data, so setting a property on the loop's copy of
            // a child edits this tree. Values go in as text, which lets a test write "nan" or
            // "1e30" into the file. An id that matches no child is passed over silently.
            auto tree = processor.copyState();
            for (const auto& [id, text] : values)
                for (auto child : tree)
                    if (child["id"].toString() == id)
                        child.setProperty ("value", text, nullptr);

            const auto file = tempFile.getFile();
            tree.createXml()->writeTo (file, {});
            return file;
        }
    };
}

//==============================================================================
TEST_F (PresetTest, ListOfOneHundredAndOne)
{
    const auto& presets = factoryPresets();
    ASSERT_EQ (presets.size(), 101u);
    EXPECT_EQ (presets[0].name, "INIT");
    EXPECT_EQ (presets[0].category, "INIT");
    EXPECT_EQ (presets[100].name, "Live Under Ice");
    EXPECT_EQ (presets[100].category, "LIVE");
    expectExactly (presets[0], {});

    // The ranges are inclusive and follow one another without a gap from 1 to 100; with INIT at 0
    // they account for all 101 presets. Moving a preset to another category, or inserting one,
    // shifts the borders and fails here.
    struct Span { const char* category; int first, last; };
    const Span spans[] = { { "CLOUD", 1, 11 }, { "MIST", 12, 20 }, { "RAIN", 21, 29 }, { "GLITCH", 30, 40 },
                           { "CHOIR", 41, 49 }, { "BACKWARD", 50, 57 }, { "PLACE", 58, 65 }, { "SWARM", 66, 73 },
                           { "PULSE", 74, 81 }, { "DARK", 82, 90 }, { "LIVE", 91, 100 } };
    for (const auto& span : spans)
        for (int p = span.first; p <= span.last; ++p)
            EXPECT_EQ (presets[(size_t) p].category, span.category) << p;

    // A set drops repeats, so its size equals the list's only when no two presets share a name.
    std::set<juce::String> names;
    for (const auto& p : presets)
        names.insert (p.name);
    EXPECT_EQ (names.size(), presets.size());
}

TEST_F (PresetTest, TheFiveExamplesAreExact)
{
    using namespace pid;
    const auto& presets = factoryPresets();

    // What is left out of these lists is tested too: expectExactly holds each unlisted parameter
    // to its default.
    expectExactly (presets[1], { { position, 0.3f }, { spray, 0.15f }, { size, 180 }, { density, 18 }, { chaos, 0.4f },
                                 { spaceSize, 0.7f }, { spaceDecay, 5 }, { spaceMix, 0.3f } });
    expectExactly (presets[30], { { position, 0.4f }, { spray, 0.3f }, { size, 40 }, { density, 24 }, { chaos, 0.4f },
                                  { grid, 3 }, { scatter, 12 }, { reverse, 0.3f }, { shape, 3 }, { spaceOn, 0 }, { output, -2 } });
    expectExactly (presets[58], { { position, 0 }, { spray, 0.02f }, { size, 160 }, { density, 10 }, { chaos, 0.2f },
                                  { shape, 1 }, { keysMode, 1 }, { keysAttack, 2 }, { keysRelease, 500 }, { spaceType, 1 },
                                  { spaceSize, 0.5f }, { spaceDecay, 1.5f }, { spaceMix, 0.2f } });
    expectExactly (presets[71], { { position, 0.3f }, { spray, 0.4f }, { size, 70 }, { density, 100 }, { chaos, 0.5f },
                                  { fine, 12 }, { scatter, 1 }, { steps, 0 }, { colorOn, 1 }, { tone, 3000 }, { resonance, 0.4f },
                                  { drive, 0.3f }, { spaceType, 1 }, { spaceSize, 0.5f }, { spaceDecay, 1.5f }, { output, -3 },
                                  { lfo1On, 1 }, { lfo1Rate, 6 }, { lfo1Target, 11 }, { lfo1Depth, 0.3f } });
    expectExactly (presets[91], { { source, 1 }, { position, 0.85f }, { spray, 0.1f }, { size, 160 }, { density, 16 },
                                  { chaos, 0.4f }, { keysOn, 0 }, { spaceSize, 0.7f }, { spaceDecay, 5 }, { spaceMix, 0.3f },
                                  { mix, 0.6f }, { dryOn, 1 } });

    EXPECT_EQ (presets[71].name, "Bees In Winter");
    // The wave is absent from the list above, so there it was only compared with whatever the
    // default is. This line pins the number itself and would notice a changed default.
    EXPECT_FLOAT_EQ (presets[71].values[lfo1Wave], 6.0f);   // still DRIFT
}

TEST_F (PresetTest, EveryPresetKeepsTheRules)
{
    using namespace pid;
    const auto& specs = paramSpecs();
    const auto defaults = defaultValues();

    // Parameters that belong to the user, never to a preset.
    std::vector<int> untouched { freeze, lowCut, mixLock, tempo, lfo2Depth };
    // These two loops rely on the order of the pid constants: a parameter inserted between the end
    // points is automatically treated as the user's own.
    for (int i = vaivenOn; i <= vaivenPadY; ++i) untouched.push_back (i);
    for (int i = lfo3On; i <= weave; ++i)        untouched.push_back (i);

    for (const auto& preset : factoryPresets())
    {
        for (int i = 0; i < numParams; ++i)
        {
            const auto& spec = specs[(size_t) i];
            const auto v = preset.values[i];
            EXPECT_TRUE (std::isfinite (v) && v >= spec.min && v <= spec.max) << preset.name << " " << spec.id << " = " << v;
            // Switches and choices are stored as floats too, so they must be exact whole numbers;
            // a 2.5 would lie within range and still name no choice.
            if (spec.kind != ParamSpec::continuous)
            {
                EXPECT_EQ (v, std::round (v)) << preset.name << " " << spec.id;
            }
        }

        // Compared without tolerance, because a preset that leaves these alone carries the very
        // same float as the defaults.
        for (auto i : untouched)
            EXPECT_EQ (preset.values[i], defaults[(size_t) i]) << preset.name << " " << specs[(size_t) i].id;

        const auto& c = preset.category;
        if (c == "GLITCH")
        {
            EXPECT_EQ (preset.values[shape], 3.0f) << preset.name;
        }
        if (c == "PLACE")
        {
            EXPECT_EQ (preset.values[position], 0.0f) << preset.name;
            EXPECT_EQ (preset.values[keysMode], 1.0f) << preset.name;
        }
        if (c == "DARK")
        {
            EXPECT_EQ (preset.values[colorOn], 1.0f) << preset.name;
        }

        // The input is a LIVE preset's own: no other preset listens to it.
        EXPECT_EQ (preset.values[source] >= 0.5f, c == "LIVE") << preset.name;
        if (c == "LIVE")
        {
            EXPECT_EQ (preset.values[keysOn], 0.0f) << preset.name;
            EXPECT_EQ (preset.values[dryOn], 1.0f) << preset.name;
        }
    }
}

TEST_F (PresetTest, NeighboursSoundApart)
{
    // Stepping through the list must always change the sound, and no two presets are
    // the same sound under two names.
    const auto& presets = factoryPresets();
    // Starts at 2 so that the first pair is presets 1 and 2; INIT is left out of both loops.
    // Neighbours must differ in at least four values.
    for (size_t p = 2; p < presets.size(); ++p)
        EXPECT_GE (differences (presets[p - 1], presets[p]), 4) << presets[p - 1].name << " / " << presets[p].name;

    // Each of the 4950 pairs among presets 1 to 100 is compared once. Two differing values are
    // enough here, as most of these pairs do not lie side by side in the list.
    for (size_t a = 1; a < presets.size(); ++a)
        for (size_t b = a + 1; b < presets.size(); ++b)
            EXPECT_GE (differences (presets[a], presets[b]), 2) << presets[a].name << " / " << presets[b].name;
}

//==============================================================================
TEST_F (PresetTest, LoadIsOneNamedStepThatUndoesWithItsLabel)
{
    // A size that is neither the default nor the preset's 40 lets the undo below prove that it
    // restores the earlier value. The flush records the change in the tree before the history is
    // cleared; left pending, it could turn up later as part of the preset's step.
    set (pid::size, 500);
    processor.flushParameterWrites();
    processor.undoManager.clearUndoHistory();
    const auto inside = TestAccess::of (processor);
    // Both flags are raised by hand, as if a roll had been made, so that the checks below can show
    // that loading a preset drops them.
    inside.hasPreRoll = inside.atPreRoll = true;

    processor.loadFactoryPreset (30);

    // Exactly one step, named now, not when the tree's timer comes round.
    EXPECT_EQ (numSteps(), 1);
    EXPECT_EQ (lastStep(), "PRESET  Broken Abacus");
    // A second flush finds nothing left to record. If the load had left parameter changes pending,
    // they would be recorded here and could add a step or change its name.
    processor.flushParameterWrites();
    EXPECT_EQ (numSteps(), 1);
    EXPECT_EQ (lastStep(), "PRESET  Broken Abacus");

    EXPECT_EQ (processor.presetName, "Broken Abacus");
    EXPECT_EQ (processor.currentProgram, 30);
    EXPECT_FLOAT_EQ (value (pid::size), 40.0f);
    EXPECT_FLOAT_EQ (value (pid::shape), 3.0f);
    EXPECT_FALSE (processor.holdsPreRoll());
    EXPECT_FALSE (processor.isAtPreRoll());

    // The label and the program number travel inside the step together with the values, so undo
    // and redo must move all of them at once.
    processor.undoManager.undo();
    EXPECT_EQ (processor.presetName, "INIT");
    EXPECT_EQ (processor.currentProgram, 0);
    EXPECT_FLOAT_EQ (value (pid::size), 500.0f);
    EXPECT_FLOAT_EQ (value (pid::shape), 0.0f);

    processor.undoManager.redo();
    EXPECT_EQ (processor.presetName, "Broken Abacus");
    EXPECT_EQ (processor.currentProgram, 30);
    EXPECT_FLOAT_EQ (value (pid::size), 40.0f);
}

TEST_F (PresetTest, EveryChangeOfTheLabelReachesTheHostAsAProgramChange)
{
    // What a host listens to: each change of the label, by undo, redo, ORIGINAL or a
    // restore, is told as a program change, with the program already the label's.
    HostWatch host;
    processor.addListener (&host);

    // Taken while the label is still INIT, so restoring this block later must bring back program
    // 0.
    juce::MemoryBlock atInit;
    processor.getStateInformation (atInit);

    const auto restoreOn = [&] (const juce::MemoryBlock& state, bool elsewhere)
    {
        auto restore = [&] { processor.setStateInformation (state.getData(), (int) state.getSize()); };
        if (! elsewhere)
            return restore();
        // The join finishes the restore before the timer callback is run by hand, so the result
        // does not depend on thread timing.
        std::thread (restore).join();
        processor.runTimerOnce();   // a restore on another thread is told from the timer
    };

    // The steps form one sequence, each starting from the state the previous one left, so their
    // order matters. The whole list of programs heard is compared: a repeated or missing message
    // fails, and an empty list demands silence. In the last step preset 12 is loaded without
    // tellHostProgramChanged, and only the 0 of the restore may be heard.
    struct Step { const char* what; std::function<void()> act; std::vector<int> heard; };
    const Step steps[] = {
        { "a preset", [&] { processor.loadFactoryPreset (30); processor.tellHostProgramChanged(); }, { 30 } },
        { "undo", [&] { processor.undoManager.undo(); }, { 0 } },
        { "redo", [&] { processor.undoManager.redo(); }, { 30 } },
        { "a roll keeps the label", [&] { processor.applyRandom ({ "DROPS" }, 0.5f); }, {} },
        { "ORIGINAL back to a label set aside", [&] { processor.presetName = "MINE"; processor.toggleOriginal(); }, { 30 } },
        { "a restore", [&] { restoreOn (atInit, false); }, { 0 } },
        { "the same restore again", [&] { restoreOn (atInit, false); }, {} },
        { "a restore on another thread", [&] { processor.loadFactoryPreset (12); restoreOn (atInit, true); }, { 0 } },
    };

    for (const auto& step : steps)
    {
        host.programsHeard.clear();
        step.act();
        EXPECT_EQ (host.programsHeard, step.heard) << step.what;
    }

    // The watcher is a local and is destroyed before the fixture's processor, which would
    // otherwise keep a pointer to it.
    processor.removeListener (&host);
}

TEST_F (PresetTest, AKnobMovedJustBeforeKeepsItsOwnStep)
{
    // Opens the step a moving knob would open. The load must first record the pending 700 here and
    // only then begin its own step; otherwise the size change would be swallowed by the preset's
    // step.
    processor.undoManager.beginNewTransaction (stepName ("SIZE"));
    set (pid::size, 700);                     // not yet recorded by the tree
    processor.loadFactoryPreset (1);
    processor.loadFactoryPreset (2);

    const auto steps = processor.undoManager.getUndoDescriptions();
    // ASSERT rather than EXPECT, since the lines below index into the list.
    ASSERT_EQ (steps.size(), 3);   // newest first
    EXPECT_EQ (stepDisplayName (steps[0]), "PRESET  Morning Before Anyone");
    EXPECT_EQ (stepDisplayName (steps[1]), "PRESET  Dew On The Wire");
    EXPECT_EQ (stepDisplayName (steps[2]), "SIZE");

    // Two undos take back the two presets but not the SIZE step, so the knob must stand at 700 and
    // not at its default.
    processor.undoManager.undo();
    processor.undoManager.undo();
    EXPECT_FLOAT_EQ (value (pid::size), 700.0f);
    EXPECT_EQ (processor.presetName, "INIT");
}

TEST_F (PresetTest, OutOfRangeProgramsChangeNothing)
{
    // Valid programs are 0 to 100, so 101 is the first past the end and -1 the last before the
    // start. Both ways of loading must refuse them without leaving even an empty undo step.
    for (int index : { 101, -1, 1000 })
    {
        processor.loadFactoryPreset (index);
        processor.setCurrentProgram (index);
    }
    EXPECT_FALSE (processor.undoManager.canUndo());
    EXPECT_EQ (processor.presetName, "INIT");

    processor.setCurrentProgram (5);
    EXPECT_EQ (processor.getCurrentProgram(), 5);
    EXPECT_EQ (lastStep(), "PRESET  " + factoryPresets()[5].name);
}

TEST_F (PresetTest, HeldValuesFollowTheLockAndINIT)
{
    // Each held value is moved off its default, so that a value that was kept can be told from one
    // that was reset.
    set (pid::freeze, 1);
    set (pid::thread, 3);
    set (pid::weave, 0.5f);
    set (pid::tempo, 90);
    set (pid::vaivenOn, 1);
    set (pid::vaivenPos, 0.7f);
    set (pid::mixLock, 1);
    set (pid::output, -6);
    set (pid::mix, 0.4f);

    processor.loadFactoryPreset (71);   // VOLUME -3 in the preset
    EXPECT_FLOAT_EQ (value (pid::freeze), 1.0f);
    EXPECT_FLOAT_EQ (value (pid::thread), 3.0f);
    EXPECT_FLOAT_EQ (value (pid::weave), 0.5f);
    EXPECT_NEAR (value (pid::tempo), 90.0f, 1e-3f);
    EXPECT_FLOAT_EQ (value (pid::vaivenOn), 1.0f);
    EXPECT_FLOAT_EQ (value (pid::vaivenPos), 0.7f);
    EXPECT_FLOAT_EQ (value (pid::mixLock), 1.0f);
    EXPECT_NEAR (value (pid::output), -6.0f, 1e-4f);
    EXPECT_FLOAT_EQ (value (pid::mix), 0.4f);

    // The same preset with the lock off now reaches the mixer: output goes to the preset's -3, and
    // mix to its default of 1 because preset 71 does not list it.
    set (pid::mixLock, 0);
    processor.loadFactoryPreset (71);
    EXPECT_NEAR (value (pid::output), -3.0f, 1e-4f);
    EXPECT_FLOAT_EQ (value (pid::mix), 1.0f);

    // INIT thaws and brings the threads and VAIVÉN home, but keeps tempo and a locked mixer.
    set (pid::mixLock, 1);
    // The unlocked load left -3 here; setting -6 again gives the lock something recognisable to
    // keep.
    set (pid::output, -6);
    processor.loadFactoryPreset (0);
    EXPECT_FLOAT_EQ (value (pid::freeze), 0.0f);
    EXPECT_FLOAT_EQ (value (pid::thread), 0.0f);
    EXPECT_FLOAT_EQ (value (pid::weave), 0.0f);
    EXPECT_FLOAT_EQ (value (pid::vaivenOn), 0.0f);
    EXPECT_FLOAT_EQ (value (pid::vaivenPos), 0.0f);
    EXPECT_NEAR (value (pid::tempo), 90.0f, 1e-3f);
    EXPECT_FLOAT_EQ (value (pid::mixLock), 1.0f);
    EXPECT_NEAR (value (pid::output), -6.0f, 1e-4f);
    EXPECT_EQ (processor.presetName, "INIT");
}

TEST_F (PresetTest, EscarchaIsItsOwnNamedStep)
{
    processor.toggleEscarcha();
    EXPECT_EQ (numSteps(), 1);
    EXPECT_EQ (lastStep(), "ESCARCHA  ON");
    EXPECT_FLOAT_EQ (value (pid::freeze), 1.0f);

    // Turning it off must open a second step and not extend or cancel the first, so one undo
    // returns to the frozen state with the ON step on top.
    processor.toggleEscarcha();
    EXPECT_EQ (numSteps(), 2);
    EXPECT_EQ (lastStep(), "ESCARCHA  OFF");

    processor.undoManager.undo();
    EXPECT_FLOAT_EQ (value (pid::freeze), 1.0f);
    EXPECT_EQ (lastStep(), "ESCARCHA  ON");
}

TEST_F (PresetTest, ThreadLoadAndItsSourceSwitchAreOneStep)
{
    // The source starts away from the value the load will switch it to, and that setup is flushed
    // and cleared out of the history, so the one step counted below holds only the load and the
    // switch.
    set (pid::source, 1);
    processor.flushParameterWrites();
    processor.undoManager.clearUndoHistory();

    auto sound = std::make_shared<Sample>();
    sound->buffer.setSize (1, 4800);
    // setSize does not zero new memory by default, so the clear gives the samples a defined value.
    sound->buffer.clear();
    sound->name = "rain";

    // Slots count from 0 and labels from 1, so slot 1 is named THREAD 2. swapThread opens the
    // step; setParameterValue must join it and not start another, so that a single undo empties
    // the slot and puts the source back.
    processor.swapThread (1, sound, "THREAD 2  rain");
    processor.setParameterValue (pid::source, 0);

    EXPECT_EQ (numSteps(), 1);
    EXPECT_EQ (lastStep(), "THREAD 2  rain");

    processor.undoManager.undo();
    EXPECT_EQ (processor.engine.threads[1], nullptr);
    EXPECT_FLOAT_EQ (value (pid::source), 1.0f);
}

TEST_F (PresetTest, ApplyValuesTouchesOnlyWhatDiffers)
{
    HostWatch watch;
    processor.addListener (&watch);

    // These equal the processor's present values, so only the four entries edited below could
    // cause a write.
    auto values = defaultValues();
    values[pid::size] = 300;
    values[pid::spray] += 1.0e-7f;                                 // not a difference
    // A greater-than comparison with NaN is false, so the entry never counts as changed and pitch
    // stays at 0.
    values[pid::pitch] = std::numeric_limits<float>::quiet_NaN();  // compares as none
    values[pid::density] = 1.0e6f;                                 // held to the range
    processor.applyValues (values.data(), stepName ("RANDOM  DROPS"));

    // The listener records which parameters changed: size and density alone. The tiny spray offset
    // and the NaN must not reach the host at all.
    EXPECT_EQ (watch.changed, (std::set<int> { pid::size, pid::density }));
    EXPECT_FLOAT_EQ (value (pid::size), 300.0f);
    EXPECT_FLOAT_EQ (value (pid::density), 120.0f);
    EXPECT_FLOAT_EQ (value (pid::pitch), 0.0f);
    EXPECT_EQ (lastStep(), "RANDOM  DROPS");

    processor.removeListener (&watch);
}

//==============================================================================
TEST_F (PresetTest, UserPresetFilesReadBackTheirValues)
{
    // Set before the file is written, so it is saved as an ordinary value that differs from the
    // default and shows that the reader does not simply return defaults.
    set (pid::pitch, 7);
    const auto file = writePreset ({ { "size", "99999" }, { "density", "nan" }, { "chaos", "inf" }, { "tone", "1e30" } });

    const auto values = processor.readPresetFile (file);
    ASSERT_TRUE (values.has_value());
    EXPECT_FLOAT_EQ ((*values)[pid::pitch], 7.0f);
    EXPECT_FLOAT_EQ ((*values)[pid::size], 99999.0f);                  // kept as written ...
    EXPECT_FLOAT_EQ ((*values)[pid::density], 14.0f);                  // not a number: the default
    EXPECT_FLOAT_EQ ((*values)[pid::chaos], 0.35f);                    // nor is infinity
    EXPECT_FLOAT_EQ ((*values)[pid::tone], 1.0e30f);

    // Reading and applying are separate stages. The reader swaps non-finite values for defaults
    // but keeps finite ones however large; applyValues then limits them, 99999 to 2000 for size
    // and 1e30 to 20000 for tone.
    processor.applyValues (values->data(), stepName ("PRESET  x"));
    EXPECT_FLOAT_EQ (value (pid::size), 2000.0f);                      // ... and held to the range
    EXPECT_FLOAT_EQ (value (pid::tone), 20000.0f);
}

TEST_F (PresetTest, FilesThatAreNoPresetGiveNothing)
{
    const auto file = tempFile.getFile();
    const auto secret = tempFile.getFile().getSiblingFile ("secret.txt");
    // The text is a well-formed parameter element, so if the entity were expanded, the result
    // would look like a proper preset with size 5 and the check would fail.
    secret.replaceWithText ("<PARAM id=\"size\" value=\"5\"/>");

    const juce::String cases[] = {
        "",
        "not xml at all",
        "<ORVO_VELUNOR><PARAM id=\"size\" value=\"300\"/>",                      // cut short
        "<SOMETHING_ELSE><PARAM id=\"size\" value=\"300\"/></SOMETHING_ELSE>",
        // An external entity would read another file into the preset.
        "<?xml version=\"1.0\"?>\n<!DOCTYPE ORVO_VELUNOR [<!ENTITY x SYSTEM \"" + secret.getFullPathName()
            + "\">]>\n<ORVO_VELUNOR>&x;</ORVO_VELUNOR>",
        juce::String::repeatedString ("<a>", 100000) + "<ORVO_VELUNOR/>",
    };

    for (const auto& text : cases)
    {
        file.replaceWithText (text);
        // Only the first 60 characters go into the failure message, because the nested case is
        // 300,000 characters long.
        EXPECT_FALSE (processor.readPresetFile (file).has_value()) << text.substring (0, 60);
        EXPECT_FALSE (processor.loadUserPreset (file));
    }

    EXPECT_FALSE (processor.readPresetFile (file.getSiblingFile ("missing.velunor")).has_value());

    // A host's state block is not a preset either.
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    file.replaceWithData (state.getData(), state.getSize());
    EXPECT_FALSE (processor.readPresetFile (file).has_value());

    // After all the refusals the label and the history must be as they were at the start: a failed
    // load may not open a step before it finds out that the file is no preset.
    EXPECT_EQ (processor.presetName, "INIT");
    EXPECT_FALSE (processor.undoManager.canUndo());
    secret.deleteFile();
}

TEST_F (PresetTest, CraftedOversizedOrPipedFilesGiveNothing)
{
    const auto file = tempFile.getFile();
    auto cases = testkit::deeplyNested ("ORVO_VELUNOR");
    // Apart from 5 MiB of spaces this is a well-formed preset with a usable size value, so its
    // length is the only reason to refuse it.
    cases.push_back ({ "oversized", "<ORVO_VELUNOR><PARAM id=\"size\" value=\"300\"/>"
                                        + juce::String::repeatedString (" ", 5 * 1024 * 1024) + "</ORVO_VELUNOR>" });

    for (const auto& [what, text] : cases)
    {
        ASSERT_TRUE (file.replaceWithText (text));
        std::optional<std::array<float, numParams>> values;
        // The read runs inside a helper, so its result comes out through a variable captured by
        // reference.
        testkit::onSmallStack ([&] { values = processor.readPresetFile (file); });
        EXPECT_FALSE (values.has_value()) << what;
    }

    // The path now names a pipe, where a plain open for reading can wait for as long as nobody
    // writes.
    ASSERT_TRUE (testkit::makePipe (file));
    // Starts as true so that the check below passes only if loadUserPreset really returned and
    // said false.
    bool loaded = true;
    EXPECT_TRUE (testkit::endsWithoutWaitingOn (file, [&] { loaded = processor.loadUserPreset (file); }));
    EXPECT_FALSE (loaded);
    EXPECT_EQ (processor.presetName, "INIT");
}

TEST_F (PresetTest, MissingAndForeignIdsInAFile)
{
    // Five cases in one file: a normal value, an id in the wrong case, an unknown id, another
    // element name with a known id, and a parameter without a value. Only the first and fourth may
    // take effect; ids are matched with regard to case, and chaos falls back to its default.
    tempFile.getFile().replaceWithText ("<ORVO_VELUNOR><PARAM id=\"size\" value=\"300\"/><PARAM id=\"SIZE\" value=\"9\"/>"
                                        "<PARAM id=\"nope\" value=\"1\"/><OTHER id=\"pitch\" value=\"-5\"/>"
                                        "<PARAM id=\"chaos\"/></ORVO_VELUNOR>");
    const auto values = processor.readPresetFile (tempFile.getFile());
    ASSERT_TRUE (values.has_value());

    auto expected = defaultValues();
    expected[pid::size] = 300;
    expected[pid::pitch] = -5;   // any child with an id and a value counts
    for (int i = 0; i < numParams; ++i)
        EXPECT_FLOAT_EQ ((*values)[(size_t) i], expected[(size_t) i]) << paramSpecs()[(size_t) i].id;
}

TEST_F (PresetTest, UserPresetLoadIsOneStepThatKeepsHeldValues)
{
    set (pid::size, 333);
    const auto written = writePreset ({});
    // The label is taken from the file name without its extension, so the preset is copied under a
    // readable name.
    const auto file = written.getSiblingFile ("Frost Garden.velunor");
    ASSERT_TRUE (written.copyFileTo (file));

    // Both knobs are moved after the file was written: size must come back as the file's 333,
    // while freeze must stay at 1 although the file holds it switched off.
    set (pid::size, 100);
    set (pid::freeze, 1);
    // Gives the processor a program other than 0, so that the check for program 0 after the user
    // preset shows a real change, and the undo has a factory label to return to.
    processor.loadFactoryPreset (12);
    // Counted after the factory load, so the steps made by the setup do not matter.
    const auto before = numSteps();

    ASSERT_TRUE (processor.loadUserPreset (file));
    EXPECT_EQ (numSteps(), before + 1);
    EXPECT_EQ (lastStep(), "PRESET  Frost Garden");
    EXPECT_EQ (processor.presetName, "Frost Garden");
    EXPECT_EQ (processor.currentProgram, 0);
    EXPECT_FLOAT_EQ (value (pid::size), 333.0f);
    EXPECT_FLOAT_EQ (value (pid::freeze), 1.0f);   // the frost is the user's, even from a file

    processor.undoManager.undo();
    EXPECT_EQ (processor.presetName, "Fog Off The Fjord");
    EXPECT_EQ (processor.currentProgram, 12);
    file.deleteFile();
}

//==============================================================================
// Every preset, heard: the way a player first meets it (a held chord on the built-in
// sound, a voice-like signal on the input for LIVE ones, a running song for the ones
// on a grid), it must give finite sound that is neither silence nor a wall against
// the limiter.
class PresetSound : public ::testing::TestWithParam<const char*> {};

TEST_P (PresetSound, EveryPresetOfTheCategorySounds)
{
    constexpr double rate = 48000.0;
    constexpr int block = 512;
    // Whole blocks only: 48000 / 512 gives 93, and the two seconds below give 96000 / 512 = 187.
    constexpr int warmUpBlocks = (int) rate / block;       // about a second for tails to build
    constexpr int heardBlocks = 2 * (int) rate / block;

    const auto& presets = factoryPresets();
    for (int program = 0; program < (int) presets.size(); ++program)
    {
        const auto& preset = presets[(size_t) program];
        // A category that matched no preset would pass here without a single check;
        // ListOfOneHundredAndOne is what holds the category names in place.
        if (preset.category != GetParam())
            continue;

        const bool live = preset.values[pid::source] >= 0.5f;
        const bool keyed = preset.values[pid::keysOn] >= 0.5f;
        const bool gridded = preset.values[pid::grid] >= 1.0f;

        // A new processor for each preset, so no tail, voice or held value from the previous one
        // can colour the measurement.
        OrvoVelunorProcessor processor;
        PlayingHead head;
        if (gridded)
            processor.setPlayHead (&head);
        processor.prepareToPlay (rate, block);
        processor.loadFactoryPreset (program);

        juce::AudioBuffer<float> audio (2, block);
        juce::MidiBuffer midi;
        double phase = 0.0, sum = 0.0;
        float peak = 0.0f;
        int heard = 0, atTheLimiter = 0;
        bool finite = true;

        for (int b = 0; b < warmUpBlocks + heardBlocks; ++b)
        {
            // processBlock works in place, so the buffer still holds the last output. Without the
            // clear it would be fed back in as input, and the old notes would be sent again.
            audio.clear();
            midi.clear();

            if (live)
            {
                // A sung line: a tone that swells and fades, never quite gone.
                for (int i = 0; i < block; ++i, phase += juce::MathConstants<double>::twoPi * 220.0 / rate)
                {
                    // The phase runs on across blocks, so the tone has no jumps. Its second factor
                    // moves between 0.2 and 1.0 at 0.44 Hz, which keeps the level between 0.06 and
                    // 0.3.
                    const auto v = (float) (0.3 * std::sin (phase) * (0.6 + 0.4 * std::sin (phase * 0.002)));
                    audio.setSample (0, i, v);
                    audio.setSample (1, i, v);
                }
            }

            // The chord is sent once, at the first sample of the third block, and never released,
            // so it sounds through the whole measurement.
            if (keyed && b == 2)
                for (int note : { 60, 64, 67 })
                    midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);

            processor.processBlock (audio, midi);
            // Advanced after the block, so the processor sees the position at which the block
            // starts. At two quarter notes a second, or 120 BPM, each block adds 512 / 48000 * 2,
            // about 0.0213.
            head.ppq += block / rate * 2.0;

            if (b < warmUpBlocks)
                continue;

            for (int ch = 0; ch < 2; ++ch)
            {
                for (int i = 0; i < block; ++i)
                {
                    const auto v = audio.getSample (ch, i);
                    // Once false it stays false. The separate flag is needed because std::max,
                    // called in this order, passes over a NaN and the peak would not show it.
                    finite = finite && std::isfinite (v);
                    sum += (double) v * v;
                    peak = std::max (peak, std::abs (v));
                    // 0.89 is about -1 dBFS; samples above it are counted as pressed against the
                    // limiter.
                    atTheLimiter += std::abs (v) > 0.89f ? 1 : 0;
                    ++heard;
                }
            }
        }

        // The play head was declared after the processor and is destroyed first, so the pointer
        // must be withdrawn before the loop body ends.
        processor.setPlayHead (nullptr);

        // Taken over both channels together: 187 * 512 * 2 = 191,488 samples, so the divisor is
        // never zero, and the one per cent allowed at the limiter is about 1,900 of them.
        const auto rms = std::sqrt (sum / heard);
        EXPECT_TRUE (finite) << preset.name;
        EXPECT_GT (rms, 0.003) << preset.name;
        EXPECT_GT (peak, 0.02f) << preset.name;
        EXPECT_LT (rms, 0.4) << preset.name;
        EXPECT_LT ((double) atTheLimiter / heard, 0.01) << preset.name;
    }
}

// One test for each category, so a failure names its group and a single group can be run alone. A
// new category has to be added here as well, or its presets are never heard.
INSTANTIATE_TEST_SUITE_P (FactoryPresets, PresetSound,
                          ::testing::Values ("INIT", "CLOUD", "MIST", "RAIN", "GLITCH", "CHOIR", "BACKWARD",
                                             "PLACE", "SWARM", "PULSE", "DARK", "LIVE"));
