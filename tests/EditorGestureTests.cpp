// Presses on the editor as the framework delivers them (the pressed control first, then
// the editor, which listens to every nested child), read back from the undo history: one
// step per press, named after what it changed, whatever order the changes arrive in.

#include "EditorPartsKit.h"
#include "EditorTestKit.h"
#include "MessageLoop.h"
#include "TestKit.h"
#include "editor/OrvoVelunorEditor.h"
#include "params/ParamTable.h"
#include "processor/StepNames.h"

using namespace orvo::velunor;

namespace
{
using editorkit::asEditor;
using editorkit::timerOf;

/** A left-button event on a component at a point of its own, pressed at `down`. */
juce::MouseEvent eventAt (juce::Component& component, juce::Point<float> at, juce::Point<float> down,
                          juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, mods,
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                             &component, &component, now, down, now, 1, at != down);
}

using Names = std::vector<std::string>;

/** The visible names of the undo steps, oldest first. */
Names stepNames (OrvoVelunorProcessor& processor)
{
    Names names;
    for (const auto& name : processor.undoManager.getUndoDescriptions())
        names.insert (names.begin(), stepDisplayName (name).toStdString());
    return names;
}

/** A processor whose history starts empty, with its editor open. */
void withEditor (const std::function<void (OrvoVelunorProcessor&, juce::AudioProcessorEditor&)>& fn)
{
    OrvoVelunorProcessor processor;
    testkit::openEditor (processor, [&] (juce::AudioProcessorEditor& editor)
    {
        processor.flushParameterWrites();
        processor.undoManager.clearUndoHistory();
        fn (processor, editor);
    });
}

float plain (OrvoVelunorProcessor& processor, int index) { return testkit::plainOf (*processor.params[index]); }

juce::String text (OrvoVelunorProcessor& processor, int index, float value)
{
    auto& p = *processor.params[index];
    return p.getText (p.convertTo0to1 (value), 24);
}

/** A wheel notch on a control as the framework delivers it: the control under the pointer
    first, then the editor, which listens to every nested child. A few milliseconds after
    the one before, as a hand makes them (one event met twice counts once). */
void wheelNotch (juce::AudioProcessorEditor& editor, juce::Slider& control, float deltaY)
{
    juce::Thread::sleep (5);
    juce::MouseWheelDetails wheel {};
    wheel.deltaY = deltaY;
    const auto at = control.getLocalBounds().getCentre().toFloat();
    const auto e = eventAt (control, at, at, {});
    control.mouseWheelMove (e, wheel);
    editor.mouseWheelMove (e, wheel);
}
} // namespace

//==============================================================================
TEST (EditorGestures, KnobDragIsOneStepNamedAfterItsChange)
{
    withEditor ([] (OrvoVelunorProcessor& processor, juce::AudioProcessorEditor& editor)
    {
        auto* size = editorkit::controlOf<juce::Slider> (editor, pid::size);
        ASSERT_NE (size, nullptr);

        const auto centre = size->getLocalBounds().getCentre().toFloat();
        const auto down = eventAt (*size, centre, centre);
        size->mouseDown (down);
        editor.mouseDown (down);
        for (int dy = 10; dy <= 40; dy += 10)
            size->mouseDrag (eventAt (*size, centre.translated (0.0f, (float) -dy), centre));
        const auto up = eventAt (*size, centre.translated (0.0f, -40.0f), centre);
        size->mouseUp (up);
        editor.mouseUp (up);

        const float after = plain (processor, pid::size);
        ASSERT_GT (after, 140.5f);
        EXPECT_EQ (stepNames (processor), Names { "SIZE  140 ms > " + std::to_string (juce::roundToInt (after)) + " ms" });

        ASSERT_TRUE (processor.undoManager.undo());
        EXPECT_FLOAT_EQ (plain (processor, pid::size), 140.0f);
    });
}

