// The pad engine: axis moves reaching their targets, corner blends, hold and spring-back,
// the drive's shapes and its lock to the song, state replacement and undo. The timer is
// called by hand with a clock the test steps.
#include "MessageLoop.h"
#include "TestKit.h"
#include "pad/PadEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <thread>

using orvo::pad::Engine;
using orvo::pad::PadTemplate;
using testkit::axes;
using testkit::corners;

namespace
{
    constexpr double twoPi = juce::MathConstants<double>::twoPi;

    /** Four plain targets "a".."d" (0..1, default 0.5) and the four pad axes. */
    struct PadEngineTest : ::testing::Test
    {
        testkit::BareProcessor processor;
        juce::UndoManager undo;
        juce::AudioProcessorValueTreeState apvts { processor, &undo, "ROOT", layout() };
        testkit::HostWatch gestures;
        double now = 1000.0;
        std::unique_ptr<Engine> engine;

        PadEngineTest()
        {
            processor.addListener (&gestures);
            engine = std::make_unique<Engine> (apvts, std::vector<juce::RangedAudioParameter*> { p ("a"), p ("b"), p ("c"), p ("d") },
                                               [] (int) { return juce::String ("M"); },
                                               std::vector<PadTemplate> { axes ("AXES", "a", "b", "c", "d") },
                                               juce::File(), true, "pad");
            engine->hiResMs = [this] { return now; };
            engine->millis = [this] { return (juce::uint32) now; };
        }

        ~PadEngineTest() override
        {
            engine.reset();
            processor.removeListener (&gestures);
        }

        static juce::NormalisableRange<float> continuous() { return { 0.0f, 1.0f }; }   // no snapping

        static juce::AudioProcessorValueTreeState::ParameterLayout layout()
        {
            juce::AudioProcessorValueTreeState::ParameterLayout l;
            for (auto id : { "a", "b", "c", "d" })
                l.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 1 }, id, continuous(), 0.5f));
            const std::pair<const char*, float> pad[] { { "padX", 0.5f }, { "padY", 0.5f }, { "padZ", 0.0f }, { "padW", 0.0f } };
            for (auto [id, def] : pad)
                l.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 1 }, id, continuous(), def));
            return l;
        }

        juce::RangedAudioParameter* p (const char* id) { return apvts.getParameter (id); }
        float value (const char* id) { return p (id)->getValue(); }
        void set (const char* id, float v) { p (id)->setValueNotifyingHost (v); }
        void tick (double ms = 16.0) { now += ms; engine->timerCallback(); }

        void startDrive (int shape, int rate, float size)
        {
            engine->setPadProperty ("shape", shape);
            engine->setPadProperty ("rate", rate);
            engine->setPadProperty ("size", (double) size);
            engine->setDriving (true);
        }

        /** The value the parameter tree holds for a parameter (what a saved song gets). */
        float treeValue (const char* id)
        {
            return (float) apvts.state.getChildWithProperty ("id", id).getProperty ("value");
        }
    };
}

//==============================================================================
TEST_F (PadEngineTest, ConstructionAppliesTheFirstTemplateWithoutUndo)
{
    const auto pad = apvts.state.getChildWithName ("PAD");
    ASSERT_TRUE (pad.isValid());
    EXPECT_EQ (pad["template"].toString(), "AXES");
    EXPECT_EQ (pad["t0"].toString(), "a");
    EXPECT_EQ (pad["t3"].toString(), "d");
    EXPECT_TRUE (engine->isOn());
    EXPECT_FALSE (engine->isDriving());
    EXPECT_FALSE (engine->isCorners());
    EXPECT_EQ (engine->getRate(), 2);
    EXPECT_FLOAT_EQ (engine->getSize(), 0.7f);
    EXPECT_FALSE (undo.canUndo());

    tick();
    apvts.copyState();
    EXPECT_FALSE (undo.canUndo());
}

