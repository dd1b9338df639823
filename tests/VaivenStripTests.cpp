// The VAIVÉN strip: where a press lands on the line and the square, the drags of the
// ferry and the puck as named undo steps (also through the editor's own press handling),
// the shore menus and their results, and the painting of both faces.

#include "EditorPartsKit.h"
#include "EditorTestKit.h"
#include "TestKit.h"
#include "editor/OrvoVelunorEditor.h"
#include "editor/Settings.h"
#include "look/LookAndFeel.h"
#include "look/Skins.h"
#include "params/FactoryPresets.h"
#include "processor/ProductFiles.h"
#include "processor/StepNames.h"
#include "views/VaivenGeometry.h"
#include "views/VaivenStrip.h"

using namespace orvo::velunor;
using orvo::velunor::ui::VaivenStrip;

namespace
{
struct VaivenStripTest : ::testing::Test
{
    VaivenStripTest()
    {
        processor.addListener (&host);
        strip.onMessage = [this] (const juce::String& text) { messages.add (text); };
        lineFace();
    }

    ~VaivenStripTest() override { processor.removeListener (&host); }

    void lineFace()
    {
        testkit::setPlain (*processor.params[pid::vaivenPad], 0.0f);
        strip.setSize (312, 52);
    }

    void padFace()
    {
        testkit::setPlain (*processor.params[pid::vaivenPad], 1.0f);
        strip.setSize (312, 132);
    }

    void set (int index, float plain) { testkit::setPlain (*processor.params[index], plain); }
    float plain (int index) const { return testkit::plainOf (*processor.params[index]); }

    /** The strip painted after the refresh the editor's next tick makes. */
    juce::Image painted()
    {
        strip.refresh();
        return editorkit::paintedImage (strip);
    }

    void press (juce::Point<float> at, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        strip.mouseDown (editorkit::mouseEventAt (strip, at, mods));
    }
    void dragTo (juce::Point<float> at) { strip.mouseDrag (editorkit::mouseEventAt (strip, at)); }
    void release (juce::Point<float> at) { strip.mouseUp (editorkit::mouseEventAt (strip, at)); }

    juce::String lastStep() const
    {
        const auto steps = processor.undoManager.getUndoDescriptions();
        return steps.isEmpty() ? juce::String() : stepDisplayName (steps[0]);
    }

    OrvoVelunorProcessor::Shore shore (const juce::String& name, float position)
    {
        OrvoVelunorProcessor::Shore s;
        s.name = name;
        const auto defaults = defaultValues();
        std::copy (defaults.begin(), defaults.end(), s.values.begin());
        s.values[(size_t) pid::position] = position;
        return s;
    }

    juce::String vaiven (const char* rest) const { return paramSpecs()[(size_t) pid::vaivenOn].name + rest; }

    OrvoVelunorProcessor processor;
    testkit::HostWatch host;
    VaivenStrip strip { processor };
    juce::StringArray messages;
};

const editorkit::MenuRow* findRow (const std::vector<editorkit::MenuRow>& rows, const juce::String& text)
{
    for (const auto& row : rows)
        if (row.text == text)
            return &row;
    return nullptr;
}

/** A user preset file as the save dialog writes one: the tree's type and PARAM children. */
juce::File writePreset (const juce::String& name, std::initializer_list<std::pair<const char*, const char*>> values)
{
    juce::XmlElement root ("ORVO_VELUNOR");
    for (const auto& [id, value] : values)
    {
        auto* child = root.createNewChildElement ("PARAM");
        child->setAttribute ("id", id);
        child->setAttribute ("value", value);
    }
    const auto file = presetsFolder().getChildFile (name + ".velunor");
    file.getParentDirectory().createDirectory();
    EXPECT_TRUE (root.writeTo (file));
    return file;
}
} // namespace

