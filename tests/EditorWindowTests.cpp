// The editor window: its size from the settings, its limits, its keys, its life in a
// host, and where the VAIVÉN controls lie when PAD is on.

#include "EditorPartsKit.h"
#include "EditorTestKit.h"
#include "MessageLoop.h"
#include "TestKit.h"
#include "editor/ModuleZones.h"
#include "editor/OrvoVelunorEditor.h"
#include "editor/Settings.h"
#include "params/ParamTable.h"
#include "views/VaivenGeometry.h"

using namespace orvo::velunor;

namespace
{
/** Writes the given keys into the settings file (an empty value leaves the key out). */
void storeSettings (std::initializer_list<std::pair<const char*, const char*>> values)
{
    auto file = openSettings();
    for (const auto& [key, value] : values)
        file->setValue (key, value);
    ASSERT_TRUE (file->save());
}

using editorkit::canvasOf;
using editorkit::timerOf;

bool pressKey (juce::AudioProcessorEditor& editor, const juce::KeyPress& key) { return editor.keyPressed (key); }

const juce::KeyPress escape (juce::KeyPress::escapeKey);
} // namespace

//==============================================================================
TEST (EditorWindow, OpensAtTheStoredScale)
{
    const struct { const char* stored; int width, height; } cases[] = {
        { nullptr, 1000, 864 },
        { "1.3", 1300, 1123 },
        { "1.2", 1200, 1037 },
        { "0.85", 850, 734 },
        { "0.5", 700, 605 },      // held at the smallest size
        { "9", 1750, 1512 },      // held at the largest
        { "2.0", 1750, 1512 },
        { "abc", 700, 605 },      // not a number: reads as 0
        { "", 700, 605 },
        { "nan", 1000, 864 },     // not finite: as if absent
        { "inf", 1000, 864 },
        { "-inf", 1000, 864 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.stored != nullptr ? c.stored : "(absent)");
        openSettings()->getFile().deleteFile();
        if (c.stored != nullptr)
            storeSettings ({ { "scale", c.stored } });

        OrvoVelunorProcessor processor;
        testkit::openEditor (processor, [&] (juce::AudioProcessorEditor& editor)
        {
            EXPECT_EQ (editor.getWidth(), c.width);
            EXPECT_EQ (editor.getHeight(), c.height);

            // The canvas keeps its design size and is scaled as a whole.
            auto& canvas = canvasOf (editor);
            EXPECT_EQ (canvas.getBounds(), juce::Rectangle<int> (0, 0, 1000, 864));
            EXPECT_FLOAT_EQ (canvas.getTransform().mat00, (float) c.width / 1000.0f);
        });
    }
}

TEST (EditorWindow, TakesTheStoredSkinAndWritesNothingWhenOpened)
{
    const std::pair<const char*, int> cases[] = {
        { nullptr, 1 }, { "0", 0 }, { "1", 1 }, { "7", 1 }, { "-1", 1 }, { "2", 1 }, { "ORVO", 0 },
    };

    for (const auto& [stored, skin] : cases)
    {
        SCOPED_TRACE (stored != nullptr ? stored : "(absent)");
        const auto file = openSettings()->getFile();
        file.deleteFile();
        if (stored != nullptr)
            storeSettings ({ { "skin", stored } });
        const auto before = file.loadFileAsString();

        currentSkin = 1 - skin;
        OrvoVelunorProcessor processor;
        testkit::openEditor (processor, [&] (juce::AudioProcessorEditor& editor)
        {
            EXPECT_EQ (currentSkin, skin);
            auto& lnf = editor.getLookAndFeel();
            EXPECT_EQ (lnf.findColour (juce::PopupMenu::backgroundColourId), paletteOf (skin)[PaletteRole::panelFill]);
        });

        EXPECT_EQ (file.existsAsFile(), stored != nullptr);
        EXPECT_EQ (file.loadFileAsString(), before);
    }
}