TEST_F (PadEngineTest, AxesModeCopiesEachAxisOntoItsTargetAndClosesGesturesAfterTheMoves)
{
    set ("padX", 0.2f);
    tick();
    EXPECT_FLOAT_EQ (value ("a"), 0.2f);

    set ("padX", 0.8f);
    set ("padZ", 0.3f);
    tick();
    EXPECT_FLOAT_EQ (value ("a"), 0.8f);
    EXPECT_FLOAT_EQ (value ("c"), 0.3f);
    EXPECT_FLOAT_EQ (value ("b"), 0.5f);   // Y and W never moved
    EXPECT_FLOAT_EQ (value ("d"), 0.5f);

    EXPECT_TRUE (engine->gestureOpen);
    EXPECT_EQ (gestures.totalOpen(), 4);
    tick (300.0);
    EXPECT_TRUE (engine->gestureOpen);
    tick (150.0);   // more than 400 ms since the last move
    EXPECT_FALSE (engine->gestureOpen);
    EXPECT_EQ (gestures.totalOpen(), 0);
    EXPECT_FALSE (gestures.unbalanced);
}

TEST_F (PadEngineTest, CornersBlendTheirTargetsByTheDotsWeights)
{
    struct Case { const char* what; PadTemplate t; float base, x, y, expected; };
    const Case cases[] {
        { "W up at its own corner",    corners ("W", { "a", "", "", "" }, { false, false, false, false }), 0.5f, 0.0f, 1.0f, 1.0f },
        { "W up at the far corner",    corners ("W", { "a", "", "", "" }, { false, false, false, false }), 0.5f, 1.0f, 0.0f, 0.5f },
        { "W up at the centre",        corners ("W", { "a", "", "", "" }, { false, false, false, false }), 0.5f, 0.5f, 0.5f, 0.625f },
        { "Z down at its own corner",  corners ("Z", { "", "", "", "a" }, { false, false, false, true }),  0.6f, 1.0f, 0.0f, 0.0f },
        // Two corners on one parameter are blended into one write from the same base.
        { "up and down at the centre", corners ("2", { "a", "a", "", "" }, { false, true, false, false }), 0.2f, 0.5f, 0.5f,
          0.2f + 0.25f * (1.0f - 0.2f) + 0.25f * (0.0f - 0.2f) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        engine->applyTemplate (c.t, false);
        set ("a", c.base);
        set ("padX", 0.31f);   // opens the gestures with "a" at its base
        set ("padY", 0.29f);
        tick();
        set ("padX", c.x);
        set ("padY", c.y);
        tick();
        EXPECT_NEAR (value ("a"), c.expected, 1.0e-5f);

        tick (500.0);          // close the gestures before the next case
        ASSERT_FALSE (engine->gestureOpen);
    }
}

TEST_F (PadEngineTest, CornersModeIgnoresZAndWAndAnOffPadMovesNothing)
{
    engine->applyTemplate (corners ("W", { "a", "b", "c", "d" }, {}), false);
    const auto before = engine->changeCount;
    set ("padZ", 0.9f);
    set ("padW", 0.9f);
    tick();
    EXPECT_GT (engine->changeCount, before);
    EXPECT_FLOAT_EQ (value ("a"), 0.5f);
    EXPECT_FLOAT_EQ (value ("d"), 0.5f);

    engine->applyTemplate (axes ("AXES", "a", "b", "c", "d"), false);
    engine->setPadProperty ("on", false);
    engine->setDriving (true);
    const auto count = engine->changeCount;
    set ("padX", 0.1f);
    tick();
    tick (100.0);
    EXPECT_GT (engine->changeCount, count);
    EXPECT_FLOAT_EQ (value ("a"), 0.5f);
    EXPECT_FLOAT_EQ (value ("padY"), 0.5f);   // the drive stands still
    EXPECT_FALSE (engine->gestureOpen);
}

TEST_F (PadEngineTest, ReleaseSpringsBackUnlessHoldIsOn)
{
    for (const bool hold : { false, true })
    {
        SCOPED_TRACE (hold ? "HOLD" : "spring-back");
        engine->setPadProperty ("hold", hold);
        set ("padZ", 0.0f);
        for (auto id : { "padX", "padY" })
            set (id, 0.5f);
        tick();
        tick (500.0);
        for (auto id : { "a", "b", "c" })
            set (id, 0.5f);

        engine->beginTouch();
        set ("padX", 0.9f);
        set ("padY", 0.1f);
        set ("padZ", 0.7f);
        tick();
        EXPECT_FLOAT_EQ (value ("a"), 0.9f);
        EXPECT_FLOAT_EQ (value ("c"), 0.7f);

        engine->endTouch();
        tick();   // the returned dot must not be passed on again
        const float a = hold ? 0.9f : 0.5f, b = hold ? 0.1f : 0.5f;
        EXPECT_FLOAT_EQ (value ("a"), a);
        EXPECT_FLOAT_EQ (value ("b"), b);
        EXPECT_FLOAT_EQ (value ("c"), hold ? 0.7f : 0.5f);
        EXPECT_FLOAT_EQ (value ("padX"), a);
        EXPECT_FLOAT_EQ (value ("padY"), b);
        EXPECT_FLOAT_EQ (value ("padZ"), 0.7f);   // Z and W keep their values
        EXPECT_FALSE (engine->touching);
        EXPECT_EQ (gestures.totalOpen(), 0);
    }
    EXPECT_FALSE (gestures.unbalanced);
}

TEST_F (PadEngineTest, APanelGoingAwayMidTouchEndsEveryGesture)
{
    engine->beginTouch();
    engine->beginTouch();   // a stray second press opens nothing more
    set ("padX", 0.8f);
    tick();
    EXPECT_GT (gestures.totalOpen(), 0);

    engine->endAllGestures();
    EXPECT_FALSE (engine->touching);
    EXPECT_FALSE (engine->gestureOpen);
    EXPECT_EQ (gestures.totalOpen(), 0);
    EXPECT_FALSE (gestures.unbalanced);
    EXPECT_FLOAT_EQ (value ("a"), 0.8f);   // nothing springs back without a release
}

//==============================================================================
TEST_F (PadEngineTest, OffsetsFollowEachShape)
{
    struct Case { int shape; double phase; double x, y; };
    const Case cases[] {
        { Engine::circle,      0.25,  0.0,  1.0 },
        { Engine::figureEight, 0.125, std::sqrt (0.5), 0.5 },
        { Engine::sweep,       0.25,  1.0,  0.0 },
        { Engine::bounce,      0.0,  -1.0,  0.0 },
        { Engine::bounce,      0.25,  0.0,  0.5 },
        { Engine::square,      0.05, -1.0,  1.0 },   // glide from corner 3 to corner 0 complete
        { Engine::square,      0.025, -1.0, 0.0 },   // half way
        { Engine::square,      0.3,   1.0,  1.0 },
        { Engine::square,     -0.2,  -1.0, -1.0 },   // before song position 0
        { Engine::drift,       0.25,  0.0,  1.0 },   // drawn as a circle
        { 99,                  0.5,  -1.0,  0.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.shape) + " at " + juce::String (c.phase));
        const auto o = Engine::shapeOffset (c.shape, c.phase);
        EXPECT_NEAR (o.x, c.x, 1.0e-9);
        EXPECT_NEAR (o.y, c.y, 1.0e-9);
    }
}