TEST (EditorGestures, FaderClickIsNamedFromTheValueBeforeItsJump)
{
    withEditor ([] (OrvoVelunorProcessor& processor, juce::AudioProcessorEditor& editor)
    {
        // The fader moves to the click inside its own press, before the editor hears of it.
        auto* volume = editorkit::controlOf<juce::Slider> (editor, pid::output);
        ASSERT_NE (volume, nullptr);
        const juce::Point<float> nearTop ((float) volume->getWidth() / 2.0f, 12.0f);
        const auto press = eventAt (*volume, nearTop, nearTop);

        volume->mouseDown (press);
        const float jumped = plain (processor, pid::output);
        ASSERT_GT (jumped, 1.0f);
        editor.mouseDown (press);
        volume->mouseUp (press);
        editor.mouseUp (press);

        EXPECT_EQ (stepNames (processor), Names { ("VOLUME  " + text (processor, pid::output, 0.0f) + " > "
                                                 + text (processor, pid::output, jumped)).toStdString() });
        ASSERT_TRUE (processor.undoManager.undo());
        EXPECT_FLOAT_EQ (plain (processor, pid::output), 0.0f);
    });
}

TEST (EditorGestures, KeyClicksAreNamedAtTheirRelease)
{
    withEditor ([] (OrvoVelunorProcessor& processor, juce::AudioProcessorEditor& editor)
    {
        auto* color = editorkit::controlOf<juce::Button> (editor, pid::colorOn);
        ASSERT_NE (color, nullptr);

        // Named at once, not left for the tree to record "CHANGE" later.
        editorkit::click (*color, editor);
        EXPECT_EQ (stepNames (processor), Names { "COLOR  Off > On" });
        editorkit::click (*color, editor);
        EXPECT_EQ (stepNames (processor), (Names { "COLOR  Off > On", "COLOR  On > Off" }));

        const auto name = processor.undoManager.getUndoDescription();
        ASSERT_TRUE (stepTime (name).has_value());
        EXPECT_NEAR ((double) *stepTime (name), (double) juce::Time::currentTimeMillis(), 5000.0);
    });
}

TEST (EditorGestures, ComboChoiceArrivingAfterTheReleaseIsNamed)
{
    withEditor ([] (OrvoVelunorProcessor& processor, juce::AudioProcessorEditor& editor)
    {
        auto* steps = editorkit::controlOf<juce::ComboBox> (editor, pid::steps);
        ASSERT_NE (steps, nullptr);

        editorkit::click (*steps, editor);
        juce::PopupMenu::dismissAllActiveMenus();
        EXPECT_TRUE (stepNames (processor).empty());

        // The popup's choice comes later, outside any press.
        steps->setSelectedItemIndex (4, juce::sendNotificationSync);
        timerOf (editor).timerCallback();
        EXPECT_EQ (stepNames (processor), Names { "STEPS  OCTAVE > MINOR" });
    });
}

TEST (EditorGestures, StepNamesCountTheChangesOrSayChange)
{
    withEditor ([] (OrvoVelunorProcessor& processor, juce::AudioProcessorEditor& editor)
    {
        auto* canvas = editorkit::childOfType<OrvoVelunorEditor::Content> (editor);
        const auto press = editorkit::mouseEvent (*canvas, juce::ModifierKeys::leftButtonModifier);
        const auto pressWith = [&] (const std::function<void()>& during)
        {
            editor.mouseDown (press);
            during();
            editor.mouseUp (press);
        };

        // Three parameters: named after the lowest index.
        pressWith ([&] {
            processor.setParameterValue (pid::weave, 0.5f);
            processor.setParameterValue (pid::spray, 0.9f);
            processor.setParameterValue (pid::tone, 1000.0f);
        });
        // Only a pad setting: an undo step, but no parameter to name it after.
        pressWith ([&] { processor.padEngine->setPadProperty ("hold", ! processor.padEngine->isHold()); });
        // Nothing at all: no step.
        pressWith ([] {});

        EXPECT_EQ (stepNames (processor), (Names { "SPRAY + 2 MORE", "CHANGE" }));
    });
}

