// The MAP view's presses, drags, timer and folder choice. Its painting is MapViewPainting.cpp.

#include "views/MapView.h"

#include "common/KeyFocus.h"
#include "common/NamesInLines.h"
#include "common/SafeInput.h"
#include "look/Roles.h"
#include "processor/OrvoVelunorProcessor.h"
#include "processor/ProductFiles.h"
#include "views/HeardValues.h"
#include "views/MapGeometry.h"

#include <algorithm>

namespace orvo::velunor::ui
{

namespace
{
    constexpr int trailLength = 60;
    constexpr float dotReach = 28.0f;   // pixels from a dot within which the pointer is on it

    juce::String soundName (const Map::Entry& entry)
    {
        return juce::File (entry.path).getFileNameWithoutExtension().toUpperCase();
    }

    /** Replaces "Map Folder.txt" whole with the folder's path (8-bit text, no line end):
        written beside it first and moved over it, so an interrupted write never leaves
        half a path for the next start to read. */
    /** What the message line says of the names a scan passed over: one name, or how many. */
    juce::String leftOutWords (int count)
    {
        return count == 1 ? juce::String ("LEFT OUT 1 NAME THAT IS NOT UTF-8  |  RENAME IT TO USE IT")
                          : "LEFT OUT " + juce::String (count) + " NAMES THAT ARE NOT UTF-8  |  RENAME THEM TO USE THEM";
    }

    bool rememberFolder (const juce::File& folder)
    {
        const auto file = mapFolderFile();
        if (! file.getParentDirectory().createDirectory())
            return false;

        juce::TemporaryFile written (file);
        {
            juce::FileOutputStream out (written.getFile());
            if (! out.openedOk() || ! out.writeText (folder.getFullPathName(), false, false, nullptr))
                return false;
            out.flush();
            if (out.getStatus().failed())
                return false;
        }
        return written.overwriteTargetFileWithTemporary();
    }
}

MapView::MapView (OrvoVelunorProcessor& p)
    : processor (p)
{
    folderKey.getProperties().set (role::style, role::pill);
    folderKey.setTooltip ("FOLDER: the folder of sounds the MAP lays out (and its folders inside, up to 3000 sounds). "
                          "Kept with the song");
    folderKey.onClick = [this] { chooseFolder(); };
    addAndMakeVisible (folderKey);

    recKey.getProperties().set (role::style, role::pill);
    recKey.setClickingTogglesState (true);
    recKey.setTooltip ("REC: on, everything you hear while you drag across the MAP is recorded; let go and the take "
                       "becomes the INTO thread (kept in Music / Marvesk / ORVO VELUNOR / Takes; UNDO takes it back)");
    recKey.onClick = [this]
    {
        recordOn = recKey.getToggleState();
        repaint();
    };
    addAndMakeVisible (recKey);

    askForFolder = [this] (const juce::File& start, std::function<void (const juce::File&)> done)
    {
        // A new chooser replaces (and closes) one still open.
        folderChooser = std::make_unique<juce::FileChooser> ("A folder of sounds for the MAP", start, juce::String());
        folderChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories,
                                    [safe = SafePointer<MapView> (this), done] (const juce::FileChooser& chooser)
                                    {
                                        if (safe != nullptr)
                                            orvo::takeKeyFocusBack (*safe);
                                        done (chooser.getResult());
                                    });
    };

    taken = take();   // what a paint before the first tick shows
}

MapView::~MapView()
{
    stopTimer();
    abandonDrag();
    processor.stopAudition();
}

void MapView::say (const juce::String& text) const
{
    if (onMessage)
        onMessage (text);
}

//==============================================================================
int MapView::entryAt (juce::Point<float> point) const
{
    if (entries.empty())
        return -1;

    const auto area = mapArea (getWidth(), getHeight());
    const auto at = screenToMap (point, area);
    const auto found = processor.map.nearest (at.x, at.y, 1);

    // The map may hold a newer list than the copy drawn here: only what is drawn counts.
    if (found.empty() || found.front() >= (int) entries.size())
        return -1;

    const auto& entry = entries[(size_t) found.front()];
    return mapToScreen ({ entry.x, entry.y }, area).getDistanceFrom (point) < dotReach ? found.front() : -1;
}

void MapView::mouseMove (const juce::MouseEvent& e)
{
    const int index = entryAt (e.position);
    if (index == hoverIndex)
        return;

    hoverIndex = index;
    if (index >= 0)
    {
        // The sounds around the one under the pointer load before the pointer gets there.
        const auto& entry = entries[(size_t) index];
        processor.map.request (processor.map.nearest (entry.x, entry.y, 6));
    }
    repaint();
}

