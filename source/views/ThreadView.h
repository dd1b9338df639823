#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class OrvoVelunorProcessor;

namespace orvo::velunor::ui
{

/** The five threads and the dew on them. For now an empty place on the canvas that the
    editor wires up; its drawing and gestures come with the views. */
class ThreadView : public juce::Component
{
public:
    explicit ThreadView (OrvoVelunorProcessor& p) : processor (p) {}

    /** The one-line description of the source that the view shows. */
    std::function<juce::String()> sourceInfoText;

    /** Puts a line on the editor's message strip. */
    std::function<void (const juce::String&)> onMessage;

    /** Opens the menu of a thread 0..4. */
    std::function<void (int)> onThreadMenu;

private:
    [[maybe_unused]] OrvoVelunorProcessor& processor;
};

} // namespace orvo::velunor::ui
