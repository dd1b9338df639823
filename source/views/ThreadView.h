#pragma once

#include "engine/GrainEngine.h"
#include "engine/Sample.h"
#include "look/KeptShape.h"
#include "views/HeardValues.h"
#include "views/SoundLoader.h"
#include "views/ThreadGeometry.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class OrvoVelunorProcessor;

namespace orvo::velunor
{
struct TestAccess;
}

namespace orvo::velunor::ui
{

/** The instrument's main play surface: the five threads (the sound slots) hang as strands
    between two posts with the drops the engine plays on them, and the mouse plays the
    granular parameters directly. Sideways across the threads sets POSITION, up and down
    THREAD; the wind above holds SPRAY and DENSITY, the ground below PITCH, and the sun
    stands for COLOR. A click on a thread's name asks for that thread's menu, the small
    faders on the right set the threads' levels, a double-click freezes or thaws the dew,
    and sound files dropped on the view fill threads.

    The view has no timer: the editor's timer copies the engine's display block, the
    thread sounds and the parameters as set and as heard into it every tick and calls
    refresh(), which repaints only what changed. Everything the picture shows is first
    gathered into a Scene from those copies alone, and the painting reads the Scene
    alone: a paint shows what the last tick decided, however late it comes. Inside its
    frame an opaque canvas keeps the picture in the pixels the window is painted in, over
    layers it keeps of what stands still (the strands, the sun, the names): while a song
    plays, a tick composes only what moved over them, the shaded play window, the drops
    and the drifting specks. Message thread only. */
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
    void resized() override;

    /** Repaints what changed since the view was last drawn: all of it when anything but
        the specks' drift and the drops changed, else the few pixels around each speck
        that moved and each drop that changed. The editor's timer calls it after writing
        the members below. */
    void refresh();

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

    /** Puts a line on the editor's message strip. */
    std::function<void (const juce::String&)> onMessage;

    /** Opens the menu of a thread 0..4. */
    std::function<void (int)> onThreadMenu;

    static constexpr int numSpecks = 40;

    /** Every input of the view's picture: two equal scenes paint the same picture. It
        is split by how often its parts change while a song plays: what stands still,
        which the canvas keeps drawn, and what moves over it every tick. */
    struct Scene
    {
        /** What the canvas keeps in its layers: a change redraws them whole. */
        struct Still
        {
            int width = 0, height = 0, skin = -1;
            std::array<std::shared_ptr<const Sample>, 5> threads;
            float frost = 0.0f;                  // eased ESCARCHA fade
            int hoverZone = 0;
            bool fileDragOver = false;
            bool colorOn = false;
            float tone = 0.0f, drive = 0.0f, resonance = 0.0f, bits = 0.0f;   // as heard
            std::array<float, 5> levels {};      // the threads' levels, as heard
            std::array<juce::String, 5> missing; // the files of the threads' sounds that were not found, as shown
            int takeSlot = -1;
            float thread = 0.0f;                 // the row THREAD points at, between rows while it moves
            int liveSource = 0;
            float liveFill = 0.0f;
            std::array<float, GrainEngine::overviewBins> liveOverview {};   // zeros unless LIVE
            bool hasSource = false;
            int recordState = 0;
            float recordSeconds = 0.0f;

            bool operator== (const Still&) const = default;
        };

        /** The play window: its shaded band with SPRAY's width, the needle down to the
            thread, and the grain size's bracket, all at the play position. */
        struct Window
        {
            float position = 0.0f, spray = 0.0f, sizeFraction = 0.0f;

            bool operator== (const Window&) const = default;
        };

        /** A drop as it is drawn. */
        struct Drop
        {
            float position = 0.0f, span = 0.0f, loudness = 0.0f, pitch = 0.0f;
            bool reverse = false;
            int thread = 0;

            bool operator== (const Drop&) const = default;
        };

