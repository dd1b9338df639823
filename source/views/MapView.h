#pragma once

#include "engine/GrainEngine.h"
#include "engine/SoundMap.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

class OrvoVelunorProcessor;

namespace orvo::velunor::ui
{

/** The MAP: every sound of a chosen folder as a dot, placed by how it sounds (bright to
    the right, punchy upwards). Dragging across it plays the sound under the pointer;
    with REC on, what is heard during the drag becomes a take on the INTO thread; a
    double-click puts the sound under the pointer on that thread.

    It shares the thread view's place and runs its own 33 ms timer while it is visible.
    It reads the map's lists only through the map's own methods, and keeps a copy of the
    entries for painting and hit tests; what it shows of the processor and the map is
    taken by the timer, so that a paint shows what the last tick took. */
class MapView : public juce::Component,
                public juce::Timer
{
public:
    explicit MapView (OrvoVelunorProcessor&);
    ~MapView() override;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void visibilityChanged() override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;

    /** Lets the user pick the folder of sounds that the MAP lays out. */
    void chooseFolder();

    /** Puts a line on the editor's message strip. */
    std::function<void (const juce::String&)> onMessage;

    /** Asks the user for a folder, starting at `start`, and hands the answer to `done`
        (an empty path when the user cancels). The default opens the platform's folder
        chooser; the answer may come at any later time. */
    std::function<void (const juce::File& start, std::function<void (const juce::File&)> done)> askForFolder;

    int targetThread = 0;     // the INTO thread a double-click or a REC take goes to, 0..4
    bool recordOn = false;    // REC: a drag across the MAP records a take

private:
    int entryAt (juce::Point<float> point) const;
    void dragTo (juce::Point<float> point);
    void say (const juce::String& text) const;

    /** Ends a drag that the view can no longer see through: a take it began stops (and
        is kept), and nothing is auditioned any more. */
    void abandonDrag();

    /** Takes the chosen folder: the map listens to it and the choice is remembered. */
    void folderChosen (const juce::File& folder);

    /** Copies the map's entries when they may have changed since the last copy. */
    void followEntries();

    /** What the painting shows of the processor and the map, taken by the timer: the
        painting reads nothing of them itself. */
    struct Taken
    {
        juce::String folder;                // the map's folder, its full path
        bool folderIsThere = false;         // ... and whether it is a directory
        bool ready = false;                 // no scan runs
        int listened = 0, found = 0;        // a running scan's progress
        bool takeRunning = false;           // a take of what the MAP plays is armed or running
        std::array<bool, GrainEngine::numSlots> holds {};   // which threads hold a sound

        bool operator== (const Taken&) const = default;
    };

    Taken take() const;

    /** Everything the painting reads that can change without a repaint asked for: the
        timer repaints the view only when it differs from the last painting's. */
    struct Face
    {
        int width = 0, height = 0, skin = -1;
        Taken taken;
        size_t entries = 0;
        bool dotsStale = false, recordOn = false, recording = false;
        int targetThread = 0, hoverIndex = -1, auditionedIndex = -1;
        float recordSeconds = 0.0f;
        std::vector<juce::Point<float>> trail;

        bool operator== (const Face&) const = default;
    };

    Face currentFace() const;

    /** True while a take of what the MAP plays is armed or running. */
    bool mapTakeRunning() const;

    void paintTopRow (juce::Graphics&) const;
    void paintMap (juce::Graphics&);
    void paintHint (juce::Graphics&) const;

    /** Draws every dot in its own colour into `dots` at the screen's pixel scale, once
        per change of the entries, the skin, the size or the scale, so that a paint costs
        one picture however many sounds there are. */
    void drawDots (juce::Rectangle<float> area, float scale);

    OrvoVelunorProcessor& processor;
    std::vector<Map::Entry> entries;
    int entryCount = -1;            // entries at the last copy; -1 asks for a copy
    int entryGeneration = -1;       // the map's folder generation at the last copy
    juce::File awaitedFolder;       // chosen here, its scan not yet seen finished
    int hoverIndex = -1;
    int auditionedIndex = -1;
    bool dragging = false;
    bool recording = false;
    std::deque<juce::Point<float>> dragTrail;   // map points, oldest first
    juce::TextButton folderKey { "FOLDER" };
    juce::TextButton recKey { "REC" };
    std::unique_ptr<juce::FileChooser> folderChooser;
    juce::Image dots;                // every dot, not highlighted, over the map
    juce::Rectangle<float> dotsArea; // the map they were drawn for
    juce::Colour dotsColour;         // the accent they were drawn in
    float dotsScale = 1.0f;          // screen pixels per unit they were drawn at
    bool dotsStale = true;           // the entries changed since they were drawn
    Face painted;                    // what the last painting showed
    Taken taken;                     // what the timer last took of the processor and the map
    float takeSeconds = 0.0f;        // the running MAP take's length, copied by the timer

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MapView)
};

} // namespace orvo::velunor::ui
