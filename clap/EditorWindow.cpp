#include "EditorWindow.h"

#include <numeric>

namespace orvo::velunor::clap
{

namespace
{
    // The scales a screen may have. Beyond them a window would grow past what any screen
    // shows and any image holds (at 40, the framework's image sizes overflow an int).
    constexpr double smallestHostScale = 0.5, largestHostScale = 4.0;

    float desktopScale() { return juce::Desktop::getInstance().getGlobalScaleFactor(); }

    std::uint32_t toHost (float logical) { return (std::uint32_t) juce::jmax (0, juce::roundToInt (logical * desktopScale())); }
    float fromHost (std::uint32_t physical) { return (float) physical / desktopScale(); }
}

//==============================================================================
/** The desktop component that holds the editor, sized to contain it as it is scaled. */
class EditorWindow::Frame : public juce::Component
{
public:
    Frame (juce::AudioProcessor& processor, std::function<bool (std::uint32_t, std::uint32_t)> request)
        : requestResize (std::move (request)),
          editor (processor.createEditorIfNeeded())
    {
        setOpaque (true);

        if (editor == nullptr)
            return;

        addAndMakeVisible (editor.get());
        editor->setTopLeftPosition (0, 0);
        fitEditor();
    }

    ~Frame() override
    {
        if (editor == nullptr)
            return;

        juce::PopupMenu::dismissAllActiveMenus();
        editor->processor.editorBeingDeleted (editor.get());
        editor.reset();
    }

    juce::AudioProcessorEditor* getEditor() const noexcept { return editor.get(); }

    /** The editor's area in the frame's pixels. */
    juce::Rectangle<int> editorArea() const
    {
        return getLocalArea (editor.get(), editor->getLocalBounds());
    }

    void setEditorScale (float scale)
    {
        editor->setScaleFactor (scale);
        fitEditor();
    }

    /** The nearest size, in the frame's pixels, that the editor's limits and aspect
        ratio allow, worked out in the editor's own pixels. */
    juce::Rectangle<float> constrain (juce::Rectangle<float> wanted) const
    {
        auto* constrainer = editor->getConstrainer();
        if (constrainer == nullptr)
            return wanted;

        const auto inEditor = editor->getLocalArea (this, wanted);
        const auto minW = (float) constrainer->getMinimumWidth();
        const auto maxW = (float) constrainer->getMaximumWidth();
        const auto minH = (float) constrainer->getMinimumHeight();
        const auto maxH = (float) constrainer->getMaximumHeight();

        auto width = juce::jlimit (minW, maxW, inEditor.getWidth());
        auto height = juce::jlimit (minH, maxH, inEditor.getHeight());

        if (const auto aspect = (float) constrainer->getFixedAspectRatio(); aspect > 0.0f && height > 0.0f)
        {
            // The ratio fitted inside the wanted size, then both sides held in their limits.
            if (width / height > aspect)
            {
                width = height * aspect;
                if (width > maxW || width < minW)
                {
                    width = juce::jlimit (minW, maxW, width);
                    height = width / aspect;
                }
            }
            else
            {
                height = width / aspect;
                if (height > maxH || height < minH)
                {
                    height = juce::jlimit (minH, maxH, height);
                    width = height * aspect;
                }
            }
        }

        return getLocalArea (editor.get(), juce::Rectangle<float> (width, height));
    }

    /** Whether a size in the frame's pixels lies within the editor's limits, give or take
        the pixel a host rounds to. */
    bool withinLimits (juce::Rectangle<float> wanted) const
    {
        auto* constrainer = editor->getConstrainer();
        if (constrainer == nullptr)
            return true;

        const auto smallest = getLocalArea (editor.get(), juce::Rectangle<float> ((float) constrainer->getMinimumWidth(),
                                                                                   (float) constrainer->getMinimumHeight()));
        const auto largest = getLocalArea (editor.get(), juce::Rectangle<float> ((float) constrainer->getMaximumWidth(),
                                                                                  (float) constrainer->getMaximumHeight()));
        return wanted.getWidth() >= smallest.getWidth() - 1.0f && wanted.getWidth() <= largest.getWidth() + 1.0f
            && wanted.getHeight() >= smallest.getHeight() - 1.0f && wanted.getHeight() <= largest.getHeight() + 1.0f;
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colours::black);
    }

    void resized() override
    {
        if (resizingFrame || editor == nullptr)
            return;

        const juce::ScopedValueSetter<bool> resizing (resizingEditor, true);
        editor->setBounds (editor->getLocalArea (this, getLocalBounds()).withZeroOrigin());
    }

