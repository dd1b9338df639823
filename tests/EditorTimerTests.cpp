// The editor's 33 ms timer: the hint rules and the message's life as plain functions,
// then what a tick does to the editor: heard marks, the preset label, the MIDI key and
// the thread view's copy of the engine.

#include "EditorPartsKit.h"
#include "EditorTestKit.h"
#include "TestKit.h"
#include "editor/OrvoVelunorEditor.h"
#include "editor/StatusLines.h"
#include "params/ParamTable.h"

using namespace orvo::velunor;

namespace
{
using editorkit::timerOf;

/** The inputs of a quiet, playing plug-in: SAMPLE, sound heard, keys off but sounding. */
HintInputs playing()
{
    // A state in which statusHint() has nothing to say. With keysOn at 0 the hint for a missing
    // voice stays away, and sounding holds back the one for a stopped song, so a case sees just
    // the hint that its own change brings out.
    HintInputs in;
    in.values = defaultValues();
    in.values[pid::keysOn] = 0.0f;
    in.inputHeard = true;
    in.sounding = true;
    return in;
}

/** Makes the engine's heard values fresh and equal to the parameters, bar one. */
void hear (OrvoVelunorProcessor& processor, int index, float heard)
{
    // The settings are read at the moment of the call, so a test that changes a parameter has to
    // do so before it calls hear(), or that parameter too would differ from its heard value.
    for (int i = 0; i < numParams; ++i)
        processor.heardValues[i] = processor.rawValues[i]->load();
    // Has to follow the loop, which writes this index as well and would put the setting back over
    // the odd value.
    processor.heardValues[index] = heard;
    // The age of this stamp decides whether the heard values count. A tick that follows at once
    // finds them fresh; the tests below set the stamp back by 400 or 1000 ms to make them stale.
    processor.heartbeat = juce::Time::getMillisecondCounter();
}
} // namespace