TEST (EditorWindow, ResizesWithinItsLimitsAtTheCanvasAspect)
{
    OrvoVelunorProcessor processor;
    testkit::openEditor (processor, [&] (juce::AudioProcessorEditor& editor)
    {
        EXPECT_TRUE (editor.isResizable());
        auto* constrainer = editor.getConstrainer();
        ASSERT_NE (constrainer, nullptr);
        EXPECT_EQ (constrainer->getMinimumWidth(), 700);
        EXPECT_EQ (constrainer->getMinimumHeight(), 604);
        EXPECT_EQ (constrainer->getMaximumWidth(), 1750);
        EXPECT_EQ (constrainer->getMaximumHeight(), 1512);
        EXPECT_DOUBLE_EQ (constrainer->getFixedAspectRatio(), 1000.0 / 864.0);

        // What a host or the corner asks is held to the limits and the aspect.
        editor.setBoundsConstrained ({ 0, 0, 3000, 900 });
        EXPECT_EQ (editor.getWidth(), 1750);
        EXPECT_NEAR (editor.getHeight(), 1512, 1);
        EXPECT_FLOAT_EQ (canvasOf (editor).getTransform().mat00, 1.75f);

        editor.setBoundsConstrained ({ 0, 0, 100, 100 });
        EXPECT_EQ (editor.getWidth(), 700);
        EXPECT_NEAR (editor.getHeight(), 605, 1);
        EXPECT_FLOAT_EQ (canvasOf (editor).getTransform().mat00, 0.7f);
    });
}

TEST (EditorWindow, ASizeForcedPastItsLimitsKeepsTheCanvasScaleWithinThem)
{
    // A host may ignore the limits and set any size: the canvas keeps to 0.7 to 1.75, and
    // the window shows what fits of it.
    OrvoVelunorProcessor processor;
    testkit::openEditor (processor, [&] (juce::AudioProcessorEditor& editor)
    {
        const struct { int width, height; float scale; } cases[] = {
            { 1, 1, 0.7f }, { 0, 0, 0.7f }, { 350, 302, 0.7f }, { 1000, 1, 1.0f }, { 1300, 1123, 1.3f },
            { 3500, 3024, 1.75f }, { 1000000, 864000, 1.75f },
        };
        for (const auto& c : cases)
        {
            editor.setSize (c.width, c.height);
            EXPECT_FLOAT_EQ (canvasOf (editor).getTransform().mat00, c.scale) << c.width << " x " << c.height;
        }

        // Half the smallest size shows the top left quarter of the canvas as the smallest
        // size does (away from the window's edges and its resize corner).
        editor.setSize (700, 605);
        const auto whole = editorkit::paintedImage (editor);
        editor.setSize (350, 302);
        const auto part = editorkit::paintedImage (editor);
        int differing = 0;
        for (int y = 0; y < 280; ++y)
            for (int x = 0; x < 330; ++x)
                differing += part.getPixelAt (x, y) != whole.getPixelAt (x, y) ? 1 : 0;
        EXPECT_EQ (differing, 0);

        // On screen at 1 x 1, a menu opens at the canvas's scale, and both paint.
        editor.setSize (1, 1);
        editor.addToDesktop (0);
        editor.setVisible (true);
        auto& desktop = juce::Desktop::getInstance();
        const int windows = desktop.getNumComponents();
        editorkit::click (*editorkit::childOfType<ui::SkinButton> (canvasOf (editor)), editor);
        ASSERT_EQ (desktop.getNumComponents(), windows + 1);
        EXPECT_GT (desktop.getComponent (windows)->getWidth(), 100);
        testkit::pumpMessages (300);

        // The menu's window goes with the menu, before the next case counts windows.
        juce::PopupMenu::dismissAllActiveMenus();
        EXPECT_TRUE (testkit::pumpUntil ([&] { return desktop.getNumComponents() == windows; }));
    });
}

//==============================================================================
TEST (EditorWindow, OpensAndClosesRepeatedlyInOneProcess)
{
    OrvoVelunorProcessor processor;
    auto& desktop = juce::Desktop::getInstance();
    const int componentsBefore = desktop.getNumComponents();

    for (int round = 0; round < 4; ++round)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        editor->addToDesktop (0);
        editor->setVisible (true);
        EXPECT_TRUE (processor.onStatus != nullptr);
        EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &editor->getLookAndFeel());

        // Let its timer, repaints and the thanks page run for a while.
        editorkit::childOfType<orvo::thanks::NameSpot> (*editor)->onClick();
        testkit::pumpMessages (120);

        editor.reset();
        EXPECT_TRUE (processor.onStatus == nullptr);
        EXPECT_EQ (processor.getActiveEditor(), nullptr);
        EXPECT_EQ (desktop.getNumComponents(), componentsBefore);

        // The default look is the framework's own again, alive and usable.
        auto& fallback = juce::LookAndFeel::getDefaultLookAndFeel();
        EXPECT_EQ (dynamic_cast<orvo::velunor::LookAndFeel*> (&fallback), nullptr);
        juce::Slider stray;
        editorkit::paintedImage (stray);
    }

    // Status texts sent while no editor is open go nowhere.
    processor.startRecording (0, true);
}