TEST_F (PadEngineTest, FreeRunningCircleHasTheSizesRadiusAndTheRatesPeriod)
{
    engine->setTransport (120.0, 0.0, false);
    startDrive (Engine::circle, 2, 0.7f);   // one bar = 4 beats = 2 s at 120 BPM

    for (int i = 0; i <= 20; ++i)
    {
        tick (i == 0 ? 16.0 : 100.0);
        const auto phase = 0.05 * i;          // the first tick starts the clock
        SCOPED_TRACE (i);
        EXPECT_NEAR (value ("padX"), 0.5 + 0.35 * std::cos (twoPi * phase), 1.0e-5);
        EXPECT_NEAR (value ("padY"), 0.5 + 0.35 * std::sin (twoPi * phase), 1.0e-5);
    }

    // The dot's motion moves the targets a tick later.
    tick (0.0);
    EXPECT_NEAR (value ("a"), 0.85f, 1.0e-5f);

    // A stall (a window being dragged) advances by at most a quarter of a second.
    tick (10000.0);
    const auto phase = 0.25 * 2.0 / 4.0;
    EXPECT_NEAR (value ("padX"), 0.5 + 0.35 * std::cos (twoPi * phase), 1.0e-5);
}

TEST_F (PadEngineTest, PlayingHostLocksTheDriveToTheSongPosition)
{
    startDrive (Engine::circle, 2, 0.7f);

    engine->setTransport (120.0, 3.0, true);   // three beats into a four-beat turn
    tick();
    EXPECT_NEAR (value ("padX"), 0.5f, 1.0e-5f);
    EXPECT_NEAR (value ("padY"), 0.15f, 1.0e-5f);

    engine->setTransport (120.0, 1.0, true);   // jumping the song jumps the dot
    tick (2000.0);
    EXPECT_NEAR (value ("padX"), 0.5f, 1.0e-5f);
    EXPECT_NEAR (value ("padY"), 0.85f, 1.0e-5f);

    engine->setPadProperty ("rate", 0);        // one beat per turn
    engine->setTransport (60.0, 4.5, true);
    tick();
    EXPECT_NEAR (value ("padX"), 0.15f, 1.0e-5f);

    // Values a host must never hand over are replaced before the drive sees them.
    engine->setTransport (std::nan (""), std::numeric_limits<double>::infinity(), true);
    EXPECT_DOUBLE_EQ (engine->hostBpm.load(), 120.0);
    EXPECT_DOUBLE_EQ (engine->hostPpq.load(), 0.0);
    engine->setTransport (0.5, 0.0, false);
    EXPECT_DOUBLE_EQ (engine->hostBpm.load(), 120.0);
}