//==============================================================================
TEST (EditorTimer, HintRulesInOrder)
{
    // The accented letter is spelled as its two UTF-8 bytes, which fromUTF8() decodes. The second
    // escape ends at the N because N is no hex digit; a letter from A to F in that place would be
    // read as part of the escape.
    const auto vaivenHint = juce::String::fromUTF8 ("VAIV\xc3\x89N ON, NO SHORES YET  |  CLICK B TO TAKE A PRESET");
    // Cases that break several rules at once pin down which hint wins. The live case also has MIX
    // at 0 and KEYS on, yet expects the source line; MIX 0.005 with freezeFade at 1 expects the
    // MIX line, so MIX comes before the frost and need not be exactly 0.
    const struct
    {
        const char* what;
        // In the thread cases threadMissing and the THREAD value both count from 0, and halves
        // round to the even number. 2.5 becomes 2, the slot marked missing, and gives the hint;
        // 3.5 becomes 4, which is not marked, and gives none. Rounding halves upwards would pick
        // slot 3 and lose the first hint.
        std::function<void (HintInputs&)> set;
        // An empty string means that no hint is expected.
        juce::String hint;
    } cases[] = {
        { "nothing wrong", [] (HintInputs&) {}, {} },
        { "live, nothing heard, beats MIX 0 and KEYS",
          [] (HintInputs& in) { in.values[pid::source] = 1.0f; in.inputHeard = false; in.values[pid::mix] = 0.0f; in.values[pid::keysOn] = 1.0f; },
          "LIVE, NO SOUND IN YET  |  PUT VELUNOR ON A TRACK THAT PLAYS, OR SOURCE: SAMPLE" },
        { "live and heard goes on to MIX", [] (HintInputs& in) { in.values[pid::source] = 1.0f; in.values[pid::mix] = 0.0f; },
          "MIX 0, DRY OFF  |  NOTHING IS HEARD" },
        { "missing thread 3 (THREAD 2.5 rounds to 2)",
          [] (HintInputs& in) { in.threadMissing[2] = true; in.values[pid::thread] = 2.5f; },
          "THIS THREAD IS MISSING  |  CLICK ITS NAME > FIND IT AGAIN" },
        { "missing thread 4 is not the current one (THREAD 3.5 rounds to 4)",
          [] (HintInputs& in) { in.threadMissing[2] = true; in.values[pid::thread] = 3.5f; }, {} },
        { "MIX 0 with DRY, even frozen",
          [] (HintInputs& in) { in.values[pid::mix] = 0.005f; in.values[pid::dryOn] = 1.0f; in.freezeFade = 1.0f; },
          "MIX 0  |  ONLY THE DRY IS HEARD" },
        { "KEYS on, no voice", [] (HintInputs& in) { in.values[pid::keysOn] = 1.0f; },
          "KEYS ON  |  PLAY A NOTE (OR TURN KEYS OFF: THE DEW FORMS ON ITS OWN)" },
        { "KEYS on with a voice goes on", [] (HintInputs& in) { in.values[pid::keysOn] = 1.0f; in.soundingVoices = 2; in.freezeFade = 0.6f; },
          "ESCARCHA  |  THE THREAD IS FROZEN; PRESS IT (OR ESC) TO THAW" },
        { "KEYS off, song stopped", [] (HintInputs& in) { in.sounding = false; },
          "KEYS OFF  |  THE DEW FORMS WHILE THE SONG PLAYS" },
        { "never in the application", [] (HintInputs& in) { in.sounding = false; in.standalone = true; }, {} },
        { "VAIVEN without shores", [] (HintInputs& in) { in.values[pid::vaivenOn] = 1.0f; }, vaivenHint },
        { "VAIVEN with a shore", [] (HintInputs& in) { in.values[pid::vaivenOn] = 1.0f; in.anyShore = true; }, {} },
        { "LFO 1 and 3 on COLOR targets: LFO 1 named",
          [] (HintInputs& in) {
              // Both LFOs aim at a module that is off, so both would earn the hint; the lower LFO
              // number is the one named.
              in.values[pid::lfoOn (0)] = 1.0f; in.values[pid::lfoTarget (0)] = 11.0f;   // TONE
              in.values[pid::lfoOn (2)] = 1.0f; in.values[pid::lfoTarget (2)] = 13.0f;   // DRIVE
          },
          "LFO 1 MOVES TONE  |  COLOR IS OFF, SO NOTHING IS HEARD" },
        { "ECHO FEEDBACK is named by its own NAME, choice truncated",
          [] (HintInputs& in) { in.values[pid::lfoOn (1)] = 1.0f; in.values[pid::lfoTarget (1)] = 15.9f; },
          "LFO 2 MOVES FEEDBACK  |  ECHO IS OFF, SO NOTHING IS HEARD" },
        { "an LFO on WIDTH never hints", [] (HintInputs& in) { in.values[pid::lfoOn (0)] = 1.0f; in.values[pid::lfoTarget (0)] = 20.0f; }, {} },
        { "an LFO on SPACE SIZE with SPACE on", [] (HintInputs& in) { in.values[pid::lfoOn (0)] = 1.0f; in.values[pid::lfoTarget (0)] = 17.0f; }, {} },
    };

    for (const auto& c : cases)
    {
        // A fresh state for each case, so that the changes of one never reach the next.
        auto in = playing();
        c.set (in);
        EXPECT_EQ (statusHint (in), c.hint) << c.what;
    }
}