TEST (EditorWindow, ClosingOneOfTwoEditorsLeavesTheOthersLook)
{
    // Two instances with their windows open, or a host's two windows on one instance,
    // closed in either order.
    for (const bool oneProcessor : { false, true })
    for (const bool newestClosesFirst : { false, true })
    {
        SCOPED_TRACE (juce::String (oneProcessor ? "one processor, " : "two processors, ")
                      + (newestClosesFirst ? "newest closes first" : "oldest closes first"));
        OrvoVelunorProcessor first, second;
        auto a = std::unique_ptr<juce::AudioProcessorEditor> (first.createEditorIfNeeded());
        auto b = std::unique_ptr<juce::AudioProcessorEditor> (oneProcessor ? first.createEditor()
                                                                           : second.createEditorIfNeeded());
        EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &b->getLookAndFeel());

        auto& closing = newestClosesFirst ? b : a;
        auto& staying = newestClosesFirst ? a : b;
        closing.reset();
        EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &staying->getLookAndFeel());

        staying.reset();
        EXPECT_EQ (dynamic_cast<orvo::velunor::LookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);
    }
}

TEST (EditorWindow, StatusLinesReachEveryWindowOpenOnTheirProcessor)
{
    // A host's two windows on one instance, beside a third window of another instance.
    for (const bool newestClosesFirst : { false, true })
    {
        SCOPED_TRACE (newestClosesFirst ? "newest closes first" : "oldest closes first");
        OrvoVelunorProcessor processor, other;
        auto a = std::unique_ptr<juce::AudioProcessorEditor> (processor.createEditorIfNeeded());
        auto b = std::unique_ptr<juce::AudioProcessorEditor> (processor.createEditor());
        auto c = std::unique_ptr<juce::AudioProcessorEditor> (other.createEditorIfNeeded());
        const auto messageOf = [] (auto& editor) { return dynamic_cast<OrvoVelunorEditor&> (*editor).getMessage(); };

        processor.onStatus ("BOTH");
        EXPECT_EQ (messageOf (a), "BOTH");
        EXPECT_EQ (messageOf (b), "BOTH");
        EXPECT_NE (messageOf (c), "BOTH");

        auto& closing = newestClosesFirst ? b : a;
        auto& staying = newestClosesFirst ? a : b;
        closing.reset();
        ASSERT_TRUE (processor.onStatus != nullptr);
        processor.onStatus ("STILL HEARD");
        EXPECT_EQ (messageOf (staying), "STILL HEARD");

        staying.reset();
        EXPECT_TRUE (processor.onStatus == nullptr);
        ASSERT_TRUE (other.onStatus != nullptr);
        other.onStatus ("OTHER");
        EXPECT_EQ (messageOf (c), "OTHER");
    }
}