    void childBoundsChanged (juce::Component*) override
    {
        if (resizingEditor || editor == nullptr)
            return;

        // The editor changed its own size (its size menu, a corner): the host follows.
        const auto area = editorArea();
        if (area.getWidth() == getWidth() && area.getHeight() == getHeight())
            return;

        fitEditor();
        if (requestResize)
            requestResize (toHost ((float) getWidth()), toHost ((float) getHeight()));
    }

private:
    void fitEditor()
    {
        const juce::ScopedValueSetter<bool> resizing (resizingFrame, true);
        setSize (editorArea().getWidth(), editorArea().getHeight());
    }

    std::function<bool (std::uint32_t, std::uint32_t)> requestResize;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    bool resizingFrame = false, resizingEditor = false;
};

//==============================================================================
std::unique_ptr<EditorWindow> EditorWindow::open (juce::AudioProcessor& processor,
                                                  std::function<bool (std::uint32_t, std::uint32_t)> requestResize)
{
    auto frame = std::make_unique<Frame> (processor, std::move (requestResize));
    if (frame->getEditor() == nullptr)
        return nullptr;

    return std::unique_ptr<EditorWindow> (new EditorWindow (std::move (frame)));
}

EditorWindow::EditorWindow (std::unique_ptr<Frame> f) : frame (std::move (f)) {}

EditorWindow::~EditorWindow()
{
    frame->removeFromDesktop();
}

bool EditorWindow::setScale (double scale)
{
    // The editor's own scale (0.7 to 1.75, its size) comes on top of this one.
    if (! (scale >= smallestHostScale && scale <= largestHostScale))
        return false;

    frame->setEditorScale ((float) scale);
    return true;
}

bool EditorWindow::getSize (std::uint32_t& width, std::uint32_t& height) const
{
    width = toHost ((float) frame->getWidth());
    height = toHost ((float) frame->getHeight());
    return true;
}

bool EditorWindow::canResize() const
{
    return frame->getEditor()->isResizable();
}

bool EditorWindow::getResizeHints (clap_gui_resize_hints_t& hints) const
{
    auto& editor = *frame->getEditor();
    if (! editor.isResizable())
        return false;

    hints = {};
    hints.can_resize_horizontally = true;
    hints.can_resize_vertically = true;

    if (auto* constrainer = editor.getConstrainer())
    {
        hints.can_resize_horizontally = constrainer->getMinimumWidth() < constrainer->getMaximumWidth();
        hints.can_resize_vertically = constrainer->getMinimumHeight() < constrainer->getMaximumHeight();

        if (const auto aspect = constrainer->getFixedAspectRatio(); aspect > 0.0)
        {
            // The ratio as two whole numbers: the editor's own size when it keeps the
            // ratio (as it should), else to four decimals.
            const auto w = editor.getWidth();
            const auto h = editor.getHeight();
            const bool sizeKeepsRatio = h > 0 && std::abs ((double) w / h - aspect) < 1.0e-6 * aspect;
            const auto num = sizeKeepsRatio ? w : juce::roundToInt (aspect * 10000.0);
            const auto den = sizeKeepsRatio ? h : 10000;
            const auto common = std::gcd (num, den);

            hints.preserve_aspect_ratio = num > 0 && den > 0;
            hints.aspect_ratio_width = (std::uint32_t) (num / juce::jmax (1, common));
            hints.aspect_ratio_height = (std::uint32_t) (den / juce::jmax (1, common));
        }
    }

    return true;
}

bool EditorWindow::adjustSize (std::uint32_t& width, std::uint32_t& height) const
{
    if (! canResize())
        return false;

    const auto area = frame->constrain ({ fromHost (width), fromHost (height) });
    width = toHost (area.getWidth());
    height = toHost (area.getHeight());
    return true;
}

bool EditorWindow::setSize (std::uint32_t width, std::uint32_t height)
{
    // A fixed editor takes only the size it has; a resizable one any size within its
    // limits, at the nearest that keeps its aspect. A size beyond them is refused and
    // the window stays as it is.
    auto w = width, h = height;
    if (! canResize())
    {
        getSize (w, h);
        return w == width && h == height;
    }

    if (! frame->withinLimits ({ fromHost (width), fromHost (height) }))
        return false;

    adjustSize (w, h);
    frame->setSize (juce::roundToInt (fromHost (w)), juce::roundToInt (fromHost (h)));
    return true;
}

bool EditorWindow::setParent (clap_xwnd parent)
{
    if (parent == 0)
        return false;

    frame->addToDesktop (0, reinterpret_cast<void*> (static_cast<std::uintptr_t> (parent)));
    frame->setVisible (true);
    return frame->isOnDesktop();
}

bool EditorWindow::show()
{
    frame->setVisible (true);
    return true;
}

bool EditorWindow::hide()
{
    frame->setVisible (false);
    return true;
}

} // namespace orvo::velunor::clap
