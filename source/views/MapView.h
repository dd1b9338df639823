#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class OrvoVelunorProcessor;

namespace orvo::velunor::ui
{

/** The MAP: a folder of sounds laid out by how they sound. For now its two keys on an
    empty place; the map itself, its timer and gestures come with the views. */
class MapView : public juce::Component
{
public:
    explicit MapView (OrvoVelunorProcessor&);
    ~MapView() override;

    /** Lets the user pick the folder of sounds that the MAP lays out. */
    void chooseFolder();

    void resized() override;

    /** Puts a line on the editor's message strip. */
    std::function<void (const juce::String&)> onMessage;

    bool recordOn = false;   // REC: a drag across the MAP records a take
    int targetThread = 0;    // the thread 0..4 a double-click or a REC take goes to

private:
    [[maybe_unused]] OrvoVelunorProcessor& processor;
    juce::TextButton folderKey { "FOLDER" };
    juce::TextButton recKey { "REC" };
};

} // namespace orvo::velunor::ui