//==============================================================================
TEST (EditorWindow, TipsAreDrawnAtTheWindowsScale)
{
    // A tip shown over a knob, as every text of the window is: its window, its text's
    // height and where it opens are those of the full-size window times the scale, in the
    // smallest and a large window, in both skins.
    OrvoVelunorProcessor processor;
    testkit::openEditor (processor, [&] (juce::AudioProcessorEditor& editor)
    {
        auto* knob = editorkit::controlOf<juce::Slider> (editor, pid::tone);
        ASSERT_NE (knob, nullptr);
        const juce::String text ("TONE: a tip long enough to wrap over more than one line of the tip window, so that its "
                                 "height is its text's");

        struct Shown
        {
            juce::Rectangle<int> window;   // in the window's pixels
            int textHeight = 0;            // the rows its letters reach
        };
        const auto show = [&] (float scale)
        {
            const auto size = editorSizeAt (scale);
            editor.setSize (size.x, size.y);
            auto* tips = editorkit::childOfType<juce::TooltipWindow> (editor);
            if (tips == nullptr)
                return Shown {};
            tips->displayTip (editor.localPointToGlobal (editor.getLocalPoint (knob, knob->getLocalBounds().getCentre())), text);

            Shown shown;
            shown.window = editor.getLocalArea (tips, tips->getLocalBounds());
            const auto image = editorkit::paintedImage (editor);
            const auto fill = skinColour (PaletteRole::panelFill);
            // Clear of the frame and the stripe at its left edge.
            const auto inside = shown.window.reduced (juce::roundToInt (std::ceil (4.0f * scale)) + 1);
            int top = inside.getBottom(), bottom = inside.getY();
            for (int y = inside.getY(); y < inside.getBottom(); ++y)
                for (int x = inside.getX(); x < inside.getRight(); ++x)
                    if (contrastRatio (image.getPixelAt (x, y), fill) > 2.0f)
                    {
                        top = std::min (top, y);
                        bottom = std::max (bottom, y + 1);
                    }
            shown.textHeight = std::max (0, bottom - top);
            tips->hideTip();
            return shown;
        };

        for (const int skin : { 0, 1 })
        {
            const editorkit::SkinScope scope (skin);
            const auto full = show (1.0f);
            ASSERT_FALSE (full.window.isEmpty());
            ASSERT_GT (full.textHeight, 20);   // two lines at least

            for (const float scale : { 0.7f, 1.0f, 1.75f })
            {
                SCOPED_TRACE (juce::String ("skin ") + juce::String (skin) + " at " + juce::String (scale));
                const auto shown = show (scale);
                const auto expected = (full.window.toFloat() * scale);
                EXPECT_NEAR (shown.window.getWidth(), expected.getWidth(), 2.0f);
                EXPECT_NEAR (shown.window.getHeight(), expected.getHeight(), 2.0f);
                // The pointer is a whole pixel of the window, which is a canvas unit only at full size.
                EXPECT_NEAR (shown.window.getX(), expected.getX(), 1.0f + 1.5f * scale);
                EXPECT_NEAR (shown.window.getY(), expected.getY(), 1.0f + 1.5f * scale);
                EXPECT_NEAR (shown.textHeight, (float) full.textHeight * scale, 2.0f + 0.05f * (float) full.textHeight * scale);
            }
        }
    });
}

TEST (EditorWindow, KeyClickIsOneUndoStep)
{
    OrvoVelunorProcessor processor;
    testkit::openEditor (processor, [&] (juce::AudioProcessorEditor& editor)
    {
        auto* colorKey = editorkit::controlOf<juce::Button> (editor, pid::colorOn);
        ASSERT_NE (colorKey, nullptr);
        processor.flushParameterWrites();
        processor.undoManager.clearUndoHistory();

        for (int i = 0; i < 2; ++i)
        {
            editorkit::click (*colorKey, editor);
            processor.flushParameterWrites();
        }
        EXPECT_FALSE (colorKey->getToggleState());

        ASSERT_TRUE (processor.undoManager.undo());
        EXPECT_GE (processor.rawValues[pid::colorOn]->load(), 0.5f);
        ASSERT_TRUE (processor.undoManager.undo());
        EXPECT_LT (processor.rawValues[pid::colorOn]->load(), 0.5f);
        EXPECT_FALSE (processor.undoManager.canUndo());
    });
}