TEST (EditorGestures, ChangesArrivingLateAreNamedLaterUnlessAnotherPressCame)
{
    withEditor ([] (OrvoVelunorProcessor& processor, juce::AudioProcessorEditor& editor)
    {
        auto* canvas = editorkit::childOfType<OrvoVelunorEditor::Content> (editor);
        const auto press = editorkit::mouseEvent (*canvas, juce::ModifierKeys::leftButtonModifier);

        // A host's change before any press is no press's step: left unnamed.
        processor.undoManager.beginNewTransaction();
        testkit::setPlain (*processor.params[pid::tone], 1000.0f);
        timerOf (editor).timerCallback();
        EXPECT_EQ (stepNames (processor), Names { "CHANGE" });
        processor.undoManager.clearUndoHistory();

        // A change reaching the step after its release is named 300 ms later.
        editor.mouseDown (press);
        editor.mouseUp (press);
        processor.setParameterValue (pid::density, 30.0f);
        processor.flushParameterWrites();
        EXPECT_EQ (stepNames (processor), Names { "CHANGE" });
        const Names named { "DENSITY  14 / s > 30 / s" };
        testkit::pumpUntil ([&] { return stepNames (processor) == named; });
        EXPECT_EQ (stepNames (processor), named);

        // When a new press comes first, the step is named at that press, before the
        // new press's own step opens.
        editor.mouseDown (press);
        editor.mouseUp (press);
        processor.setParameterValue (pid::chaos, 0.8f);
        processor.flushParameterWrites();
        editor.mouseDown (press);
        processor.setParameterValue (pid::chaos, 0.1f);
        editor.mouseUp (press);
        const Names namedAtThePress { "DENSITY  14 / s > 30 / s", "CHAOS  35% > 80%", "CHAOS  80% > 10%" };
        testkit::pumpUntil ([&] { return stepNames (processor) == namedAtThePress; });
        EXPECT_EQ (stepNames (processor), namedAtThePress);
    });
}

TEST (EditorGestures, StepsThatNameThemselvesKeepTheirNames)
{
    withEditor ([] (OrvoVelunorProcessor& processor, juce::AudioProcessorEditor& editor)
    {
        auto* strip = editorkit::childOfType<ui::VaivenStrip> (editor);
        auto* color = editorkit::controlOf<juce::Button> (editor, pid::colorOn);
        ASSERT_TRUE (strip != nullptr && color != nullptr);
        auto& history = processor.undoManager;

        // The strip opens its own step inside its press and moves the ferry there.
        const auto onStrip = editorkit::mouseEvent (*strip, juce::ModifierKeys::leftButtonModifier);
        history.beginNewTransaction (stepName (juce::String::fromUTF8 ("VAIV\xc3\x89N  THE FERRY")));
        processor.setParameterValue (pid::vaivenPos, 0.6f);
        editor.mouseDown (onStrip);
        processor.setParameterValue (pid::vaivenPos, 0.8f);
        editor.mouseUp (onStrip);

        // A key whose click opens a named step of its own at the release (a dock's roll).
        const auto onKey = editorkit::mouseEvent (*color, juce::ModifierKeys::leftButtonModifier);
        static_cast<juce::Component&> (*color).mouseDown (onKey);
        editor.mouseDown (onKey);
        std::array<float, numParams> rolled {};
        for (int i = 0; i < numParams; ++i)
            rolled[(size_t) i] = plain (processor, i);
        rolled[pid::pitch] = 7.0f;
        processor.applyValues (rolled.data(), stepName ("RANDOM  ALL 40%"));
        editor.mouseUp (onKey);

        // A wheel step, outside any press, reaches the history before the next press.
        history.beginNewTransaction (stepName ("SIZE"));
        processor.setParameterValue (pid::size, 300.0f);
        timerOf (editor).timerCallback();
        editorkit::click (*color, editor);

        const Names kept { "VAIV\xc3\x89N  THE FERRY", "RANDOM  ALL 40%", "SIZE", "COLOR  Off > On" };
        testkit::pumpUntil ([&] { return stepNames (processor) == kept; });
        EXPECT_EQ (stepNames (processor), kept);
        ASSERT_TRUE (history.undo() && history.undo());
        EXPECT_FLOAT_EQ (plain (processor, pid::size), 140.0f);
        EXPECT_FLOAT_EQ (plain (processor, pid::vaivenPos), 0.8f);
    });
}

