#pragma once

#include "views/ThreadView.h"

#include <array>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace orvo::velunor::ui
{

/** The inside of the thread view's frame, where nothing behind the view shows through the
    frame's fill. The canvas is opaque, so the framework paints nothing behind it, and it
    keeps its picture in an image in the very pixels the window is painted in (the
    component transforms from the top level down, applied as the framework applies them
    while painting). A paint brings the image up to date and copies it out pixel for pixel.

    Under the picture it keeps what stands still for a scene's still part: the frame and
    the glow, then two layers of all that lies under the play window's bracket (the
    specks, the sun, the strands, the names and levels), one without the shaded band and
    one shaded across its whole width. Where a band shades every pixel of a column, the
    picture takes the column from the shaded layer, elsewhere from the plain one; over
    them go what moves, the bracket, the drops and the texts. Only where a band's side or
    the needle falls, a few columns wide, is everything drawn afresh. So when only what
    moves changed, a paint redraws just:
      - the columns the play window's sides and needle left and reached, and its bracket;
      - the pixels around each drop that changed, where it was and where it is;
      - the source line when its text changed;
      - the pixels around each speck that moved, drawn afresh.
    A layer is drawn only where the picture takes from it, when it does: what it has yet
    to draw for the kept scene (all of it once the still part changed, the pixels around
    the specks that moved since) waits until then. A context the image cannot match (another scale
    than the window's) is painted directly. */
class ThreadView::Canvas final : public juce::Component
{
public:
    explicit Canvas (ThreadView& owner);
    ~Canvas() override;

    void paint (juce::Graphics&) override;

    /** The scene the kept picture shows, or nothing before the first paint. */
    const Scene* shown() const { return kept ? &drawn : nullptr; }

    /** Tells the canvas the scene whose changes the view has asked to repaint. A paint
        that finds another scene owes the repaints of the differences. */
    void askedFor (const Scene& scene) { asked = scene; }

    /** The repaints owed by paints that found another scene than the one asked for;
        taken once. */
    Changes takeOwed() { return std::exchange (owed, {}); }

    /** How often the kept layers were begun anew for another still part. */
    int layersDrawn() const { return timesDrawn; }

private:
    /** The view's place in the window's pixels, and how the framework gets there. */
    struct Chain
    {
        const juce::Component* top = nullptr;
        std::vector<const juce::Component*> below;   // the top level's child down to the view
        juce::AffineTransform viewToPixels;

        void applyTo (juce::Graphics&) const;
    };

    using Painter = std::function<void (juce::Graphics&, const Wanted&)>;

    std::optional<Chain> chainFor (juce::Graphics&) const;
    void paintDirectly (juce::Graphics&) const;

    /** The whole pixels of the images an area of the view touches, within the canvas's. */
    juce::Rectangle<int> pixelsOf (juce::Rectangle<float> area) const;

    /** Paints into an image within an area of its pixels, as a whole painting paints them. */
    void paintWithin (juce::Image& target, const Chain&, juce::Rectangle<int> area, const Painter&);

    /** A kept layer: its pixels, and what it has yet to draw for the kept scene. What a
        speck passed through since the layer was last drawn there is kept apart, a box for
        each speck grown as it sinks, so a view at rest, whose layers nothing takes from,
        keeps as many boxes as there are specks, not a list growing with every move. */
    struct Layer
    {
        juce::Image pixels;
        juce::RectangleList<int> stale;
        Shade shade;
        std::array<juce::Rectangle<int>, numSpecks> trails {};

        void markStale (juce::Rectangle<int> area);
        void markTrail (size_t speck, juce::Rectangle<int> area);
        void takeTrailsWithin (juce::Rectangle<int> area);
    };

    void drawGlow (const Chain&, const Scene&);
    void bringUpToDate (Layer&, const Chain&, const Scene&, juce::Rectangle<int> area);
    void compose (const Chain&, const Scene&, const juce::RectangleList<int>& areas);

    ThreadView& view;

    juce::Image image;                         // the window's pixels, of which the canvas's are kept
    juce::Image glow;                          // the frame and the glow
    Layer plain { {}, {}, Shade::none, {} };   // the kept layers, without and with the band across
    Layer shaded { {}, {}, Shade::everywhere, {} };
    juce::AffineTransform keptTransform;       // the view's coordinates to the images' pixels
    juce::Rectangle<int> keptPixels;           // the canvas's pixels in the images
    int glowSkin = -1;                         // the skin the glow was drawn in; -1: none drawn
    Scene drawn;                               // what the image shows
    bool kept = false;
    std::optional<Scene> asked;
    Changes owed;
    int timesDrawn = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Canvas)
};

} // namespace orvo::velunor::ui