//==============================================================================
TEST_F (VaivenStripTest, WhereAPressLands)
{
    using namespace orvo::velunor::ui;

    // The line on a 312-wide strip: tabs 39 wide, the ferry from the centre of A.
    const struct { int route; float x, position; } line[] = {
        { 2, 0.0f, 0.0f }, { 2, 19.5f, 0.0f }, { 2, 39.0f, 0.5f }, { 2, 58.5f, 1.0f }, { 2, 300.0f, 1.0f },
        { 8, 19.5f + 136.5f, 0.5f }, { 8, 19.5f + 273.0f, 1.0f }, { 5, 19.5f + 39.0f, 0.25f },
    };
    for (const auto& c : line)
        EXPECT_FLOAT_EQ (ferryPositionAt (c.x, 312.0f, c.route), c.position) << c.route << " shores, x " << c.x;
    EXPECT_FLOAT_EQ (ferryX (1.0f, 312.0f, 8) - ferryX (0.0f, 312.0f, 8), 273.0f);
    EXPECT_FLOAT_EQ (ferryPositionAt (5.0f, 4.0f, 2), 1.0f);   // a strip of no size never divides by less than 1

    // Tabs A..H, with 4-pixel gaps between them, in the band 0 <= y < 30.
    const struct { float x, y; int tab; } tabs[] = {
        { 19.5f, 10.0f, 0 }, { 2.0f, 0.0f, 0 }, { 1.9f, 10.0f, -1 }, { 37.5f, 10.0f, -1 }, { 41.0f, 29.9f, 1 },
        { 41.0f, 30.0f, -1 }, { 300.0f, 5.0f, 7 }, { 311.0f, 5.0f, -1 },
    };
    for (const auto& c : tabs)
        EXPECT_EQ (shoreTabAt ({ c.x, c.y }, 312.0f), c.tab) << c.x << ", " << c.y;

    // The square of a 132-high strip: side 131, up is more, held to 0..1.
    const struct { float x, y, padX, padY; bool grabs; } square[] = {
        { -3.0f, -3.0f, 0.0f, 1.0f, true },
        { 135.0f, 135.0f, 1.0f, 0.0f, true },
        { 66.0f, 66.0f, 0.5f, 0.5f, true },
        { 0.5f, 131.5f, 0.0f, 0.0f, true },
        { -3.5f, 50.0f, 0.0f, 0.6221374f, true },
        { -4.0f, 50.0f, 0.0f, 0.6221374f, false },
        { 50.0f, 135.5f, 0.3778626f, 0.0f, false },
    };
    for (const auto& c : square)
    {
        const auto at = padPositionAt ({ c.x, c.y }, 132.0f);
        EXPECT_FLOAT_EQ (at.x, c.padX) << c.x << ", " << c.y;
        EXPECT_FLOAT_EQ (at.y, c.padY) << c.x << ", " << c.y;
        EXPECT_EQ (grabsPuck ({ c.x, c.y }, 132.0f), c.grabs) << c.x << ", " << c.y;
    }
    EXPECT_EQ (padScreenPoint ({ 0.0f, 1.0f }, 131.0f), juce::Point<float> (0.5f, 0.5f));

    // The corner rows W..Z, 19 high every 21, from x = 160 to the right edge.
    const struct { float x, y; int row; } rows[] = {
        { 160.0f, 0.0f, 0 }, { 159.9f, 5.0f, -1 }, { 200.0f, 19.0f, -1 }, { 200.0f, 20.0f, -1 }, { 200.0f, 21.0f, 1 },
        { 311.9f, 42.0f, 2 }, { 312.0f, 42.0f, -1 }, { 200.0f, 81.9f, 3 }, { 200.0f, 82.0f, -1 },
    };
    for (const auto& c : rows)
        EXPECT_EQ (cornerRowAt ({ c.x, c.y }, 312.0f), c.row) << c.x << ", " << c.y;
}