        /** What moves over the kept layers. */
        struct Moving
        {
            Window window;
            juce::String sourceLine;
            int dropCount = 0;
            std::array<Drop, GrainEngine::displayGrainCount> drops {};   // the first dropCount; the rest as made
            std::array<juce::Rectangle<float>, numSpecks> specks {};     // where the specks are drawn

            bool operator== (const Moving&) const = default;
        };

        Still still;
        Moving moving;

        bool operator== (const Scene&) const = default;
    };

    // Written by the editor's timer, every tick: all the view shows of the processor.
    GrainEngine::Display display;                                  // the engine's last display block
    std::array<std::shared_ptr<const Sample>, 5> threads;          // the five thread sounds
    HeardValues values;                                            // the parameters as set and as heard
    std::array<juce::String, 5> missingPaths;                      // the paths of the threads' sounds that were not found
    int takeSlot = -1;                                             // the thread a take goes into; -1: none
    juce::String sourceText;                                       // the one-line description of the source
    float frost = 0.0f;                                            // eased ESCARCHA fade, for drawing
    float clock = 0.0f;                                            // seconds of animation time
    juce::uint32 lastTick = 0;                                     // millisecond counter of the last tick

private:
    /** The inside of the frame (ThreadViewCanvas.cpp). */
    class Canvas;

    /** The scene the view shows now, from what the timer last wrote into it. */
    Scene currentScene() const;

    /** What differs between two pictures, in the view's coordinates: all of it when what
        stands still differs; else the areas around the specks that moved, where the
        kept layers change too, and the areas of the rest that moved over them. */
    struct Changes
    {
        bool whole = false;
        std::vector<juce::Rectangle<float>> specks, moved;
    };

    static Changes changes (const Scene& before, const Scene& now);

    /** Where a painting is wanted, in the view's coordinates: everywhere, only within
        some areas, or only what reaches outside one area. What cannot touch it is not
        drawn at all, so a small area costs little. */
    struct Wanted
    {
        std::vector<juce::Rectangle<float>> within;   // empty: no limit
        juce::Rectangle<float> outside;               // empty: no limit

        bool everywhere() const { return within.empty() && outside.isEmpty(); }
        bool touches (juce::Rectangle<float> area) const;
        /** Whether any of boxes laid out along a thread, left to right (each starting and
            ending no further left than the one before), grown by a margin, is wanted. */
        bool touchesAny (const std::vector<juce::Rectangle<float>>& boxes, float margin = 0.0f) const;
    };

    /** A row's five strands as the painting fills them: their outlines, and the boxes
        that stretches of ten points lie in, to tell whether a small area touches them. */
    struct Strands
    {
        std::weak_ptr<const Sample> sound;   // what they were made for
        int width = 0, height = 0;
        float scale = 0.0f;
        std::array<KeptShape, 5> outlines;
        std::array<std::vector<juce::Rectangle<float>>, 5> stretches;
        juce::Rectangle<float> bounds;
    };

    /** A row's rest line, dashed as the painting fills it where the row has no sound, and
        the boxes its stretches lie in; kept until the size changes. */
    struct RestLine
    {
        int width = 0, height = 0;
        bool live = false;
        KeptShape dashed;
        std::vector<juce::Rectangle<float>> stretches;
    };

    const RestLine& restLineOf (int row, const ThreadGeometry&, const Scene&) const;

    /** One line of text laid out as Graphics::drawText lays it out (ellipsis when too
        long), or squeezed as drawSqueezedText does, kept while the text, the font and the
        box stay: a painting that only touches a line draws the kept glyphs, and one that
        misses the glyphs skips them. */
    struct TextLine
    {
        juce::String text;
        juce::Font font { juce::FontOptions() };
        juce::Rectangle<float> box;
        juce::Justification justification { juce::Justification::left };
        bool squeezed = false;
        juce::GlyphArrangement glyphs;
        juce::Rectangle<float> inked;   // where the glyphs lie
    };

    enum KeptLine { sourceLine = 5, hintLine, noSoundLine, numKeptLines };   // 0..4: the rows' labels

