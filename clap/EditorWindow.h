#pragma once

#include <clap/ext/gui.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

namespace orvo::velunor::clap
{

/** Whatever editor the processor makes, embedded in a host's X11 window.

    The editor sits in a frame component that is put on the desktop inside the host's
    window. The host's scale goes to the editor's own scale factor (as the framework's
    VST3 wrapper does), sizes reach the host in the desktop's pixels, and a resizable
    editor takes its limits and aspect ratio from its constrainer. A scale no screen has
    (outside 0.5 to 4) and a size outside the editor's limits are refused, the window
    unchanged. When the editor changes its own size, the host is asked to follow. Main
    thread only. */
class EditorWindow
{
public:
    /** Nothing when the processor makes no editor. requestResize gets sizes in the
        host's pixels and says whether the host took them. */
    static std::unique_ptr<EditorWindow> open (juce::AudioProcessor& processor,
                                               std::function<bool (std::uint32_t, std::uint32_t)> requestResize);
    ~EditorWindow();

    bool setScale (double scale);
    bool getSize (std::uint32_t& width, std::uint32_t& height) const;
    bool canResize() const;
    bool getResizeHints (clap_gui_resize_hints_t& hints) const;
    bool adjustSize (std::uint32_t& width, std::uint32_t& height) const;
    bool setSize (std::uint32_t width, std::uint32_t height);
    bool setParent (clap_xwnd parent);
    bool show();
    bool hide();

private:
    class Frame;
    explicit EditorWindow (std::unique_ptr<Frame>);

    std::unique_ptr<Frame> frame;
};

} // namespace orvo::velunor::clap
