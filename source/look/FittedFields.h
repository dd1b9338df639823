#pragma once

// Text fields that the framework makes and lays out itself, every one the look paints:
// the name field of a save dialog, the one of the pad's naming dialog, a label being
// edited. The framework draws a letter their font's face lacks in a face of the system at
// the font's nominal height, where its capitals stand a third taller than the field's
// own; here each stretch of such letters is given the font that draws them as tall as the
// field's own capitals, as the product's own texts draw them (FittedText.h). A field of
// the face's own letters is left as it is.

#include <juce_gui_basics/juce_gui_basics.h>

namespace orvo::velunor
{

/** The most letters a field takes from typing or a paste, unless it holds to a limit of
    its own: as many as a file's name takes. The framework lays a field's whole text out
    again at every paint and every letter typed, so that a field holding a name thousands
    of letters long would freeze the window. A name put into a field in full (a dialog's
    first name) stays whole. */
constexpr int longestTypedName = 128;

/** The most letters a field of a file chooser takes (its file's name or the folder's
    path, into either of which a producer may type or paste a whole path): as many as the
    system's longest path has bytes. Laying out so many costs a keystroke a tenth of a
    second, where a name cut to a file's name would open another file than the one meant. */
constexpr int longestTypedPath = 4096;

/** Fits the letters of other scripts in `field` once its text changed since they were last
    fitted, where it changed: after the message being handled, so that it may be called
    while the field is painted. A password field is left alone. The first time, holds a
    field without a limit of its own to longestTypedName, or in a file chooser to
    longestTypedPath. */
void fitLettersOf (juce::TextEditor& field);

} // namespace orvo::velunor
