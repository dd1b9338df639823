// The MAP view over a folder of generated sounds: where points lie, auditions by drag,
// takes from the MAP and what stops them, double-clicks onto threads, choosing the
// folder (and remembering it), its timer, and its painting.

#include "EditorTestKit.h"
#include "TestKit.h"
#include "look/Skins.h"
#include "processor/OrvoVelunorProcessor.h"
#include "processor/ProductFiles.h"
#include "processor/StepNames.h"
#include "views/MapGeometry.h"
#include "views/MapView.h"

#include <cmath>

using namespace orvo::velunor;
using orvo::velunor::ui::MapView;
using testkit::eventually;

namespace
{
/** Four sounds a map tells apart: dark to bright, soft to punchy, one long. */
void writeSounds (const juce::File& dir, const juce::String& prefix = {})
{
    constexpr double rate = 8000.0;
    const auto tone = [] (double hz, double decay) {
        return [=] (int, int i) {
            const double t = i / rate;
            return (float) (0.5 * std::exp (-decay * t) * std::sin (2.0 * juce::MathConstants<double>::pi * hz * t));
        };
    };
    testkit::writeWav (dir.getChildFile (prefix + "low.wav"), rate, 1, 8000, tone (90.0, 0.0));
    testkit::writeWav (dir.getChildFile (prefix + "thud.wav"), rate, 1, 4000, tone (300.0, 30.0));
    testkit::writeWav (dir.getChildFile (prefix + "glass.wav"), rate, 1, 4000, tone (1500.0, 8.0));
    testkit::writeWav (dir.getChildFile (prefix + "hiss.wav"), rate, 1, 9 * 8000, tone (3100.0, 0.0));
}

struct MapViewTest : ::testing::Test
{
    MapViewTest()
    {
        view.setSize (576, 262);
        view.onMessage = [this] (const juce::String& text) { messages.add (text); };
        writeSounds (sounds);
    }

    /** Points the map at a folder and waits for its scan; the view's next tick copies it. */
    void useFolder (const juce::File& dir)
    {
        processor.map.setFolder (dir);
        ASSERT_TRUE (eventually ([this] { return processor.map.ready.load(); }));
        view.timerCallback();
    }

    juce::Point<float> dotOf (int index) const
    {
        const auto entry = processor.map.copyEntries()[(size_t) index];
        return ui::mapToScreen ({ entry.x, entry.y }, ui::mapArea (576, 262));
    }

    int indexOf (const juce::String& fileName) const
    {
        const auto entries = processor.map.copyEntries();
        for (size_t i = 0; i < entries.size(); ++i)
            if (juce::File (entries[i].path).getFileName() == fileName)
                return (int) i;
        return -1;
    }

    void press (juce::Point<float> at, int clicks = 1) { view.mouseDown (editorkit::mouseEventAt (view, at, juce::ModifierKeys::leftButtonModifier, clicks)); }
    void dragTo (juce::Point<float> at) { view.mouseDrag (editorkit::mouseEventAt (view, at)); }
    void release (juce::Point<float> at) { view.mouseUp (editorkit::mouseEventAt (view, at)); }

    void doubleClick (juce::Point<float> at)
    {
        press (at);
        release (at);
        press (at, 2);
        release (at);
        view.mouseDoubleClick (editorkit::mouseEventAt (view, at, {}, 2));
    }

    /** Audio blocks with the view's timer between them, as a running host would have it. */
    void play (int blocks)
    {
        juce::AudioBuffer<float> audio (2, 512);
        juce::MidiBuffer midi;
        for (int b = 0; b < blocks; ++b)
        {
            view.timerCallback();
            audio.clear();
            processor.processBlock (audio, midi);
        }
    }

    SamplePtr slot (int i) { return processor.engine.publishedSound (i); }

    SamplePtr audition()
    {
        const juce::SpinLock::ScopedLockType lock (processor.engine.threadLock);
        return processor.engine.audition;
    }

    juce::String lastMessage() const { return messages.isEmpty() ? juce::String() : messages[messages.size() - 1]; }

