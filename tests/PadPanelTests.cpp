// The pad panel over an engine on a small parameter tree: its keys and their texts, the
// layout at its design size, presses, drags and the wheel on the square, the target and
// templates menus (built and answered without being shown), RANDOM, painting, and
// panels that come and go. The timers are called by hand; posted messages are delivered
// by pumping the message queue.
#include "EditorTestKit.h"
#include "MessageLoop.h"
#include "TestKit.h"
#include "pad/PadPanel.h"
#include "pad/PadTemplates.h"
#include "processor/OrvoVelunorProcessor.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <set>
#include <thread>

using orvo::pad::Engine;
using orvo::pad::PadTemplate;
using testkit::axes;
using testkit::corners;
using orvo::pad::Panel;
using editorkit::MenuRow;

namespace
{
    /** Delivers every message already posted (menus' and dialogs' callbacks, close requests). */
    void deliverPosted()
    {
        // Passing true makes the dispatcher return false once the queue is empty, which ends the
        // loop. The limit of 100 stops a message that keeps posting another from holding the test
        // for good.
        for (int i = 0; i < 100 && juce::detail::dispatchNextMessageOnSystemQueue (true); ++i) {}
    }

    // A set, so tests can compare ticks without caring about the order of rows. An empty set means
    // that nothing is ticked.
    std::set<int> tickedIds (const std::vector<MenuRow>& rows)
    {
        std::set<int> ids;
        for (const auto& r : rows)
            if (r.ticked)
                ids.insert (r.id);
        return ids;
    }

    // Skips headers, separators and sub-menu rows, which are no choices even if their id happens
    // to match. The pointer leads into the given vector, so the rows must be kept in a variable
    // while it is used.
    const MenuRow* rowWithId (const std::vector<MenuRow>& rows, int id)
    {
        for (const auto& r : rows)
            if (r.id == id && ! r.header && ! r.separator && ! r.subMenu)
                return &r;
        return nullptr;
    }

    /** An engine over five smooth parameters in three modules (one without a name) and
        one five-way selector, with its templates file in a private folder. The panel is
        at its design size, 700 x 300: the pad area is (218, 42, 332, 246) and its inner
        square (226, 50, 316, 230). */
    struct PadPanel : ::testing::Test
    {
        // Members are built in this order and destroyed in reverse: the parameter tree refers to
        // the processor and the undo manager, so both must come before it.
        testkit::BareProcessor processor;
        juce::UndoManager undo;
        juce::AudioProcessorValueTreeState apvts { processor, &undo, "ROOT", layout() };
        testkit::HostWatch host;
        testkit::TemporaryFolder folder { "pad-panel-" };
        std::unique_ptr<Engine> engine;
        std::unique_ptr<Panel> panel;

        juce::StringArray messages;
        // What the panel handed to its MIDI learn callback, kept in order of arrival. Axes are
        // numbered 0 to 3 for X, Y, Z and W, and the anchor is only compared, never followed.
        struct MidiRequest { std::vector<int> axes; juce::String title; juce::Component* anchor; };
        std::vector<MidiRequest> midiRequests;

        PadPanel()
        {
            processor.addListener (&host);
            // The module names go by position in the parameter list: 0 and 1 are ONE, 2 has no
            // name, 3 to 5 are TWO. The two factory templates cover one mode each, so index 0
            // means axes and index 1 means corners in the tests below.
            engine = std::make_unique<Engine> (apvts, std::vector<juce::RangedAudioParameter*> { p ("a"), p ("b"), p ("c"), p ("d"), p ("e"), p ("sel") },
                                               [] (int position) { return juce::String (position < 2 ? "ONE" : position == 2 ? "" : "TWO"); },
                                               std::vector<PadTemplate> { axes ("FIRST", "a", "b", "c", "d"),
                                                                          corners ("CORNERED", { "a", "b", "", "d" }, { false, true, false, false }) },
                                               folder.file.getChildFile ("Pad Templates.xml"), true, "pad");
            open();
        }

        // The panel goes before the engine it refers to. The listener is removed last, so that
        // gestures ended while the two are being destroyed are still counted.
        ~PadPanel() override
        {
            panel.reset();
            engine.reset();
            processor.removeListener (&host);
        }

        void open (orvo::pad::Style style = {})
        {
            // The old panel is destroyed first. Assigning alone would build the new one while the
            // old one still lives, and for a moment two panels would share the engine.
            panel.reset();
            panel = std::make_unique<Panel> (*engine, std::move (style),
                                             [this] (std::vector<int> list, const juce::String& title, juce::Component* anchor)
                                             { midiRequests.push_back ({ std::move (list), title, anchor }); },
                                             [this] (const juce::String& m) { messages.add (m); });
            panel->setSize (700, 300);
        }

        // Each smooth parameter runs from 0 to 1, so its normalised value and its real value are
        // the same and tests can compare them without converting. Static, because it is called
        // while the fixture's members are still being built.
        static juce::AudioProcessorValueTreeState::ParameterLayout layout()
        {
            juce::AudioProcessorValueTreeState::ParameterLayout l;
            const std::pair<const char*, const char*> smooth[] { { "a", "alpha" }, { "b", "beta" }, { "c", "gamma" }, { "d", "delta" }, { "e", "epsilon" } };
            for (auto [id, name] : smooth)
                l.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 1 }, name, juce::NormalisableRange<float> (0.0f, 1.0f), 0.5f,
                                                                    juce::AudioParameterFloatAttributes().withLabel ("u")));
            l.add (std::make_unique<juce::AudioParameterInt> (juce::ParameterID { "sel", 1 }, "selector", 0, 4, 0));
            const std::pair<const char*, float> pad[] { { "padX", 0.5f }, { "padY", 0.5f }, { "padZ", 0.0f }, { "padW", 0.0f } };
            for (auto [id, def] : pad)
                l.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 1 }, id, juce::NormalisableRange<float> (0.0f, 1.0f), def));
            return l;
        }

        juce::RangedAudioParameter* p (const char* id) { return apvts.getParameter (id); }
        // Reads the normalised value from 0 to 1 of axis 0 to 3. Its partner setAxis() writes
        // through the parameter as a host's automation would, without opening a gesture.
        float axis (int i) { return engine->axisParams[i]->getValue(); }
        void setAxis (int i, float v) { engine->axisParams[i]->setValueNotifyingHost (v); }
        // Looks the property up afresh on each call. The names end in the slot number: t0 to t3
        // are the axis targets, c0 to c3 the corner targets, d0 to d3 the corners that pull down.
        // A property that is not set reads as an empty string.
        juce::var pad (const char* property) { return engine->padState()[property]; }
        juce::File templatesFile() const { return engine->userTemplatesFile; }

        /** A mouse event on the panel as the framework delivers it. */
        juce::MouseEvent mouse (juce::Point<float> at, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
        {
            const auto now = juce::Time::getCurrentTime();
            // The event's own position is also given as its mouse-down position, so it carries no
            // drag distance. A test of dragging therefore relies on what the panel remembered at
            // the press.
            return { juce::Desktop::getInstance().getMainMouseSource(), at, mods, juce::MouseInputSource::defaultPressure,
                     0.0f, 0.0f, 0.0f, 0.0f, panel.get(), panel.get(), now, at, now, 1, false };
        }

        void press (juce::Point<float> at, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
        {
            // Calls the handler directly, without the framework's hit testing, so the panel has to
            // decide for itself whether a point belongs to the square.
            panel->mouseDown (mouse (at, mods));
        }

        void drag (juce::Point<float> to) { panel->mouseDrag (mouse (to)); }
        void release (juce::Point<float> at) { panel->mouseUp (mouse (at, {})); }

        void wheel (juce::Point<float> at, float dx, float dy, juce::ModifierKeys mods = {})
        {
            // Value-initialised, so that the wheel's flags for reversed, smooth and inertial
            // movement are false and only the two deltas matter.
            juce::MouseWheelDetails details {};
            details.deltaX = dx;
            details.deltaY = dy;
            panel->mouseWheelMove (mouse (at, mods), details);
        }

        /** The panel painted after its next tick, which takes what it shows. */
        juce::Image paint()
        {
            // The tick has to come first: painting shows what the last tick took, so a change made
            // since then would be missing from the image.
            panel->timerCallback();
            return paintedUntilTheTick();
        }

        /** The panel painted with what its last tick took. */
        juce::Image paintedUntilTheTick()
        {
            // A cleared software image keeps its pixels in memory, where the tests can read them.
            // The panel is painted together with its child components.
            juce::Image image (juce::Image::ARGB, panel->getWidth(), panel->getHeight(), true, juce::SoftwareImageType());
            juce::Graphics g (image);
            panel->paintEntireComponent (g, false);
            return image;
        }

        // Returns nothing because a failing ASSERT leaves the function with a plain return, which
        // a function with a result could not compile.
        void saveTemplates (std::vector<PadTemplate> list) { ASSERT_TRUE (orvo::pad::writeUserTemplates (templatesFile(), list)); }
        std::vector<PadTemplate> savedTemplates() { return orvo::pad::readUserTemplates (templatesFile()).templates; }
    };

    const juce::Point<float> centre { 384.0f, 165.0f };   // X 0.5, Y 0.5
}