TEST_F (PadEngineTest, DriftGlidesFromTheCentreAndOnFromEachEnd)
{
    engine->random.setSeed (7);
    set ("padX", 0.9f);
    set ("padY", 0.1f);
    tick (500.0);
    engine->setTransport (120.0, 0.0, false);
    startDrive (Engine::drift, 2, 1.0f);   // reach 0.5 around (0.9, 0.1): points get clamped

    tick (0.0);
    EXPECT_FLOAT_EQ (value ("padX"), 0.9f);   // the first glide leaves from the centre
    EXPECT_FLOAT_EQ (value ("padY"), 0.1f);
    EXPECT_EQ (engine->driftFrom, juce::Point<float> (0.9f, 0.1f));

    auto step = engine->driftStep;
    auto lastTo = engine->driftTo;
    int steps = 0;
    for (int i = 0; i < 195; ++i)
    {
        tick (50.0);   // a tenth of a step per tick
        const auto x = value ("padX"), y = value ("padY");
        ASSERT_TRUE (x >= 0.0f && x <= 1.0f && y >= 0.0f && y <= 1.0f);
        if (engine->driftStep != step)
        {
            ++steps;
            EXPECT_EQ (engine->driftFrom, lastTo);
            step = engine->driftStep;
        }
        lastTo = engine->driftTo;
    }
    EXPECT_EQ (steps, 19);
}

