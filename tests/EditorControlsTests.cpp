// Every control of the editor: one per MIDI target, bound to its parameter with the
// right kind, range, default on double-click, and its help text as tooltip.

#include "EditorPartsKit.h"
#include "EditorTestKit.h"
#include "TestKit.h"
#include "editor/OrvoVelunorEditor.h"
#include "params/ParamTable.h"
#include "processor/MidiMap.h"

using namespace orvo::velunor;

namespace
{
// The help text of the control bound to each table parameter, in table order.
const char* const expectedHelp[numParams] = {
    /*  0 */ "SOURCE: SAMPLE = the sound you loaded (LOAD, or drop a file on the thread). LIVE = what comes in, the last eight seconds: the thread still being spun",
    /*  1 */ "POSITION: where on the thread the dew forms (the light). Drag along the thread to move it",
    /*  2 */ "SCAN: the light travels along the thread (1 = as it was recorded, below 0 backwards, 0 = it stays)",
    /*  3 */ "SPRAY: the wind. Each drop forms a little way from the light, as far as this (the haze round the beam)",
    /*  4 */ "SIZE: how long each drop is (5 ms: a click, 2 s: a long breath). On the thread: hold ALT and drag up or down, or turn the wheel",
    /*  5 */ "DENSITY: how many drops a second (0.5 .. 120). On a GRID: how many fall in each step (ratchets). Drag up in the sky",
    /*  6 */ "CHAOS: FREE: from even drops to rain. On a GRID: how often a step lets go",
    /*  7 */ "GRID: FREE = the drops come when they like. 1/32 .. 1/4 = they land in time with the song (DENSITY makes ratchets, CHAOS skips steps)",
    /*  8 */ "ESCARCHA: the frost. The thread stops (LIVE stops listening, SCAN stops) and the dew keeps forming on that one moment. Press again (or Esc, or double-click the thread) to thaw. No preset turns it on or off",
    /*  9 */ "PITCH: every drop up or down (-24 .. +24 semitones). Drag under the thread",
    /* 10 */ "FINE: a hair of pitch (-100 .. +100 cents)",
    /* 11 */ "SCATTER: each drop a different pitch, up to this far either way, snapped to STEPS",
    /* 12 */ "STEPS: where SCATTER lands: FREE, SEMI (semitones), OCTAVE, FIFTH (roots and fifths), MINOR, PENTA (five notes)",
    /* 13 */ "REVERSE: how many drops run backwards (0 = none, 100 % = all)",
    /* 14 */ "SHAPE: how a drop swells and falls. SOFT (round), DROP (lands at once, runs off), SWELL (gathers, then falls), GLASS (hard edges: the glitch)",
    /* 15 */ "PAN: how far apart the drops sit, left and right (0 = all in the middle)",
    /* 16 */ "KEYS: on = every note you play is its own stream of dew (OFF keeps every setting). Nothing sounds without a note. OFF = the dew forms on its own (a SAMPLE rests while a DAW's song is stopped; LIVE always listens)",
    /* 17 */ "KEYS MODE: PITCH = the note is the drops' pitch (C3 as it is). PLACE = the note is where on the thread (C3 at POSITION, each key 1/24 further)",
    /* 18 */ "ATTACK: how slowly a note's dew gathers (1 ms .. 4 s)",
    /* 19 */ "RELEASE: how long it lingers when you let go (10 ms .. 8 s)",
    /* 20 */ "COLOR: on / off (OFF keeps every setting). The light through the drops: a low pass (the sun), DRIVE, BITS",
    /* 21 */ "TONE: the sun. Low = only the dark of the dew, high = all of its glint. Drag the sun in the drawing",
    /* 22 */ "RESONANCE: how the tone rings at its edge",
    /* 23 */ "DRIVE: the drops pushed warm and hard",
    /* 24 */ "BITS: fewer samples, fewer steps: the dew in coarse digital grit",
    /* 25 */ "ECHO: on / off (OFF keeps every setting). The suite's echo, in time with the song",
    /* 26 */ "ECHO TYPE: TAPE (warm, wandering), DIGITAL (clean), BUCKET (dark, grainy), REVERSE (repeats that run backwards)",
    /* 27 */ "ECHO TIME: in time with the song (1/16 .. 1/2)",
    /* 28 */ "FEEDBACK: how many times it comes back",
    /* 29 */ "WOW: the tape's wander",
    /* 30 */ "ECHO MIX: how loud the repeats are",
    /* 31 */ "SPACE: on / off (OFF keeps every setting). The suite's space around the dew",
    /* 32 */ "SPACE TYPE: HALL, ROOM, PLATE, SPRING, SHIMMER (an octave up in the tail), CLOUD (diffuse, soft)",
    /* 33 */ "SPACE SIZE: how big the room is",
    /* 34 */ "DECAY: how long the tail lasts (0.2 .. 20 s)",
    /* 35 */ "SPACE MIX: how much of the space is heard",
    /* 36 */ "MIX: the dew against the dry. 100 % = only the dew (DRY on adds back what MIX leaves of the input)",
    /* 37 */ "DRY: on / off. ON = what MIX leaves of the input is heard under the dew. OFF = only the dew",
    /* 38 */ "LOW CUT: the dew's lowest end taken away (the dry is untouched)",
    /* 39 */ "WIDTH: the dew from mono (0) to extra wide (200 %)",
    /* 40 */ "VOLUME: the master level, everything that leaves VELUNOR (-24 .. +12 dB; double-click: 0 dB)",
    /* 41 */ "MIX LOCK: on = loading a preset leaves THE MIXER as it is (MIX, DRY, LOW CUT, WIDTH, OUT), so your levels stay put while you browse. OFF = each preset brings its own mixer",
    /* 42 */ "VAIV\xc3\x89N: ON = the sound crosses between SHORES (A is the knobs now, B .. H are presets you took). THE MIXER and the LFOs never cross: they stay on your knobs (the LFOs keep moving on top). Every knob's lit ring shows what is heard. OFF = the knobs alone; the shores stay",
    /* 43 */ "VAIV\xc3\x89N: where the ferry goes, from shore A to the last shore of the route. It gets there in CROSSING time",
    /* 44 */ "ROUTE: how many shores the ferry visits, in order (A, B, C ...)",
    /* 45 */ "TIDE: the ferry crosses on its own, locked to the song (so every bounce is the same)",
    /* 46 */ "TIDE RATE: how long one tide takes",
    /* 47 */ "TIDE SHAPE: SINE = always crossing, out and back. RAMP = out, then a cut back to A. STEP = a cut to each shore. HOLD = waits at each shore, then crosses",
    /* 48 */ "CROSSING: how long one shore-to-shore trip takes when you send the ferry. CUT = at once",
    /* 49 */ "PAD: the shores on a square instead of a line. Corners W (the knobs), X (B), Y (C), Z (D): drag the puck and the sound blends between all four. TIDE carries the puck: SINE a circle, RAMP a figure 8, STEP each corner, HOLD around the corners",
    /* 50 */ "PAD X: the puck toward X (and Z). MIDI-learn it to play the pad from your controller",
    /* 51 */ "PAD Y: the puck toward Y (and Z). MIDI-learn it to play the pad from your controller",
    /* 52 */ "TEMPO: the app's own clock, for GRID, ECHO and the LFOs (in a DAW, VELUNOR follows the song)",
    /* 53 */ "LFO 1: on / off (OFF keeps every setting). It moves its TARGET up and down, locked to the song, on top of the knob (and of VAIV\xc3\x89N): the knob's lit ring shows where it is",
    /* 54 */ "WAVE: SINE, TRIANGLE, SQUARE, SAW (falls), RAMP (climbs); RANDOM: a new height every cycle, held; DRIFT: random heights, wandered between. The random waves roll the same dice every time the song comes round",
    /* 55 */ "RATE: how long one cycle takes, in time with the song (1/32 .. 16 BARS, T = triplet). With RANDOM: how often it picks a new height",
    /* 56 */ "TARGET: the knob this LFO moves. Two LFOs on one knob add up. A module's knob moves only while that module is ON",
    /* 57 */ "DEPTH: how far it moves the knob, either way (100 % = the whole knob, top to bottom). Below 0 it moves the other way round",
    /* 58 */ "LFO 2: on / off (OFF keeps every setting). It moves its TARGET up and down, locked to the song, on top of the knob (and of VAIV\xc3\x89N): the knob's lit ring shows where it is",
    /* 59 */ "WAVE: SINE, TRIANGLE, SQUARE, SAW (falls), RAMP (climbs); RANDOM: a new height every cycle, held; DRIFT: random heights, wandered between. The random waves roll the same dice every time the song comes round",
    /* 60 */ "RATE: how long one cycle takes, in time with the song (1/32 .. 16 BARS, T = triplet). With RANDOM: how often it picks a new height",
    /* 61 */ "TARGET: the knob this LFO moves. Two LFOs on one knob add up. A module's knob moves only while that module is ON",
    /* 62 */ "DEPTH: how far it moves the knob, either way (100 % = the whole knob, top to bottom). Below 0 it moves the other way round",
    /* 63 */ "LFO 3: on / off (OFF keeps every setting). It moves its TARGET up and down, locked to the song, on top of the knob (and of VAIV\xc3\x89N): the knob's lit ring shows where it is",
    /* 64 */ "WAVE: SINE, TRIANGLE, SQUARE, SAW (falls), RAMP (climbs); RANDOM: a new height every cycle, held; DRIFT: random heights, wandered between. The random waves roll the same dice every time the song comes round",
    /* 65 */ "RATE: how long one cycle takes, in time with the song (1/32 .. 16 BARS, T = triplet). With RANDOM: how often it picks a new height",
    /* 66 */ "TARGET: the knob this LFO moves. Two LFOs on one knob add up. A module's knob moves only while that module is ON",
    /* 67 */ "DEPTH: how far it moves the knob, either way (100 % = the whole knob, top to bottom). Below 0 it moves the other way round",
    /* 68 */ "THREAD: which of the five threads the dew forms on (1 .. 5). Between two, the drops are shared between them: it blends, it never jumps. An empty thread is skipped. Drag up and down on the drawing too",
    /* 69 */ "THREAD 1 LEVEL: how loud this thread's dew is (80 % = as it is). With WEAVE up, every thread with its fader up is heard at once",
    /* 70 */ "THREAD 2 LEVEL: how loud this thread's dew is (80 % = as it is). With WEAVE up, every thread with its fader up is heard at once",
    /* 71 */ "THREAD 3 LEVEL: how loud this thread's dew is (80 % = as it is). With WEAVE up, every thread with its fader up is heard at once",
    /* 72 */ "THREAD 4 LEVEL: how loud this thread's dew is (80 % = as it is). With WEAVE up, every thread with its fader up is heard at once",
    /* 73 */ "THREAD 5 LEVEL: how loud this thread's dew is (80 % = as it is). With WEAVE up, every thread with its fader up is heard at once",
    /* 74 */ "WEAVE: 0 = the dew forms on THREAD alone (or shared with its neighbour). Up = it spreads over every thread whose fader is up; 100 % = all of them at once, mixed by the faders",
};

// JUCE keeps tooltips in the separate TooltipClient interface rather than in Component, so the
// text is reached by a cross cast. A component without that interface gives an empty string, which
// fails the comparison with a readable message instead of crashing the run.
juce::String tooltipOf (juce::Component& component)
{
    auto* client = dynamic_cast<juce::TooltipClient*> (&component);
    return client != nullptr ? client->getTooltip() : juce::String();
}

// Tells the slider checks which parameters are expected as vertical faders: the output level and
// the thread levels. The range test relies on the thread level ids being consecutive, so an id
// inserted between thread1Level and thread5Level would be taken for a fader as well.
bool isFader (int index)
{
    return index == pid::output || (index >= pid::thread1Level && index <= pid::thread5Level);
}
} // namespace