//==============================================================================
TEST_F (PadPanel, KeysCarryTheirTextsTooltipsAndLitStates)
{
    // A key shows its axis letter, three spaces and the parameter's name in capitals. FIRST puts
    // a, b, c and d on X, Y, Z and W, so slot 3 reads W and DELTA.
    EXPECT_EQ (panel->targetKeys[0].getButtonText(), "X   ALPHA");
    EXPECT_EQ (panel->targetKeys[3].getButtonText(), "W   DELTA");
    EXPECT_EQ (panel->targetKeys[2].getTooltip(), "What Z moves (click to choose; MIDI LEARN is in the same menu)");
    for (auto& flip : panel->flipKeys)
    {
        EXPECT_FALSE (flip.isVisible());
        EXPECT_EQ (flip.getTooltip(), "+ pulls this corner's control up as the dot comes near, - pulls it down");
    }

    // The map is sorted by component address, so the keys are visited in no fixed order. The trace
    // with the key's text tells which one failed.
    const std::map<juce::Component*, std::pair<juce::String, juce::String>> keys {
        { &panel->onKey,        { "ON", "The pad ON / OFF (OFF: moving it changes nothing; every setting stays)" } },
        { &panel->modeKey,      { "AXES", "AXES: X, Y, Z and W each move one control.  CORNERS: W X Y Z are four corners; the dot blends them" } },
        { &panel->holdKey,      { "HOLD", "HOLD off: let go and the controls spring back.  On: they stay where you leave them" } },
        { &panel->resetKey,     { "RESET", "RESET: the dot back to the middle, Z and W to 0, DRIVE off (the targets stay; UNDO takes it back)" } },
        { &panel->templatesKey, { "TEMPLATES", "TEMPLATES: ready-made pad setups, and yours (SAVE THIS PAD AS A TEMPLATE)" } },
        { &panel->randomKey,    { "RANDOM", "RANDOM: four new targets for the pad (UNDO takes them back)" } },
        { &panel->closeKey,     { "CLOSE", "Close the pad (ESC). It keeps working: MIDI and the DAW still move it" } },
        { &panel->driveKey,     { "DRIVE", "DRIVE: the dot moves by itself in a shape, in time with the song. Touch the pad: your hand takes over; let go and the drive carries on from there" } },
        { &panel->shapeKey,     { "CIRCLE", "The shape the dot draws: CIRCLE, FIGURE 8, SWEEP, BOUNCE, SQUARE (corner to corner), DRIFT (wanders)" } },
        { &panel->rateKey,      { "1 BAR", "How long one turn of the shape takes, in time with the tempo: 1/4 note .. 8 bars" } },
    };
    for (const auto& [component, texts] : keys)
    {
        auto& key = dynamic_cast<juce::TextButton&> (*component);
        SCOPED_TRACE (texts.first);
        EXPECT_EQ (key.getButtonText(), texts.first);
        EXPECT_EQ (key.getTooltip(), texts.second);
        EXPECT_TRUE (key.isVisible());
        // A click must not flip the key's lit state by itself. The state is a display of the
        // engine's, and a key that toggled on its own could show something the engine never took
        // on.
        EXPECT_FALSE (key.getClickingTogglesState());
    }
    EXPECT_EQ (panel->sizeSlider.getTooltip(), "DRIVE SIZE: how far the shape reaches from where the dot was");
    // The size has passed through a float, and 0.7f widened to double is about 0.69999999.
    // Comparing with a plain 0.7 would fail.
    EXPECT_DOUBLE_EQ (panel->sizeSlider.getValue(), (double) 0.7f);
    EXPECT_TRUE (panel->onKey.getToggleState());
    EXPECT_FALSE (panel->holdKey.getToggleState());

    // Everything follows the engine, whoever changed it, at the next tick.
    engine->applyTemplate (engine->factoryTemplates[1], false);
    engine->setPadProperty ("on", false);
    engine->setPadProperty ("hold", true);
    // Stored values may be out of range. They are held to the nearest choice when shown: 99
    // becomes the last shape, DRIFT, and -3 the first rate, 1/4.
    engine->setPadProperty ("shape", 99);
    engine->setPadProperty ("rate", -3);
    engine->setDriving (true);
    // Names a parameter that does not exist. The key then shows a dash, just as it does for the
    // empty third corner.
    engine->padState().setProperty ("c3", "gone", nullptr);
    // Nothing told the panel about these changes. It reads the engine again on its timer, so the
    // keys are out of date until this call.
    panel->timerCallback();

    // The same slot has another letter in each mode: axes run X, Y, Z, W, but corners run W, X, Y,
    // Z. Slot 0 is therefore W here and slot 1 is X, as its tooltip says too.
    EXPECT_EQ (panel->targetKeys[0].getButtonText(), "W   ALPHA");
    EXPECT_EQ (panel->targetKeys[2].getButtonText(), "Y   -");
    EXPECT_EQ (panel->targetKeys[3].getButtonText(), "Z   -");
    EXPECT_EQ (panel->targetKeys[1].getTooltip(), "What X moves (click to choose; MIDI LEARN is in the same menu)");
    EXPECT_EQ (panel->flipKeys[0].getButtonText(), "+");
    // Of the four corners in CORNERED only the second pulls down, so only its key shows a minus.
    EXPECT_EQ (panel->flipKeys[1].getButtonText(), "-");
    for (auto& flip : panel->flipKeys)
        EXPECT_TRUE (flip.isVisible());
    EXPECT_EQ (panel->onKey.getButtonText(), "OFF");
    EXPECT_FALSE (panel->onKey.getToggleState());
    EXPECT_EQ (panel->modeKey.getButtonText(), "CORNERS");
    EXPECT_TRUE (panel->holdKey.getToggleState());
    EXPECT_EQ (panel->driveKey.getButtonText(), "DRIVE ON");
    EXPECT_TRUE (panel->driveKey.getToggleState());
    EXPECT_EQ (panel->shapeKey.getButtonText(), "DRIFT");
    EXPECT_EQ (panel->rateKey.getButtonText(), "1/4");
}