    testkit::TemporaryFolder temporary { "orvo-map-view-" };
    const juce::File sounds = temporary.file.getChildFile ("Field Sounds");
    OrvoVelunorProcessor processor;
    std::unique_ptr<MapView> owned = std::make_unique<MapView> (processor);
    MapView& view = *owned;
    juce::StringArray messages;
};
} // namespace

//==============================================================================
TEST_F (MapViewTest, MapPointsAndScreenPoints)
{
    using namespace orvo::velunor::ui;

    const auto area = mapArea (576, 262);
    EXPECT_EQ (area, juce::Rectangle<float> (14.0f, 32.0f, 548.0f, 208.0f));
    EXPECT_EQ (mapArea (10, 20), juce::Rectangle<float> (14.0f, 32.0f, 0.0f, 0.0f));

    // The points lie 7 inside the frame, where the largest dot stays within it.
    const struct { float u, v, x, y; } points[] = {
        { 0.0f, 0.0f, 21.0f, 233.0f }, { 1.0f, 1.0f, 555.0f, 39.0f }, { 0.5f, 0.25f, 288.0f, 184.5f },
    };
    for (const auto& p : points)
    {
        EXPECT_EQ (mapToScreen ({ p.u, p.v }, area), juce::Point<float> (p.x, p.y));
        EXPECT_EQ (screenToMap ({ p.x, p.y }, area), juce::Point<float> (p.u, p.v));
    }

    // Outside the map the point is held to its edge; the press area reaches 8 further.
    EXPECT_EQ (screenToMap ({ 10.0f, 30.0f }, area), juce::Point<float> (0.0f, 1.0f));
    EXPECT_EQ (screenToMap ({ 5.0f, 5.0f }, mapArea (0, 0)), juce::Point<float> (0.0f, 1.0f));
    const struct { float x, y; bool in; } presses[] = {
        { 10.0f, 30.0f, true }, { 6.0f, 24.0f, true }, { 5.9f, 100.0f, false }, { 100.0f, 23.9f, false },
        { 569.9f, 247.9f, true }, { 570.0f, 100.0f, false }, { 100.0f, 248.0f, false },
    };
    for (const auto& p : presses)
        EXPECT_EQ (inPressArea ({ p.x, p.y }, area), p.in) << p.x << ", " << p.y;

    // The INTO boxes, right-aligned on the inner width 560.
    const struct { float x, y; int box; } boxes[] = {
        { 338.0f, 6.0f, 0 }, { 355.9f, 23.9f, 0 }, { 357.0f, 10.0f, -1 }, { 358.0f, 10.0f, 1 }, { 418.0f, 10.0f, 4 },
        { 340.0f, 24.0f, -1 }, { 340.0f, 5.0f, -1 },
    };
    for (const auto& b : boxes)
        EXPECT_EQ (threadBoxAt ({ b.x, b.y }, 576), b.box) << b.x << ", " << b.y;

    EXPECT_FLOAT_EQ (dotRadius (0.0f), 1.6f);
    EXPECT_FLOAT_EQ (dotRadius (0.5f), 2.2f);
    EXPECT_FLOAT_EQ (dotRadius (8.0f), 4.0f);
    EXPECT_FLOAT_EQ (dotRadius (600.0f), 4.0f);
    EXPECT_EQ (dotAlpha (0.0f), 89);
    EXPECT_EQ (dotAlpha (1.0f), 178);
    EXPECT_EQ (dotAlpha (0.5f), 134);
}