// Walks the parameter table, finds the component for each index and picks the checks by the kind
// in its spec. Tooltips are cut at the "ON IT" marker; a text without the marker comes back whole,
// so the same cut serves every control. The expected help goes through CharPointer_UTF8 because
// some rows hold multi-byte characters. The row order of expectedHelp must therefore follow the
// parameter ids: a new parameter needs its row at the same index.
TEST (EditorControls, OneControlPerTargetWithItsKindRangeDefaultAndHelp)
{
    // Lives in the test body, outside the callback, so it is still there for everything the editor
    // does while the callback runs.
    OrvoVelunorProcessor processor;
    testkit::openEditor (processor, [&] (juce::AudioProcessorEditor& editor)
    {
        // Keyed by MIDI target number: a table parameter uses its own index, and the three top-bar
        // actions use numbers counted from MidiMap::actionBase.
        const auto targets = editorkit::targetsUnder (editor);

        const auto& specs = paramSpecs();
        for (int index = 0; index < numParams; ++index)
        {
            // Adds the parameter's name to any failure in this pass; without it a failed check in
            // the loop would not say which control it was about.
            SCOPED_TRACE (specs[(size_t) index].name);
            // This must hold before find() is dereferenced on the next line. An ASSERT leaves the
            // enclosing function, which here is the lambda, so a missing control ends the whole
            // walk and not just this pass.
            ASSERT_EQ (targets.count (index), 1u);
            auto& control = *targets.find (index)->second;
            const auto& spec = specs[(size_t) index];

            // A level fader adds the whole name of its thread's sound when the name under it
            // is cut (the built-in sound on thread 1 is).
            EXPECT_EQ (tooltipOf (control).upToFirstOccurrenceOf ("  |  ON IT: ", false, false),
                       juce::String (juce::CharPointer_UTF8 (expectedHelp[index])));

            // The kind decides the widget: onOff needs a button, choice a combo box, and whatever
            // else the table holds falls through to the slider branch.
            if (spec.kind == ParamSpec::onOff)
            {
                // The cast is to the Button base class, so any look of button will do as long as
                // it behaves as one.
                auto* key = dynamic_cast<juce::Button*> (&control);
                ASSERT_NE (key, nullptr);
                // A momentary button would pass the cast but could not hold an on/off state; it
                // has to flip its toggle state on each click.
                EXPECT_TRUE (key->getClickingTogglesState());
                // The mix lock is the one key whose caption differs from its table name; the
                // others show spec.name unchanged.
                EXPECT_EQ (key->getButtonText(), index == pid::mixLock ? juce::String ("LOCK") : spec.name);
            }
            else if (spec.kind == ParamSpec::choice)
            {
                auto* box = dynamic_cast<juce::ComboBox*> (&control);
                ASSERT_NE (box, nullptr);
                // The sizes have to agree first, because the loop below uses one item index for
                // both lists.
                ASSERT_EQ (box->getNumItems(), spec.choices.size());
                for (int item = 0; item < box->getNumItems(); ++item)
                {
                    // JUCE reserves item id 0 for "nothing selected", so ids run one ahead of the
                    // index: choice 0 has id 1, choice 1 has id 2.
                    EXPECT_EQ (box->getItemId (item), item + 1);
                    EXPECT_EQ (box->getItemText (item), spec.choices[item]);
                }
            }
            else
            {
                auto* slider = dynamic_cast<juce::Slider*> (&control);
                ASSERT_NE (slider, nullptr);
                // The slider keeps its range in doubles and the spec is compared as floats, so the
                // slider's side is narrowed before the comparison.
                EXPECT_FLOAT_EQ ((float) slider->getMinimum(), spec.min);
                EXPECT_FLOAT_EQ ((float) slider->getMaximum(), spec.max);
                // The skew shapes how travel maps to value, so a knob with the right ends can
                // still feel wrong in between. With a skew of 0.5, for example, half the travel
                // gives 0.5 ^ (1 / 0.5) = 0.25 of the range.
                EXPECT_NEAR (slider->getSkewFactor(), skewOf (spec), 1e-6);
                // Checked apart from the value below, because a slider hands back its stored
                // return value even when double-click return is switched off.
                EXPECT_TRUE (slider->isDoubleClickReturnEnabled());
                EXPECT_FLOAT_EQ ((float) slider->getDoubleClickReturnValue(), spec.defaultValue);

                // The pad's two axes are straight sliders lying along their own direction, Y
                // vertical with the faders and X horizontal. A parameter not named here is
                // expected to be a rotary knob that answers to both drag directions.
                const auto expectedStyle = isFader (index) || index == pid::vaivenPadY ? juce::Slider::LinearVertical
                                         : index == pid::vaivenPadX ? juce::Slider::LinearHorizontal
                                                                    : juce::Slider::RotaryHorizontalVerticalDrag;
                EXPECT_EQ (slider->getSliderStyle(), expectedStyle);
                // With no text box the number has to appear some other way, which is the popup
                // bubble tested at the end of this file.
                EXPECT_EQ (slider->getTextBoxPosition(), juce::Slider::NoTextBox);
            }
        }

        // The three top-bar keys MIDI can play.
        const std::pair<int, const char*> actions[] = {
            { MidiMap::actionBase + 0, "RANDOM: pick what changes (THREAD, DROPS, KEYS, COLOR, ECHO, SPACE, MIXER, LFO) "
                                       "and how much, then ROLL. ORIGINAL takes you back" },
            { MidiMap::actionBase + 1, "The next preset (one undo step)" },
            { MidiMap::actionBase + 2, "The previous preset (one undo step)" },
        };
        for (const auto& [target, help] : actions)
        {
            // There is no SCOPED_TRACE in this loop, so the target number is streamed into the
            // message by hand.
            ASSERT_EQ (targets.count (target), 1u) << target;
            // These texts are plain ASCII, so they can be turned into a juce::String directly,
            // unlike the table's help.
            EXPECT_EQ (tooltipOf (*targets.find (target)->second), juce::String (help));
        }

        // Closes the check from the other side: each expected target was found once, so an equal
        // total leaves no room for a control bound to something unexpected. With 75 parameters, as
        // many as the help table has rows, the total is 78.
        EXPECT_EQ (targets.size(), (size_t) numParams + 3);
    });
}