TEST (EditorWindow, EscapeBacksOutOneThingAtATime)
{
    OrvoVelunorProcessor processor;
    testkit::openEditor (processor, [&] (juce::AudioProcessorEditor& editor)
    {
        auto* mapView = editorkit::childOfType<ui::MapView> (editor);
        auto* threadView = editorkit::childOfType<ui::ThreadView> (editor);
        auto* threadsTab = editorkit::buttonWithText (editor, "THREADS");
        auto* mapTab = editorkit::buttonWithText (editor, "MAP");
        auto* page = editorkit::childOfType<orvo::thanks::NameSpot> (editor);
        ASSERT_TRUE (mapView != nullptr && threadView != nullptr && threadsTab != nullptr && mapTab != nullptr);

        EXPECT_FALSE (mapView->isVisible());
        EXPECT_TRUE (threadsTab->getToggleState());

        // Everything at once: a MIDI learn waiting, the thanks page, a take, the MAP
        // and the frost.
        processor.midiMap->learnTarget = 5;
        page->onClick();
        processor.engine.recordState = GrainEngine::recordArmed;
        editorkit::click (*mapTab, editor);
        testkit::setPlain (*processor.params[pid::freeze], 1.0f);

        EXPECT_TRUE (mapView->isVisible());
        EXPECT_FALSE (threadView->isVisible());
        EXPECT_TRUE (mapTab->getToggleState());
        EXPECT_FALSE (threadsTab->getToggleState());

        auto* thanks = editorkit::childOfType<orvo::thanks::Page> (editor);
        ASSERT_NE (thanks, nullptr);

        EXPECT_TRUE (pressKey (editor, escape));
        EXPECT_EQ (processor.midiMap->learnTarget.load(), -1);
        EXPECT_TRUE (thanks->isVisible());

        EXPECT_TRUE (pressKey (editor, escape));
        EXPECT_FALSE (thanks->isVisible());
        EXPECT_EQ (processor.engine.recordCommand.load(), GrainEngine::commandNone);

        EXPECT_TRUE (pressKey (editor, escape));
        EXPECT_EQ (processor.engine.recordCommand.load(), GrainEngine::commandStop);
        processor.engine.recordState = GrainEngine::recordIdle;
        EXPECT_TRUE (mapView->isVisible());

        EXPECT_TRUE (pressKey (editor, escape));
        EXPECT_FALSE (mapView->isVisible());
        EXPECT_TRUE (threadView->isVisible());
        EXPECT_TRUE (threadsTab->getToggleState());
        EXPECT_GE (processor.rawValues[pid::freeze]->load(), 0.5f);

        EXPECT_TRUE (pressKey (editor, escape));
        EXPECT_LT (processor.rawValues[pid::freeze]->load(), 0.5f);

        // Nothing left: ESC is still taken. With a modifier it is not ESC.
        EXPECT_TRUE (pressKey (editor, escape));
        EXPECT_FALSE (pressKey (editor, juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0)));
    });
}

TEST (EditorWindow, UndoAndRedoShortcuts)
{
    OrvoVelunorProcessor processor;
    testkit::openEditor (processor, [&] (juce::AudioProcessorEditor& editor)
    {
        const auto ctrl = juce::ModifierKeys::ctrlModifier, shift = juce::ModifierKeys::shiftModifier;
        const auto undone = [&] { return processor.rawValues[pid::colorOn]->load() < 0.5f; };

        processor.undoManager.beginNewTransaction();
        processor.setParameterValue (pid::colorOn, 1.0f);
        processor.flushParameterWrites();

        EXPECT_TRUE (pressKey (editor, juce::KeyPress ('Z', ctrl, 0)));
        EXPECT_TRUE (undone());
        EXPECT_TRUE (pressKey (editor, juce::KeyPress ('z', ctrl | shift, 0)));
        EXPECT_FALSE (undone());
        EXPECT_TRUE (pressKey (editor, juce::KeyPress ('z', ctrl, 0)));
        EXPECT_TRUE (pressKey (editor, juce::KeyPress ('y', ctrl, 0)));
        EXPECT_FALSE (undone());

        // Modifiers are compared exactly.
        EXPECT_TRUE (pressKey (editor, juce::KeyPress ('z', ctrl, 0)));
        EXPECT_FALSE (pressKey (editor, juce::KeyPress ('y', ctrl | shift, 0)));
        EXPECT_FALSE (pressKey (editor, juce::KeyPress ('z', juce::ModifierKeys::altModifier, 0)));
        EXPECT_FALSE (pressKey (editor, juce::KeyPress ('z')));
        EXPECT_TRUE (undone());
    });
}