void MapView::mouseExit (const juce::MouseEvent&)
{
    hoverIndex = -1;
    repaint();
}

void MapView::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
        return;

    const auto point = e.position;
    const int box = threadBoxAt (point, getWidth());
    if (box >= 0)
    {
        targetThread = box;
        repaint();
        return;
    }

    if (! inPressArea (point, mapArea (getWidth(), getHeight())))
        return;

    // From here the dot the drag reaches is the one lit and named; the one the pointer
    // rested on before the press lets go of its name.
    dragging = true;
    auditionedIndex = -1;
    hoverIndex = -1;
    dragTrail.clear();

    if (recordOn && ! entries.empty())
    {
        processor.startRecording (targetThread, false);
        recording = true;
    }

    dragTo (point);
}

void MapView::mouseDrag (const juce::MouseEvent& e)
{
    if (dragging)
        dragTo (e.position);
}

void MapView::dragTo (juce::Point<float> point)
{
    const auto at = screenToMap (point, mapArea (getWidth(), getHeight()));
    processor.map.request (processor.map.nearest (at.x, at.y, 8));

    const int index = entryAt (point);
    if (index >= 0 && index != auditionedIndex)
    {
        auditionedIndex = index;
        processor.auditionMapSound (index);
        say ("MAP  |  " + nameInLine (soundName (entries[(size_t) index]))
             + (recordOn ? "  |  RECORDING INTO THREAD " : "  |  DOUBLE-CLICK: ON THREAD ") + juce::String (targetThread + 1));
    }

    dragTrail.push_back (at);
    while (dragTrail.size() > (size_t) trailLength)
        dragTrail.pop_front();
}

void MapView::mouseUp (const juce::MouseEvent&)
{
    if (! dragging)
        return;

    dragging = false;
    if (recording)
    {
        // The sound keeps playing; the processor's timer puts the take on its thread.
        recording = false;
        processor.engine.recordCommand.store (GrainEngine::commandStop);
    }
    else
    {
        processor.auditionMapSound (-1);
    }
    auditionedIndex = -1;
}

void MapView::abandonDrag()
{
    if (recording)
        processor.engine.recordCommand.store (GrainEngine::commandStop);

    recording = false;
    dragging = false;
    auditionedIndex = -1;
}

void MapView::mouseDoubleClick (const juce::MouseEvent& e)
{
    const int index = entryAt (e.position);
    if (index < 0 || recordOn)
        return;

    const auto& entry = entries[(size_t) index];
    if (! processor.loadThread (juce::File (entry.path), targetThread))
        return;

    // A sound on a thread is heard only from SAMPLE; the switch joins the load's step.
    if (choiceNow (processor, pid::source) == 1)
        processor.setParameterValue (pid::source, 0.0f);

    say ("THREAD " + juce::String (targetThread + 1) + "  |  " + nameInLine (soundName (entry))
         + "  |  UNDO BRINGS BACK WHAT WAS THERE");

    // The next double-click fills the next empty thread.
    if (const int free = processor.firstFreeThread(); free >= 0)
        targetThread = free;
    repaint();
}

void MapView::visibilityChanged()
{
    if (isVisible())
    {
        taken = take();   // what a paint before the first tick shows
        startTimer (33);
        return;
    }

    // Hidden mid-drag, the view would go on auditioning (and recording) what nobody sees.
    stopTimer();
    abandonDrag();
    processor.stopAudition();
}

void MapView::resized()
{
    const int inner = mapTopRowWidth (getWidth());
    folderKey.setBounds (inner - 56, 6, 64, 18);
    recKey.setBounds (inner - 110, 6, 48, 18);
}

//==============================================================================
bool MapView::mapTakeRunning() const
{
    const int state = processor.engine.recordState.load();
    return (state == GrainEngine::recordArmed || state == GrainEngine::recordRunning) && ! processor.takeFromInput;
}

MapView::Taken MapView::take() const
{
    Taken t;
    const auto& map = processor.map;
    const auto folder = map.getFolder();
    t.folder = folder.getFullPathName();
    t.folderIsThere = folder.isDirectory();
    t.ready = map.ready.load();
    t.listened = t.ready ? 0 : map.listened.load();
    t.found = t.ready ? 0 : map.found.load();
    t.takeRunning = mapTakeRunning();
    for (size_t i = 0; i < t.holds.size(); ++i)
        t.holds[i] = processor.engine.publishedSound ((int) i) != nullptr;
    return t;
}