// Moves each slider away from its default through the parameter, lets the editor catch up, then
// double-clicks and reads the parameter back. This covers the whole round trip, where the test
// above only reads the slider's settings.
TEST (EditorControls, DoubleClickReturnsEveryKnobAndFaderToItsDefault)
{
    OrvoVelunorProcessor processor;
    testkit::openEditor (processor, [&] (juce::AudioProcessorEditor& editor)
    {
        const auto targets = editorkit::targetsUnder (editor);

        for (const auto& [index, control] : targets)
        {
            auto* slider = dynamic_cast<juce::Slider*> (control);
            // Buttons and combo boxes have no double-click default. This skip also keeps the
            // action targets away from processor.params below, as long as the top-bar keys are not
            // sliders, since their numbers are not parameter indexes.
            if (slider == nullptr)
                continue;

            SCOPED_TRACE (index);
            auto& parameter = *processor.params[index];
            // Starting from the maximum makes the return visible: VOLUME goes to +12 dB and has to
            // come back to 0. A slider already resting on its default would prove nothing.
            testkit::setPlain (parameter, (float) slider->getMaximum());
            // Called by hand so that the tick happens now, without waiting for the message loop to
            // fire the timer.
            editorkit::timerOf (editor).timerCallback();
            EXPECT_FLOAT_EQ ((float) slider->getValue(), (float) slider->getMaximum());   // the attachment follows at the tick

            slider->mouseDoubleClick (editorkit::mouseEvent (*slider, juce::ModifierKeys::leftButtonModifier, 2));
            if (index == pid::tempo)
            {
                // A plug-in follows the host's tempo: its TEMPO knob is out of reach.
                EXPECT_FALSE (slider->isEnabled());
                // A disabled slider ignores the double-click, so the parameter still holds its
                // maximum and the default check below would fail.
                continue;
            }
            // The value passes through the normalised 0 .. 1 form in floats, so the tolerance
            // grows with the range: for VOLUME, -24 .. +12 dB, it is 36 * 1e-4 = 0.0036 dB.
            EXPECT_NEAR (testkit::plainOf (parameter), paramSpecs()[(size_t) index].defaultValue,
                         1e-4f * (parameter.getNormalisableRange().end - parameter.getNormalisableRange().start));
        }

        // The loop compares with the table, so a changed table default would pass unnoticed there.
        // These two literals pin the defaults that the help texts promise, and they rely on the
        // loop having just reset both sliders.
        EXPECT_FLOAT_EQ (testkit::plainOf (*processor.params[pid::output]), 0.0f);         // 0 dB
        EXPECT_FLOAT_EQ (testkit::plainOf (*processor.params[pid::threadLevel (2)]), 0.8f);
    });
}

