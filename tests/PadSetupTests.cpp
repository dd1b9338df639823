// What the processor tells the pad engine: the drivable parameters and their module
// names, the factory templates, the user's templates file and the pad settings a saved
// song carries.
#include "MessageLoop.h"
#include "pad/PadEngine.h"
#include "processor/OrvoVelunorProcessor.h"
#include "processor/PadSetup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <thread>

using orvo::pad::Engine;

namespace
{
    // Google Test builds a new fixture for each test, so every test starts with its own freshly
    // constructed processor and no template, setting or undo step carries over from another test.
    struct PadSetupTest : ::testing::Test
    {
        OrvoVelunorProcessor processor;
        // Dereferences the processor's engine, so padEngine must already be set. The first test
        // asserts this before it calls pad().
        Engine& pad() { return *processor.padEngine; }
    };
}

TEST_F (PadSetupTest, AFreshProcessorHasTheThreadTemplateAndNoUndoStep)
{
    // ASSERT rather than EXPECT, because every later line goes through pad() and would dereference
    // null.
    ASSERT_NE (processor.padEngine, nullptr);
    EXPECT_EQ (pad().currentTemplateName(), "THE THREAD");
    const auto state = pad().padState();
    EXPECT_EQ (state["t0"].toString(), "position");
    EXPECT_EQ (state["t1"].toString(), "size");
    EXPECT_EQ (state["t2"].toString(), "spray");
    EXPECT_EQ (state["t3"].toString(), "density");
    EXPECT_TRUE (pad().isOn());
    EXPECT_FALSE (pad().isDriving());
    EXPECT_EQ (pad().getRate(), 2);
    EXPECT_FLOAT_EQ (pad().getSize(), 0.7f);
    EXPECT_TRUE (pad().allowRandom);
    EXPECT_EQ (pad().idPrefix, "pad");

    // "XYZW"[axis] picks a single character, so axis 0 looks up "padX" and axis 3 "padW". Pointers
    // are compared: the engine must hold the very parameter objects of the processor's tree, not
    // others with equal values.
    for (int axis = 0; axis < 4; ++axis)
        EXPECT_EQ (pad().axisParams[axis], processor.apvts.getParameter (juce::String ("pad") + "XYZW"[axis]));

    // The tick is called by hand because no message loop runs here. Whatever a first tick does on
    // an untouched processor, it must leave the undo manager empty.
    pad().timerCallback();
    EXPECT_FALSE (processor.undoManager.canUndo());
}

TEST_F (PadSetupTest, AnAxisMovedOffTheMessageThreadMovesItsTargetWhetherTheHostPlaysOrNot)
{
    // Automation and learned MIDI move the axes on the audio thread or a host's thread,
    // where the pad may not start its timer; an idle pad posts no ticks. Each move still
    // reaches its target through the message loop, with the processor's own timer
    // running (prepared) or not, and the pad falls asleep again once its gestures end.
    using orvo::velunor::pid::position;

    // Each pass builds its own processor, so the unprepared pass cannot lean on anything
    // prepareToPlay started.
    for (const bool prepared : { false, true })
    {
        SCOPED_TRACE (prepared ? "prepared" : "never prepared");
        OrvoVelunorProcessor fresh;
        auto& engine = *fresh.padEngine;
        if (prepared)
            fresh.prepareToPlay (48000.0, 512);

        // The pad has to be asleep before the move. With a timer already running, its ticks could
        // carry the move and the test would prove nothing about waking it.
        EXPECT_FALSE (engine.isTimerRunning());
        // The two values differ by 0.6, far beyond the 1.0e-6 tolerance below, so the second wait
        // cannot be met by what the first move left behind.
        for (const float value : { 0.9f, 0.3f })
        {
            // The join blocks this thread until the move has returned, so nothing can be pumped
            // during it. The target can only follow in the pumping on the next line, through
            // something the move left for the message loop.
            std::thread ([&] { engine.axisParams[0]->setValueNotifyingHost (value); }).join();
            EXPECT_TRUE (testkit::pumpUntil ([&] { return std::abs (fresh.params[position]->getValue() - value) < 1.0e-6f; }));
        }

        // Both moves share this wait. The loop must keep being pumped, since the timer that has to
        // stop itself gets its callbacks from there.
        EXPECT_TRUE (testkit::pumpUntil ([&] { return ! engine.isTimerRunning(); }));
        if (prepared)
            fresh.releaseResources();
    }
}