TEST (EditorTimer, MessagesExpireAfterFiveSecondsUnlessALearnWaits)
{
    // The age is now minus setAt in unsigned 32-bit arithmetic, and it must exceed 5000 ms: 6000 -
    // 1000 is still kept, 6001 - 1000 is not. Across the wrap, 0xfffff000 lies 4096 before zero,
    // so now = 5000 gives 9096 and expires, while now = 100 gives 4196 and stays. An empty message
    // never counts as expired, however old.
    const struct { const char* text; juce::uint32 setAt, now; bool learn, expired; } cases[] = {
        { "HELLO", 1000, 6000, false, false },
        { "HELLO", 1000, 6001, false, true },
        { "HELLO", 1000, 60000, true, false },
        { "", 1000, 60000, false, false },
        { "HELLO", 0xfffff000u, 5000, false, true },     // the counter wrapped meanwhile
        { "HELLO", 0xfffff000u, 100, false, false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (messageExpired (c.text, c.setAt, c.now, c.learn), c.expired) << c.setAt << " " << c.now;
}

//==============================================================================
TEST (EditorTimer, KnobsShowWhatIsHeardWhileTheEngineIsFresh)
{
    OrvoVelunorProcessor processor;
    testkit::openEditor (processor, [&] (juce::AudioProcessorEditor& editor)
    {
        auto* tone = editorkit::controlOf<juce::Slider> (editor, pid::tone);
        ASSERT_NE (tone, nullptr);
        // Read anew at each call, since a tick can set the property or remove it. A void value
        // means the control carries no mark.
        const auto mark = [&] { return tone->getProperties()["heard"]; };

        hear (processor, pid::tone, 2000.0f);
        // The tick is called by hand, so the test neither waits for the timer nor depends on when
        // it fires.
        timerOf (editor).timerCallback();
        // The mark is a position from 0 to 1 and not the plain value, so 2000 goes through the
        // parameter's own range before it is compared.
        EXPECT_NEAR ((double) mark(), processor.params[pid::tone]->convertTo0to1 (2000.0f), 1.0e-6);

        // Within a hair of the setting: no mark.
        hear (processor, pid::tone, 9005.0f);
        timerOf (editor).timerCallback();
        // The tick has to remove the mark left by the one before, not just leave off setting a new
        // one.
        EXPECT_TRUE (mark().isVoid());

        // Stale engine values show nothing.
        hear (processor, pid::tone, 2000.0f);
        // Comes after hear(), which would stamp the present again. The heard 2000 still differs
        // from the setting, so only its age can make the mark go.
        processor.heartbeat = juce::Time::getMillisecondCounter() - 400;
        timerOf (editor).timerCallback();
        EXPECT_TRUE (mark().isVoid());
    });
}

TEST (EditorTimer, KeysAndBoxesShowWhatIsHeard)
{
    OrvoVelunorProcessor processor;
    testkit::openEditor (processor, [&] (juce::AudioProcessorEditor& editor)
    {
        auto* color = editorkit::controlOf<juce::Button> (editor, pid::colorOn);
        auto* shape = editorkit::controlOf<juce::ComboBox> (editor, pid::shape);
        ASSERT_TRUE (color != nullptr && shape != nullptr);
        const auto keyMark = [&] { return color->getProperties()["heard"]; };

        hear (processor, pid::colorOn, 1.0f);
        timerOf (editor).timerCallback();
        EXPECT_TRUE (keyMark().isBool() && (bool) keyMark());

        // The setting and the heard state both flip: the mark stays, with the new state.
        testkit::setPlain (*processor.params[pid::colorOn], 1.0f);
        hear (processor, pid::colorOn, 0.0f);
        timerOf (editor).timerCallback();
        // isBool() is asked as well because a void value also converts to false: without it, a
        // missing mark would pass for one that says "heard off".
        EXPECT_TRUE (keyMark().isBool() && ! (bool) keyMark());

        hear (processor, pid::colorOn, 1.0f);
        timerOf (editor).timerCallback();
        // Setting and heard state are both on now, so there is no difference left to mark.
        EXPECT_TRUE (keyMark().isVoid());

        // A box shows the heard choice in its label, and its own again once stale.
        hear (processor, pid::shape, 3.0f);
        timerOf (editor).timerCallback();
        EXPECT_EQ (shape->getText(), "GLASS");
        EXPECT_TRUE ((bool) shape->getProperties()["heard"]);
        // Only the label follows the heard choice. The parameter must keep its own value, or
        // looking at the editor would change the sound.
        EXPECT_FLOAT_EQ (processor.rawValues[pid::shape]->load(), 0.0f);

        processor.heartbeat = juce::Time::getMillisecondCounter() - 1000;
        timerOf (editor).timerCallback();
        EXPECT_EQ (shape->getText(), "SOFT");
        // A removed property converts to false just as a stored false does, so either way of
        // clearing the mark passes.
        EXPECT_FALSE ((bool) shape->getProperties()["heard"]);
    });
}

TEST (EditorTimer, FollowsThePresetLabelTheLearnAndTheEngine)
{
    OrvoVelunorProcessor processor;
    testkit::openEditor (processor, [&] (juce::AudioProcessorEditor& editor)
    {
        auto* threads = editorkit::childOfType<ui::ThreadView> (editor);
        ASSERT_NE (threads, nullptr);

        processor.presetName = "DEW AT NOON";
        processor.midiMap->learnTarget = 4;
        editorkit::writeDisplay (processor, [] (GrainEngine::Display& d)
        {
            d.grainCount = 3;
            d.freezeFade = 1.0f;
        });
        // Slots count from 0 and the texts from 1, so slot 2 is THREAD 3.
        processor.swapThread (2, testkit::makeSound (4800), "THREAD 3  SILENCE");
        // Zero stands for "no tick yet", whatever may have run while the window opened. The next
        // step is then the timer's nominal 33 ms instead of a measured time, which makes the clock
        // and frost checks below exact.
        threads->lastTick = 0;
        threads->clock = 0.0f;
        timerOf (editor).timerCallback();

        bool labelled = false;
        for (auto* child : editorkit::childOfType<OrvoVelunorEditor::Content> (editor)->getChildren())
            if (auto* b = dynamic_cast<juce::Button*> (child))
                labelled = labelled || b->getButtonText() == "DEW AT NOON";
        EXPECT_TRUE (labelled);

        EXPECT_EQ (threads->display.grainCount, 3);
        for (size_t slot = 0; slot < 5; ++slot)
            EXPECT_EQ (threads->threads[slot], processor.engine.threads[slot]) << slot;
        // Two null entries would compare equal in the loop above, so this makes sure that the
        // swapped sound really arrived.
        EXPECT_NE (threads->threads[2], nullptr);
        EXPECT_FLOAT_EQ (threads->clock, 0.033f);                  // the first tick's step
        // The frost moves towards freezeFade, here 1, by a share of 6 times the step: 6 x 0.033
        // gives 0.198 from a start at 0. The cap matters for long steps, as 0.2 s would give 1.2
        // and overshoot.
        EXPECT_NEAR (threads->frost, std::min (6.0f * 0.033f, 1.0f), 1.0e-6);

        // After a stall the step is held to 0.2 s.
        threads->lastTick = juce::Time::getMillisecondCounter() - 3000;
        timerOf (editor).timerCallback();
        // 0.033 from the first tick plus the held 0.2; the full three seconds would have given
        // about 3.033.
        EXPECT_NEAR (threads->clock, 0.233f, 1.0e-5);

        bool midiLit = false;
        for (auto* child : editorkit::childOfType<OrvoVelunorEditor::Content> (editor)->getChildren())
            if (auto* b = dynamic_cast<juce::Button*> (child); b != nullptr && b->getButtonText() == "MIDI")
                midiLit = b->getToggleState();
        // Lit by the learnTarget set at the start, without a click on the button.
        EXPECT_TRUE (midiLit);
    });
}

TEST (EditorTimer, HandsTheViewsWhatTheProcessorShowsAtTheTick)
{
    // The views paint only what a tick hands them: the thread view its copy of the
    // parameters, the missing files, the take and the source line; each LFO scope its
    // own LFO's switch.
    OrvoVelunorProcessor processor;
    testkit::openEditor (processor, [&] (juce::AudioProcessorEditor& editor)
    {
        auto* threads = editorkit::childOfType<ui::ThreadView> (editor);
        ASSERT_NE (threads, nullptr);
        std::vector<ui::LfoScope*> scopes;
        for (auto* child : editorkit::childOfType<OrvoVelunorEditor::Content> (editor)->getChildren())
            if (auto* scope = dynamic_cast<ui::LfoScope*> (child))
                scopes.push_back (scope);
        // The scopes are used by index below, in the order of the canvas's children: scopes[1] has
        // to be the one that shows lfoOn (1).
        ASSERT_EQ (scopes.size(), 3u);

        processor.missingPaths[1] = "/gone/lost.wav";
        processor.takeSlot = 3;
        testkit::setPlain (*processor.params[pid::lfoOn (1)], 1.0f);
        // Called after the switch is set, so that the heard copy holds the LFO as on too and spray
        // is the one value that differs.
        hear (processor, pid::spray, 0.7f);
        timerOf (editor).timerCallback();

        EXPECT_EQ (threads->missingPaths[1], "/gone/lost.wav");
        EXPECT_EQ (threads->takeSlot, 3);
        EXPECT_TRUE (threads->values.fresh());
        EXPECT_FLOAT_EQ (threads->values.heard (pid::spray), 0.7f);
        EXPECT_FLOAT_EQ (threads->values.setting (pid::lfoOn (1)), 1.0f);
        EXPECT_TRUE (threads->sourceText.startsWith ("THREAD "));

        // The flat trace on the centre line, in another colour while its LFO is on.
        std::array<juce::Colour, 3> trace {};
        for (size_t k = 0; k < scopes.size(); ++k)
            trace[k] = editorkit::paintedImage (*scopes[k]).getPixelAt (38, 12);
        EXPECT_EQ (trace[0], trace[2]);
        // The two LFOs left off must match exactly and serve as the baseline. The one switched on
        // has to differ by more than 10 in at least one channel, so a slight shade would not do.
        EXPECT_FALSE (editorkit::near (trace[1], trace[0], 10));
    });
}

TEST (EditorTimer, AWindowOpensShowingTheProcessorAsItIs)
{
    // The first paint may come before the timer's first tick: the views already hold
    // what a tick would hand them. (Not the heard values: whether they still count
    // depends on how long the window took to open.)
    OrvoVelunorProcessor processor;
    // All of this is set before the editor exists, and the test calls no timerCallback(), so it
    // checks what opening the window alone hands to the views.
    processor.missingPaths[1] = "/gone/lost.wav";
    processor.takeSlot = 3;
    testkit::setPlain (*processor.params[pid::lfoOn (1)], 1.0f);

    testkit::openEditor (processor, [&] (juce::AudioProcessorEditor& editor)
    {
        auto* threads = editorkit::childOfType<ui::ThreadView> (editor);
        ASSERT_NE (threads, nullptr);
        EXPECT_EQ (threads->missingPaths[1], "/gone/lost.wav");
        EXPECT_EQ (threads->takeSlot, 3);
        EXPECT_FLOAT_EQ (threads->values.setting (pid::lfoOn (1)), 1.0f);
        EXPECT_TRUE (threads->sourceText.startsWith ("THREAD "));

        std::vector<ui::LfoScope*> scopes;
        for (auto* child : editorkit::childOfType<OrvoVelunorEditor::Content> (editor)->getChildren())
            if (auto* scope = dynamic_cast<ui::LfoScope*> (child))
                scopes.push_back (scope);
        ASSERT_EQ (scopes.size(), 3u);
        // Only the second LFO is on, so its trace is held against the first one's, with the same
        // pixel and tolerance as in the test above.
        EXPECT_FALSE (editorkit::near (editorkit::paintedImage (*scopes[1]).getPixelAt (38, 12),
                                       editorkit::paintedImage (*scopes[0]).getPixelAt (38, 12), 10));
    });
}