TEST (EditorGestures, PresetLoadRightAfterAKnobMoveStaysItsOwnStep)
{
    withEditor ([] (OrvoVelunorProcessor& processor, juce::AudioProcessorEditor& editor)
    {
        auto* pitch = editorkit::controlOf<juce::Slider> (editor, pid::pitch);
        ASSERT_NE (pitch, nullptr);

        const auto press = editorkit::mouseEvent (*pitch, juce::ModifierKeys::leftButtonModifier);
        pitch->mouseDown (press);
        editor.mouseDown (press);
        processor.setParameterValue (pid::pitch, 5.0f);   // as the drag would
        pitch->mouseUp (press);
        editor.mouseUp (press);
        processor.loadFactoryPreset (1);

        const std::string knobStep ("PITCH  0 st > +5 st");
        testkit::pumpUntil ([&] { const auto now = stepNames (processor); return now.size() == 2 && now[0] == knobStep; });
        const auto names = stepNames (processor);
        ASSERT_EQ (names.size(), 2u);
        EXPECT_EQ (names[0], knobStep);
        EXPECT_EQ (names[1].rfind ("PRESET  ", 0), 0u);
    });
}

TEST (EditorGestures, RightPressOnALearnableControlLeavesTheHistoryAlone)
{
    withEditor ([] (OrvoVelunorProcessor& processor, juce::AudioProcessorEditor& editor)
    {
        auto* color = editorkit::controlOf<juce::Button> (editor, pid::colorOn);
        auto* tone = editorkit::controlOf<juce::Slider> (editor, pid::tone);
        ASSERT_TRUE (color != nullptr && tone != nullptr);

        editorkit::click (*color, editor);
        const auto right = editorkit::mouseEvent (*tone, juce::ModifierKeys::rightButtonModifier);
        tone->mouseDown (right);
        editor.mouseDown (right);
        tone->mouseUp (right);
        editor.mouseUp (right);
        juce::PopupMenu::dismissAllActiveMenus();

        // No step was opened: a change now joins the step before.
        processor.setParameterValue (pid::tone, 1000.0f);
        processor.flushParameterWrites();
        EXPECT_EQ (stepNames (processor), Names { "COLOR  Off > On" });
    });
}

TEST (EditorGestures, RightPressOnTheCanvasOpensTheMenuOfTheModuleUnderIt)
{
    withEditor ([] (OrvoVelunorProcessor& processor, juce::AudioProcessorEditor& editor)
    {
        auto* canvas = editorkit::childOfType<OrvoVelunorEditor::Content> (editor);
        const auto rightAt = [&] (float x, float y)
        {
            const juce::Point<float> at (x, y);
            const auto e = eventAt (*canvas, at, at, juce::ModifierKeys::rightButtonModifier);
            editor.mouseDown (e);
            const bool shown = juce::PopupMenu::dismissAllActiveMenus();
            testkit::pumpPosted();   // the dismissed menus go
            editor.mouseUp (e);
            return shown;
        };

        EXPECT_TRUE (rightAt (700.0f, 370.0f));    // COLOR's bare canvas
        EXPECT_TRUE (rightAt (40.0f, 740.0f));     // LFO
        EXPECT_FALSE (rightAt (630.0f, 300.0f));   // between the zones

        // Outside every zone the press is an ordinary one: its step opens.
        processor.setParameterValue (pid::tone, 1000.0f);
        processor.flushParameterWrites();
        editor.mouseUp (editorkit::mouseEvent (*canvas, juce::ModifierKeys::rightButtonModifier));
        EXPECT_EQ (stepNames (processor), Names { "TONE  9.00 kHz > 1.00 kHz" });
    });
}

