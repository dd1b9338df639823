// The thread view's gestures: presses and drags that play the parameters, the wheel's
// named steps, double-clicks, and sound files dropped onto the threads.

#include "views/ThreadView.h"
#include "views/ThreadViewCanvas.h"

#include "common/NamesInLines.h"
#include "common/SafeInput.h"
#include "processor/OrvoVelunorProcessor.h"
#include "views/HeardValues.h"
#include "processor/StepNames.h"

#include <cmath>

namespace orvo::velunor::ui
{

ThreadView::ThreadView (OrvoVelunorProcessor& p) : processor (p), canvas (std::make_unique<Canvas> (*this))
{
    addAndMakeVisible (*canvas);
}

ThreadView::~ThreadView()
{
    closeGestures();
}

//==============================================================================
ThreadGeometry ThreadView::geometry() const
{
    return { (float) getWidth(), (float) getHeight(), isLive() };
}

juce::Point<float> ThreadView::sunPosition (const ThreadGeometry& g) const
{
    // Where the picture has it.
    return g.sunAt (isOn (values.setting (pid::colorOn)), values.heard (pid::tone), values.heard (pid::drive));
}

int ThreadView::zoneAt (juce::Point<float> point) const
{
    const auto g = geometry();
    return g.zoneAt (point, sunPosition (g));
}

void ThreadView::say (const juce::String& text) const
{
    if (onMessage != nullptr)
        onMessage (text);
}

//==============================================================================
void ThreadView::writeParameter (int index, float plainValue)
{
    auto& parameter = *processor.params[index];
    if (! openGestures.contains (index))
    {
        openGestures.add (index);
        parameter.beginChangeGesture();
    }
    parameter.setValueNotifyingHost (parameter.convertTo0to1 (plainValue));
}

void ThreadView::closeGestures()
{
    for (const int index : openGestures)
        processor.params[index]->endChangeGesture();
    openGestures.clear();
}

void ThreadView::wheelStep (int index, float plainValue)
{
    // Writes the tree has not recorded yet belong to the step before; this notch's own
    // write is recorded before the step closes, so the step holds exactly the notch.
    processor.flushParameterWrites();
    processor.undoManager.beginNewTransaction (stepName (paramSpecs()[(size_t) index].name.toUpperCase()));
    writeParameter (index, plainValue);
    closeGestures();
    processor.flushParameterWrites();
}

//==============================================================================
void ThreadView::mouseMove (const juce::MouseEvent& e)
{
    const int zone = zoneAt (e.position);
    if (zone != hoverZone)
    {
        hoverZone = zone;
        refresh();
    }
    setMouseCursor (zoneCursor (zone));
}

void ThreadView::mouseExit (const juce::MouseEvent&)
{
    hoverZone = outsideZone;
    refresh();
}

void ThreadView::mouseDown (const juce::MouseEvent& e)
{
    // The right button belongs to the editor's MIDI-learn menu.
    if (e.mods.isRightButtonDown())
        return;

    const auto g = geometry();
    dragZone = g.zoneAt (e.position, sunPosition (g));
    downPos = e.position;

    switch (dragZone)
    {
        case threadsZone:
            startA = plainNow (processor, pid::position);
            startB = plainNow (processor, pid::size);
            if (! e.mods.isShiftDown() && ! e.mods.isAltDown())
            {
                writeParameter (pid::position, g.positionAt (e.position.x));
                if (! g.live)
                    writeParameter (pid::thread, g.rowAt (e.position.y));
            }
            break;

        case windZone:
            startA = plainNow (processor, pid::spray);
            startB = plainNow (processor, pid::density);
            break;

        case groundZone:
            startA = plainNow (processor, pid::pitch);
            break;

        case sunZone:
            startA = plainNow (processor, pid::tone);
            startB = plainNow (processor, pid::drive);
            if (! isOnNow (processor, pid::colorOn))
                writeParameter (pid::colorOn, 1.0f);
            break;

        case nameZone:
            dragRow = juce::jmax (0, g.nameRowAt (e.position));
            if (onThreadMenu != nullptr)
                onThreadMenu (dragRow);
            dragZone = outsideZone;
            break;

        case levelZone:
            dragRow = juce::jmax (0, g.levelRowAt (e.position));
            startA = plainNow (processor, pid::threadLevel (dragRow));
            break;

        default:
            break;
    }
}

void ThreadView::mouseDrag (const juce::MouseEvent& e)
{
    if (dragZone == outsideZone || dragZone == nameZone)
        return;

    const auto g = geometry();
    const auto d = e.position - downPos;
    const bool shift = e.mods.isShiftDown();
    const float k = shift ? 0.2f : 1.0f;
    const float l = g.dragSpan();

    // The sun's area may be empty in a tiny view; a drag then moves by whole steps.
    const auto sun = g.sunArea();
    const float across = juce::jmax (1.0f, sun.getWidth()), down = juce::jmax (1.0f, sun.getHeight());

    switch (dragZone)
    {
        case threadsZone:
            if (e.mods.isAltDown())
            {
                if (std::abs (d.y) > 2.0f)
                    writeParameter (pid::size, startB * std::exp2 (k * d.y / -45.0f));
                break;
            }
            writeParameter (pid::position, shift ? startA + 0.2f * d.x / l : g.positionAt (e.position.x));
            if (! g.live)
                writeParameter (pid::thread, g.rowAt (e.position.y));
            break;

        case windZone:
            if (std::abs (d.x) > 2.0f)
                writeParameter (pid::spray, startA + k * d.x / l);
            if (std::abs (d.y) > 2.0f)
                writeParameter (pid::density, startB * std::exp2 (k * d.y / -30.0f));
            break;

        case groundZone:
        {
            // Whole semitones, one per 5 px; with shift free, one per 30 px.
            const float v = shift ? startA - d.y / 30.0f : std::round (startA - d.y / 5.0f);
            writeParameter (pid::pitch, v);
            break;
        }

        case sunZone:
            if (shift)
            {
                writeParameter (pid::tone, startA * std::exp2 (-0.2f * d.y / 25.0f));
                writeParameter (pid::drive, startB + 0.2f * d.x / across);
            }
            else
            {
                const float u = juce::jlimit (0.0f, 1.0f, (sun.getBottom() - e.position.y) / down);
                writeParameter (pid::tone, 200.0f * std::pow (100.0f, u));
                writeParameter (pid::drive, (e.position.x - sun.getX()) / across);
            }
            break;

        case levelZone:
            writeParameter (pid::threadLevel (dragRow), startA + k * d.y / -60.0f);
            break;

        default:
            break;
    }
}

void ThreadView::mouseUp (const juce::MouseEvent&)
{
    closeGestures();
    dragZone = outsideZone;
}

void ThreadView::mouseDoubleClick (const juce::MouseEvent& e)
{
    switch (zoneAt (e.position))
    {
        case levelZone:
            writeParameter (pid::threadLevel (dragRow), 0.8f);
            closeGestures();
            break;

        case threadsZone:
        case windZone:
        case groundZone:
            processor.toggleEscarcha();
            say (isOnNow (processor, pid::freeze) ? "ESCARCHA  |  THE DEW FREEZES ON THE THREAD (DOUBLE-CLICK OR ESC TO THAW)"
                                          : "ESCARCHA  |  THAWED  |  THE THREAD MOVES AGAIN");
            break;

        default:
            break;
    }
}

void ThreadView::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    const auto g = geometry();
    const int zone = g.zoneAt (e.position, sunPosition (g));
    const float b = wheel.deltaY * (e.mods.isShiftDown() ? 0.25f : 1.0f);