TEST_F (PadEngineTest, DriftStartingInACountInStillPicksItsFirstGlide)
{
    engine->random.setSeed (3);
    startDrive (Engine::drift, 2, 0.7f);

    // Half a beat before song position 0 is step -1 of the four-beat turn.
    engine->setTransport (120.0, -0.5, true);
    tick();
    const auto x = value ("padX"), y = value ("padY");
    EXPECT_LE (std::abs (x - 0.5f), 0.35f + 1.0e-5f);
    EXPECT_LE (std::abs (y - 0.5f), 0.35f + 1.0e-5f);
    EXPECT_EQ (engine->driftFrom, juce::Point<float> (0.5f, 0.5f));

    const auto firstTo = engine->driftTo;
    engine->setTransport (120.0, 0.25, true);
    tick();
    EXPECT_EQ (engine->driftFrom, firstTo);
}

TEST_F (PadEngineTest, DamagedSizeFallsBackOrIsHeldInRange)
{
    struct Case { juce::var stored; float expected; };
    const Case cases[] {
        { std::nan (""), 0.7f },
        { std::numeric_limits<double>::infinity(), 0.7f },
        { "not a number", 0.1f },
        { 5.0, 1.0f },
        { -3.0, 0.1f },
        { 0.4, 0.4f },
    };

    engine->setTransport (120.0, 0.0, false);
    startDrive (Engine::circle, 0, 0.7f);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (&c - cases);   // the framework's text of a NaN converts it to an int
        engine->padState().setProperty ("size", c.stored, nullptr);
        EXPECT_FLOAT_EQ (engine->getSize(), c.expected);
        tick (37.0);
        const auto x = value ("padX");
        EXPECT_TRUE (std::isfinite (x) && x >= 0.0f && x <= 1.0f);
    }
}

TEST_F (PadEngineTest, DamagedSettingsAreReadAsTheNumbersTheyWrite)
{
    // Users hold shape and rate to their lists; what reaches them must be the number the
    // text writes, not one wrapped around the range of whole numbers.
    struct Case { juce::var stored; int shape; int rate; bool flag; };
    const Case cases[] {
        { "4294967297", Engine::numShapes - 1, Engine::numRates - 1, true },
        { "-4294967296", 0, 0, true },
        { "99999999999999999999", Engine::numShapes - 1, Engine::numRates - 1, true },
        { "2.7", 2, 2, true },
        { "nan", 0, 2, false },          // not a number: the setting's default
        { "-inf", 0, 2, false },
        { "some text", 0, 0, false },    // text reads as 0, as the framework reads it
        { " yes", 0, 0, true },
        { 3, 3, 3, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.stored.toString());
        auto pad = engine->padState();
        for (const char* name : { "shape", "rate", "hold", "d0" })
            pad.setProperty (name, c.stored, nullptr);

        EXPECT_EQ (juce::jlimit (0, Engine::numShapes - 1, engine->getShape()), c.shape);
        EXPECT_EQ (juce::jlimit (0, Engine::numRates - 1, engine->getRate()), c.rate);
        EXPECT_EQ (engine->isHold(), c.flag);
        EXPECT_EQ (engine->cornerPullsDown (0), c.flag);
    }
}