//==============================================================================
TEST (EditorWindow, SquareModeRaisesTheVaivenControlsOnlyAboveTheStrip)
{
    OrvoVelunorProcessor processor;
    testkit::openEditor (processor, [&] (juce::AudioProcessorEditor& editor)
    {
        auto& canvas = canvasOf (editor);
        auto* strip = editorkit::childOfType<ui::VaivenStrip> (editor);
        auto* route = editorkit::controlOf<juce::Component> (editor, pid::vaivenRoute);
        auto* ferry = editorkit::controlOf<juce::Component> (editor, pid::vaivenPos);
        ASSERT_TRUE (strip != nullptr && route != nullptr && ferry != nullptr);

        std::vector<juce::Component*> raised;
        for (int target : { pid::vaivenPadX, pid::vaivenPadY, pid::vaivenCrossing, pid::vaivenTide,
                            pid::vaivenTideRate, pid::vaivenTideShape })
            raised.push_back (editorkit::controlOf<juce::Component> (editor, target));

        EXPECT_EQ (strip->getBounds(), juce::Rectangle<int> (650, 546, 312, 52));
        EXPECT_TRUE (route->isVisible() && ferry->isVisible());
        EXPECT_FALSE (raised[0]->isVisible() || raised[1]->isVisible());

        // The thanks page is open over the canvas when PAD turns on.
        editorkit::childOfType<orvo::thanks::NameSpot> (editor)->onClick();
        auto* page = editorkit::childOfType<orvo::thanks::Page> (editor);
        testkit::setPlain (*processor.params[pid::vaivenPad], 1.0f);
        timerOf (editor).timerCallback();

        EXPECT_EQ (strip->getBounds(), juce::Rectangle<int> (650, 544, 312, 132));
        EXPECT_FALSE (route->isVisible() || ferry->isVisible());
        EXPECT_TRUE (raised[0]->isVisible() && raised[1]->isVisible());

        const int stripAt = canvas.getIndexOfChildComponent (strip);
        const int pageAt = canvas.getIndexOfChildComponent (page);
        for (auto* control : raised)
        {
            EXPECT_GT (canvas.getIndexOfChildComponent (control), stripAt);
            EXPECT_LT (canvas.getIndexOfChildComponent (control), pageAt);
        }
        EXPECT_TRUE (editorkit::inFrontOnTheCanvas (canvas, *page));

        testkit::setPlain (*processor.params[pid::vaivenPad], 0.0f);
        timerOf (editor).timerCallback();
        EXPECT_EQ (strip->getBounds(), juce::Rectangle<int> (650, 546, 312, 52));
        EXPECT_TRUE (route->isVisible() && ferry->isVisible());
    });
}

TEST (EditorWindow, ModuleZonesHoldTheirOwnControls)
{
    OrvoVelunorProcessor processor;
    testkit::openEditor (processor, [&] (juce::AudioProcessorEditor& editor)
    {
        auto& canvas = canvasOf (editor);
        using List = std::vector<int>;

        // TEMPO lies inside SPACE's rectangle, but a reset of SPACE must leave it alone.
        const auto space = collectModuleTargets (canvas, zoneRectangle (5));
        EXPECT_EQ (space.params, (List { pid::spaceOn, pid::spaceType, pid::spaceSize, pid::spaceDecay, pid::spaceMix }));
        EXPECT_EQ (space.switches, List { pid::spaceOn });

        const auto mixer = collectModuleTargets (canvas, zoneRectangle (6));
        EXPECT_EQ (mixer.params, (List { pid::mix, pid::dryOn, pid::mixLock, pid::lowCut, pid::width, pid::output,
                                         pid::thread1Level, pid::thread2Level, pid::thread3Level, pid::thread4Level,
                                         pid::thread5Level, pid::weave }));
        EXPECT_EQ (mixer.switches, List { pid::dryOn });

        // VAIVÉN's controls belong to no module, so its zone keeps them all.
        const auto vaiven = collectModuleTargets (canvas, zoneRectangle (7));
        EXPECT_EQ (vaiven.params, (List { pid::vaivenOn, pid::vaivenRoute, pid::vaivenCrossing, pid::vaivenTide,
                                          pid::vaivenTideRate, pid::vaivenTideShape, pid::vaivenPad, pid::vaivenPos }));
        EXPECT_EQ (vaiven.switches, List { pid::vaivenOn });

        const auto lfo = collectModuleTargets (canvas, zoneRectangle (8));
        EXPECT_EQ (lfo.params.size(), 15u);
        EXPECT_EQ (lfo.switches, (List { pid::lfoOn (0), pid::lfoOn (1), pid::lfoOn (2) }));
    });
}

//==============================================================================
namespace
{
/** Runs the message loop until the component holds the keyboard focus (its window
    confirmed by the display server), for at most ten seconds, far past the few
    milliseconds the display takes: only a focus that some other window took first waits
    that long, and its round is tried again. The key is delivered as soon as the focus is
    there. */
bool focusArrives (juce::Component& component)
{
    return testkit::pumpUntil ([&] { return component.hasKeyboardFocus (true); }, 10000);
}

/** A window of its own that takes the keyboard focus while it is open, as a menu's does
    when it is clicked, or a file chooser's. */
struct FocusTaker : juce::Component
{
    FocusTaker()
    {
        setWantsKeyboardFocus (true);
        setBounds (0, 0, 200, 100);
        addToDesktop (0);
        setVisible (true);
        grabKeyboardFocus();
        focusArrives (*this);
    }
};
} // namespace

