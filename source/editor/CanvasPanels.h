#pragma once

// The panels that open over the canvas from the top bar. The editor opens, closes and
// ESCs them all the same way, reading each one's facts from one lookup
// (`OrvoVelunorEditor::partsOf`): a new panel is one value here (which the build asks to
// be named in `isCanvasPanel` too), one row there and one builder in the editor.

#include <array>
#include <cstddef>

namespace orvo::velunor
{

/** The panels, in the order ESC closes them: one a press. */
enum class CanvasPanel
{
    random,
    reset,
    pad,
    history
};

/** Whether `panel` is a value of the enum. The switch names every value, so a new one
    fails the build (an unhandled value is an error) until it is named here, and with it
    `canvasPanels` holds it. */
constexpr bool isCanvasPanel (CanvasPanel panel)
{
    switch (panel)
    {
        case CanvasPanel::random:
        case CanvasPanel::reset:
        case CanvasPanel::pad:
        case CanvasPanel::history:
            return true;
    }
    return false;
}

/** Every panel once, in the enum's order: the values from the first on, up to the first
    number that is none. */
inline constexpr auto canvasPanels = []
{
    constexpr int count = []
    {
        int n = 0;
        while (isCanvasPanel (CanvasPanel (n)))
            ++n;
        return n;
    }();

    std::array<CanvasPanel, (std::size_t) count> all {};
    for (int i = 0; i < count; ++i)
        all[(std::size_t) i] = CanvasPanel (i);
    return all;
}();

} // namespace orvo::velunor