TEST (EditorGestures, ModuleMenuResultsAreOneNamedStepEach)
{
    withEditor ([] (OrvoVelunorProcessor& processor, juce::AudioProcessorEditor& editor)
    {
        auto& ed = asEditor (editor);
        auto* canvas = editorkit::childOfType<OrvoVelunorEditor::Content> (editor);
        const auto module = [&] (int zone) { return collectModule (*canvas, moduleZone (zone, zoneRectangle (zone))); };

        // RESET of the LFO zone: every LFO control to its default, then LFO 1 on.
        processor.setParameterValue (pid::lfoDepth (1), 0.9f);
        processor.setParameterValue (pid::lfoOn (2), 1.0f);
        ed.moduleMenuResult ("LFO", module (8), moduleResetItem);
        EXPECT_GE (plain (processor, pid::lfoOn (0)), 0.5f);
        EXPECT_LT (plain (processor, pid::lfoOn (2)), 0.5f);
        EXPECT_FLOAT_EQ (plain (processor, pid::lfoDepth (1)), paramSpecs()[pid::lfoDepth (1)].defaultValue);

        // RESET of SPACE leaves TEMPO, which lies in its rectangle but is no module's.
        processor.setParameterValue (pid::tempo, 150.0f);
        processor.setParameterValue (pid::spaceMix, 0.9f);
        ed.moduleMenuResult ("SPACE", module (5), moduleResetItem);
        EXPECT_FLOAT_EQ (plain (processor, pid::tempo), 150.0f);
        EXPECT_FLOAT_EQ (plain (processor, pid::spaceMix), 0.25f);

        // TIDE off from the VAIVÉN zone.
        processor.setParameterValue (pid::vaivenTide, 1.0f);
        ed.moduleMenuResult (juce::String::fromUTF8 ("VAIV\xc3\x89N"), module (7), firstModuleSwitchItem + 1);
        EXPECT_LT (plain (processor, pid::vaivenTide), 0.5f);

        // Dismissed, or an id the menu never had: nothing.
        ed.moduleMenuResult ("COLOR", module (3), 0);
        ed.moduleMenuResult ("COLOR", module (3), firstModuleSwitchItem + 1);

        const auto names = stepNames (processor);
        ASSERT_GE (names.size(), 3u);
        EXPECT_EQ (names[names.size() - 3], "RESET  LFO");
        EXPECT_EQ (names[names.size() - 2], "RESET  SPACE");
        EXPECT_EQ (names[names.size() - 1], "TIDE  OFF");
    });
}

TEST (EditorGestures, ModuleResetReturnsEveryControlOfItsZone)
{
    // The controls lying in each zone of the canvas (VAIVÉN with the pad closed), and the
    // switch a reset turns on. TEMPO lies in SPACE's rectangle but is the song's, not the
    // room's.
    struct Zone { std::vector<int> controls; int switchedOn; };
    const Zone zones[numZones] = {
        { { pid::source, pid::thread, pid::position, pid::scan, pid::spray, pid::size, pid::density, pid::chaos,
            pid::freeze, pid::grid }, -1 },
        { { pid::pitch, pid::fine, pid::scatter, pid::steps, pid::reverse, pid::pan, pid::shape }, -1 },
        { { pid::keysOn, pid::keysMode, pid::keysAttack, pid::keysRelease }, pid::keysOn },
        { { pid::colorOn, pid::tone, pid::resonance, pid::drive, pid::bits }, pid::colorOn },
        { { pid::echoOn, pid::echoType, pid::echoTime, pid::echoFeedback, pid::echoWow, pid::echoMix }, pid::echoOn },
        { { pid::spaceOn, pid::spaceType, pid::spaceSize, pid::spaceDecay, pid::spaceMix }, pid::spaceOn },
        { { pid::mix, pid::dryOn, pid::mixLock, pid::thread1Level, pid::thread2Level, pid::thread3Level,
            pid::thread4Level, pid::thread5Level, pid::weave, pid::lowCut, pid::width, pid::output }, pid::dryOn },
        { { pid::vaivenOn, pid::vaivenRoute, pid::vaivenPad, pid::vaivenPos, pid::vaivenCrossing, pid::vaivenTide,
            pid::vaivenTideRate, pid::vaivenTideShape }, pid::vaivenOn },
        { { pid::lfoOn (0), pid::lfoWave (0), pid::lfoRate (0), pid::lfoTarget (0), pid::lfoDepth (0),
            pid::lfoOn (1), pid::lfoWave (1), pid::lfoRate (1), pid::lfoTarget (1), pid::lfoDepth (1),
            pid::lfoOn (2), pid::lfoWave (2), pid::lfoRate (2), pid::lfoTarget (2), pid::lfoDepth (2) }, pid::lfoOn (0) },
    };

    // Every parameter as far from its default as it goes.
    const auto defaults = defaultValues();
    std::array<float, numParams> moved {};
    for (size_t i = 0; i < moved.size(); ++i)
    {
        const auto& spec = paramSpecs()[i];
        moved[i] = defaults[i] < spec.max ? spec.max : spec.min;
    }

    withEditor ([&] (OrvoVelunorProcessor& processor, juce::AudioProcessorEditor& editor)
    {
        auto* canvas = editorkit::childOfType<OrvoVelunorEditor::Content> (editor);

        for (int z = 0; z < numZones; ++z)
        {
            const auto zone = moduleZone (z, zoneRectangle (z));
            const auto targets = collectModule (*canvas, zone);

            processor.applyValues (moved.data(), "MOVED");
            asEditor (editor).moduleMenuResult (zone.name, targets, moduleResetItem);

            const auto& controls = zones[z].controls;
            for (int i = 0; i < numParams; ++i)
            {
                const bool inZone = std::find (controls.begin(), controls.end(), i) != controls.end();
                const float expected = i == zones[z].switchedOn ? 1.0f : inZone ? defaults[(size_t) i] : moved[(size_t) i];
                EXPECT_NEAR (plain (processor, i), expected, 1.0e-4f * (1.0f + std::abs (expected)))
                    << zone.name << ": " << paramSpecs()[(size_t) i].name;
            }
        }
    });
}

