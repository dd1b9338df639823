#pragma once

// The family's thanks page: a full-canvas page laid over a product's editor, a dark lit
// background, a dedication, sections of names in centred flowing rows and closing lines,
// fading in line by line. Knows nothing of the product but its title.

#include "editor/thanks/Credits.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace orvo::thanks
{

class Page : public juce::Component,
             public juce::Timer
{
public:
    /** One laid-out line or name, in content coordinates before scrolling. */
    struct Item
    {
        enum Style
        {
            largeLine = 1,
            bodyText = 2,
            spacedTitle = 3,
            name = 4
        };

        juce::String text;
        juce::Font font;
        juce::Rectangle<float> area;
        int style;
        float order;   // 0, 1, 2 ... in layout order: the fade-in follows it
    };

    explicit Page (const juce::String& title, std::vector<CreditEntry> entries = credits());
    ~Page() override;

    /** Lays the page over `parent` (adopting it when needed), from the top, and starts
        its fade-in. */
    void showOver (juce::Component& parent);

    /** Stops the page and asks its owner to close it. */
    void close();

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;
    void timerCallback() override;

    /** The close request; when empty on the first show it becomes "hide the page". */
    std::function<void()> onClose;

    const juce::String title;

    /** The colour of an item style's text before the glow brightens it; any other style
        (0) is the footer's. */
    static juce::Colour textColour (int style);

    /** The lightest the page's ground gets: at the top, under the glow, on a hairline. */
    static juce::Colour lightestGround();

    /** The least a text's brightness is scaled by, far from the glow. */
    static constexpr float dimmest = 0.86f;

    const std::vector<Item>& getItems() const { return items; }
    float getScroll() const { return scroll; }
    float getContentHeight() const { return contentHeight; }
    int getHovered() const { return hovered; }

private:
    /** Lays the table out at base size s into `items` and `contentHeight`. */
    void layOut (float baseSize);

    /** The greatest scroll that still shows the last line. */
    float maxScroll() const;
    void scrollBy (float delta);

    /** The index of the name under a point, or -1. */
    int nameAt (juce::Point<float> point) const;

    void repaintItem (int index);

    const std::vector<CreditEntry> entries;
    std::vector<Item> items;
    float scroll = 0.0f;
    float elapsed = 0.0f;          // seconds since the page was shown
    float contentHeight = 0.0f;
    int hovered = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Page)
};

} // namespace orvo::thanks
