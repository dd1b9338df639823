// The LOAD key, the thread menus, the sound chooser, the source line and the switch
// between the thread view and the MAP. Every action that changes the sound is one undo
// step, and every result is told on the message line.

#include "editor/OrvoVelunorEditor.h"

#include "common/KeyFocus.h"
#include "common/NamesInLines.h"
#include "views/HeardValues.h"
#include "processor/StepNames.h"
#include "views/ThreadGeometry.h"

#include <algorithm>
#include <array>
#include <cmath>

using namespace orvo::velunor;

namespace
{
    // Item ids of the LOAD menu (1..5 load onto a thread).
    constexpr int recordInputItem = 20, stopRecordingItem = 21, openMapItem = 22, liveSourceItem = 23;

    // Item ids of a thread menu.
    constexpr int loadFileItem = 1, findAgainItem = 2, recordItem = 3, recordMapItem = 4, factoryItem = 5,
                  playItem = 6, clearItem = 7;

    juce::String threadNumber (int slot) { return juce::String (slot + 1); }

    /** Rounding to the nearest whole number, halves to even. */
    int nearestEven (float value) { return (int) std::nearbyint (value); }
}

//==============================================================================
juce::File OrvoVelunorEditor::startFolderFor (int slot) const
{
    // The folder of this thread's file, else of the first thread whose file has one. The
    // built-in sound and unsaved takes have no file.
    const auto folderOf = [this] (int s)
    {
        const auto sound = processor.engine.publishedSound (s);
        if (sound == nullptr || ! juce::File::isAbsolutePath (sound->path))
            return juce::File();
        return juce::File (sound->path).getParentDirectory();
    };

    if (const auto own = folderOf (slot); own.isDirectory())
        return own;

    for (int s = 0; s < 5; ++s)
        if (const auto folder = folderOf (s); folder.isDirectory())
            return folder;

    return {};
}

//==============================================================================
void OrvoVelunorEditor::showLoadMenu()
{
    const int first = processor.firstFreeThread();
    loadMenu (first).showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&loadKey),
                                    [safe = SafePointer<OrvoVelunorEditor> (this), first] (int id)
                                    {
                                        if (safe == nullptr)
                                            return;
                                        orvo::takeKeyFocusBack (*safe);
                                        safe->loadMenuChosen (id, first);
                                    });
}

juce::PopupMenu OrvoVelunorEditor::loadMenu (int first)
{
    juce::PopupMenu menu;
    menu.addSectionHeader ("THE FIVE THREADS  (or drop files on a thread)");

    for (int slot = 0; slot < 5; ++slot)
    {
        const auto sound = processor.engine.publishedSound (slot);
        auto text = "LOAD ONTO THREAD " + threadNumber (slot) + "   ("
                  + (sound != nullptr ? orvo::nameInLine (sound->name.toUpperCase()) : "EMPTY") + ")";
        if (slot == first)
            text += "  < NEXT EMPTY";
        menu.addItem (slot + 1, text);
    }
    menu.addSeparator();

    const bool recording = isRecording();
    menu.addItem (recordInputItem,
                  "RECORD THE INPUT ONTO THREAD " + juce::String (first >= 0 ? first + 1 : 1) + "  (waits for sound)",
                  ! recording);
    if (recording)
        menu.addItem (stopRecordingItem, "STOP RECORDING");
    menu.addItem (openMapItem, "OPEN THE MAP  (drag across your sounds)");
    menu.addSeparator();
    menu.addItem (liveSourceItem, "SOURCE: LIVE  (the input becomes one thread)", true,
                  ui::choiceNow (processor, pid::source) == 1);
    return menu;
}

void OrvoVelunorEditor::loadMenuChosen (int id, int first)
{
    if (id >= 1 && id <= 5)
    {
        showThreadMenu (-id);
    }
    else if (id == recordInputItem)
    {
        processor.startRecording (juce::jmax (0, first), true);
    }
    else if (id == stopRecordingItem)
    {
        processor.engine.recordCommand.store (GrainEngine::commandStop);
    }
    else if (id == openMapItem)
    {
        showMap (true);
    }
    else if (id == liveSourceItem)
    {
        const bool live = ui::choiceNow (processor, pid::source) == 1;
        processor.flushParameterWrites();
        processor.undoManager.beginNewTransaction (stepName (live ? "SOURCE  SAMPLE" : "SOURCE  LIVE"));
        processor.setParameterValue (pid::source, live ? 0.0f : 1.0f);
        followControls();
    }
}