//==============================================================================
TEST_F (PadEngineTest, TheTimerRunsOnlyWhileThereIsWork)
{
    // Every tick is a message for the host's loop to deliver: an idle pad posts none.
    EXPECT_FALSE (engine->isTimerRunning());
    tick();
    EXPECT_FALSE (engine->isTimerRunning());

    // An axis moved on the message thread starts the ticks at once. The gestures it
    // opened keep them at 16 ms until they time out, so the next move of automation
    // lands a tick later, not at the timeout.
    set ("padX", 0.2f);
    EXPECT_EQ (engine->getTimerInterval(), Engine::tickMs);
    tick();
    EXPECT_FLOAT_EQ (value ("a"), 0.2f);
    EXPECT_EQ (engine->getTimerInterval(), Engine::tickMs);
    tick (300.0);
    EXPECT_EQ (engine->getTimerInterval(), Engine::tickMs);
    set ("padX", 0.3f);
    EXPECT_EQ (engine->getTimerInterval(), Engine::tickMs);
    tick();
    EXPECT_FLOAT_EQ (value ("a"), 0.3f);
    tick (300.0);
    EXPECT_TRUE (engine->isTimerRunning());
    tick (150.0);
    EXPECT_FALSE (engine->gestureOpen);
    EXPECT_FALSE (engine->isTimerRunning());

    // A touch keeps them going until it ends.
    engine->beginTouch();
    EXPECT_TRUE (engine->isTimerRunning());
    tick (1000.0);
    EXPECT_TRUE (engine->isTimerRunning());
    engine->endTouch();
    tick();
    EXPECT_FALSE (engine->isTimerRunning());

    // A move on another thread (the audio thread, under automation or MIDI) may not
    // start a timer: it rings, and the message loop wakes the pad, which moves the
    // target at once and ticks on.
    std::thread ([this] { set ("padY", 0.7f); }).join();
    EXPECT_FALSE (engine->isTimerRunning());
    EXPECT_TRUE (testkit::pumpUntil ([this] { return std::abs (value ("b") - 0.7f) <= 1.0e-6f; }));
    EXPECT_FLOAT_EQ (value ("b"), 0.7f);
    EXPECT_TRUE (engine->isTimerRunning());
    tick (500.0);
    EXPECT_FALSE (engine->isTimerRunning());
    testkit::pumpMessages (50);
    EXPECT_FALSE (engine->isTimerRunning());

    // A state replaced on the message thread wakes it too.
    apvts.replaceState (apvts.copyState());
    EXPECT_TRUE (engine->isTimerRunning());
    tick();
    EXPECT_FALSE (engine->isTimerRunning());
}

TEST_F (PadEngineTest, TheDriveRunsTheTimerAndStartsItsClockAfreshAfterASleep)
{
    engine->setTransport (120.0, 0.0, false);

    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE (round);
        set ("padX", 0.5f);
        set ("padY", 0.5f);
        tick (500.0);
        tick (500.0);
        ASSERT_FALSE (engine->isTimerRunning());
        now += 60000.0;   // a long sleep

        // The first tick after the wake starts the clock: the dot leaves from phase 0
        // instead of jumping by the longest step the clock allows.
        startDrive (Engine::circle, 2, 0.7f);
        EXPECT_TRUE (engine->isTimerRunning());
        tick();
        EXPECT_NEAR (value ("padX"), 0.85f, 1.0e-6f);
        EXPECT_NEAR (value ("padY"), 0.5f, 1.0e-6f);

        for (int i = 0; i < 10; ++i)
            tick (100.0);
        EXPECT_TRUE (engine->isTimerRunning());

        engine->setDriving (false);
        tick();
        tick (500.0);
        EXPECT_FALSE (engine->isTimerRunning());
    }
}

//==============================================================================
TEST_F (PadEngineTest, DriveMotionStaysOutOfTheUndoHistory)
{
    const auto runDrive = [this]
    {
        for (int i = 0; i < 30; ++i)
        {
            tick (50.0);
            if (i % 5 == 0)
                apvts.copyState();   // the tree takes parameter values over, as its own timer would
        }
        apvts.copyState();
    };

    undo.beginNewTransaction ("DRIVE");
    startDrive (Engine::circle, 2, 0.7f);

    undo.beginNewTransaction ("STEP");
    set ("d", 0.9f);
    apvts.copyState();
    const auto stepActions = undo.getNumActionsInCurrentTransaction();

    runDrive();
    EXPECT_NE (value ("padX"), 0.5f);
    EXPECT_NE (value ("a"), 0.5f);
    EXPECT_EQ (undo.getNumActionsInCurrentTransaction(), stepActions);   // nothing joined the user's step
    EXPECT_EQ (undo.getUndoDescriptions(), (juce::StringArray { "STEP", "DRIVE" }));

    ASSERT_TRUE (undo.undo());
    runDrive();
    EXPECT_FLOAT_EQ (value ("d"), 0.5f);
    EXPECT_EQ (undo.getRedoDescriptions(), juce::StringArray { "STEP" });
    EXPECT_EQ (undo.getUndoDescriptions(), juce::StringArray { "DRIVE" });

    // The saved song still follows the dot and its targets.
    EXPECT_FLOAT_EQ (treeValue ("padX"), value ("padX"));
    EXPECT_FLOAT_EQ (treeValue ("a"), value ("a"));
}

