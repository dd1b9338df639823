#pragma once

// The family's thanks page: a full-canvas page laid over a product's editor. Knows
// nothing of the product but its title.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace orvo::thanks
{

class Page : public juce::Component,
             public juce::Timer
{
public:
    explicit Page (const juce::String& title);
    ~Page() override;

    /** Lays the page over `parent` (adopting it when needed), from the top, and starts
        its fade-in. */
    void showOver (juce::Component& parent);

    /** Stops the page and asks its owner to close it. */
    void close();

    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void timerCallback() override;

    /** The close request; when empty on the first show it becomes "hide the page". */
    std::function<void()> onClose;

    const juce::String title;

private:
    float scroll = 0.0f;
    float elapsed = 0.0f;          // seconds since the page was shown
    float contentHeight = 0.0f;
    int hovered = -1;
};

} // namespace orvo::thanks