TEST_F (MapViewTest, ADragAuditionsEachDotItReachesOnce)
{
    useFolder (sounds);
    ASSERT_EQ (processor.map.getNumEntries(), 4);
    const int low = indexOf ("low.wav"), hiss = indexOf ("hiss.wav");
    ASSERT_TRUE (low >= 0 && hiss >= 0);

    // Within 28 pixels of a dot is on it: the press starts the drag and the audition.
    press (dotOf (low) + juce::Point<float> (20.0f, 0.0f));
    EXPECT_EQ (processor.auditionIndex, low);
    ASSERT_EQ (messages.size(), 1);
    EXPECT_EQ (messages[0], "MAP  |  LOW  |  DOUBLE-CLICK: ON THREAD 1");
    dragTo (dotOf (low) + juce::Point<float> (0.0f, -10.0f));
    EXPECT_EQ (messages.size(), 1);

    // The sound reaches the engine once it has loaded, through the view's timer.
    EXPECT_TRUE (eventually ([this] { view.timerCallback(); return audition() != nullptr; }));

    view.recordOn = true;   // only the words change while no take was started at the press
    dragTo (dotOf (hiss));
    EXPECT_EQ (processor.auditionIndex, hiss);
    EXPECT_EQ (lastMessage(), "MAP  |  HISS  |  RECORDING INTO THREAD 1");
    EXPECT_EQ (processor.engine.recordCommand.load(), GrainEngine::commandNone);

    // Far from every dot nothing new is heard; the release ends the audition.
    dragTo (dotOf (hiss) + juce::Point<float> (0.0f, 40.0f));
    EXPECT_EQ (messages.size(), 2);
    release (dotOf (hiss));
    EXPECT_EQ (processor.auditionIndex, -1);
    EXPECT_EQ (audition(), nullptr);

    // A right press and a press on the top row start nothing.
    view.mouseDown (editorkit::mouseEventAt (view, dotOf (low), juce::ModifierKeys::rightButtonModifier));
    press ({ 200.0f, 10.0f });
    dragTo (dotOf (low));
    EXPECT_EQ (processor.auditionIndex, -1);
    EXPECT_EQ (messages.size(), 2);
}

TEST_F (MapViewTest, ATakeFromTheMapLandsOnItsThread)
{
    processor.prepareToPlay (48000.0, 512);
    useFolder (sounds);
    const int hiss = indexOf ("hiss.wav");

    view.recordOn = true;
    press ({ 340.0f, 10.0f });   // INTO box 1
    press ({ 380.0f, 10.0f });   // INTO box 3
    EXPECT_EQ (view.targetThread, 2);

    press (dotOf (hiss));
    EXPECT_EQ (processor.engine.recordCommand.load(), GrainEngine::commandStartMap);
    EXPECT_EQ (lastMessage(), "MAP  |  HISS  |  RECORDING INTO THREAD 3");
    ASSERT_TRUE (eventually ([this] { play (1); return processor.auditionWanted < 0 && audition() != nullptr; }));
    play (40);
    EXPECT_EQ (processor.engine.recordState.load(), GrainEngine::recordRunning);

    // Let go: the take stops, the sound plays on, and the processor's timer puts the
    // take on thread 3 as one undo step.
    release (dotOf (hiss));
    EXPECT_EQ (processor.auditionIndex, hiss);
    play (1);
    EXPECT_EQ (processor.engine.recordState.load(), GrainEngine::recordFinished);
    processor.runTimerOnce();

    const auto take = slot (2);
    ASSERT_NE (take, nullptr);
    EXPECT_TRUE (take->name.startsWith ("MAP "));
    EXPECT_TRUE (stepDisplayName (processor.undoManager.getUndoDescriptions()[0]).startsWith ("THREAD 3  MAP "));
}