TEST (EditorWindow, KeysReachTheEditorWhenItOpensAndOnceItsMenusAndChoosersClose)
{
    // Other test processes share the display and may take its focus at any moment: a
    // round that another window disturbed (ours never got the focus it should have) is
    // tried again, up to three times. Without the editor taking the focus, none passes.
    const auto inSomeRound = [] (const std::function<bool()>& round)
    {
        for (int attempt = 0; attempt < 3; ++attempt)
            if (round())
                return true;
        return false;
    };

    OrvoVelunorProcessor processor;
    testkit::openEditor (processor, [&] (juce::AudioProcessorEditor& base)
    {
        auto& editor = dynamic_cast<OrvoVelunorEditor&> (base);
        editor.addToDesktop (0);

        // A key as the system delivers it: to the window with the focus, and on from there
        // to the component holding it. ESC cancels a waiting MIDI learn.
        const auto escReaches = [&]
        {
            processor.midiMap->learnTarget = 5;
            editor.getPeer()->handleKeyPress (escape);
            const bool reached = processor.midiMap->learnTarget.load() == -1;
            processor.midiMap->learnTarget = -1;
            return reached;
        };

        // Put on screen, the editor has the keys at once.
        EXPECT_TRUE (inSomeRound ([&]
        {
            editor.setVisible (false);
            editor.setVisible (true);
            return focusArrives (editor) && escReaches();
        }));

        // Each menu the editor opens, dismissed after a window of its own took the focus
        // (as a menu's does when clicked): the keys are the editor's again.
        auto& canvas = canvasOf (editor);
        for (const auto& [name, open] : editorkit::canvasMenuOpeners (editor))
        {
            EXPECT_TRUE (inSomeRound ([&]
            {
                if (! focusArrives (editor))
                    return false;
                open();
                bool taken = false;
                {
                    FocusTaker menuWindow;
                    taken = ! editor.hasKeyboardFocus (true);
                }
                const bool wasOpen = juce::PopupMenu::dismissAllActiveMenus();
                return taken && wasOpen && focusArrives (editor) && escReaches();
            })) << name;
        }

        // A file chooser (behind the editor's seam) that took the focus to its own window,
        // cancelled: undo reaches the editor at once.
        std::function<void (const juce::Array<juce::File>&)> answer;
        editor.chooseFiles = [&] (const ChooserRequest&, std::function<void (const juce::Array<juce::File>&)> done)
        {
            answer = std::move (done);
        };
        EXPECT_TRUE (inSomeRound ([&]
        {
            answer = nullptr;
            processor.undoManager.beginNewTransaction();
            processor.setParameterValue (pid::colorOn, 1.0f);
            processor.flushParameterWrites();

            editorkit::click (*editorkit::buttonWithText (canvas, "SAVE"), editor);
            if (answer == nullptr)
                return false;
            bool taken = false;
            {
                FocusTaker chooserWindow;
                taken = ! editor.hasKeyboardFocus (true);
            }
            answer ({});
            return taken && focusArrives (editor)
                && editor.getPeer()->handleKeyPress (juce::KeyPress ('z', juce::ModifierKeys::ctrlModifier, 0))
                && processor.rawValues[pid::colorOn]->load() < 0.5f;
        }));
    });
}