TEST_F (PadPanel, LaysItselfOutAtItsDesignSizeForEitherMode)
{
    struct Case { const char* what; juce::Component& c; juce::Rectangle<int> bounds; };
    // The target keys are 24 high and 28 apart, so the fourth starts at 44 + 3 x 28 = 128. The
    // four small keys are 47 wide and 49 apart: 13, 62, 111, 160. The right-hand column ends at
    // 688, 12 short of the panel's edge.
    const Case cases[] {
        { "close",     panel->closeKey,      { 624, 13, 64, 22 } },
        { "X",         panel->targetKeys[0], { 12, 44, 196, 24 } },
        { "W",         panel->targetKeys[3], { 12, 128, 196, 24 } },
        { "on",        panel->onKey,         { 13, 164, 47, 22 } },
        { "mode",      panel->modeKey,       { 62, 164, 47, 22 } },
        { "hold",      panel->holdKey,       { 111, 164, 47, 22 } },
        { "reset",     panel->resetKey,      { 160, 164, 47, 22 } },
        { "templates", panel->templatesKey,  { 13, 190, 96, 22 } },
        { "random",    panel->randomKey,     { 111, 190, 96, 22 } },
        { "drive",     panel->driveKey,      { 560, 42, 128, 30 } },
        { "shape",     panel->shapeKey,      { 560, 78, 128, 24 } },
        { "rate",      panel->rateKey,       { 560, 106, 128, 24 } },
        { "size",      panel->sizeSlider,    { 560, 152, 128, 22 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (c.c.getBounds(), c.bounds);
    }
    EXPECT_EQ (panel->getPadArea(), juce::Rectangle<int> (218, 42, 332, 246));

    // A panel opened over a pad in corners mode makes room for the flip keys at once.
    engine->applyTemplate (engine->factoryTemplates[1], false);
    open();
    // The target key gives up 28 of its 196 pixels: it now ends at 180, and after a gap of 3 the
    // flip key runs from 183 to 208, where the full-width key ended. No tick is needed, because a
    // new panel reads the mode before it is laid out.
    EXPECT_EQ (panel->targetKeys[1].getBounds(), juce::Rectangle<int> (12, 72, 168, 24));
    EXPECT_EQ (panel->flipKeys[1].getBounds(), juce::Rectangle<int> (183, 72, 25, 24));
    EXPECT_TRUE (panel->flipKeys[1].isVisible());

    // Narrow: the pad gives way first, and nothing gets a negative size.
    panel->setSize (300, 10);
    EXPECT_EQ (panel->getPadArea().getWidth(), 0);
    // At a width of 300 the two margins of 12 and the 196 of the target column leave 80 for the
    // right-hand column, less than its usual 128. The pad has by then shrunk to nothing.
    EXPECT_EQ (panel->sizeSlider.getWidth(), 300 - 24 - 196);
    panel->setSize (10, 10);
    // Nothing is compared here. Painting only has to get through a panel that has no room for its
    // parts.
    paint();
}

TEST_F (PadPanel, APressPutsTheDotUnderThePointerClampedToTheSquare)
{
    struct Case { juce::Point<float> at; float x, y; };
    // X is the distance from the square's left edge over its width, Y the height above its bottom
    // edge over its height. For (305, 222.5) that gives (305 - 226) / 316 = 0.25 and 1 - (222.5 -
    // 50) / 230 = 0.25.
    const Case cases[] {
        { { 226.0f, 50.0f },   0.0f, 1.0f },    // the inner square's top-left corner
        { { 542.0f, 280.0f },  1.0f, 0.0f },    // its bottom-right corner
        { centre,              0.5f, 0.5f },
        { { 305.0f, 222.5f },  0.25f, 0.25f },
        { { 219.0f, 43.0f },   0.0f, 1.0f },    // the outer margin clamps
        { { 549.0f, 287.0f },  1.0f, 0.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.at.toString());
        press (c.at);
        EXPECT_TRUE (engine->touching);
        EXPECT_FLOAT_EQ (axis (0), c.x);
        EXPECT_FLOAT_EQ (axis (1), c.y);
        release (c.at);
        EXPECT_FALSE (engine->touching);
    }

    // Presses off the square (its right and bottom edges included) do nothing.
    for (const auto at : { juce::Point<float> (217.0f, 100.0f), juce::Point<float> (550.0f, 100.0f), juce::Point<float> (300.0f, 288.0f) })
    {
        // The pad area starts at x 218 and is 332 wide, so 217 is just outside on the left and 550
        // the first pixel outside on the right. The drag that follows moves into the middle, yet
        // starts no touch: only the press decides that.
        press (at);
        drag (centre);
        EXPECT_FALSE (engine->touching);
        release (at);
    }

    // A drag may leave the square; the dot stays at its edge.
    press (centre);
    drag ({ 700.0f, -40.0f });
    EXPECT_FLOAT_EQ (axis (0), 1.0f);
    EXPECT_FLOAT_EQ (axis (1), 1.0f);
    release ({ 700.0f, -40.0f });
    // Each gesture the presses opened towards the host has been closed again, and none was closed
    // without having been opened. A gesture left open would make a host believe that the control
    // is still held.
    EXPECT_EQ (host.totalOpen(), 0);
    EXPECT_FALSE (host.unbalanced);
}

TEST_F (PadPanel, ModifierKeysChooseTheDraggedAxisAtThePress)
{
    using juce::ModifierKeys;
    const auto left = ModifierKeys::leftButtonModifier;

    // An axis of -1 stands for the cases where no single axis is dragged and the dot follows the
    // pointer as usual.
    struct Case { const char* what; bool corners; int mods; int axis; };
    const Case cases[] {
        { "Alt drags Z",          false, ModifierKeys::altModifier, 2 },
        { "Shift drags W",        false, ModifierKeys::shiftModifier, 3 },
        { "Alt wins over Shift",  false, ModifierKeys::altModifier | ModifierKeys::shiftModifier, 2 },
        { "corners: X and Y",     true,  ModifierKeys::altModifier, -1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        engine->applyTemplate (engine->factoryTemplates[c.corners ? 1 : 0], false);
        // Back to the resting values before each press, as the case before left its axes moved and
        // the drag is measured from the value at the press.
        for (int i = 0; i < 4; ++i)
            setAxis (i, i < 2 ? 0.5f : 0.0f);

        // Up by the pad area's full height from 0 reaches 1; no value is written at the press.
        press (centre, ModifierKeys (left | c.mods));
        EXPECT_FLOAT_EQ (axis (0), 0.5f);
        // Half the pad area's height of 246, so the axis gains 123 / 246 = 0.5. The scale is the
        // outer area's height, not the 230 of the inner square that the dot uses.
        drag (centre.translated (0.0f, -123.0f));
        if (c.axis >= 0)
        {
            EXPECT_FLOAT_EQ (axis (c.axis), 0.5f);
        }
        drag (centre.translated (0.0f, -246.0f));

        if (c.axis >= 0)
        {
            EXPECT_FLOAT_EQ (axis (c.axis), 1.0f);
            EXPECT_FLOAT_EQ (axis (5 - c.axis), 0.0f);   // the other of Z and W
            EXPECT_FLOAT_EQ (axis (1), 0.5f);
        }
        else
        {
            // The pointer is now at 165 - 246 = -81, far above the square, so Y is held at its
            // upper end. Alt has no meaning in corners mode, and Z stays where it was.
            EXPECT_FLOAT_EQ (axis (1), 1.0f);   // the dot follows the pointer
            EXPECT_FLOAT_EQ (axis (2), 0.0f);
        }
        release (centre);
    }
}

TEST_F (PadPanel, WheelMovesZOrWInAxesModeOnly)
{
    using juce::ModifierKeys;
    // Half of the chosen delta is added: 0.2 raises the axis by 0.1 and 0.4 by 0.2. In the tie,
    // the horizontal -0.2 would take Z below 0, so it is held there; had the vertical delta
    // counted, Z would have risen to 0.1. The 9.0 is held at 1 in the same way.
    struct Case { const char* what; bool corners; float dx, dy; int mods; float z, w; };
    const Case cases[] {
        { "vertical raises Z",        false, 0.0f, 0.2f, 0, 0.1f, 0.0f },
        { "with Shift it raises W",   false, 0.0f, 0.2f, ModifierKeys::shiftModifier, 0.0f, 0.1f },
        { "the larger delta counts",  false, 0.4f, -0.2f, 0, 0.2f, 0.0f },
        { "a tie takes horizontal",   false, -0.2f, 0.2f, 0, 0.0f, 0.0f },
        { "held in range",            false, 0.0f, 9.0f, 0, 1.0f, 0.0f },
        { "corners: nothing",         true,  0.0f, 0.2f, 0, 0.0f, 0.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        engine->applyTemplate (engine->factoryTemplates[c.corners ? 1 : 0], false);
        setAxis (2, 0.0f);
        setAxis (3, 0.0f);
        wheel (centre, c.dx, c.dy, ModifierKeys (c.mods));
        EXPECT_FLOAT_EQ (axis (2), c.z);
        EXPECT_FLOAT_EQ (axis (3), c.w);
    }

    // Off the square nothing moves; with the pad off the wheel still moves Z, opening no gesture.
    engine->applyTemplate (engine->factoryTemplates[0], false);
    setAxis (2, 0.0f);
    wheel ({ 100.0f, 100.0f }, 0.0f, 0.2f);
    EXPECT_FLOAT_EQ (axis (2), 0.0f);
    engine->setPadProperty ("on", false);
    wheel (centre, 0.0f, 0.2f);
    EXPECT_FLOAT_EQ (axis (2), 0.1f);
    EXPECT_EQ (host.totalOpen(), 0);
}

TEST_F (PadPanel, RightPressesAskForMidiLearnAndAnOffPadSaysSo)
{
    // Switched off before either press, to show that the state matters to one button only: the
    // right one still asks for MIDI learn without a message, while the left one is refused and
    // says why.
    engine->setPadProperty ("on", false);
    press (centre, juce::ModifierKeys::rightButtonModifier);
    ASSERT_EQ (midiRequests.size(), 1u);
    EXPECT_EQ (midiRequests[0].axes, (std::vector<int> { 0, 1, 2, 3 }));
    EXPECT_EQ (midiRequests[0].title, "THE PAD");
    EXPECT_EQ (midiRequests[0].anchor, panel.get());
    EXPECT_FALSE (engine->touching);
    EXPECT_TRUE (messages.isEmpty());

    press (centre);
    EXPECT_EQ (messages, juce::StringArray { "PAD IS OFF  |  PRESS ON" });
    EXPECT_FALSE (engine->touching);
    EXPECT_FLOAT_EQ (axis (0), 0.5f);
    release (centre);

    // A right press off the square is not the pad's.
    press ({ 100.0f, 100.0f }, juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ (midiRequests.size(), 1u);
}

//==============================================================================
TEST_F (PadPanel, TargetMenuListsModulesAndWritesTheChosenTarget)
{
    // The menu is built but not shown. Its rows come back as one flat list in which depth tells
    // how deeply each is nested, so 0 is the menu itself and 1 a sub-menu's entry.
    auto rows = editorkit::menuRows (panel->targetMenu (3));
    ASSERT_GE (rows.size(), 4u);
    EXPECT_TRUE (rows[0].header);
    EXPECT_EQ (rows[0].text, "W (Shift+scroll, Shift-drag)");
    EXPECT_EQ (editorkit::menuRows (panel->targetMenu (2))[0].text, "Z (scroll, Alt-drag)");
    EXPECT_EQ (rows[1].id, Panel::midiLearnItem);
    EXPECT_EQ (rows[1].text, "MIDI LEARN W  -  right-click the pad for all four");
    EXPECT_EQ (rows[2].id, Panel::nothingItem);
    EXPECT_EQ (rows[2].text, "NOTHING");
    EXPECT_TRUE (rows[3].separator);

    // Sub-menus in first-seen order, the nameless module as OTHER; ids are positions + 1.
    std::vector<juce::String> subMenus;
    // Only entries one level down are gathered, which leaves out the fixed ones at the top. The
    // ids start at 1 because a popup menu answers 0 when it is dismissed.
    std::map<int, juce::String> items;
    for (const auto& r : rows)
    {
        if (r.subMenu)
            subMenus.push_back (r.text);
        else if (r.depth == 1)
            items[r.id] = r.text;
    }
    EXPECT_EQ (subMenus, (std::vector<juce::String> { "ONE", "OTHER", "TWO" }));
    EXPECT_EQ (items, (std::map<int, juce::String> { { 1, "ALPHA" }, { 2, "BETA" }, { 3, "GAMMA" }, { 4, "DELTA" },
                                                    { 5, "EPSILON" }, { 6, "SELECTOR" } }));
    EXPECT_EQ (tickedIds (rows), std::set<int> { 4 });   // W drives delta

    // Closes off the setup's own changes, so that the undo below takes back the choice alone.
    undo.beginNewTransaction ("CHOICE");
    // Id 5 is position 4, parameter e, for slot 3. The choice also clears the template's name, as
    // the pad no longer matches it. Both writes are one undo step, so a single undo brings back
    // the target and the name together.
    panel->targetMenuResult (3, 5);
    EXPECT_EQ (pad ("t3").toString(), "e");
    EXPECT_EQ (pad ("template").toString(), "");
    EXPECT_EQ (panel->targetKeys[3].getButtonText(), "W   EPSILON");
    EXPECT_EQ (tickedIds (editorkit::menuRows (panel->targetMenu (3))), std::set<int> { 5 });
    ASSERT_TRUE (undo.undo());
    EXPECT_EQ (pad ("t3").toString(), "d");
    EXPECT_EQ (pad ("template").toString(), "FIRST");

    // Choosing nothing stores an empty id instead of removing the slot, and the menu then ticks
    // that entry.
    panel->targetMenuResult (3, Panel::nothingItem);
    EXPECT_EQ (pad ("t3").toString(), "");
    EXPECT_EQ (tickedIds (editorkit::menuRows (panel->targetMenu (3))), std::set<int> { Panel::nothingItem });

    // MIDI LEARN asks the host for that one axis and changes nothing; dismissals and
    // ids the menu never had do nothing at all.
    engine->setPadProperty ("template", "KEPT");
    // The name KEPT was put there as a marker: any path that wrote a target would have cleared it.
    panel->targetMenuResult (3, Panel::midiLearnItem);
    ASSERT_EQ (midiRequests.size(), 1u);
    EXPECT_EQ (midiRequests[0].axes, std::vector<int> { 3 });
    EXPECT_EQ (midiRequests[0].title, "PAD W");
    EXPECT_EQ (midiRequests[0].anchor, &panel->targetKeys[3]);
    // With six parameters, 7 is the first position past the list. The smallest int is included
    // because taking 1 from it before checking the range would overflow.
    for (const auto result : { 0, -1, 7, 89999, 90002, std::numeric_limits<int>::min(), std::numeric_limits<int>::max() })
        panel->targetMenuResult (2, result);
    EXPECT_EQ (pad ("t2").toString(), "c");
    EXPECT_EQ (pad ("template").toString(), "KEPT");

    // Corners: the corner's name heads the menu, without MIDI LEARN, and "c" is written.
    engine->applyTemplate (engine->factoryTemplates[1], false);
    rows = editorkit::menuRows (panel->targetMenu (0));
    EXPECT_EQ (rows[0].text, "CORNER W");
    EXPECT_EQ (rows[1].id, Panel::nothingItem);
    EXPECT_EQ (tickedIds (rows), std::set<int> { 1 });
    // Gives the axis slot a value of its own, so that the test can tell a write to c0 from one to
    // t0. Id 2 is position 1, which is b.
    engine->padState().setProperty ("t0", "e", nullptr);
    panel->targetMenuResult (0, 2);
    EXPECT_EQ (pad ("c0").toString(), "b");
    EXPECT_EQ (pad ("t0").toString(), "e");
}

TEST_F (PadPanel, TargetMenuIsFlatWhenNoParameterHasAModule)
{
    // No module function is passed, so the parameters sit in the menu itself: header, MIDI LEARN,
    // NOTHING, separator, then ALPHA and BETA, six rows in all. The false turns RANDOM off, and
    // its key is hidden.
    Engine flat (apvts, { p ("a"), p ("b") }, {}, {}, templatesFile(), false, "pad");
    Panel flatPanel (flat, {}, {}, {});
    const auto rows = editorkit::menuRows (flatPanel.targetMenu (0));
    ASSERT_EQ (rows.size(), 6u);
    EXPECT_EQ (rows[4].id, 1);
    EXPECT_EQ (rows[4].depth, 0);
    EXPECT_EQ (rows[5].text, "BETA");
    EXPECT_FALSE (flatPanel.randomKey.isVisible());
}

TEST_F (PadPanel, KeysToggleThroughTheEngineAndResetCentresTheDot)
{
    engine->applyTemplate (engine->factoryTemplates[1], false);
    engine->setPadProperty ("template", "CORNERED");
    // The first corner of CORNERED pulls up, so one click makes it pull down and a second brings
    // it back. The name stays cleared even so: a flip counts as an edit, and the result is not
    // compared with the template again.
    panel->flipKeys[0].onClick();
    EXPECT_TRUE (engine->cornerPullsDown (0));
    EXPECT_EQ (panel->flipKeys[0].getButtonText(), "-");
    panel->flipKeys[0].onClick();
    EXPECT_FALSE (engine->cornerPullsDown (0));
    EXPECT_EQ (pad ("template").toString(), "");

    // The mode keeps both modes' targets and the template name.
    engine->setPadProperty ("template", "CORNERED");
    panel->modeKey.onClick();
    EXPECT_FALSE (engine->isCorners());
    EXPECT_EQ (pad ("c1").toString(), "b");
    EXPECT_EQ (pad ("template").toString(), "CORNERED");

    panel->onKey.onClick();
    EXPECT_FALSE (engine->isOn());
    EXPECT_EQ (panel->onKey.getButtonText(), "OFF");
    panel->onKey.onClick();
    EXPECT_TRUE (engine->isOn());
    panel->holdKey.onClick();
    EXPECT_TRUE (engine->isHold());
    EXPECT_TRUE (panel->holdKey.getToggleState());

    // RESET stops the drive and leaves the dot in the middle with Z and W at 0.
    setAxis (0, 0.9f);
    setAxis (2, 0.7f);
    setAxis (3, 0.3f);
    panel->driveKey.onClick();
    EXPECT_TRUE (engine->isDriving());
    engine->timerCallback();
    panel->resetKey.onClick();
    EXPECT_FALSE (engine->isDriving());
    EXPECT_FALSE (engine->gestureOpen);
    EXPECT_EQ (panel->driveKey.getButtonText(), "DRIVE");
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ (axis (i), i < 2 ? 0.5f : 0.0f);
    EXPECT_EQ (messages.strings.getLast(), "PAD  |  RESET  |  THE DOT IN THE MIDDLE, Z / W AT 0, DRIVE OFF");
    EXPECT_EQ (pad ("c1").toString(), "b");   // targets stay
}

TEST_F (PadPanel, ChoicesAndTheDriveSizeWriteClampedValues)
{
    // Six choices and the header make seven rows. An id is the index plus 1, so the current choice
    // 2 is ticked as 3 and the last one has id 6.
    const auto rows = editorkit::menuRows (Panel::choiceMenu ("DRIVE SHAPE", 6, 2, [] (int i) { return juce::String (Panel::shapeNames[(size_t) i]); }));
    ASSERT_EQ (rows.size(), 7u);
    EXPECT_TRUE (rows[0].header);
    EXPECT_EQ (rows[0].text, "DRIVE SHAPE");
    EXPECT_EQ (rows[6].id, 6);
    EXPECT_EQ (rows[6].text, "DRIFT");
    EXPECT_EQ (tickedIds (rows), std::set<int> { 3 });

    engine->setDriving (true);
    engine->driftStep = 12;
    panel->chooseShape (5);
    EXPECT_EQ (engine->getShape(), 5);
    EXPECT_EQ (engine->driftStep, Engine::noDriftStep);   // the next glide leaves from the centre
    EXPECT_EQ (panel->shapeKey.getButtonText(), "DRIFT");
    // There are six rates, so 9 is held to index 5, the last, which reads 8 BARS.
    panel->chooseRate (9);
    EXPECT_EQ (engine->getRate(), 5);
    EXPECT_EQ (panel->rateKey.getButtonText(), "8 BARS");

    const auto before = undo.getNumActionsInCurrentTransaction();
    // Refreshing sets the slider to the stored size. If that notified its listeners as a user's
    // move does, each refresh would write to the state and add an undo step.
    panel->refreshControls();
    EXPECT_EQ (undo.getNumActionsInCurrentTransaction(), before);   // showing the size writes nothing

    for (const auto& [value, stored] : { std::pair { 0.05, 0.1 }, std::pair { 0.45, 0.45 }, std::pair { 3.0, 1.0 } })
    {
        // Sent synchronously, so the slider's callback has written the size before the next line
        // reads it. Values are held between 0.1 and 1: 0.05 is stored as 0.1 and 3.0 as 1.
        panel->sizeSlider.setValue (value, juce::sendNotificationSync);
        // The stored number has passed through a float, so the expected one must take the same
        // way: 0.45 itself is not equal to 0.45f widened.
        EXPECT_DOUBLE_EQ ((double) pad ("size"), (double) (float) stored);
    }
}

//==============================================================================
TEST_F (PadPanel, RandomPicksFourDistinctSmoothTargets)
{
    engine->padState().setProperty ("d0", true, nullptr);
    std::set<juce::String> seen;

    // Four of five smooth parameters are picked, so each roll leaves out just one. Over 200 rolls
    // each should turn up, while a single appearance of the selector would add a sixth name to the
    // set. Four different names per roll show that no target is used twice.
    for (int roll = 0; roll < 200; ++roll)
    {
        panel->randomKey.onClick();
        std::set<juce::String> picked;
        for (int slot = 0; slot < 4; ++slot)
            picked.insert (pad (("t" + juce::String (slot)).toRawUTF8()).toString());
        ASSERT_EQ (picked.size(), 4u);
        seen.insert (picked.begin(), picked.end());
    }
    EXPECT_EQ (seen, (std::set<juce::String> { "a", "b", "c", "d", "e" }));   // never the selector
    EXPECT_TRUE ((bool) pad ("d0"));                                         // axes mode leaves the corners alone
    EXPECT_EQ (pad ("template").toString(), "");
    EXPECT_EQ (messages.size(), 200);
    EXPECT_TRUE (messages[0].startsWith ("PAD  |  RANDOM  |  "));
    // The text after RANDOM lists the new targets with slashes between them. Turned into lines, it
    // must give one for each of the four slots.
    EXPECT_EQ (juce::StringArray::fromLines (messages[0].fromFirstOccurrenceOf ("RANDOM  |  ", false, false).replace (" / ", "\n")).size(), 4);

    // Corners: four targets and four directions; one undo takes the roll back.
    engine->applyTemplate (engine->factoryTemplates[1], false);
    // CORNERED leaves its third corner empty and a roll fills all four, so c2 shows whether the
    // roll happened and whether undo took it back. The new transaction keeps the template applied
    // above out of that undo.
    undo.beginNewTransaction ("ROLL");
    panel->randomKey.onClick();
    EXPECT_EQ (pad ("template").toString(), "");
    EXPECT_NE (pad ("c2").toString(), "");
    ASSERT_TRUE (undo.undo());
    EXPECT_EQ (pad ("c2").toString(), "");
    EXPECT_EQ (pad ("template").toString(), "CORNERED");
    EXPECT_TRUE (engine->cornerPullsDown (1));
}

TEST_F (PadPanel, RandomWithFewerThanFourSmoothTargetsChangesNothing)
{
    // Four parameters, but the selector is not smooth, so only three can be rolled. RANDOM then
    // does nothing at all rather than fill three slots and leave one.
    Engine few (apvts, { p ("a"), p ("b"), p ("sel"), p ("c") }, {}, {}, templatesFile(), true, "pad");
    juce::StringArray said;
    Panel fewPanel (few, {}, {}, [&said] (const juce::String& m) { said.add (m); });
    // A real copy is needed: a ValueTree is a handle to shared data, and a second handle would
    // change along with the first and compare equal whatever happened.
    const auto before = few.padState().createCopy();
    fewPanel.randomKey.onClick();
    EXPECT_TRUE (few.padState().isEquivalentTo (before));
    EXPECT_TRUE (said.isEmpty());
}

//==============================================================================
TEST_F (PadPanel, TemplatesMenuOffersFactoryAndUserTemplates)
{
    // Without user templates there are five rows: the header, two factory entries, a separator and
    // the save entry. Factory ids count from 1, the user's from 1000, and the entries that delete
    // them from 2000.
    auto rows = editorkit::menuRows (panel->templatesMenu ({}));
    ASSERT_EQ (rows.size(), 5u);
    EXPECT_EQ (rows[0].text, "PAD TEMPLATES");
    EXPECT_EQ (rows[1].id, 1);
    EXPECT_EQ (rows[1].text, "FIRST");
    EXPECT_TRUE (rows[1].ticked);
    EXPECT_EQ (rows[2].text, "CORNERED   (CORNERS)");
    EXPECT_TRUE (rows[3].separator);
    EXPECT_EQ (rows[4].id, Panel::saveItem);
    EXPECT_EQ (rows[4].text, "SAVE THIS PAD AS A TEMPLATE...");

    const std::vector<PadTemplate> yours { axes ("FIRST", "e", "", "", ""), corners ("MINE", { "e", "", "", "" }, {}) };
    rows = editorkit::menuRows (panel->templatesMenu (yours));
    EXPECT_EQ (rowWithId (rows, 1001)->text, "MINE");              // no suffix on the user's
    EXPECT_EQ (rowWithId (rows, 2000)->text, "FIRST");
    // Ticks go by name, as the pad stores only the name of its template. A user template called
    // like a factory one is therefore ticked with it.
    EXPECT_EQ (tickedIds (rows), (std::set<int> { 1, 1000 }));     // both namesakes

    panel->templatesMenuResult (1001, yours);
    EXPECT_TRUE (engine->isCorners());
    // MINE puts e on its first corner, and e is position 4 in the engine's list. Targets are saved
    // as ids and looked up as positions.
    EXPECT_EQ (engine->cornerTarget (0), 4);
    EXPECT_EQ (messages.strings.getLast(), "PAD  |  MINE");
    panel->templatesMenuResult (2, yours);
    EXPECT_EQ (pad ("template").toString(), "CORNERED");
    EXPECT_EQ (messages.strings.getLast(), "PAD  |  CORNERED");
    EXPECT_EQ (panel->modeKey.getButtonText(), "CORNERS");

    // Dismissals and ids the menu never had do nothing.
    for (const auto result : { 0, 3, 1002, 2002, 3001, std::numeric_limits<int>::min(), std::numeric_limits<int>::max() })
        panel->templatesMenuResult (result, yours);
    // The ids 3, 1002 and 2002 are each one past the last entry of their kind. The two messages
    // are those of the templates applied above, and since no delete or save ran, the file was
    // never made.
    EXPECT_EQ (messages.size(), 2);
    EXPECT_FALSE (templatesFile().exists());

    // Once the pad carries no name, nothing is ticked, not even a nameless template.
    panel->targetMenuResult (0, 1);
    EXPECT_TRUE (tickedIds (editorkit::menuRows (panel->templatesMenu ({ axes ("", "a", "", "", "") }))).empty());
}

TEST_F (PadPanel, TemplateNamesFromTheFileStayWithinTheMenu)
{
    // 1600 characters, far beyond what a menu can show. Only the shown text is tidied: line breaks
    // and tabs become spaces, the ends are trimmed, and long names are cut to at most 60
    // characters, the dots included.
    const auto longName = juce::String::repeatedString ("LONG", 400);
    const std::vector<PadTemplate> yours { axes ("", "a", "", "", ""), axes ("TWO\nLINES\t", "a", "", "", ""), axes (longName.toRawUTF8(), "a", "", "", "") };
    const auto rows = editorkit::menuRows (panel->templatesMenu (yours));
    EXPECT_EQ (rowWithId (rows, 1000)->text, "(NO NAME)");
    EXPECT_EQ (rowWithId (rows, 2000)->text, "(NO NAME)");
    EXPECT_EQ (rowWithId (rows, 1001)->text, "TWO LINES");
    EXPECT_LE (rowWithId (rows, 1002)->text.length(), 60);
    EXPECT_TRUE (rowWithId (rows, 1002)->text.endsWith ("..."));

    // The long name still applies as it stands.
    panel->templatesMenuResult (1002, yours);
    EXPECT_EQ (engine->currentTemplateName(), longName);
}

TEST_F (PadPanel, MoreUserTemplatesThanTheirBandAreCutAtTheBand)
{
    std::vector<PadTemplate> many;
    for (int i = 0; i < 1500; ++i)
        many.push_back (axes (("T" + juce::String (i)).toRawUTF8(), "a", "", "", ""));

    // The ids from 1000 to 1999 leave room for 1000 templates. Without the cut, T1000 would get id
    // 2000, which means deleting T0.
    const auto rows = editorkit::menuRows (panel->templatesMenu (many));
    int user = 0, deletes = 0;
    for (const auto& r : rows)
    {
        if (r.header || r.separator || r.subMenu)
            continue;
        ASSERT_TRUE (r.id <= 2 || (r.id >= 1000 && r.id < 3000) || r.id == Panel::saveItem) << r.id;
        user += r.id >= 1000 && r.id < 2000;
        deletes += r.id >= 2000 && r.id < 3000;
    }
    EXPECT_EQ (user, Panel::maxUserListed);
    EXPECT_EQ (deletes, Panel::maxUserListed);
    EXPECT_EQ (rowWithId (rows, 1999)->text, "T999");

    // The last id of the user band applies its template; it never reaches the delete band.
    saveTemplates (many);
    // All 1500 are in the file beforehand, so a pick taken for a deletion would leave fewer. The
    // count shows that templates beyond the menu's limit stay in the file as well.
    panel->templatesMenuResult (1999, many);
    EXPECT_EQ (engine->currentTemplateName(), "T999");
    EXPECT_EQ (savedTemplates().size(), 1500u);
}

TEST_F (PadPanel, SavingStoresTheLivePadUnderATrimmedUpperCaseName)
{
    engine->applyTemplate (engine->factoryTemplates[1], false);
    engine->padState().setProperty ("t0", "e", nullptr);
    // The flip sets the fourth corner to pull down and clears the template's name. That is why the
    // undo further down leads to an empty name and not back to CORNERED.
    panel->flipKeys[3].onClick();
    undo.beginNewTransaction ("SAVE");
    // The 1 is the dialog's answer for OK. A 0 or a name that is blank after trimming ends the
    // call before anything is written.
    panel->saveTemplateAs (1, "  my pad \t");

    auto saved = savedTemplates();
    ASSERT_EQ (saved.size(), 1u);
    EXPECT_EQ (saved[0].name, "MY PAD");
    EXPECT_TRUE (saved[0].corners);
    EXPECT_EQ (saved[0].axisTargets, (std::array<juce::String, 4> { "e", "", "", "" }));   // both modes' targets
    EXPECT_EQ (saved[0].cornerTargets, (std::array<juce::String, 4> { "a", "b", "", "d" }));
    EXPECT_EQ (saved[0].pullsDown, (std::array<bool, 4> { false, true, false, true }));
    EXPECT_EQ (engine->currentTemplateName(), "MY PAD");
    EXPECT_EQ (messages.strings.getLast(), "PAD  |  SAVED AS MY PAD");
    ASSERT_TRUE (undo.undo());
    EXPECT_EQ (engine->currentTemplateName(), "");   // the name is an undo step; the file is not
    EXPECT_EQ (savedTemplates().size(), 1u);

    // A name saved again replaces its entry and moves it to the end.
    panel->saveTemplateAs (1, "other");
    panel->saveTemplateAs (1, "MY PAD");
    saved = savedTemplates();
    ASSERT_EQ (saved.size(), 2u);
    EXPECT_EQ (saved[0].name, "OTHER");
    EXPECT_EQ (saved[1].name, "MY PAD");

    // Cancel, Escape or a blank name change nothing and say nothing.
    const auto said = messages.size();
    // The whole text is compared, so rewriting the file with the same templates in another form
    // would be noticed too.
    const auto text = templatesFile().loadFileAsString();
    panel->saveTemplateAs (0, "CANCELLED");
    panel->saveTemplateAs (1, "   ");
    EXPECT_EQ (messages.size(), said);
    EXPECT_EQ (templatesFile().loadFileAsString(), text);
    EXPECT_EQ (engine->currentTemplateName(), "MY PAD");
}

TEST_F (PadPanel, DeletingRemovesEveryNamesakeAsTheFileNowHoldsThem)
{
    saveTemplates ({ axes ("KEEP", "a", "", "", ""), axes ("GO", "b", "", "", ""), axes ("GO", "c", "", "", "") });
    const auto snapshot = savedTemplates();
    // Id 2002 is index 2 of the list the menu was built from. That index only gives the name; the
    // deletion then goes by name, so the first GO leaves with it.
    panel->templatesMenuResult (2002, snapshot);   // the second GO
    auto left = savedTemplates();
    ASSERT_EQ (left.size(), 1u);
    EXPECT_EQ (left[0].name, "KEEP");
    EXPECT_EQ (messages.strings.getLast(), "PAD  |  TEMPLATE DELETED");

    // Gone from the file meanwhile: the file is written back unchanged, and said so.
    saveTemplates ({ axes ("NEW", "a", "", "", ""), axes ("KEEP", "a", "", "", "") });
    // The menu's list still has GO at index 1, but the file now has KEEP there. Deleting by index
    // would have removed the wrong template; by name there is nothing to remove.
    panel->templatesMenuResult (2001, snapshot);
    left = savedTemplates();
    ASSERT_EQ (left.size(), 2u);
    EXPECT_EQ (left[0].name, "NEW");
    EXPECT_EQ (messages.size(), 2);
}

TEST_F (PadPanel, ADamagedFileIsNeverWrittenOver)
{
    saveTemplates ({ axes ("MINE", "a", "", "", "") });
    const auto snapshot = savedTemplates();
    // The text stops inside the second element, so it is no valid XML, although its first template
    // is complete.
    const juce::String damaged ("<PADTEMPLATES><TEMPLATE name=\"MINE\" t0=\"a\"/><TEMPLATE name=\"ALSO MINE\"");
    ASSERT_TRUE (templatesFile().replaceWithText (damaged));

    EXPECT_EQ (editorkit::menuRows (panel->templatesMenu (savedTemplates())).size(), 5u);   // read as no templates

    // Deleting and saving both read the list, change it and write the whole file back. A damaged
    // file reads as an empty list, so going on would replace everything in it. Both must tell
    // unreadable from empty and stop.
    panel->templatesMenuResult (2000, snapshot);
    panel->saveTemplateAs (1, "NEW");
    EXPECT_EQ (templatesFile().loadFileAsString(), damaged);
    EXPECT_EQ (messages, (juce::StringArray { "PAD  |  PAD TEMPLATES.XML CANNOT BE READ  |  NOTHING DELETED",
                                              "PAD  |  PAD TEMPLATES.XML CANNOT BE READ  |  NOTHING SAVED" }));
    // The name is set only after the file was written, so the pad never claims a template that was
    // not saved.
    EXPECT_EQ (engine->currentTemplateName(), "FIRST");
}

TEST_F (PadPanel, TheNameDialogSavesOnlyWhileThePanelIsThere)
{
    // Gives the alert window on top, or null when nothing is modal or it is some other component,
    // since a dynamic cast of a null gives null.
    const auto dialog = [] { return dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent()); };

    panel->templatesMenuResult (Panel::saveItem, {});
    auto* asking = dialog();
    ASSERT_NE (asking, nullptr);
    EXPECT_EQ (asking->getName(), "SAVE THE PAD");
    EXPECT_EQ (asking->getTextEditorContents ("name"), "MY PAD");
    panel->templatesMenuResult (Panel::saveItem, {});   // asking again opens no second dialog
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 1);

    asking->getTextEditor ("name")->setText (" rain ");
    // Leaving the modal state only posts the answer. The dialog's callback, which does the saving,
    // runs when the queue is pumped on the next line.
    asking->exitModalState (1);
    deliverPosted();
    EXPECT_EQ (dialog(), nullptr);
    ASSERT_EQ (savedTemplates().size(), 1u);
    EXPECT_EQ (savedTemplates()[0].name, "RAIN");

    // The panel goes while the dialog is open: the dialog goes too, and nothing is saved.
    panel->templatesMenuResult (Panel::saveItem, {});
    ASSERT_NE (dialog(), nullptr);
    // The dialog is a window of its own and does not vanish with the panel by itself. Its callback
    // would also be left pointing at a panel that is gone, so the panel has to take the dialog
    // with it.
    panel.reset();
    deliverPosted();
    EXPECT_EQ (dialog(), nullptr);
    EXPECT_EQ (savedTemplates().size(), 1u);
}

//==============================================================================
TEST_F (PadPanel, CloseIsPostedAndActsOnlyWhileThePanelExists)
{
    int closes = 0;
    panel->closeKey.onClick();                     // nobody listens: nothing
    // Without a close callback, ESC is not used up, so the key press can go on to the parent.
    EXPECT_FALSE (panel->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    deliverPosted();

    // The callback destroys the very panel that calls it, as a host may do. The panel must not
    // touch its own members after making the call.
    panel->onClose = [this, &closes] { ++closes; panel.reset(); };
    panel->closeKey.onClick();
    EXPECT_EQ (closes, 0);                         // never from inside the click
    deliverPosted();
    EXPECT_EQ (closes, 1);
    EXPECT_EQ (panel, nullptr);

    open();
    panel->onClose = [&closes] { ++closes; };
    // Only a plain ESC counts. With Shift held it is another key press and is passed on.
    EXPECT_FALSE (panel->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_FALSE (panel->keyPressed (juce::KeyPress ('a')));
    EXPECT_TRUE (panel->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    // The request is already in the queue and cannot be called back, so on delivery it has to find
    // out that its panel is gone. The count stays at the 1 from the first panel.
    panel.reset();                                 // gone before the request is delivered
    deliverPosted();
    EXPECT_EQ (closes, 1);
}

TEST_F (PadPanel, PanelsComeAndGoAndOneClosedMidTouchEndsTheTouch)
{
    for (int i = 0; i < 20; ++i)
    {
        open();
        panel->timerCallback();
        press (centre.translated ((float) i, 0.0f));
        drag (centre.translated (40.0f, -30.0f));
        engine->timerCallback();
        // Even rounds let go before the panel is destroyed, odd ones do not. In the odd ones the
        // panel has to end the touch and its gesture itself, or the host would see the control
        // held with nobody left to release it.
        if (i % 2 == 0)
            release (centre);
        panel.reset();
        EXPECT_FALSE (engine->touching);
        EXPECT_FALSE (engine->gestureOpen);
        EXPECT_EQ (host.totalOpen(), 0);
    }
    EXPECT_FALSE (host.unbalanced);

    // The pad keeps its settings and works on without a panel.
    EXPECT_EQ (engine->currentTemplateName(), "FIRST");
    // The axis is moved as a host would move it, and one engine tick carries it to the target: X
    // drives a over its full range, so 0.2 arrives as 0.2.
    setAxis (0, 0.2f);
    engine->timerCallback();
    EXPECT_FLOAT_EQ (p ("a")->getValue(), 0.2f);
}

//==============================================================================
TEST_F (PadPanel, PaintShowsTheDotTheTrailAndAnOffPad)
{
    orvo::pad::Style style;
    // Four colours that cannot be confused, so a single pixel tells which part of the style drew
    // it: white for the dot at rest, red for the dot while held.
    style.background = juce::Colours::black;
    style.panel = juce::Colour (0xff000080);
    style.text = juce::Colours::white;
    style.accent = juce::Colours::red;
    int titles = 0;
    style.drawTitle = [&titles] (juce::Graphics&, juce::Rectangle<float> area, const juce::String& name)
    {
        ++titles;
        EXPECT_EQ (area, juce::Rectangle<float> (0.0f, 0.0f, 700.0f, 300.0f));
        EXPECT_EQ (name, "PAD");
    };
    open (style);

    const auto at = [] (const juce::Image& image, juce::Point<float> point) { return image.getPixelAt ((int) point.x, (int) point.y); };
    const juce::Point<float> dot { 384.0f, 165.0f };
    // The dot's position for 0.3 on both axes: 226 + 0.3 x 316 = 320.8 across and 50 + 0.7 x 230 =
    // 211 down. The pixel is read here before, during and after the trail.
    const juce::Point<float> away { 320.8f, 211.0f };   // X 0.3, Y 0.3: off the grid lines

    auto image = paint();
    EXPECT_EQ (titles, 1);
    EXPECT_EQ (at (image, dot), juce::Colours::white);
    const auto bare = at (image, away);

    press (dot);
    EXPECT_EQ (at (paint(), dot), juce::Colours::red);   // held
    release (dot);

    // A moved dot leaves a fading point behind, gone after about 0.8 s.
    panel->timerCallback();
    setAxis (0, 0.8f);
    setAxis (1, 0.8f);
    // Lets the trail of the jump to 0.8 fade first. The dot then stops at 0.3 for one tick and
    // moves on to the middle, so what colours the watched pixel is the trail and not the dot
    // itself.
    for (int tick = 0; tick < 24; ++tick)
        panel->timerCallback();
    setAxis (0, 0.3f);
    setAxis (1, 0.3f);
    panel->timerCallback();
    setAxis (0, 0.5f);
    setAxis (1, 0.5f);
    panel->timerCallback();
    EXPECT_NE (at (paint(), away), bare);
    for (int tick = 0; tick < 24; ++tick)
        panel->timerCallback();
    EXPECT_EQ (at (paint(), away), bare);

    engine->setPadProperty ("on", false);
    const auto off = at (paint(), away);
    // The same pixel with no dot or trail near it, so the lower brightness comes from the pad
    // being shown as off.
    EXPECT_LT (off.getBrightness(), bare.getBrightness());
}

TEST_F (PadPanel, EveryPaintUntilTheNextTickShowsWhatTheTickTook)
{
    // The drive, a host or another thread may move the axes and their targets between two
    // ticks: a part of the square painted late must not show the dot elsewhere than the
    // rest of it does, so every paint shows what the last tick took, and the next tick
    // shows the move.
    using editorkit::samePixels;
    const auto taken = paint();
    std::thread ([this]
    {
        // Done on another thread and joined before painting, so the values have certainly changed
        // by then, and the comparison does not depend on timing.
        engine->axisParams[0]->setValueNotifyingHost (0.8f);
        engine->axisParams[1]->setValueNotifyingHost (0.2f);
        engine->axisParams[2]->setValueNotifyingHost (0.9f);
    }).join();

    EXPECT_TRUE (samePixels (paintedUntilTheTick(), taken));
    EXPECT_FALSE (samePixels (paint(), taken));
}

TEST_F (PadPanel, ReadoutSitsOnTheSideOfTheDotWithMoreRoom)
{
    // Compared against the same pad without targets, whose readout is empty.
    const auto readoutRows = [this] (float x)
    {
        setAxis (0, x);
        setAxis (1, 0.5f);
        auto withTargets = paint();
        // Z and W keep their targets on purpose. The rows compared run through the W key, which
        // lies between 128 and 152, and a changed text on it would count as a readout on the left.
        engine->applyTemplate (axes ("NONE", "", "", "c", "d"), false);
        auto without = paint();
        engine->applyTemplate (engine->factoryTemplates[0], false);

        const auto dotX = 226.0f + x * 316.0f;
        // Scans the 12 rows from 131 to 142, just above the dot at 165. The ranges start 31 pixels
        // from the dot, so its own drawing stays out, and reach 262. For X 0.3 the dot is at
        // 320.8, which gives about 351 to 582 on the right and 58 to 289 on the left.
        const auto differs = [&] (float from, float to)
        {
            for (auto px = (int) from; px < (int) to; ++px)
                for (int py = 131; py < 143; ++py)
                    if (juce::isPositiveAndBelow (px, 700) && withTargets.getPixelAt (px, py) != without.getPixelAt (px, py))
                        return true;
            return false;
        };
        return std::pair { differs (dotX + 31.0f, dotX + 262.0f), differs (dotX - 262.0f, dotX - 31.0f) };
    };

    EXPECT_EQ (readoutRows (0.3f), std::pair (true, false));
    EXPECT_EQ (readoutRows (0.7f), std::pair (false, true));
}

//==============================================================================
TEST_F (PadPanel, OverTheProductsEngineTheKeysShowItsTemplates)
{
    OrvoVelunorProcessor product;
    // The processor is declared before the panel and so destroyed after it, which keeps the engine
    // alive for as long as the panel refers to it.
    auto& productEngine = *product.padEngine;
    Panel productPanel (productEngine, {}, {}, {});

    EXPECT_EQ (productPanel.targetKeys[0].getButtonText(), "X   POSITION");
    EXPECT_EQ (productPanel.targetKeys[3].getButtonText(), "W   DENSITY");

    const auto rows = editorkit::menuRows (productPanel.templatesMenu ({}));
    // The header, twelve factory templates, the separator and the save entry. The header has row
    // 0, so row 9 is the ninth template.
    EXPECT_EQ (rows.size(), 1u + 12u + 2u);
    EXPECT_EQ (rows[9].text, "THAW   (CORNERS)");

    std::vector<juce::String> modules;
    for (const auto& r : editorkit::menuRows (productPanel.targetMenu (0)))
        if (r.subMenu)
            modules.push_back (r.text);
    // The order follows the engine's parameter list, each module at its first parameter. OTHER
    // collects those without a module, here the last to appear.
    EXPECT_EQ (modules, (std::vector<juce::String> { "THE THREAD", "THE DROPS", "KEYS", "COLOR", "ECHO", "SPACE", "THE MIXER", "LFO", "OTHER" }));
}