TEST_F (MapViewTest, ATakeStopsWhenTheViewIsHiddenOrClosedMidDrag)
{
    processor.prepareToPlay (48000.0, 512);
    useFolder (sounds);
    view.setVisible (true);
    view.recordOn = true;

    for (const bool closed : { false, true })
    {
        SCOPED_TRACE (closed ? "closed" : "hidden");
        press (dotOf (indexOf ("low.wav")));
        play (8);
        ASSERT_EQ (processor.engine.recordState.load(), GrainEngine::recordRunning);

        if (closed)
            owned.reset();
        else
            view.setVisible (false);

        EXPECT_EQ (processor.engine.recordCommand.load(), GrainEngine::commandStop);
        EXPECT_EQ (processor.auditionIndex, -1);
        EXPECT_EQ (audition(), nullptr);

        juce::AudioBuffer<float> audio (2, 512);
        juce::MidiBuffer midi;
        processor.processBlock (audio, midi);
        processor.runTimerOnce();
        EXPECT_EQ (processor.engine.recordState.load(), GrainEngine::recordIdle);

        if (! closed)
        {
            // The drag is over: moving on and letting go hear nothing more.
            dragTo (dotOf (indexOf ("hiss.wav")));
            release (dotOf (indexOf ("hiss.wav")));
            EXPECT_EQ (processor.auditionIndex, -1);
            EXPECT_EQ (processor.engine.recordCommand.load(), GrainEngine::commandNone);
            view.setVisible (true);
        }
    }
}

TEST_F (MapViewTest, TheTimerRunsOnlyWhileTheViewIsShown)
{
    EXPECT_FALSE (view.isTimerRunning());
    view.setVisible (true);
    EXPECT_TRUE (view.isTimerRunning());
    EXPECT_EQ (view.getTimerInterval(), 33);

    processor.auditionIndex = 3;
    view.setVisible (false);
    EXPECT_FALSE (view.isTimerRunning());
    EXPECT_EQ (processor.auditionIndex, -1);
}

TEST_F (MapViewTest, ADoubleClickPutsTheSoundOnTheIntoThread)
{
    useFolder (sounds);
    const int thud = indexOf ("thud.wav"), glass = indexOf ("glass.wav");
    testkit::setPlain (*processor.params[pid::source], 1.0f);   // LIVE
    view.targetThread = 1;

    doubleClick (dotOf (thud));
    const auto sound = slot (1);
    ASSERT_NE (sound, nullptr);
    EXPECT_EQ (juce::File (sound->path).getFileName(), "thud.wav");
    EXPECT_EQ (testkit::plainOf (*processor.params[pid::source]), 0.0f);
    EXPECT_EQ (lastMessage(), "THREAD 2  |  THUD  |  UNDO BRINGS BACK WHAT WAS THERE");
    EXPECT_EQ (view.targetThread, 2);   // the first empty thread: 0 holds the factory sound

    // SOURCE went back to SAMPLE in the load's own step: one undo brings back both.
    processor.undoManager.undo();
    EXPECT_EQ (slot (1), nullptr);
    EXPECT_EQ (testkit::plainOf (*processor.params[pid::source]), 1.0f);

    // With REC on, or off every dot, a double-click does nothing.
    view.recordOn = true;
    doubleClick (dotOf (glass));
    view.recordOn = false;
    doubleClick (dotOf (glass) + juce::Point<float> (0.0f, 60.0f));
    EXPECT_EQ (slot (2), nullptr);

    // With every thread full the target stays.
    for (int i = 1; i < 5; ++i)
        processor.setThread (i, testkit::makeSound (1000));
    view.targetThread = 4;
    doubleClick (dotOf (glass));
    EXPECT_EQ (juce::File (slot (4)->path).getFileName(), "glass.wav");
    EXPECT_EQ (view.targetThread, 4);

    // A file gone since the scan changes nothing and says nothing.
    const int said = messages.size();
    juce::File (processor.map.copyEntries()[(size_t) thud].path).deleteFile();
    doubleClick (dotOf (thud));
    EXPECT_EQ (juce::File (slot (4)->path).getFileName(), "glass.wav");
    EXPECT_EQ (messages.size(), said + 2);   // the two presses' audition lines only
}

