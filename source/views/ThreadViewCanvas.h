#pragma once

#include "views/ThreadView.h"

#include <optional>

namespace orvo::velunor::ui
{

/** The inside of the thread view's frame, where nothing behind the view shows through the
    frame's fill. The canvas is opaque, so the framework paints nothing behind it, and it
    keeps its picture in an image in the very pixels the window is painted in (the
    component transforms from the top level down, applied as the framework applies them
    while painting). A paint brings the image up to date, redrawing only what changed
    since the last one, and copies it out pixel for pixel:
      - anything but the specks' drift and the drops changed: the whole picture;
      - else the few pixels around each speck that moved, and around each drop that
        changed, where it was and where it is.
    The glow under everything else is kept in an image of its own, so even a whole
    picture starts from a copy. A context the image cannot match (another scale than the
    window's) is painted directly. */
class ThreadView::Canvas final : public juce::Component
{
public:
    explicit Canvas (ThreadView& owner);
    ~Canvas() override;

    void paint (juce::Graphics&) override;

    /** True when the kept picture shows this scene but for the drops, specks aside. */
    bool showsBesidesDrops (const Scene& scene) const { return kept && drawn.sameBesidesDrops (scene); }

    /** The display block whose drops the kept picture shows. */
    const GrainEngine::Display& keptDisplay() const { return drawn.display; }

    /** Where the kept picture has its specks. */
    const std::array<juce::Rectangle<float>, numSpecks>& keptSpecks() const { return drawnSpecks; }

private:
    /** The view's place in the window's pixels, and how the framework gets there. */
    struct Chain
    {
        const juce::Component* top = nullptr;
        std::vector<const juce::Component*> below;   // the top level's child down to the view
        juce::AffineTransform viewToPixels;

        void applyTo (juce::Graphics&) const;
    };

    std::optional<Chain> chainFor (juce::Graphics&) const;
    void paintDirectly (juce::Graphics&) const;
    void drawGlow (const Chain&, juce::Rectangle<int> pixels);
    void draw (const Chain&, juce::Rectangle<int> pixels, const juce::RectangleList<int>& dirty, bool whole);

    ThreadView& view;

    juce::Image image, glow;                   // the window's pixels, of which the canvas's are kept
    juce::AffineTransform keptTransform;       // the view's coordinates to the images' pixels
    juce::Rectangle<int> keptPixels;           // the canvas's pixels in the images
    int glowSkin = -1;                         // the skin the glow was drawn in; -1: none drawn
    Scene drawn;                               // what the image shows, the specks aside
    std::array<juce::Rectangle<float>, numSpecks> drawnSpecks {};
    bool kept = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Canvas)
};

} // namespace orvo::velunor::ui