    switch (zone)
    {
        case threadsZone:
            wheelStep (pid::size, plainNow (processor, pid::size) * std::exp2 (2.0f * b));
            break;

        case windZone:
            wheelStep (pid::density, plainNow (processor, pid::density) * std::exp2 (2.0f * b));
            break;

        case groundZone:
            // A wheel with no vertical movement counts as a notch down.
            wheelStep (pid::pitch, plainNow (processor, pid::pitch) + (b > 0.0f ? 1.0f : -1.0f));
            break;

        case sunZone:
            wheelStep (pid::resonance, plainNow (processor, pid::resonance) + 0.25f * b);
            break;

        case levelZone:
        {
            const int row = g.levelRowAt (e.position);
            if (row >= 0)
                dragRow = row;
            const int index = pid::threadLevel (dragRow);
            wheelStep (index, plainNow (processor, index) + 0.25f * b);
            break;
        }

        default:
            break;
    }
}

//==============================================================================
bool ThreadView::isInterestedInFileDrag (const juce::StringArray& files)
{
    // A drop holds the file system's bytes: the name is judged by its text.
    for (const auto& path : files)
        if (isThreadSoundFile (orvo::repairedUtf8 (path)))
            return true;
    return false;
}

void ThreadView::fileDragEnter (const juce::StringArray&, int, int)
{
    fileDragOver = true;
    refresh();
}

