#pragma once

// What the editor asks of a file chooser. The editor opens every chooser through one
// replaceable function that takes a request and a callback, so the dialog itself (the
// platform's, or the framework's own) stays out of everything that uses its answer.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace orvo::velunor
{

struct ChooserRequest
{
    juce::String title;
    juce::File folder;         // where the dialog starts
    juce::String patterns;     // e.g. "*.wav;*.flac"
    int flags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;
};

/** Shows a chooser for a request and later hands the chosen files to the callback (none
    when the user cancels). */
using FileChooserLauncher = std::function<void (const ChooserRequest&, std::function<void (const juce::Array<juce::File>&)>)>;

} // namespace orvo::velunor