TEST (EditorGestures, WheelNotchesBetweenTwoTicksEachTurnTheKnobOn)
{
    // The knob shows its parameter's value at the editor's next tick; notches that come
    // faster each step on from where the one before left the parameter.
    withEditor ([] (OrvoVelunorProcessor& processor, juce::AudioProcessorEditor& editor)
    {
        auto* density = editorkit::controlOf<juce::Slider> (editor, pid::density);
        ASSERT_NE (density, nullptr);

        std::vector<float> values { plain (processor, pid::density) };
        for (int i = 0; i < 3; ++i)
        {
            wheelNotch (editor, *density, 0.25f);
            values.push_back (plain (processor, pid::density));
        }
        for (size_t i = 1; i < values.size(); ++i)
            EXPECT_GT (values[i], values[i - 1]) << "notch " << i;
    });
}

TEST (EditorGestures, MessageSinksDoNothingOnceTheEditorIsGone)
{
    OrvoVelunorProcessor processor;
    std::function<void (const juce::String&)> sink;
    testkit::openEditor (processor, [&] (juce::AudioProcessorEditor& editor) { sink = asEditor (editor).messageSink(); });
    sink ("MIDI  |  TONE  <  CC 1, CHANNEL 1");   // the editor has gone: no call into it
    SUCCEED();
}

TEST (EditorGestures, WheelNotchesInARowAreOneStepNamedLikeADrag)
{
    withEditor ([] (OrvoVelunorProcessor& processor, juce::AudioProcessorEditor& editor)
    {
        // Each notch followed by a tick of the editor's timer.
        const auto notch = [&] (juce::Slider& control, float deltaY)
        {
            wheelNotch (editor, control, deltaY);
            timerOf (editor).timerCallback();
        };

        auto* density = editorkit::controlOf<juce::Slider> (editor, pid::density);
        auto* pitch = editorkit::controlOf<juce::Slider> (editor, pid::pitch);
        ASSERT_TRUE (density != nullptr && pitch != nullptr);
        const float start = plain (processor, pid::density);

        // Three notches on DENSITY in quick succession: one step, from where it was to
        // where it ends, with its time.
        for (int i = 0; i < 3; ++i)
            notch (*density, 0.25f);
        const float after = plain (processor, pid::density);
        ASSERT_GT (after, start);
        EXPECT_EQ (stepNames (processor),
                   Names { ("DENSITY  " + text (processor, pid::density, start) + " > " + text (processor, pid::density, after))
                               .toStdString() });
        EXPECT_TRUE (stepTime (processor.undoManager.getUndoDescription()).has_value());

        // Another knob is a step of its own, and so is DENSITY again after a pause.
        notch (*pitch, -0.25f);
        EXPECT_EQ (stepNames (processor).size(), 2u);
        EXPECT_TRUE (juce::String (stepNames (processor).back()).startsWith ("PITCH  "));
        juce::Thread::sleep (700);
        notch (*density, -0.25f);
        EXPECT_EQ (stepNames (processor).size(), 3u);

        // Undo takes each step back whole.
        ASSERT_TRUE (processor.undoManager.undo());
        ASSERT_TRUE (processor.undoManager.undo());
        ASSERT_TRUE (processor.undoManager.undo());
        EXPECT_FLOAT_EQ (plain (processor, pid::density), start);
        EXPECT_FALSE (processor.undoManager.canUndo());
    });
}
