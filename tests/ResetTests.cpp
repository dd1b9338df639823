// RESET on the processor: which parameters each group puts back, the shores emptied in
// the same undo step, and no step at all when there is nothing to reset.

#include "TestKit.h"
#include "processor/OrvoVelunorProcessor.h"
#include "processor/StepNames.h"

#include <gtest/gtest.h>

using namespace orvo::velunor;
using namespace testkit;

namespace
{
    struct ResetTest : ::testing::Test
    {
        OrvoVelunorProcessor processor;

        float value (int index) { return plainOf (*processor.params[index]); }

        juce::StringArray steps() { return processor.undoManager.getUndoDescriptions(); }
        juce::String lastStep() { return stepDisplayName (processor.undoManager.getUndoDescription()); }

        /** Every parameter away from its default (switches flipped, choices moved one on),
            outside the undo history. */
        std::array<float, numParams> moveEverything()
        {
            for (int i = 0; i < numParams; ++i)
            {
                const auto& spec = paramSpecs()[(size_t) i];
                const float moved = spec.kind == ParamSpec::continuous
                                        ? spec.min + 0.37f * (spec.max - spec.min)
                                        : (spec.defaultValue >= spec.max ? spec.defaultValue - 1.0f : spec.defaultValue + 1.0f);
                setPlain (*processor.params[i], moved);
            }
            settle();
            return processor.parameterSnapshot();
        }

        void settle()
        {
            processor.flushParameterWrites();
            processor.undoManager.clearUndoHistory();
        }

        OrvoVelunorProcessor::Shore shore (const char* name)
        {
            OrvoVelunorProcessor::Shore s;
            s.name = name;
            s.values = defaultValues();
            s.values[pid::size] = 900.0f;
            return s;
        }

        void storeShores (std::initializer_list<int> slots)
        {
            OrvoVelunorProcessor::ShoreArray shores;
            for (const int slot : slots)
                shores[(size_t) slot] = shore (slot == 1 ? "B" : "D");
            processor.setShores (shores);
        }

        int shoresPresent()
        {
            int n = 0;
            for (const auto& s : processor.shores)
                n += s.has_value() ? 1 : 0;
            return n;
        }
    };
}

//==============================================================================
TEST_F (ResetTest, EachGroupPutsBackExactlyItsModule)
{
    const char* groups[] = { "THREAD", "DROPS", "KEYS", "COLOR", "ECHO", "SPACE", "MIXER", "LFO" };
    const auto defaults = defaultValues();

    for (const auto* group : groups)
    {
        SCOPED_TRACE (group);
        const auto before = moveEverything();

        EXPECT_EQ (processor.applyReset ({ group }), juce::StringArray ({ group }));
        EXPECT_EQ (steps().size(), 1);
        EXPECT_EQ (lastStep(), juce::String ("RESET  ") + group);

        for (int i = 0; i < numParams; ++i)
        {
            const bool inGroup = moduleOf (i) == group;
            EXPECT_FLOAT_EQ (value (i), inGroup ? defaults[(size_t) i] : before[(size_t) i]) << paramSpecs()[(size_t) i].id;
        }

        // One undo brings every knob back.
        processor.undoManager.undo();
        processor.flushParameterWrites();
        for (int i = 0; i < numParams; ++i)
            EXPECT_NEAR (value (i), before[(size_t) i], 1.0e-4f * (1.0f + std::abs (before[(size_t) i]))) << paramSpecs()[(size_t) i].id;
    }
}

TEST_F (ResetTest, EverythingLeavesSourceMixLockVaivenAndTempo)
{
    const auto before = moveEverything();
    const juce::StringArray everything { "THREAD", "DROPS", "KEYS", "COLOR", "ECHO", "SPACE", "MIXER", "LFO", "SHORES" };

    // No shore stored: SHORES is not named.
    EXPECT_EQ (processor.applyReset (everything), juce::StringArray ({ "THREAD", "DROPS", "KEYS", "COLOR", "ECHO", "SPACE", "MIXER", "LFO" }));

    for (const int i : { pid::source, pid::mixLock, pid::vaivenOn, pid::vaivenPos, pid::vaivenRoute, pid::vaivenPadY, pid::tempo })
        EXPECT_FLOAT_EQ (value (i), before[(size_t) i]) << paramSpecs()[(size_t) i].id;
    EXPECT_FLOAT_EQ (value (pid::keysOn), 1.0f) << "KEYS goes back on";
    EXPECT_FLOAT_EQ (value (pid::freeze), 0.0f) << "ESCARCHA thaws";
    EXPECT_FLOAT_EQ (value (pid::thread3Level), 0.8f);
    EXPECT_FLOAT_EQ (value (pid::output), 0.0f);
}

TEST_F (ResetTest, ShoresAreEmptiedInTheSameStepAndComeBackWithUndo)
{
    storeShores ({ 1, 3 });

    // SHORES alone: the knobs stay, every shore goes.
    const auto knobs = processor.parameterSnapshot();
    EXPECT_EQ (processor.applyReset ({ "SHORES" }), juce::StringArray ({ "SHORES" }));
    EXPECT_EQ (lastStep(), "RESET  SHORES");
    EXPECT_EQ (shoresPresent(), 0);
    EXPECT_EQ (processor.parameterSnapshot(), knobs);

    processor.undoManager.undo();
    ASSERT_EQ (shoresPresent(), 2);
    EXPECT_EQ (processor.shores[1]->name, "B");
    EXPECT_EQ (processor.shores[3]->name, "D");
    EXPECT_FLOAT_EQ (processor.shores[3]->values[pid::size], 900.0f);

    processor.undoManager.redo();
    EXPECT_EQ (shoresPresent(), 0);
    processor.undoManager.undo();

    // With THREAD: knobs and shores in one step, undone together.
    const auto before = moveEverything();
    EXPECT_EQ (processor.applyReset ({ "THREAD", "SHORES" }), juce::StringArray ({ "THREAD", "SHORES" }));
    EXPECT_EQ (steps().size(), 1);
    EXPECT_EQ (lastStep(), "RESET  THREAD SHORES");
    EXPECT_EQ (shoresPresent(), 0);
    EXPECT_FLOAT_EQ (value (pid::size), 140.0f);

    processor.undoManager.undo();
    processor.flushParameterWrites();
    EXPECT_EQ (shoresPresent(), 2);
    EXPECT_NEAR (value (pid::size), before[pid::size], 0.01f);
}

TEST_F (ResetTest, NothingToResetMakesNoStep)
{
    // Everything at its defaults already, no shore stored.
    settle();
    for (const auto& groups : { juce::StringArray { "THREAD", "DROPS" }, juce::StringArray { "SHORES" },
                                juce::StringArray { "THREAD", "SHORES" }, juce::StringArray() })
    {
        EXPECT_TRUE (processor.applyReset (groups).isEmpty()) << groups.joinIntoString (" ");
        EXPECT_TRUE (steps().isEmpty());
    }

    // A later change that begins no step of its own (a host's automation) does not
    // land in a RESET step left open.
    setPlain (*processor.params[pid::size], 500.0f);
    processor.flushParameterWrites();
    EXPECT_EQ (steps().size(), 1);
    EXPECT_FALSE (lastStep().startsWith ("RESET"));

    // THREAD and SHORES with no shore stored and one THREAD knob moved: THREAD alone.
    EXPECT_EQ (processor.applyReset ({ "THREAD", "SHORES" }), juce::StringArray ({ "THREAD" }));
    EXPECT_EQ (lastStep(), "RESET  THREAD");
}