TEST_F (VaivenStripTest, PressesOnTheLine)
{
    set (pid::vaivenRoute, 0.0f);   // 2 SHORES
    const int steps = processor.undoManager.getUndoDescriptions().size();

    // Above the route, tab A only explains itself; a gap and y = 31 do nothing.
    press ({ 19.5f, 10.0f });
    press ({ 39.0f, 10.0f });
    press ({ 100.0f, 31.0f });
    release ({ 100.0f, 31.0f });
    ASSERT_EQ (messages.size(), 1);
    EXPECT_EQ (messages[0], "SHORE A  |  ALWAYS THE KNOBS  |  TURN A KNOB AND SHORE A CHANGES");
    EXPECT_FLOAT_EQ (plain (pid::vaivenPos), 0.0f);

    // A right press never starts a drag.
    press ({ 40.0f, 40.0f }, juce::ModifierKeys::rightButtonModifier);
    dragTo ({ 58.5f, 40.0f });
    release ({ 58.5f, 40.0f });
    EXPECT_FLOAT_EQ (plain (pid::vaivenPos), 0.0f);
    EXPECT_EQ (processor.undoManager.getUndoDescriptions().size(), steps);

    // From y = 32 the ferry jumps to the press and follows the drag, inside one gesture.
    press ({ 39.0f, 32.0f });
    EXPECT_FLOAT_EQ (plain (pid::vaivenPos), 0.5f);
    EXPECT_EQ (host.totalOpen(), 1);
    dragTo ({ 400.0f, 45.0f });
    EXPECT_FLOAT_EQ (plain (pid::vaivenPos), 1.0f);
    release ({ 400.0f, 45.0f });
    EXPECT_EQ (host.totalOpen(), 0);
    EXPECT_FALSE (host.unbalanced);
    EXPECT_EQ (lastStep(), vaiven ("  THE FERRY"));
    EXPECT_EQ (messages[messages.size() - 1], vaiven (" IS OFF  |  TURN IT ON TO HEAR THE CROSSING"));

    // With VAIVÉN on the release says nothing; undo takes the whole drag back.
    set (pid::vaivenOn, 1.0f);
    const int said = messages.size();
    press ({ 19.5f, 40.0f });
    dragTo ({ 30.0f, 40.0f });
    release ({ 30.0f, 40.0f });
    EXPECT_EQ (messages.size(), said);
    EXPECT_NEAR (plain (pid::vaivenPos), (30.0f - 19.5f) / 39.0f, 1.0e-6f);
    processor.undoManager.undo();
    EXPECT_FLOAT_EQ (plain (pid::vaivenPos), 1.0f);
}

TEST_F (VaivenStripTest, PressesOnTheSquare)
{
    padFace();
    set (pid::vaivenPadX, 0.5f);
    set (pid::vaivenPadY, 0.5f);

    press ({ -3.0f, -3.0f });
    EXPECT_FLOAT_EQ (plain (pid::vaivenPadX), 0.0f);
    EXPECT_FLOAT_EQ (plain (pid::vaivenPadY), 1.0f);
    EXPECT_EQ (host.totalOpen(), 2);
    dragTo ({ 135.0f, 135.0f });
    release ({ 135.0f, 135.0f });
    EXPECT_FLOAT_EQ (plain (pid::vaivenPadX), 1.0f);
    EXPECT_FLOAT_EQ (plain (pid::vaivenPadY), 0.0f);
    EXPECT_EQ (host.totalOpen(), 0);
    EXPECT_EQ (lastStep(), vaiven ("  THE PUCK"));
    EXPECT_EQ (messages[messages.size() - 1], vaiven (" IS OFF  |  TURN IT ON TO HEAR THE PAD"));

    processor.undoManager.undo();
    EXPECT_FLOAT_EQ (plain (pid::vaivenPadX), 0.5f);
    EXPECT_FLOAT_EQ (plain (pid::vaivenPadY), 0.5f);

    // The corner list: W explains itself; between the rows nothing happens.
    messages.clear();
    press ({ 200.0f, 5.0f });
    press ({ 200.0f, 20.0f });
    press ({ 150.0f, 5.0f });
    ASSERT_EQ (messages.size(), 1);
    EXPECT_EQ (messages[0], "CORNER W  |  ALWAYS THE KNOBS  |  TURN A KNOB AND W CHANGES");
    EXPECT_FLOAT_EQ (plain (pid::vaivenPadX), 0.5f);
}