void MapView::timerCallback()
{
    processor.finishWaitingAudition();
    followEntries();

    // Others (the thread menus) may switch REC.
    if (recKey.getToggleState() != recordOn)
        recKey.setToggleState (recordOn, juce::dontSendNotification);

    // The hint's take length is copied here, so that painting takes no lock.
    takeSeconds = 0.0f;
    if (mapTakeRunning())
    {
        GrainEngine::Display display;
        processor.engine.copyDisplay (display);
        takeSeconds = display.recordSeconds;
    }

    // After the release the trail shrinks by one point a tick.
    if (! dragging && ! dragTrail.empty())
        dragTrail.pop_front();

    taken = take();
    if (! (currentFace() == painted))
        repaint();
}

void MapView::followEntries()
{
    auto& map = processor.map;
    const bool ready = map.ready.load();
    const int generation = map.generation.load();

    // Another folder may have come with as many sounds as the last one had (a song
    // restored, say): its generation tells, so its dots never stand for the old files.
    if (map.getNumEntries() != entryCount || generation != entryGeneration || ! ready)
    {
        auto copied = map.copyEntries();

        // While a scan runs the list is copied every tick but changes only when the scan
        // publishes; the dots are drawn again only then.
        const auto samePlace = [] (const Map::Entry& a, const Map::Entry& b)
        {
            return juce::exactlyEqual (a.x, b.x) && juce::exactlyEqual (a.y, b.y) && juce::exactlyEqual (a.seconds, b.seconds);
        };
        if (! std::equal (copied.begin(), copied.end(), entries.begin(), entries.end(), samePlace))
            dotsStale = true;

        entries = std::move (copied);
        entryCount = (int) entries.size();
        if (generation != entryGeneration)
            hoverIndex = -1;
        entryGeneration = generation;
    }

    // The scan of a folder chosen here has ended: say so when names in it had to be
    // passed over, or when nothing in it could be used.
    if (awaitedFolder != juce::File() && ready)
    {
        const auto name = nameInLine (awaitedFolder.getFileName().toUpperCase());
        if (map.getFolder() == awaitedFolder && map.leftOut.load() > 0)
            say ("MAP  |  " + name + "  |  " + leftOutWords (map.leftOut.load()));
        else if (map.getFolder() == awaitedFolder && map.getNumEntries() == 0)
            say ("MAP  |  " + name + "  |  NO SOUND IN IT COULD BE USED  |  PRESS FOLDER FOR ANOTHER");
        awaitedFolder = juce::File();
    }
}

//==============================================================================
void MapView::chooseFolder()
{
    const auto current = processor.map.getFolder();
    const auto start = current.isDirectory() ? current : juce::File::getSpecialLocation (juce::File::userMusicDirectory);

    askForFolder (start, [safe = juce::Component::SafePointer<MapView> (this)] (const juce::File& folder)
    {
        // A cancelled chooser answers with no path.
        if (safe != nullptr && folder.getFullPathName().isNotEmpty())
            safe->folderChosen (folder);
    });
}

void MapView::folderChosen (const juce::File& folder)
{
    // The chooser hands over the file system's bytes. A path that is not UTF-8 could be
    // neither listed safely nor kept with the song: the MAP keeps what it has.
    if (! orvo::strictUtf8 (folder.getFullPathName()).has_value())
    {
        const auto shown = orvo::repairedUtf8 (folder.getFullPathName()).fromLastOccurrenceOf ("/", false, false).toUpperCase();
        say ("MAP  |  " + nameInLine (shown) + "  |  ITS PATH IS NOT UTF-8  |  THE MAP KEEPS ITS SOUNDS");
        return;
    }

    const auto name = nameInLine (folder.getFileName().toUpperCase());

    // A folder that cannot be listed would leave an empty map where the user's sounds
    // were, and be remembered for the next start: the MAP keeps what it has instead.
    if (! folder.isDirectory() || ! folder.hasReadAccess())
    {
        say ("MAP  |  " + name + "  |  THIS FOLDER CANNOT BE READ  |  THE MAP KEEPS ITS SOUNDS");
        return;
    }

    processor.map.setFolder (folder);
    rememberFolder (folder);   // not written: the map still has the folder until the next start
    entryCount = -1;
    awaitedFolder = folder;
    say ("MAP  |  " + name + "  |  LISTENING TO EVERY SOUND IN IT ...");
}

} // namespace orvo::velunor::ui
