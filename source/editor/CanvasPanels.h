#pragma once

// The panels that open over the canvas from the top bar, and their rules in one table:
// the editor opens, closes and ESCs them all through it, so a new panel is one row here
// and one builder in the editor.

namespace orvo::velunor
{

enum class CanvasPanel
{
    random,
    reset,
    pad,
    history
};

struct CanvasPanelRule
{
    CanvasPanel panel;
    bool sharesBottom;         // panels that share the canvas's bottom never stand open together
    bool takesKeys;            // takes the keyboard focus when it opens (its RETURN and ESC)
    const char* settingsKey;   // where its ticks are kept between openings, or none
};

/** Every panel once, in the order ESC closes them: one a press. */
inline constexpr CanvasPanelRule canvasPanelRules[] {
    { CanvasPanel::random, true, true, "random" },
    { CanvasPanel::reset, true, true, "reset" },
    { CanvasPanel::pad, true, true, nullptr },
    { CanvasPanel::history, false, false, nullptr },
};

constexpr const CanvasPanelRule& ruleOf (CanvasPanel panel)
{
    for (const auto& rule : canvasPanelRules)
        if (rule.panel == panel)
            return rule;
    return canvasPanelRules[0];
}

} // namespace orvo::velunor
