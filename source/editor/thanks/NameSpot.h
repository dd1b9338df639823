#pragma once

// The family's thanks page opener: a clickable spot laid over a product's title.
// Knows nothing of the product.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace orvo::thanks
{

class NameSpot : public juce::Component,
                 public juce::SettableTooltipClient
{
public:
    NameSpot();
    ~NameSpot() override;

    /** Called by a left (or middle) release inside the spot. */
    std::function<void()> onClick;

    void mouseUp (const juce::MouseEvent&) override;
};

} // namespace orvo::thanks