TEST_F (VaivenStripTest, TheTooltipFollowsTheFaceAndNamesAShoreWhole)
{
    auto shores = processor.shores;
    shores[2] = shore ("Cracked Data Under The Frost", 0.3f);
    processor.setShores (shores);

    // The line: the strip's own words, and over a stored shore's tab (where its name is
    // squeezed into a few letters) the whole name; an empty tab is just the strip.
    const auto lineWords = strip.tooltipAt ({ 200.0f, 45.0f });
    EXPECT_TRUE (lineWords.startsWith ("THE SHORES. A is always the knobs."));
    EXPECT_EQ (strip.tooltipAt (ui::shoreTabBounds (2, 312.0f).getCentre()), "SHORE C  |  CRACKED DATA UNDER THE FROST");
    EXPECT_EQ (strip.tooltipAt (ui::shoreTabBounds (3, 312.0f).getCentre()), lineWords);
    EXPECT_EQ (strip.tooltipAt (ui::shoreTabBounds (0, 312.0f).getCentre()), lineWords);

    // The square has words of its own: no line, no tabs there.
    padFace();
    const auto squareWords = strip.tooltipAt ({ 60.0f, 60.0f });
    EXPECT_NE (squareWords, lineWords);
    EXPECT_TRUE (squareWords.contains ("puck"));
    EXPECT_FALSE (squareWords.contains ("line"));
    EXPECT_EQ (strip.tooltipAt (ui::cornerRowBounds (2, 312.0f).getCentre()),
               "CORNER Y  (SHORE C)  |  CRACKED DATA UNDER THE FROST");
    EXPECT_EQ (strip.tooltipAt (ui::cornerRowBounds (3, 312.0f).getCentre()), squareWords);
}

TEST_F (VaivenStripTest, ItsTooltipCoversNeitherItselfNorTheVaivenKey)
{
    testkit::openEditor (processor, [&] (juce::AudioProcessorEditor& editor)
    {
        // A tip is placed in the space of the editor's tip window, which is on the canvas
        // while the pointer is over the editor and goes a second after the pointer left.
        // The pointer rests where each tip is asked for, as it does when one shows: events
        // sent to the window (away from the display's pointer, which then tells it nothing)
        // put it there, however long a busy machine takes from one tick to the next.
        editor.setTopLeftPosition (2000, 2000);
        editor.addToDesktop (0);
        editor.setVisible (true);
        auto* peer = editor.getPeer();
        auto* shown = editorkit::childOfType<VaivenStrip> (editor);
        auto* key = editorkit::controlOf<juce::Button> (editor, pid::vaivenOn);
        ASSERT_TRUE (peer != nullptr && shown != nullptr && key != nullptr);
        auto& tick = editorkit::timerOf (editor);

        // Both faces in the smallest, the standard and a large window; the pointer over
        // the first tabs, the middle and the far end of the strip, high and low.
        for (const bool pad : { false, true })
            for (const float scale : { 0.7f, 1.0f, 1.75f })
            {
                SCOPED_TRACE (juce::String (pad ? "square " : "line ") + juce::String (scale));
                set (pid::vaivenPad, pad ? 1.0f : 0.0f);
                const auto size = editorSizeAt (scale);
                editor.setSize (size.x, size.y);
                tick.timerCallback();
                ASSERT_EQ (shown->getHeight(), pad ? 132 : 52);

                // In the space of the tooltip window, which the canvas holds.
                auto& canvas = editorkit::canvasOf (editor);
                const auto keyArea = canvas.getLocalArea (key, key->getLocalBounds());
                const auto stripArea = canvas.getLocalArea (shown, shown->getLocalBounds());
                for (const float fx : { 0.03f, 0.3f, 0.6f, 0.97f })
                    for (const float fy : { 0.1f, 0.5f, 0.95f })
                    {
                        const juce::Point<float> at (fx * (float) shown->getWidth(), fy * (float) shown->getHeight());
                        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, editor.getLocalPoint (shown, at),
                                                juce::ModifierKeys(), juce::MouseInputSource::defaultPressure,
                                                juce::MouseInputSource::defaultOrientation, juce::Time::currentTimeMillis());
                        tick.timerCallback();
                        ASSERT_NE (editorkit::childOfType<juce::TooltipWindow> (canvas), nullptr) << at.toString();
                        const auto tip = LookAndFeel::tooltipBoundsFor (shown, shown->tooltipAt (at),
                                                                        canvas.getLocalPoint (shown, at).roundToInt(),
                                                                        canvas.getLocalBounds());
                        EXPECT_FALSE (tip.intersects (keyArea)) << at.toString() << " " << tip.toString();
                        EXPECT_FALSE (tip.intersects (stripArea)) << at.toString() << " " << tip.toString();
                        EXPECT_TRUE (canvas.getLocalBounds().contains (tip)) << tip.toString();
                    }
            }
    });
}