//==============================================================================
void OrvoVelunorEditor::showThreadMenu (int thread)
{
    // A negative thread -k asks for a sound for slot k - 1 at once.
    const int slot = juce::jmin (4, thread >= 0 ? thread : -thread - 1);
    if (thread < 0)
    {
        chooseSoundForThread (slot, startFolderFor (slot));
        return;
    }

    // Where the pointer is, at the scale of the view it was opened from.
    const auto facts = threadMenuFacts (slot);
    threadMenu (facts).showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&threadView).withMousePosition(),
                                      [safe = SafePointer<OrvoVelunorEditor> (this), facts] (int id)
                                      {
                                          if (safe == nullptr)
                                              return;
                                          orvo::takeKeyFocusBack (*safe);
                                          safe->threadMenuChosen (id, facts);
                                      });
}

OrvoVelunorEditor::ThreadMenuFacts OrvoVelunorEditor::threadMenuFacts (int thread)
{
    ThreadMenuFacts facts;
    facts.thread = juce::jlimit (0, 4, thread);

    const auto sound = processor.engine.publishedSound (facts.thread);
    facts.hasSound = sound != nullptr;
    if (sound != nullptr)
        facts.name = sound->name.toUpperCase();

    facts.startFolder = startFolderFor (facts.thread);
    facts.missingPath = processor.missingPaths[facts.thread];
    facts.recording = isRecording();
    facts.recordingThis = facts.recording && processor.takeSlot == facts.thread;
    return facts;
}

juce::PopupMenu OrvoVelunorEditor::threadMenu (const ThreadMenuFacts& facts)
{
    const auto n = threadNumber (facts.thread);

    juce::PopupMenu menu;
    menu.addSectionHeader ("THREAD " + n + (facts.hasSound ? "  " + orvo::nameInLine (facts.name) : juce::String ("  (EMPTY)")));
    menu.addItem (loadFileItem, "LOAD A SOUND FILE...");
    if (facts.missingPath.isNotEmpty())
        menu.addItem (findAgainItem, "FIND " + orvo::nameInLine (ui::fileNameOf (facts.missingPath).toUpperCase()) + " AGAIN...");

    if (facts.recordingThis)
        menu.addItem (recordItem, "STOP RECORDING");
    else
        menu.addItem (recordItem, "RECORD THE INPUT  (waits for sound; press again to stop)", ! facts.recording);

    menu.addItem (recordMapItem, "RECORD FROM THE MAP  (drag across your sounds)");
    menu.addItem (factoryItem, "VADOV  (THE FACTORY THREAD)");
    menu.addSeparator();
    menu.addItem (playItem, "PLAY THIS THREAD  (THREAD " + n + ")", facts.hasSound);
    menu.addItem (clearItem, "CLEAR  (UNDO brings it back)", facts.hasSound || facts.missingPath.isNotEmpty());
    return menu;
}

void OrvoVelunorEditor::threadMenuChosen (int id, const ThreadMenuFacts& facts)
{
    const int t = facts.thread;
    const auto n = threadNumber (t);

    switch (id)
    {
        case loadFileItem:
            chooseSoundForThread (t, facts.startFolder);
            break;

        case findAgainItem:
            chooseSoundForThread (t, juce::File::isAbsolutePath (facts.missingPath)
                                         ? juce::File (facts.missingPath).getParentDirectory()
                                         : juce::File());
            break;

        case recordItem:
            if (facts.recordingThis)
                processor.engine.recordCommand.store (GrainEngine::commandStop);
            else
                processor.startRecording (t, true);
            break;

        case recordMapItem:
            showMap (true);
            mapView.targetThread = t;
            mapView.repaint();
            mapView.recordOn = true;
            mapView.repaint();
            break;

        case factoryItem:
            processor.swapThread (t, makeFactoryThread(), "THREAD " + n + "  VADOV");
            showMessage ("THREAD " + n + "  |  VADOV  |  UNDO BRINGS BACK WHAT WAS THERE");
            break;

        case playItem:
            processor.flushParameterWrites();
            processor.undoManager.beginNewTransaction (stepName ("THREAD  " + n));
            processor.setParameterValue (pid::thread, (float) t);
            followControls();
            break;

        case clearItem:
            // Read again: only something that is there (a sound or a missing file's name)
            // is cleared, and only then is there a step for undo to take back.
            if (processor.engine.publishedSound (t) != nullptr || processor.missingPaths[t].isNotEmpty())
            {
                processor.swapThread (t, nullptr, "THREAD " + n + "  EMPTY");
                showMessage ("THREAD " + n + "  |  EMPTY  |  UNDO BRINGS IT BACK");
            }
            break;

        default:
            break;
    }
}

