#pragma once

#include "engine/GrainEngine.h"
#include "engine/Sample.h"
#include "views/SoundLoader.h"
#include "views/ThreadGeometry.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

class OrvoVelunorProcessor;

namespace orvo::velunor::ui
{

/** The instrument's main play surface: the five threads (the sound slots) hang as strands
    between two posts with the drops the engine plays on them, and the mouse plays the
    granular parameters directly. Sideways across the threads sets POSITION, up and down
    THREAD; the wind above holds SPRAY and DENSITY, the ground below PITCH, and the sun
    stands for COLOR. A click on a thread's name asks for that thread's menu, the small
    faders on the right set the threads' levels, a double-click freezes or thaws the dew,
    and sound files dropped on the view fill threads.

    The view has no timer: the editor's timer copies the engine's display block and the
    thread sounds into it every tick and repaints it. Message thread only. */
class ThreadView : public juce::Component,
                   public juce::FileDragAndDropTarget
{
public:
    explicit ThreadView (OrvoVelunorProcessor&);
    ~ThreadView() override;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    /** Loads sound files onto the threads, each as its own undo step with its own
        message: the first file that reads onto `row`, each later one onto the first empty
        thread, until none is left. The files are read off the message thread; a file that
        does not read says so and leaves its thread as it was, and so does one whose path
        is not UTF-8, unread. */
    void fillThreads (const juce::Array<juce::File>& files, int row);

    /** True while files handed to fillThreads are still being read or placed. */
    bool isLoading() const { return loader.isBusy(); }

    /** The figures of the view at its present size and source. */
    ThreadGeometry geometry() const;

    /** The one-line description of the source that the view shows. */
    std::function<juce::String()> sourceInfoText;

    /** Puts a line on the editor's message strip. */
    std::function<void (const juce::String&)> onMessage;

    /** Opens the menu of a thread 0..4. */
    std::function<void (int)> onThreadMenu;

    // Written by the editor's timer, every tick.
    GrainEngine::Display display;                                  // the engine's last display block
    std::array<std::shared_ptr<const Sample>, 5> threads;          // the five thread sounds
    float frost = 0.0f;                                            // eased ESCARCHA fade, for drawing
    float clock = 0.0f;                                            // seconds of animation time
    juce::uint32 lastTick = 0;                                     // millisecond counter of the last tick

private:
    bool isLive() const { return display.liveSource == 1; }

    /** A parameter's raw value, in its own units. */
    float raw (int index) const;

    juce::Point<float> sunPosition (const ThreadGeometry&) const;
    int zoneAt (juce::Point<float>) const;

    void say (const juce::String& text) const;

    /** Writes a plain value, opening the parameter's change gesture on its first write. */
    void writeParameter (int index, float plainValue);
    void closeGestures();

    /** One wheel notch: its own undo step, named after the parameter. */
    void wheelStep (int index, float plainValue);

    /** Places one read file of a fillThreads batch; false once no thread is left. */
    bool placeSound (const juce::File& file, SamplePtr sound, int& row, int& loaded);

    // Painting, in ThreadViewPainting.cpp.
    void paintSpecks (juce::Graphics&, const ThreadGeometry&) const;
    void paintSun (juce::Graphics&, const ThreadGeometry&) const;
    void paintSprayWindow (juce::Graphics&, const ThreadGeometry&) const;
    void paintRows (juce::Graphics&, const ThreadGeometry&) const;
    void paintStrands (juce::Graphics&, const ThreadGeometry&, int row, float emphasis, juce::Colour silk) const;
    void paintFrost (juce::Graphics&, const ThreadGeometry&, int row, float emphasis) const;
    void paintLabel (juce::Graphics&, const ThreadGeometry&, int row, float closeness) const;
    void paintSizeBracket (juce::Graphics&, const ThreadGeometry&) const;
    void paintDrops (juce::Graphics&, const ThreadGeometry&) const;
    void paintTexts (juce::Graphics&, const ThreadGeometry&) const;

    OrvoVelunorProcessor& processor;
    int dragRow = 0;              // row of the last press on a name strip or a level fader
    int dragZone = outsideZone;   // zone of the press under way
    int hoverZone = outsideZone;  // zone under the pointer while no button is held
    bool fileDragOver = false;
    juce::Point<float> downPos;
    float startA = 0.0f, startB = 0.0f;   // values taken at the press, per zone
    juce::Array<int> openGestures;

    // Last: it goes first, so nothing it hands over reaches a view being torn down.
    SoundLoader loader;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ThreadView)
};

} // namespace orvo::velunor::ui
