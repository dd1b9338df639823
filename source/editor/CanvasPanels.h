#pragma once

// The panels that open over the canvas from the top bar. The editor opens, closes and
// ESCs them all the same way, reading each one's facts from one lookup
// (`OrvoVelunorEditor::partsOf`): a new panel is one value here, one row there and one
// builder in the editor.

namespace orvo::velunor
{

enum class CanvasPanel
{
    random,
    reset,
    pad,
    history
};

/** Every panel once, in the order ESC closes them: one a press. */
inline constexpr CanvasPanel canvasPanels[] { CanvasPanel::random, CanvasPanel::reset, CanvasPanel::pad,
                                              CanvasPanel::history };

} // namespace orvo::velunor