//==============================================================================
void OrvoVelunorEditor::chooseSoundForThread (int thread, juce::File folder)
{
    if (! folder.isDirectory())
        folder = juce::File::getSpecialLocation (juce::File::userMusicDirectory);

    const ChooserRequest request { "A sound for thread " + threadNumber (thread), folder,
                                   "*.wav;*.aif;*.aiff;*.flac;*.ogg;*.mp3;*.caf;*.m4a" };

    openChooser (request, [safe = SafePointer<OrvoVelunorEditor> (this), thread] (const juce::Array<juce::File>& chosen)
    {
        if (safe == nullptr || chosen.isEmpty() || chosen.getFirst() == juce::File())
            return;
        safe->threadView.fillThreads ({ chosen.getFirst() }, thread);
    });
}

void OrvoVelunorEditor::openChooser (const ChooserRequest& request, std::function<void (const juce::Array<juce::File>&)> done)
{
    chooseFiles (request, [safe = SafePointer<OrvoVelunorEditor> (this), done = std::move (done)]
                          (const juce::Array<juce::File>& chosen)
    {
        // Where the chooser stood, the window may be left showing its picture until
        // something else repaints there (the display's word that the editor is uncovered
        // can come late, or not at all): the editor paints itself whole at once.
        if (safe != nullptr)
        {
            orvo::takeKeyFocusBack (*safe);
            safe->repaint();
        }
        done (chosen);
    });
}

void OrvoVelunorEditor::launchFileChooser (const ChooserRequest& request,
                                           std::function<void (const juce::Array<juce::File>&)> done)
{
    // The one chooser that may be open: a new one replaces (and closes) the last.
    fileChooser = std::make_unique<juce::FileChooser> (request.title, request.folder, request.patterns, true);
    fileChooser->launchAsync (request.flags, [done = std::move (done)] (const juce::FileChooser& chooser)
    {
        done (chooser.getResults());
    });

    // The framework's own dialog (where the desktop has no chooser of its own) opens modal
    // at once, centred on the active top-level window: the application's, around the
    // editor, but in a host, where no window of ours is one, the middle of the screen.
    // It goes over the editor in both.
    if (auto* box = dynamic_cast<juce::FileChooserDialogBox*> (juce::Component::getCurrentlyModalComponent()))
        box->centreAroundComponent (this, box->getWidth(), box->getHeight());
}

//==============================================================================
void OrvoVelunorEditor::showMap (bool show)
{
    mapView.setVisible (show);
    threadView.setVisible (! show);
    threadsTab.setToggleState (! show, juce::dontSendNotification);
    mapTab.setToggleState (show, juce::dontSendNotification);

    if (! show)
        return;

    // The MAP's takes go to the first empty thread, or to the one THREAD selects.
    int target = processor.firstFreeThread();
    if (target < 0)
        target = juce::roundToInt (ui::plainNow (processor, pid::thread));
    mapView.targetThread = juce::jlimit (0, 4, target);
    mapView.repaint();

    if (! processor.map.getFolder().isDirectory())
        mapView.chooseFolder();
}

juce::String OrvoVelunorEditor::sourceLine() const
{
    const auto value = [this] (int index) { return tickValues.heard (index); };

    // Asked for every tick, and compared with the thread view's last every tick: the text
    // is made again only when what it is made from changed, and otherwise is the very
    // same string, which compares at once.
    const std::array<double, 6> inputs { value (pid::source), value (pid::thread), value (pid::size), value (pid::density),
                                        value (pid::grid), display.sourceSeconds };
    if (shownSource.made && std::equal (inputs.begin(), inputs.end(), shownSource.inputs.begin(),
                                        [] (double a, double b) { return juce::exactlyEqual (a, b); }))
        return shownSource.text;

    juce::String line;
    if (nearestEven (value (pid::source)) == 1)
    {
        line = "LIVE  |  THE LAST 8 S OF THE INPUT";
    }
    else
    {
        const auto& thread = *processor.params[pid::thread];
        line = "THREAD " + thread.getText (thread.convertTo0to1 (value (pid::thread)), 8) + "  "
             + juce::String (display.sourceSeconds, 1) + " S";
    }

    line += "     " + juce::String (nearestEven (value (pid::size))) + " MS  " + juce::String ((double) value (pid::density), 1) + " / S";

    const int grid = nearestEven (value (pid::grid));
    if (grid >= 1)
    {
        const auto& choices = paramSpecs()[(size_t) pid::grid].choices;
        line += "  ON " + (grid < choices.size() ? choices[grid] : juce::String());
    }

    // A text equal to the last keeps the last's string.
    if (! shownSource.made || line != shownSource.text)
        shownSource.text = line;
    shownSource.inputs = inputs;
    shownSource.made = true;
    return shownSource.text;
}