void ThreadView::fileDragExit (const juce::StringArray&)
{
    fileDragOver = false;
    refresh();
}

void ThreadView::filesDropped (const juce::StringArray& paths, int, int y)
{
    fileDragOver = false;

    // A path that is not UTF-8 is judged by its text and handed on untouched, for
    // fillThreads to refuse.
    juce::Array<juce::File> files;
    for (const auto& path : paths)
    {
        const auto text = orvo::strictUtf8 (path);
        const auto shown = text.value_or (orvo::repairedUtf8 (path));
        if (isThreadSoundFile (shown) && juce::File::isAbsolutePath (shown))
            files.add (text.has_value() ? juce::File (*text) : juce::File::createFileWithoutCheckingPath (path));
    }

    fillThreads (files, juce::roundToInt (geometry().rowAt ((float) y)));
    refresh();
}

void ThreadView::fillThreads (const juce::Array<juce::File>& files, int row)
{
    row = juce::jlimit (0, 4, row);

    // A drop or a chooser hands over the file system's bytes as they are. A path that is
    // not UTF-8 could be kept neither with the song nor in a message, and the framework's
    // strings would read past it: it is refused before anything reads it.
    juce::Array<juce::File> readable;
    for (const auto& file : files)
    {
        if (orvo::strictUtf8 (file.getFullPathName()).has_value())
            readable.add (file);
        else
            say ("THREAD " + juce::String (row + 1) + "  |  COULD NOT READ "
                 + nameInLine (fileNameOf (orvo::repairedUtf8 (file.getFullPathName())).toUpperCase())
                 + "  |  ITS PATH IS NOT UTF-8");
    }

    loader.load (readable, [this, row, loaded = 0] (const juce::File& file, SamplePtr sound) mutable
    {
        return placeSound (file, std::move (sound), row, loaded);
    });
}

bool ThreadView::placeSound (const juce::File& file, SamplePtr sound, int& row, int& loaded)
{
    // The first file replaces what the row held (that is what undo brings back); the
    // later ones of the same batch only fill empty threads.
    if (loaded > 0)
    {
        row = processor.firstFreeThread();
        if (row < 0)
            return false;
    }

    const auto thread = "THREAD " + juce::String (row + 1);
    if (sound == nullptr)
    {
        say (thread + "  |  COULD NOT READ " + nameInLine (file.getFileName().toUpperCase()));
        return true;
    }

    processor.swapThread (row, sound, thread + "  " + nameInLine (sound->name));
    if (choiceNow (processor, pid::source) == 1)
        processor.setParameterValue (pid::source, 0.0f);   // in the load's own step

    ++loaded;
    say (thread + "  |  " + nameInLine (file.getFileNameWithoutExtension().toUpperCase()) + "  |  UNDO BRINGS BACK WHAT WAS THERE");
    refresh();
    return true;
}

} // namespace orvo::velunor::ui