    /** Lays a kept line out for another text by putting the new letters' glyphs in the
        old ones' places, where that gives what laying it out would; false otherwise. */
    bool swapLetters (TextLine&, const juce::String& text) const;

    /** A printable ASCII letter's glyph in the mono face, laid out alone at the origin,
        each once: kept with the view, so that no font outlives the framework. */
    const juce::PositionedGlyph& letterAlone (juce::juce_wchar letter) const;
    mutable std::array<std::optional<juce::PositionedGlyph>, 0x5f> letterGlyphs;

    /** Draws one line of text as Graphics::drawText does, or when `squeezed` as
        drawSqueezedText does, through the kept layout. */
    void drawLine (juce::Graphics&, KeptLine, const juce::String& text, juce::Rectangle<float> box,
                   juce::Justification, bool squeezed, const Wanted&) const;

    /** The strands of a row at this size and pixel scale. A sound's are kept until the
        sound, the size or the scale changes; LIVE's, which move with the input, until the
        input they show changes. */
    const Strands& strandsOf (int row, const ThreadGeometry&, const Scene&, float scale) const;

    /** The canvas's place in the view: the frame's inside, from its top line to its
        bottom line, less the columns of its rounded corners, where nothing behind the view
        shows through the frame's fill. A speck sinking through the bottom and coming back
        at the top redraws only canvas pixels. */
    juce::Rectangle<int> canvasArea() const;

    bool isLive() const { return display.liveSource == 1; }

    juce::Point<float> sunPosition (const ThreadGeometry&) const;
    int zoneAt (juce::Point<float>) const;

    void say (const juce::String& text) const;

    /** Writes a plain value, opening the parameter's change gesture on its first write.
        The parameter holds the value to its own range, so callers never spell it. */
    void writeParameter (int index, float plainValue);
    void closeGestures();

    /** One wheel notch: its own undo step, named after the parameter. */
    void wheelStep (int index, float plainValue);

    /** Places one read file of a fillThreads batch; false once no thread is left. */
    bool placeSound (const juce::File& file, SamplePtr sound, int& row, int& loaded);

    // Painting, in ThreadViewPainting.cpp, from a scene alone. The frame and the glow
    // over its fill go under the layers.
    static ThreadGeometry geometryOf (const Scene&);
    void paintGlow (juce::Graphics&, const ThreadGeometry&) const;

    /** How the play window's shaded band is drawn under the strands: where it is, not at
        all, or across the whole view, as the canvas's two kept layers have it. */
    enum class Shade { asPlaced, none, everywhere };

    /** The whole picture over the glow: what lies under the play window's bracket, then
        what lies over it. */
    void paintLayers (juce::Graphics&, const ThreadGeometry&, const Scene&, const Wanted&) const;
    void paintUnder (juce::Graphics&, const ThreadGeometry&, const Scene&, const Wanted&, Shade) const;
    void paintOver (juce::Graphics&, const ThreadGeometry&, const Scene&, const Wanted&) const;

    /** True when what paintOver() draws may reach an area of the view. */
    static bool reachesOver (const ThreadGeometry&, const Scene&, juce::Rectangle<float> area);

