// VAIVÉN KEEP: the blend heard at the ferry's or the puck's place becomes the knobs, as
// one undo step, and the VAIVÉN controls themselves never move.

#include "EditorTestKit.h"
#include "TestAccess.h"
#include "TestKit.h"
#include "editor/OrvoVelunorEditor.h"
#include "processor/StepNames.h"

using namespace orvo::velunor;

namespace
{
struct VaivenKeepTest : ::testing::Test
{
    VaivenKeepTest()
    {
        set (pid::vaivenOn, 1.0f);
        set (pid::position, 0.2f);
        set (pid::pitch, 0.0f);
        set (pid::size, 100.0f);
        set (pid::shape, 0.0f);
        set (pid::colorOn, 0.0f);
        set (pid::mix, 0.5f);
        set (pid::vaivenPos, 0.3f);
    }

    /** A knob moved and recorded, as the editor's timer records a move from elsewhere. */
    void set (int index, float plain)
    {
        testkit::setPlain (*processor.params[index], plain);
        processor.flushParameterWrites();
    }
    float plain (int index) const { return testkit::plainOf (*processor.params[index]); }

    /** A shore that differs from the knobs in a continuous value on a straight travel
        (POSITION, PITCH), one on a skewed travel (SIZE), a choice, a switch, and in
        values VAIVÉN never moves (MIX, VAIVÉN POSITION, ROUTE). */
    OrvoVelunorProcessor::Shore shore (float position, float pitch)
    {
        OrvoVelunorProcessor::Shore s;
        s.name = "FAR";
        const auto knobs = processor.parameterSnapshot();
        std::copy (knobs.begin(), knobs.end(), s.values.begin());
        s.values[(size_t) pid::position] = position;
        s.values[(size_t) pid::pitch] = pitch;
        s.values[(size_t) pid::size] = 1000.0f;
        s.values[(size_t) pid::shape] = 2.0f;
        s.values[(size_t) pid::colorOn] = 1.0f;
        s.values[(size_t) pid::mix] = 1.0f;
        s.values[(size_t) pid::vaivenPos] = 1.0f;
        s.values[(size_t) pid::vaivenRoute] = 6.0f;
        return s;
    }

    /** Stores a shore made by shore() in slot 1..7 (B..H), the others as they are. */
    void store (int slot, float position, float pitch)
    {
        auto shores = processor.shores;
        shores[(size_t) slot] = shore (position, pitch);
        processor.setShores (shores);
    }

    /** SIZE part way from the knob's 100 ms to the shore's 1000 ms along its own travel. */
    float sizeAt (float t) const
    {
        const auto& p = *processor.params[pid::size];
        return p.convertFrom0to1 (p.convertTo0to1 (100.0f) + (p.convertTo0to1 (1000.0f) - p.convertTo0to1 (100.0f)) * t);
    }

    /** Presses KEEP through its own click handler, as a click on the key does. */
    void keep()
    {
        testkit::openEditor (processor, [] (juce::AudioProcessorEditor& editor)
        {
            auto* key = editorkit::buttonWithText (editor, "KEEP");
            ASSERT_NE (key, nullptr);
            key->onClick();
        });
    }

    int steps() const { return processor.undoManager.getUndoDescriptions().size(); }

    OrvoVelunorProcessor processor;
};
} // namespace