TEST_F (PadSetupTest, DrivesTheSmoothParametersWithTheirModuleNames)
{
    using namespace orvo::velunor;
    // Indices into processor.params in ascending order, 37 of them, so positions in the pad's own
    // list run from 0 to 36. That order matters, because a target is addressed by its position and
    // not by its parameter index.
    const std::vector<int> expected { 1, 2, 3, 4, 5, 6, 9, 10, 11, 13, 15, 18, 19, 21, 22, 23, 24, 28, 29, 30,
                                      33, 34, 35, 36, 38, 39, 40, 57, 62, 67, 68, 69, 70, 71, 72, 73, 74 };
    const auto drivable = padDrivableIndices();
    ASSERT_EQ (drivable, expected);

    // Asserted before the loop, which indexes both lists with the same k.
    ASSERT_EQ (pad().params.size(), expected.size());
    for (size_t k = 0; k < expected.size(); ++k)
        EXPECT_EQ (pad().params[k], processor.params[expected[k]]);

    // Turns a parameter index into its position in the list, which is what moduleName takes: index
    // 9 stands at position 6. An index that is not in the list gives 37, one past the end.
    const auto positionOf = [&] (int index) { return (int) (std::find (expected.begin(), expected.end(), index) - expected.begin()); };
    struct Case { int position; const char* name; };
    // The last two cases lie just outside the valid positions on either side, -1 and 37, and must
    // give an empty name instead of reading beyond the list.
    const Case cases[] {
        { 0, "THE THREAD" },
        { positionOf (pid::pitch), "THE DROPS" },
        { positionOf (pid::keysAttack), "KEYS" },
        { positionOf (pid::bits), "COLOR" },
        { positionOf (pid::echoFeedback), "ECHO" },
        { positionOf (pid::spaceMix), "SPACE" },
        { positionOf (pid::output), "THE MIXER" },
        { positionOf (pid::lfo3Depth), "LFO" },
        { positionOf (pid::thread), "" },
        { positionOf (pid::weave), "" },
        { -1, "" },
        { 37, "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (pad().moduleName (c.position), c.name) << c.position;

    // Only the tail of the path is compared, as the folders above it depend on the machine and the
    // user.
    EXPECT_TRUE (pad().userTemplatesFile.getFullPathName().endsWith ("Marvesk/ORVO VELUNOR/Pad Templates.xml"));
}

TEST_F (PadSetupTest, EveryFactoryTemplateAimsAtDrivableParameters)
{
    // Listed in the order the engine holds them, since the loop pairs names and templates by
    // index. The size assertion below keeps names[k] within its twelve entries.
    const char* names[] { "THE THREAD", "THE WIND", "THE DROPS", "THE LIGHT", "RAIN", "THE ROOM", "TRAVEL",
                          "PITCH AND PLACE", "THAW", "SHATTER", "SINK", "SCATTER" };
    const auto& templates = pad().factoryTemplates;
    ASSERT_EQ (templates.size(), 12u);

    for (size_t k = 0; k < templates.size(); ++k)
    {
        SCOPED_TRACE (names[k]);
        EXPECT_EQ (templates[k].name, names[k]);
        // The first eight templates, 0 to 7, aim the axes, and the last four, 8 to 11, aim the
        // corners.
        EXPECT_EQ (templates[k].corners, k >= 8);

        // All templates go onto the same pad in turn, so each must also take hold over the one
        // before it, including the change from axes to corners at index 8.
        pad().applyTemplate (templates[k], false);
        for (int slot = 0; slot < 4; ++slot)
            EXPECT_GE (pad().activeTarget (slot), 0) << slot;
    }

    const auto& thaw = templates[8];
    EXPECT_EQ (thaw.cornerTargets[3], "spaceMix");
    // The extra parentheses keep the macro from splitting its argument at the commas inside the
    // array type and the braces.
    EXPECT_EQ (thaw.pullsDown, (std::array<bool, 4> { false, true, true, false }));
    EXPECT_EQ (templates[9].pullsDown, (std::array<bool, 4> { true, false, false, false }));
    EXPECT_EQ (templates[10].cornerTargets[2], "spaceDecay");
    EXPECT_EQ (templates[10].pullsDown, (std::array<bool, 4> { true, true, false, false }));
    EXPECT_EQ (templates[11].pullsDown, (std::array<bool, 4> {}));
    EXPECT_EQ (templates[5].axisTargets[3], "echoFeedback");
}

TEST_F (PadSetupTest, TheSavedSongCarriesThePadSettings)
{
    pad().applyTemplate (pad().factoryTemplates[4], false);   // RAIN
    pad().setPadProperty ("hold", true);
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);

    // A second processor, so the settings can only have come through the saved block. A new one
    // starts on THE THREAD, so reading RAIN from it proves the template was restored.
    OrvoVelunorProcessor other;
    other.setStateInformation (saved.getData(), (int) saved.getSize());
    other.padEngine->timerCallback();
    EXPECT_EQ (other.padEngine->currentTemplateName(), "RAIN");
    EXPECT_TRUE (other.padEngine->isHold());
}

// Every slot of the twelve factory set-ups, by parameter ID: a swapped pair of targets or
// a flipped direction would still aim at drivable parameters, so only the full table
// shows it.
TEST_F (PadSetupTest, HoldExactlyTheirTargetsAndDirections)
{
    // One targets column serves both kinds of template, and corners says which of the template's
    // two arrays it describes. An empty down list stands for four false flags.
    struct Expected { const char* name; bool corners; std::array<juce::String, 4> targets; std::array<bool, 4> down; };
    const Expected table[] {
        { "THE THREAD",      false, { "position", "size", "spray", "density" },           {} },
        { "THE WIND",        false, { "spray", "chaos", "pan", "density" },               {} },
        { "THE DROPS",       false, { "size", "pitch", "scatter", "reverse" },            {} },
        { "THE LIGHT",       false, { "tone", "resonance", "drive", "bits" },             {} },
        { "RAIN",            false, { "density", "chaos", "size", "spray" },              {} },
        { "THE ROOM",        false, { "spaceMix", "spaceSize", "echoMix", "echoFeedback" }, {} },
        { "TRAVEL",          false, { "scan", "position", "spray", "size" },              {} },
        { "PITCH AND PLACE", false, { "pitch", "position", "scatter", "fine" },           {} },
        { "THAW",            true,  { "size", "density", "spray", "spaceMix" },           { false, true, true, false } },
        { "SHATTER",         true,  { "size", "density", "bits", "reverse" },             { true, false, false, false } },
        { "SINK",            true,  { "pitch", "tone", "spaceDecay", "size" },            { true, true, false, false } },
        { "SCATTER",         true,  { "scatter", "spray", "chaos", "pan" },               { false, false, false, false } },
    };

    const auto templates = orvo::velunor::padFactoryTemplates();
    // Must stop the test on a mismatch, because the loop bound is templates.size() while table is
    // indexed with the same k.
    ASSERT_EQ (templates.size(), std::size (table));

    for (size_t k = 0; k < templates.size(); ++k)
    {
        const auto& t = templates[k];
        const auto& e = table[k];
        SCOPED_TRACE (e.name);
        EXPECT_EQ (t.name, e.name);
        EXPECT_EQ (t.corners, e.corners);
        EXPECT_EQ (t.pullsDown, e.down);

        // Four empty strings, expected in whichever array the template does not use. For THAW,
        // corners is true, so axisTargets must equal none and cornerTargets must be size, density,
        // spray and spaceMix; for RAIN it is the other way round.
        const std::array<juce::String, 4> none;
        EXPECT_EQ (t.axisTargets, e.corners ? none : e.targets);
        EXPECT_EQ (t.cornerTargets, e.corners ? e.targets : none);
    }
}