    /** Where the specks are drawn now, and where they would be at these clock times. */
    std::array<juce::Rectangle<float>, numSpecks> speckAreas (const ThreadGeometry&) const;
    std::array<juce::Rectangle<float>, numSpecks> speckAreas (const ThreadGeometry&, const std::array<float, numSpecks>& times) const;
    void paintSpecks (juce::Graphics&, const Scene&, const Wanted&) const;
    void paintSun (juce::Graphics&, const ThreadGeometry&, const Scene&, const Wanted&) const;
    void paintSprayWindow (juce::Graphics&, const ThreadGeometry&, const Scene&, const Wanted&, Shade) const;
    void paintRows (juce::Graphics&, const ThreadGeometry&, const Scene&, const Wanted&) const;
    void paintStrands (juce::Graphics&, const ThreadGeometry&, const Scene&, int row, float emphasis, juce::Colour silk,
                       const Wanted&) const;
    void paintFrost (juce::Graphics&, const ThreadGeometry&, const Scene&, int row, float emphasis) const;
    void paintLabel (juce::Graphics&, const ThreadGeometry&, const Scene&, int row, float closeness, const Wanted&) const;
    void paintSizeBracket (juce::Graphics&, const ThreadGeometry&, const Scene&, const Wanted&) const;
    void paintDrops (juce::Graphics&, const ThreadGeometry&, const Scene&, const Wanted&) const;
    void paintTexts (juce::Graphics&, const ThreadGeometry&, const Scene&, const Wanted&) const;

    /** Where a drop is drawn: its string, tail and body, grown by what anti-aliasing adds. */
    static juce::Rectangle<float> dropExtent (const ThreadGeometry&, const Scene::Drop&);

    /** Where the drops of one scene are drawn that are not drawn the same in the other: a
        drop left as it was needs no redraw. */
    static std::vector<juce::Rectangle<float>> dropsChanged (const ThreadGeometry&, const Scene::Moving& before,
                                                             const Scene::Moving& now);

    /** What the play window covers of the view, where it stands in a scene: the shaded
        bands, the size bracket, and the places where a pixel is neither all shaded nor
        all clear of the shading (the bands' edges with the dashes on them, the needle),
        each grown by what anti-aliasing adds. */
    struct WindowPlaces
    {
        std::array<juce::Rectangle<float>, 3> bands;
        juce::Rectangle<float> bracket;
        std::vector<juce::Rectangle<float>> edges;
    };

    static WindowPlaces windowPlaces (const ThreadGeometry&, const Scene&);

    /** Where the source line is drawn, its glyphs' overhang included. */
    static juce::Rectangle<float> sourceLineArea (const ThreadGeometry&);

    /** Where the source line's pixels may differ between two of its texts: the letters
        that differ when the letters keep their places, else the whole line. */
    static juce::Rectangle<float> sourceLineChange (const ThreadGeometry&, const juce::String& before, const juce::String& now);

    OrvoVelunorProcessor& processor;
    int dragRow = 0;              // row of the last press on a name strip or a level fader
    int dragZone = outsideZone;   // zone of the press under way
    int hoverZone = outsideZone;  // zone under the pointer while no button is held
    bool fileDragOver = false;
    juce::Point<float> downPos;
    float startA = 0.0f, startB = 0.0f;   // values taken at the press, per zone
    juce::Array<int> openGestures;

    /** The clock time each speck is drawn at. refresh() moves a speck on to the clock only
        once it has drifted half a pixel: a faint speck of a pixel and a bit moving by less
        shows no step, and each step costs a redraw around it. speckTimesAt is the clock
        they were set at; once the clock moves without refresh(), all are drawn at it. */
    std::array<float, numSpecks> speckTimes {};
    float speckTimesAt = -1.0f;

    std::unique_ptr<Canvas> canvas;
    mutable std::array<Strands, 5> keptStrands;
    mutable Strands liveStrands;
    mutable std::array<float, GrainEngine::overviewBins> liveStrandsOverview {};   // what liveStrands show
    mutable float liveStrandsFill = -1.0f;
    mutable std::array<RestLine, 5> keptRestLines;
    mutable std::array<TextLine, numKeptLines> keptLines;

    /** Each missing path and the name it shows (its file's, upper case, as it goes into
        a line), found again only when the path changes: a path from a song may be of any
        length, and its file's name is read from its end. */
    mutable std::array<std::pair<juce::String, juce::String>, 5> missingNames;

    // Last: it goes first, so nothing it hands over reaches a view being torn down.
    SoundLoader loader;

    friend struct orvo::velunor::TestAccess;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ThreadView)
};

} // namespace orvo::velunor::ui