//==============================================================================
TEST_F (MapViewTest, ChoosingAFolderRemembersItWhole)
{
    // The chooser answers later, as a real one does.
    std::function<void (const juce::File&)> answer;
    juce::File startedAt;
    view.askForFolder = [&] (const juce::File& start, std::function<void (const juce::File&)> done)
    {
        startedAt = start;
        answer = std::move (done);
    };

    const auto remembered = mapFolderFile();
    remembered.getParentDirectory().createDirectory();
    ASSERT_TRUE (remembered.replaceWithText (juce::String::repeatedString ("/an/older/and/much/longer/path", 20)));

    view.chooseFolder();
    EXPECT_EQ (startedAt, juce::File::getSpecialLocation (juce::File::userMusicDirectory));
    ASSERT_TRUE (answer != nullptr);
    answer (sounds);

    EXPECT_EQ (processor.map.getFolder(), sounds);
    EXPECT_EQ (lastMessage(), "MAP  |  FIELD SOUNDS  |  LISTENING TO EVERY SOUND IN IT ...");
    juce::MemoryBlock bytes;
    ASSERT_TRUE (remembered.loadFileAsData (bytes));
    EXPECT_EQ (bytes.toString(), sounds.getFullPathName());   // no line end, nothing of the old text
    EXPECT_EQ (remembered.getParentDirectory().findChildFiles (juce::File::findFiles, false, "*Map Folder*").size(), 1);

    // The same folder again: remembered and announced again; the chooser starts there.
    ASSERT_TRUE (eventually ([this] { return processor.map.ready.load(); }));
    view.chooseFolder();
    EXPECT_EQ (startedAt, sounds);
    answer (sounds);
    EXPECT_EQ (messages.size(), 2);

    // Cancelled: nothing changes.
    view.chooseFolder();
    answer (juce::File());
    EXPECT_EQ (messages.size(), 2);
    EXPECT_EQ (processor.map.getFolder(), sounds);

    // An answer after the view is gone is ignored.
    view.chooseFolder();
    owned.reset();
    answer (temporary.file);
    EXPECT_EQ (processor.map.getFolder(), sounds);
}

TEST_F (MapViewTest, AFolderThatGivesNoSoundSaysSoAndTheMapStaysUsable)
{
    std::function<void (const juce::File&)> answer;
    view.askForFolder = [&] (const juce::File&, std::function<void (const juce::File&)> done) { answer = std::move (done); };

    useFolder (sounds);
    view.chooseFolder();
    answer (sounds);
    const auto remembered = mapFolderFile().loadFileAsString();

    // Not a folder that can be read: the MAP keeps its sounds and its remembered folder.
    for (const auto& bad : { temporary.file.getChildFile ("gone"), sounds.getChildFile ("low.wav") })
    {
        view.chooseFolder();
        answer (bad);
        EXPECT_EQ (lastMessage(), "MAP  |  " + bad.getFileName().toUpperCase() + "  |  THIS FOLDER CANNOT BE READ  |  THE MAP KEEPS ITS SOUNDS");
        EXPECT_EQ (processor.map.getFolder(), sounds);
        EXPECT_EQ (mapFolderFile().loadFileAsString(), remembered);
    }

    // A folder whose files are no sounds: once it has been listened to, the view says so,
    // and what it shows is that folder, empty, never the old one's dots.
    const auto junk = temporary.file.getChildFile ("Junk");
    junk.getChildFile ("broken.wav").create();
    junk.getChildFile ("broken.wav").replaceWithText ("not a sound");
    view.chooseFolder();
    answer (junk);
    ASSERT_TRUE (eventually ([this] { return processor.map.ready.load(); }));
    view.timerCallback();
    EXPECT_EQ (lastMessage(), "MAP  |  JUNK  |  NO SOUND IN IT COULD BE USED  |  PRESS FOLDER FOR ANOTHER");
    press ({ 288.0f, 136.0f });
    release ({ 288.0f, 136.0f });
    EXPECT_EQ (processor.auditionIndex, -1);

    // Back to a folder of sounds: it works as before.
    view.chooseFolder();
    answer (sounds);
    ASSERT_TRUE (eventually ([this] { return processor.map.ready.load(); }));
    view.timerCallback();
    press (dotOf (indexOf ("low.wav")));
    EXPECT_EQ (lastMessage(), "MAP  |  LOW  |  DOUBLE-CLICK: ON THREAD 1");
}