TEST_F (VaivenStripTest, DragsKeepTheirOwnStepNameThroughTheEditorsPressHandling)
{
    testkit::openEditor (processor, [&] (juce::AudioProcessorEditor& editor)
    {
        auto* shown = editorkit::childOfType<VaivenStrip> (editor);
        ASSERT_NE (shown, nullptr);

        const struct { bool pad; juce::Point<float> from, to; const char* step; int index; float value; } cases[] = {
            { false, { 19.5f, 40.0f }, { 39.0f, 40.0f }, "  THE FERRY", pid::vaivenPos, 0.5f },
            { true, { 0.5f, 131.5f }, { 66.0f, 66.0f }, "  THE PUCK", pid::vaivenPadX, 0.5f },
        };

        set (pid::vaivenRoute, 0.0f);   // 2 SHORES
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.step);
            set (pid::vaivenPad, c.pad ? 1.0f : 0.0f);
            shown->setSize (312, c.pad ? 132 : 52);
            processor.flushParameterWrites();
            const int before = processor.undoManager.getUndoDescriptions().size();

            // The pressed component's handler first, then the editor that listens to every
            // nested child; the same at the release.
            const auto down = editorkit::mouseEventAt (*shown, c.from);
            shown->mouseDown (down);
            editor.mouseDown (down);
            shown->mouseDrag (editorkit::mouseEventAt (*shown, c.to));
            const auto up = editorkit::mouseEventAt (*shown, c.to);
            shown->mouseUp (up);
            editor.mouseUp (up);
            processor.flushParameterWrites();

            const auto steps = processor.undoManager.getUndoDescriptions();
            ASSERT_EQ (steps.size(), before + 1);
            EXPECT_EQ (stepDisplayName (steps[0]), vaiven (c.step));
            EXPECT_TRUE (stepTime (steps[0]).has_value());
            EXPECT_FLOAT_EQ (plain (c.index), c.value);
        }
    });
}

TEST_F (VaivenStripTest, AShoreMenuOffersTheKnobsEveryFactoryPresetTheUsersOwnAndEmpty)
{
    const auto& presets = factoryPresets();

    auto items = editorkit::menuRows (strip.shoreMenu (1, {}));
    ASSERT_GE (items.size(), 3u);
    EXPECT_EQ (items[0].text, "SHORE B");
    EXPECT_TRUE (items[0].header);
    EXPECT_EQ (items[1].id, 1);
    EXPECT_EQ (items[1].text, "THE KNOBS NOW  (INIT)");
    EXPECT_EQ (items[2].text, "A FACTORY PRESET");
    EXPECT_EQ (findRow (items, "MY PRESETS"), nullptr);

    // Every factory preset once, as 100 + its place, under its category's submenu.
    int factory = 0;
    juce::String category;
    for (const auto& item : items)
    {
        if (item.depth == 1)
            category = item.text;
        if (item.depth != 2)
            continue;
        ASSERT_GE (item.id, 100);
        const auto& preset = presets[(size_t) (item.id - 100)];
        EXPECT_EQ (item.text, preset.name);
        EXPECT_EQ (category, categoryHeading (preset.category));
        EXPECT_EQ (item.id, 100 + factory);
        ++factory;
    }
    EXPECT_EQ (factory, (int) presets.size());

    const auto* empty = findRow (items, "EMPTY");
    ASSERT_NE (empty, nullptr);
    EXPECT_EQ (empty->id, 2);
    EXPECT_FALSE (empty->enabled);

    // With user presets, a shore stored and the square: the corner's header, MY PRESETS,
    // and EMPTY enabled.
    OrvoVelunorProcessor::ShoreArray shores;
    shores[3] = shore ("DEEP", 0.5f);
    processor.setShores (shores);
    processor.presetName = "My Sound";
    padFace();

    const juce::Array<juce::File> files { presetsFolder().getChildFile ("one.velunor"), presetsFolder().getChildFile ("Two.velunor") };
    items = editorkit::menuRows (strip.shoreMenu (3, files));
    EXPECT_EQ (items[0].text, "CORNER Z  (SHORE D)");
    EXPECT_EQ (items[1].text, "THE KNOBS NOW  (MY SOUND)");
    ASSERT_NE (findRow (items, "MY PRESETS"), nullptr);
    EXPECT_EQ (findRow (items, "one")->id, 1000);
    EXPECT_EQ (findRow (items, "Two")->id, 1001);
    EXPECT_TRUE (findRow (items, "EMPTY")->enabled);
    EXPECT_EQ (editorkit::menuRows (strip.shoreMenu (1, {}))[0].text, "CORNER X  (SHORE B)");
    EXPECT_EQ (editorkit::menuRows (strip.shoreMenu (2, {}))[0].text, "CORNER Y  (SHORE C)");

    // The files the menu offers: the presets folder's own ".velunor" files only.
    writePreset ("Mine", {});
    presetsFolder().getChildFile ("notes.txt").replaceWithText ("x");
    presetsFolder().getChildFile ("inner").createDirectory();
    writePreset ("inner/Deeper", {});
    const auto found = userPresetFiles();
    ASSERT_EQ (found.size(), 1);
    EXPECT_EQ (found[0].getFileName(), "Mine.velunor");
}

