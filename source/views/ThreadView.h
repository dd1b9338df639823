#pragma once

#include "engine/GrainEngine.h"
#include "engine/Sample.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

class OrvoVelunorProcessor;

namespace orvo::velunor::ui
{

/** The five threads and the dew on them. For now an empty place on the canvas that the
    editor wires up and feeds; its drawing and gestures come with the views. */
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

    // Written by the editor's timer, every tick.
    GrainEngine::Display display;                                  // the engine's last display block
    std::array<std::shared_ptr<const Sample>, 5> threads;          // the five thread sounds
    float frost = 0.0f;                                            // eased ESCARCHA fade, for drawing
    float clock = 0.0f;                                            // seconds of animation time
    juce::uint32 lastTick = 0;                                     // millisecond counter of the last tick

private:
    [[maybe_unused]] OrvoVelunorProcessor& processor;
};

} // namespace orvo::velunor::ui