TEST_F (MapViewTest, AnotherFolderWithAsManySoundsReplacesEveryDot)
{
    const auto other = temporary.file.getChildFile ("Other");
    writeSounds (other, "other ");
    useFolder (sounds);

    // A song restored with another folder: as many sounds, other files.
    useFolder (other);
    press (dotOf (indexOf ("other low.wav")));
    EXPECT_EQ (lastMessage(), "MAP  |  OTHER LOW  |  DOUBLE-CLICK: ON THREAD 1");
}

//==============================================================================
TEST_F (MapViewTest, Painting)
{
    const auto paint = [this] { return editorkit::paintedImage (view); };
    const auto same = editorkit::samePixels;

    const auto empty = paint();
    EXPECT_TRUE (same (empty, paint()));

    // Two sounds placed by hand, away from the frame and the words: a long one at a
    // quarter of the way across, a short one at three quarters.
    {
        const juce::ScopedLock lock (processor.map.listLock);
        processor.map.entries = { { sounds.getChildFile ("hiss.wav").getFullPathName(), 0, 0, 9.0f, 0.25f, 0.5f },
                                  { sounds.getChildFile ("low.wav").getFullPathName(), 0, 0, 0.5f, 0.75f, 0.5f } };
    }
    view.timerCallback();
    const auto withDots = paint();
    EXPECT_TRUE (same (withDots, paint()));
    EXPECT_FALSE (same (withDots, empty));

    // A dot in the cool accent at the alpha of its brightness; the pixel of its centre is
    // wholly inside even the smallest dot.
    const auto area = ui::mapArea (576, 262);
    const auto hissDot = ui::mapToScreen ({ 0.25f, 0.5f }, area);
    const auto centre = hissDot.toInt();
    const auto expected = skinColour (PaletteRole::panelFill)
                              .overlaidWith (skinColour (PaletteRole::coolAccent).withAlpha (ui::dotAlpha (0.25f)));
    EXPECT_TRUE (editorkit::near (withDots.getPixelAt (centre.x, centre.y), expected, 4));

    // Under the pointer it turns gold.
    view.mouseMove (editorkit::mouseEventAt (view, hissDot));
    const auto gold = skinColour (PaletteRole::panelFill).overlaidWith (skinColour (PaletteRole::goldAccent).withAlpha ((juce::uint8) 242));
    EXPECT_TRUE (editorkit::near (paint().getPixelAt (centre.x, centre.y), gold, 4));
    view.mouseExit (editorkit::mouseEventAt (view, hissDot));
    EXPECT_TRUE (same (paint(), withDots));

    // The INTO box of the target thread is filled with the cool accent.
    view.targetThread = 2;
    const auto box = ui::threadBoxBounds (2, 576);
    EXPECT_TRUE (editorkit::near (paint().getPixelAt ((int) box.getX() + 3, (int) box.getCentreY()), skinColour (PaletteRole::coolAccent)));

    // A drag's trail stays while the drag lasts and shrinks one point a tick after it.
    view.targetThread = 0;
    const auto before = paint();
    press ({ 100.0f, 60.0f });
    for (int i = 1; i < 10; ++i)
        dragTo ({ 100.0f + 5.0f * (float) i, 60.0f });
    release ({ 145.0f, 60.0f });
    EXPECT_FALSE (same (paint(), before));
    for (int tick = 0; tick < 8; ++tick)
        view.timerCallback();
    EXPECT_FALSE (same (paint(), before));   // two points left: still a line
    view.timerCallback();
    EXPECT_TRUE (same (paint(), before));
}