TEST_F (PadEngineTest, ATouchJoinsTheStepTheEditorBegan)
{
    engine->setPadProperty ("hold", true);
    undo.beginNewTransaction ("TOUCH");
    engine->beginTouch();
    set ("padX", 0.9f);
    tick();
    engine->endTouch();
    apvts.copyState();
    ASSERT_EQ (value ("a"), 0.9f);

    ASSERT_TRUE (undo.canUndo());
    undo.undo();
    EXPECT_FLOAT_EQ (value ("a"), 0.5f);
    EXPECT_FLOAT_EQ (value ("padX"), 0.5f);
}

TEST_F (PadEngineTest, TemplatesApplyUndoablyOrNot)
{
    const auto cornersTemplate = corners ("CORNERS", { "a", "b", "", "d" }, { true, false, false, false });

    engine->applyTemplate (cornersTemplate, false);
    EXPECT_TRUE (engine->isCorners());
    EXPECT_FALSE (undo.canUndo());

    engine->applyTemplate (axes ("AXES", "a", "b", "c", "d"), false);
    undo.beginNewTransaction ("TEMPLATE");
    engine->applyTemplate (cornersTemplate, true);
    EXPECT_TRUE (engine->isCorners());
    EXPECT_EQ (engine->currentTemplateName(), "CORNERS");
    EXPECT_EQ (engine->cornerTarget (1), 1);
    EXPECT_EQ (engine->cornerTarget (2), -1);
    EXPECT_EQ (engine->activeTarget (3), 3);
    EXPECT_TRUE (engine->cornerPullsDown (0));

    ASSERT_TRUE (undo.undo());
    EXPECT_FALSE (engine->isCorners());
    EXPECT_EQ (engine->currentTemplateName(), "AXES");
    EXPECT_EQ (engine->activeTarget (2), 2);
    EXPECT_FALSE (engine->cornerPullsDown (0));
}

TEST_F (PadEngineTest, AReplacedStateKeepsItsPadSettingsOrGetsTheDefault)
{
    // An open gesture from before the replacement ends, and the restored axes are not
    // passed on to the restored targets.
    engine->applyTemplate (corners ("KEPT", { "b", "", "", "" }, {}), false);
    auto withPad = apvts.copyState();
    withPad.getChildWithProperty ("id", "padX").setProperty ("value", 0.9f, nullptr);
    withPad.getChildWithProperty ("id", "a").setProperty ("value", 0.3f, nullptr);
    engine->applyTemplate (axes ("AXES", "a", "b", "c", "d"), false);

    set ("padX", 0.2f);
    tick();
    ASSERT_TRUE (engine->gestureOpen);

    apvts.replaceState (withPad);
    tick();
    EXPECT_EQ (engine->currentTemplateName(), "KEPT");
    EXPECT_TRUE (engine->isCorners());
    EXPECT_FLOAT_EQ (value ("a"), 0.3f);
    EXPECT_FLOAT_EQ (value ("padX"), 0.9f);
    EXPECT_FALSE (engine->gestureOpen);
    EXPECT_EQ (gestures.totalOpen(), 0);

    auto withoutPad = apvts.copyState();
    withoutPad.removeChild (withoutPad.getChildWithName ("PAD"), nullptr);
    apvts.replaceState (withoutPad);
    tick();
    EXPECT_EQ (engine->currentTemplateName(), "AXES");
    EXPECT_FALSE (engine->isCorners());
    EXPECT_TRUE (engine->isOn());
    EXPECT_FALSE (undo.canUndo());
}