TEST (EditorWindow, APressOrAWheelPutsATipAwayAndTheTipWindowGoesAndComesWithThePointer)
{
    OrvoVelunorProcessor processor;
    testkit::openEditor (processor, [&] (juce::AudioProcessorEditor& editor)
    {
        // Away from the display's pointer, so that windows other tests open under it tell
        // this one nothing of where the pointer is: only the events sent here move it.
        editor.setTopLeftPosition (2000, 2000);
        editor.addToDesktop (0);
        editor.setVisible (true);

        auto* knob = editorkit::controlOf<juce::Slider> (editor, pid::tone);
        auto* peer = editor.getPeer();
        ASSERT_TRUE (knob != nullptr && peer != nullptr);
        const auto tipsOf = [&] { return editorkit::childOfType<juce::TooltipWindow> (editor); };

        const auto at = editor.getLocalPoint (knob, knob->getLocalBounds().getCentre()).toFloat();
        const auto sendAt = [&] (juce::Point<float> where, juce::ModifierKeys mods)
        {
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, where, mods,
                                    juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                    juce::Time::currentTimeMillis());
        };
        const auto wheel = [&]
        {
            juce::MouseWheelDetails notch {};
            notch.deltaY = 0.1f;
            peer->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, at, juce::Time::currentTimeMillis(), notch);
        };
        const auto press = [&]
        {
            sendAt (at, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
            sendAt (at, juce::ModifierKeys());
        };

        struct Case
        {
            const char* what;
            std::function<void()> put;
            bool away;
        };
        const Case cases[] {
            { "the pointer resting on the knob", [] {}, false },
            { "a press on the knob", press, true },
            { "a wheel on the knob", wheel, true },
        };

        // A tip shown by hand stays until a press or a wheel puts it away, or the pointer
        // leaves. While the button reads as held the window offers no tip of its own in
        // its place, which would hide whether the first one went.
        const auto putAway = [&] (const char* window)
        {
            auto* tips = tipsOf();
            ASSERT_NE (tips, nullptr) << window;
            const auto modifiers = juce::ModifierKeys::currentModifiers;
            for (const auto& c : cases)
            {
                tips->displayTip (editor.localPointToGlobal (at.roundToInt()), "TONE");
                ASSERT_TRUE (tips->isVisible()) << window << ": " << c.what;
                juce::ModifierKeys::currentModifiers = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
                c.put();
                if (c.away)
                    testkit::pumpUntil ([&] { return ! tips->isVisible(); });
                else
                    testkit::pumpMessages (400);   // time to go, were it going
                juce::ModifierKeys::currentModifiers = modifiers;
                EXPECT_EQ (! tips->isVisible(), c.away) << window << ": " << c.what;
                tips->hideTip();
            }
        };

        sendAt (at, juce::ModifierKeys());
        EXPECT_TRUE (testkit::pumpUntil ([&] { return tipsOf() != nullptr; }));
        putAway ("the window the editor opened with");

        // The pointer leaves for no window of ours: the tip window stays a second, then
        // goes (a busy machine's ticks only come later), and comes back hidden with the
        // pointer.
        const auto left = juce::Time::getMillisecondCounter();
        sendAt ({ -50.0f, -50.0f }, juce::ModifierKeys());
        EXPECT_TRUE (testkit::pumpUntil ([&] { return tipsOf() == nullptr; }));
        EXPECT_GE (juce::Time::getMillisecondCounter() - left, 1000u);

        sendAt (at, juce::ModifierKeys());
        EXPECT_TRUE (testkit::pumpUntil ([&] { return tipsOf() != nullptr; }));
        ASSERT_NE (tipsOf(), nullptr);
        EXPECT_FALSE (tipsOf()->isVisible());
        putAway ("the window made anew");
    });
}

TEST (EditorWindow, TheFrameworksOwnChooserOpensOverTheEditorInAHost)
{
    // Where the desktop offers no chooser of its own, the framework's dialog is centred on
    // the active top-level window; in a host none of ours is one, and it opened in the
    // middle of the screen. The editor here stands on the display as a host's would, far
    // from the middle: SAVE's and the MAP's choosers open centred over it.
    if (juce::FileChooser::isPlatformDialogAvailable())
        GTEST_SKIP() << "the desktop has a chooser of its own";

    OrvoVelunorProcessor processor;
    testkit::openEditor (processor, [&] (juce::AudioProcessorEditor& base)
    {
        auto& editor = dynamic_cast<OrvoVelunorEditor&> (base);
        const auto size = editorSizeAt (0.7f);
        editor.setBounds (560, 400, size.x, size.y);
        editor.addToDesktop (0);
        editor.setVisible (true);

        const std::pair<const char*, std::function<void()>> choosers[] = {
            { "SAVE", [&] { editorkit::click (*editorkit::buttonWithText (canvasOf (editor), "SAVE"), editor); } },
            { "the MAP's folder", [&] { editor.showMap (true); } },
        };
        for (const auto& [name, open] : choosers)
        {
            open();
            auto* box = dynamic_cast<juce::FileChooserDialogBox*> (juce::Component::getCurrentlyModalComponent());
            ASSERT_NE (box, nullptr) << name;
            EXPECT_LE (box->getScreenBounds().getCentre().getDistanceFrom (editor.getScreenBounds().getCentre()), 2) << name;
            box->exitModalState (0);   // cancelled
            testkit::pumpPosted();
            EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr) << name;
        }
    });
}