TEST_F (VaivenKeepTest, OnTheLineTheKnobsBecomeTheBlendAtTheHeardFerry)
{
    store (1, 0.6f, 12.0f);
    set (pid::vaivenRoute, 0.0f);   // 2 SHORES: A, B

    const struct { float ferry; float position, pitch, size, shape, color; } cases[] = {
        { 0.0f, 0.2f, 0.0f, 100.0f, 0.0f, 0.0f },       // resting on A: nothing moves
        { 0.25f, 0.3f, 3.0f, sizeAt (0.25f), 0.0f, 0.0f },
        { 0.5f, 0.4f, 6.0f, sizeAt (0.5f), 2.0f, 1.0f }, // halfway: choices and switches take B
        { 1.0f, 0.6f, 12.0f, 1000.0f, 2.0f, 1.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.ferry);
        processor.shownFerry = c.ferry;
        const auto inside = TestAccess::of (processor);
        inside.hasPreRoll = inside.atPreRoll = true;
        const int before = steps();
        keep();

        EXPECT_NEAR (plain (pid::position), c.position, 1.0e-5f);
        EXPECT_NEAR (plain (pid::pitch), c.pitch, 1.0e-4f);
        EXPECT_NEAR (plain (pid::size), c.size, 0.01f);
        EXPECT_EQ (plain (pid::shape), c.shape);
        EXPECT_EQ (plain (pid::colorOn), c.color);
        EXPECT_FALSE (processor.holdsPreRoll());
        EXPECT_FALSE (processor.isAtPreRoll());

        // Never moved: the mixer, the ferry's own knob, the route.
        EXPECT_FLOAT_EQ (plain (pid::mix), 0.5f);
        EXPECT_FLOAT_EQ (plain (pid::vaivenPos), 0.3f);
        EXPECT_EQ (plain (pid::vaivenRoute), 0.0f);
        EXPECT_EQ (plain (pid::vaivenOn), 1.0f);

        if (c.ferry > 0.0f)
        {
            ASSERT_EQ (steps(), before + 1);
            EXPECT_EQ (stepDisplayName (processor.undoManager.getUndoDescriptions()[0]),
                       paramSpecs()[(size_t) pid::vaivenOn].name + "  KEEP");
            processor.undoManager.undo();
            EXPECT_FLOAT_EQ (plain (pid::position), 0.2f);
            EXPECT_EQ (plain (pid::shape), 0.0f);
        }
        else
        {
            EXPECT_EQ (steps(), before);
        }
    }
}

TEST_F (VaivenKeepTest, AStopOfTheRouteWithNoShoreIsTheKnobs)
{
    // Route of 3: A, B (empty), C. Between B and C the blend runs from the knobs to C.
    store (2, 1.0f, 24.0f);
    set (pid::vaivenRoute, 1.0f);
    processor.shownFerry = 0.75f;

    keep();
    EXPECT_NEAR (plain (pid::position), 0.6f, 1.0e-5f);
    EXPECT_NEAR (plain (pid::pitch), 12.0f, 1.0e-4f);

    // With no shore stored at all nothing changes, yet RANDOM's way back is gone.
    processor.setShores ({});
    const auto inside = TestAccess::of (processor);
    inside.hasPreRoll = inside.atPreRoll = true;
    const int before = steps();
    keep();
    EXPECT_EQ (steps(), before);
    EXPECT_FALSE (processor.holdsPreRoll());
    EXPECT_FALSE (processor.isAtPreRoll());
}

TEST_F (VaivenKeepTest, OnTheSquareTheCornersBlendAtTheHeardPuck)
{
    store (1, 0.6f, 12.0f);   // X
    store (2, 0.6f, 12.0f);   // Y
    store (3, 1.0f, 24.0f);   // Z
    set (pid::vaivenPad, 1.0f);
    set (pid::vaivenPadX, 0.1f);

    // The centre: equal weights; choices and switches take W, the knobs.
    processor.shownPuckX = 0.5f;
    processor.shownPuckY = 0.5f;
    keep();
    EXPECT_NEAR (plain (pid::position), (0.2f + 0.6f + 0.6f + 1.0f) / 4.0f, 1.0e-5f);
    EXPECT_NEAR (plain (pid::pitch), 12.0f, 1.0e-4f);
    EXPECT_EQ (plain (pid::shape), 0.0f);
    EXPECT_EQ (plain (pid::colorOn), 0.0f);
    EXPECT_FLOAT_EQ (plain (pid::vaivenPadX), 0.1f);

    // Nearer Z: Z's choices.
    processor.undoManager.undo();
    processor.shownPuckX = 0.9f;
    processor.shownPuckY = 0.8f;
    keep();
    EXPECT_EQ (plain (pid::shape), 2.0f);
    EXPECT_NEAR (plain (pid::position), 0.02f * 0.2f + 0.18f * 0.6f + 0.08f * 0.6f + 0.72f * 1.0f, 1.0e-5f);
}

TEST_F (VaivenKeepTest, WithVaivenOffThereIsNothingToKeep)
{
    store (1, 0.6f, 12.0f);
    set (pid::vaivenOn, 0.0f);
    processor.shownFerry = 1.0f;
    TestAccess::of (processor).hasPreRoll = true;
    const int before = steps();

    keep();
    EXPECT_EQ (steps(), before);
    EXPECT_FLOAT_EQ (plain (pid::position), 0.2f);
    EXPECT_TRUE (processor.holdsPreRoll());
}