TEST (EditorControls, TheValueBubbleIsDrawnOnTheCanvas)
{
    OrvoVelunorProcessor processor;
    testkit::openEditor (processor, [&] (juce::AudioProcessorEditor& editor)
    {
        // Counted once the editor is open and before any press, so windows that already exist are
        // part of the baseline.
        const int windowsBefore = juce::Desktop::getInstance().getNumComponents();
        auto* canvas = editorkit::childOfType<OrvoVelunorEditor::Content> (editor);
        ASSERT_NE (canvas, nullptr);

        // A knob and a fader pressed as the framework delivers it: the bubble shows the
        // value on the canvas, under the tooltips, never as a window of its own.
        for (const int index : { pid::density, pid::output })
        {
            auto* control = editorkit::controlOf<juce::Slider> (editor, index);
            ASSERT_NE (control, nullptr);
            const auto press = editorkit::mouseEvent (*control, juce::ModifierKeys::leftButtonModifier);
            // Calling the handlers directly bypasses JUCE's own dispatch, which runs a component's
            // handler first and its mouse listeners after it. The test keeps that order: the
            // control, then the editor.
            control->mouseDown (press);
            editor.mouseDown (press);

            // The popup exists while the slider is showing its value, so it has to be fetched
            // between press and release.
            auto* bubble = control->getCurrentPopupDisplay();
            ASSERT_NE (bubble, nullptr);
            EXPECT_EQ (bubble->getParentComponent(), canvas);
            // This covers the bubble itself; the count on the next line also catches any other
            // desktop window the press might have opened.
            EXPECT_FALSE (bubble->isOnDesktop());
            EXPECT_EQ (juce::Desktop::getInstance().getNumComponents(), windowsBefore);

            // Releasing inside the loop ends the drag, so the fader's pass does not start with the
            // knob still held and the editor does not close in the middle of a drag.
            control->mouseUp (press);
            editor.mouseUp (press);
        }
    });
}