TEST_F (VaivenStripTest, ShoreMenuResultsAreOneUndoStepEach)
{
    set (pid::position, 0.25f);
    processor.presetName = "Init";
    const auto& presets = factoryPresets();

    // THE KNOBS NOW: the label as it stands, the values as they stand.
    strip.shoreMenuResult (1, 1, {});
    ASSERT_TRUE (processor.shores[1].has_value());
    EXPECT_EQ (processor.shores[1]->name, "Init");
    EXPECT_FLOAT_EQ (processor.shores[1]->values[(size_t) pid::position], 0.25f);
    EXPECT_EQ (lastStep(), "SHORE B  Init (THE KNOBS)");
    EXPECT_EQ (messages[messages.size() - 1], "SHORE B  |  INIT  |  UNDO TAKES IT BACK");

    // A factory preset.
    strip.shoreMenuResult (2, 100 + 7, {});
    ASSERT_TRUE (processor.shores[2].has_value());
    EXPECT_EQ (processor.shores[2]->name, presets[7].name);
    EXPECT_EQ (processor.shores[2]->values[(size_t) pid::size], presets[7].values[pid::size]);
    EXPECT_EQ (lastStep(), "SHORE C  " + presets[7].name);

    // A user preset holding values no knob could take is stored cleaned: held to each
    // range, a choice by its whole part, anything not a number at its default.
    const auto file = writePreset ("Wild", { { "size", "99999" }, { "pitch", "-500" }, { "grid", "3.7" },
                                             { "chaos", "1e39" }, { "spray", "nan" }, { "position", "0.6" } });
    strip.shoreMenuResult (7, 1000, { file });
    ASSERT_TRUE (processor.shores[7].has_value());
    const auto& wild = processor.shores[7]->values;
    EXPECT_EQ (processor.shores[7]->name, "Wild");
    EXPECT_FLOAT_EQ (wild[(size_t) pid::size], 2000.0f);
    EXPECT_FLOAT_EQ (wild[(size_t) pid::pitch], -24.0f);
    EXPECT_FLOAT_EQ (wild[(size_t) pid::grid], 3.0f);
    EXPECT_FLOAT_EQ (wild[(size_t) pid::chaos], 1.0f);
    EXPECT_FLOAT_EQ (wild[(size_t) pid::spray], paramSpecs()[(size_t) pid::spray].defaultValue);
    EXPECT_FLOAT_EQ (wild[(size_t) pid::position], 0.6f);
    for (int k = 0; k < numParams; ++k)
        EXPECT_TRUE (std::isfinite (wild[(size_t) k]));
    EXPECT_EQ (lastStep(), "SHORE H  Wild");
    EXPECT_EQ (messages[messages.size() - 1], "SHORE H  |  WILD  |  UNDO TAKES IT BACK");

    // A file gone since the menu opened, an id nobody knows and 0 change nothing.
    const int stepsBefore = processor.undoManager.getUndoDescriptions().size();
    file.deleteFile();
    strip.shoreMenuResult (7, 1000, { file });
    EXPECT_EQ (processor.shores[7]->name, "Wild");
    EXPECT_EQ (messages[messages.size() - 1], "SHORE H  |  WILD  |  UNDO TAKES IT BACK");
    strip.shoreMenuResult (4, 999, { file });
    strip.shoreMenuResult (4, 100 + (int) presets.size(), {});
    EXPECT_FALSE (processor.shores[4].has_value());
    const int said = messages.size();
    strip.shoreMenuResult (4, 0, {});
    EXPECT_EQ (messages.size(), said);
    EXPECT_EQ (processor.undoManager.getUndoDescriptions().size(), stepsBefore);

    // EMPTY, and UNDO brings the shore back.
    strip.shoreMenuResult (2, 2, {});
    EXPECT_FALSE (processor.shores[2].has_value());
    EXPECT_EQ (lastStep(), "SHORE C  EMPTY");
    EXPECT_EQ (messages[messages.size() - 1], "SHORE C  |  EMPTY  |  UNDO TAKES IT BACK");
    processor.undoManager.undo();
    ASSERT_TRUE (processor.shores[2].has_value());
    EXPECT_EQ (processor.shores[2]->name, presets[7].name);

    // EMPTY of an empty shore is no step.
    const int steps = processor.undoManager.getUndoDescriptions().size();
    strip.shoreMenuResult (5, 2, {});
    EXPECT_EQ (processor.undoManager.getUndoDescriptions().size(), steps);
    EXPECT_EQ (messages[messages.size() - 1], "SHORE F  |  EMPTY  |  UNDO TAKES IT BACK");
}

