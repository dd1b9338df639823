#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class OrvoVelunorProcessor;

namespace orvo::velunor::ui
{

/** The shores of VAIVÉN and the ferry between them. For now an empty place with its
    help text; its drawing and gestures come with the views. */
class VaivenStrip : public juce::Component,
                    public juce::SettableTooltipClient
{
public:
    explicit VaivenStrip (OrvoVelunorProcessor&);
    ~VaivenStrip() override;

    /** Puts a line on the editor's message strip. */
    std::function<void (const juce::String&)> onMessage;

private:
    [[maybe_unused]] OrvoVelunorProcessor& processor;
};

} // namespace orvo::velunor::ui