TEST_F (MapViewTest, DotsAtTheEdgesStayInsideTheFrameAtEveryScale)
{
    // The largest dots at the corners and the middles of the edges, beside as many in the
    // middle of the map: at every scale the frame, the margin and the line under the map
    // (WHAT YOU HEAR) are painted alike, the dots reaching none of them.
    // A view made after the list is written, so that it copies it.
    const auto placed = [this] (bool atTheEdges)
    {
        std::vector<Map::Entry> entries;
        for (const auto& [x, y] : { std::pair { 0.0f, 0.0f }, { 1.0f, 0.0f }, { 0.0f, 1.0f }, { 1.0f, 1.0f },
                                    { 0.5f, 0.0f }, { 0.5f, 1.0f }, { 0.0f, 0.5f }, { 1.0f, 0.5f } })
            entries.push_back ({ sounds.getChildFile ("hiss.wav").getFullPathName(), 0, 0, 9.0f,
                                 atTheEdges ? x : 0.4f + 0.2f * x, atTheEdges ? y : 0.4f + 0.2f * y });
        {
            const juce::ScopedLock lock (processor.map.listLock);
            processor.map.entries = entries;
        }
        auto map = std::make_unique<MapView> (processor);
        map->setSize (576, 262);
        map->timerCallback();
        return map;
    };

    const auto area = ui::mapArea (576, 262);
    for (const float scale : { 0.7f, 1.0f, 1.75f })
    {
        const auto paintAtScale = [scale] (MapView& map)
        {
            juce::Image image (juce::Image::ARGB, juce::roundToInt (576 * scale), juce::roundToInt (262 * scale), true);
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale (scale));
            map.paintEntireComponent (g, true);
            return image;
        };
        const auto inTheMiddle = paintAtScale (*placed (false));
        const auto atTheEdges = paintAtScale (*placed (true));
        ASSERT_FALSE (editorkit::samePixels (inTheMiddle, atTheEdges));

        // Every pixel whose middle lies outside the map less a unit: the frame's line, and
        // what is outside it.
        int touched = 0;
        for (int y = 0; y < atTheEdges.getHeight(); ++y)
            for (int x = 0; x < atTheEdges.getWidth(); ++x)
                if (! area.reduced (1.0f).contains (juce::Point<float> ((float) x + 0.5f, (float) y + 0.5f) / scale))
                    touched += atTheEdges.getPixelAt (x, y) != inTheMiddle.getPixelAt (x, y) ? 1 : 0;
        EXPECT_EQ (touched, 0) << "at " << scale;
    }
}

TEST_F (MapViewTest, EveryPaintUntilTheNextTickShowsWhatTheTickTook)
{
    // Between two of the view's ticks a sound lands on the INTO thread and a take from
    // the MAP begins: a part of the view painted late must agree with the rest, so every
    // paint shows what the last tick took, and the next tick shows the change.
    view.timerCallback();
    const auto taken = editorkit::paintedImage (view);

    processor.engine.publishSound (0, testkit::makeSound (4800)).reset();
    processor.takeFromInput = false;
    processor.engine.recordState = GrainEngine::recordArmed;
    EXPECT_TRUE (editorkit::samePixels (editorkit::paintedImage (view), taken));

    view.timerCallback();
    processor.engine.recordState = GrainEngine::recordIdle;
    EXPECT_FALSE (editorkit::samePixels (editorkit::paintedImage (view), taken));
}

TEST_F (MapViewTest, ADragLightsAndNamesOnlyTheDotItReaches)
{
    useFolder (sounds);
    const auto low = dotOf (indexOf ("low.wav")), hiss = dotOf (indexOf ("hiss.wav"));
    const auto lit = [&] (juce::Point<float> dot)
    {
        // A lit dot is gold at its centre (red well over blue); the others are in the cool
        // accent (blue over red) on a grey ground.
        const auto pixel = editorkit::paintedImage (view).getPixelAt ((int) dot.x, (int) dot.y);
        return pixel.getRed() - pixel.getBlue() > 40;
    };

    // The pointer rests on one dot, then presses on the other and drags about it: only
    // the dot the drag reached is lit (and named beside it).
    view.mouseMove (editorkit::mouseEventAt (view, hiss));
    ASSERT_TRUE (lit (hiss));
    press (low);
    dragTo (low + juce::Point<float> (0.0f, -5.0f));
    EXPECT_TRUE (lit (low));
    EXPECT_FALSE (lit (hiss));
    release (low);
}