//==============================================================================
TEST_F (VaivenStripTest, PaintingShowsWhereTheCrossingIsHeard)
{
    using namespace orvo::velunor::ui;

    const auto pixelAt = [] (const juce::Image& image, juce::Point<float> p) { return image.getPixelAt ((int) p.x, (int) p.y); };

    // The line: the heard ferry is drawn while VAIVÉN is on, the hand's position otherwise.
    set (pid::vaivenRoute, 6.0f);
    set (pid::vaivenPos, 0.0f);
    processor.shownFerry = 0.5f;
    const juce::Point<float> heard (ferryX (0.5f, 312.0f, 8), 43.0f), hand (ferryX (0.0f, 312.0f, 8), 43.0f);

    auto image = painted();
    EXPECT_TRUE (editorkit::near (pixelAt (image, hand), skinColour (PaletteRole::dimText)));
    EXPECT_FALSE (editorkit::near (pixelAt (image, heard), skinColour (PaletteRole::coolAccent)));

    set (pid::vaivenOn, 1.0f);
    image = painted();
    EXPECT_TRUE (editorkit::near (pixelAt (image, heard), skinColour (PaletteRole::coolAccent)));

    // A tab lights while VAIVÉN is on only when its shore is stored and on the route.
    OrvoVelunorProcessor::ShoreArray shores;
    shores[1] = shore ("B", 0.5f);
    processor.setShores (shores);
    set (pid::vaivenRoute, 0.0f);   // 2 SHORES: B on the route, C not
    image = painted();
    const auto lit = image.getPixelAt (39 + 6, 28), empty = image.getPixelAt (78 + 6, 28);
    EXPECT_NE (lit, empty);
    set (pid::vaivenOn, 0.0f);
    EXPECT_EQ (painted().getPixelAt (39 + 6, 28), empty);

    // The square: the puck where it is heard, the hand's ring where the knobs put it.
    padFace();
    set (pid::vaivenPadX, 0.2f);
    set (pid::vaivenPadY, 0.2f);
    processor.shownPuckX = 0.8f;
    processor.shownPuckY = 0.7f;
    const auto puck = padScreenPoint ({ 0.8f, 0.7f }, 131.0f), knobs = padScreenPoint ({ 0.2f, 0.2f }, 131.0f);

    image = painted();
    EXPECT_TRUE (editorkit::near (pixelAt (image, knobs), skinColour (PaletteRole::dimText)));
    set (pid::vaivenOn, 1.0f);
    image = painted();
    EXPECT_TRUE (editorkit::near (pixelAt (image, puck), skinColour (PaletteRole::coolAccent)));
    EXPECT_FALSE (editorkit::near (pixelAt (image, knobs), skinColour (PaletteRole::dimText)));

    // The tide's round (a circle about the hand, held to 0.3 .. 0.7) passes (0.6, 0.3).
    const auto onTheRound = padScreenPoint ({ 0.6f, 0.3f }, 131.0f);
    const auto withoutTide = pixelAt (image, onTheRound);
    set (pid::vaivenTide, 1.0f);
    image = painted();
    EXPECT_NE (pixelAt (image, onTheRound), withoutTide);

    // Painting is a function of the state alone.
    const auto again = painted();
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            ASSERT_EQ (image.getPixelAt (x, y), again.getPixelAt (x, y)) << x << ", " << y;
}
