#pragma once

// Lines of the product's own text that hold right-to-left letters (Hebrew, Arabic, ...).
// A line is laid out by the Unicode bidirectional algorithm, which sets each stretch of
// right-to-left letters right to left and takes the direction of the whole line from
// its first letter.
//
// A name in a line beside a number or fixed words is set apart (nameInLine): the
// algorithm carries the numbers and marks that stand next to a right-to-left word along
// with it, so that "1  <name>" would be set right to left, its 1 after the name, and in
// "MAP  <name>   12 SOUNDS" the 12 would go before the name. Between FIRST STRONG
// ISOLATE (U+2068) and POP DIRECTIONAL ISOLATE (U+2069) a name reads in its own
// direction while the line keeps its own around it, as if the name were one neutral
// mark. The two characters are invisible: the layout reads them, no face draws them.
//
// The framework's layout orders the stretches of a line wrongly where directions nest
// (a number or a Latin word in a right-to-left name in a left-to-right line): the
// product hands it its lines in the order they are seen (inSeenOrder).

#include <juce_core/juce_core.h>

namespace orvo
{

/** True for the invisible characters that steer the bidirectional algorithm: the marks,
    embeddings, overrides and isolates. */
bool isDirectionControl (juce::juce_wchar c);

/** True when some of `text` may be set right to left: it holds a right-to-left letter or
    a character that sets a direction. A text without one is laid out left to right,
    letter after letter, whatever the algorithm. */
bool mayRunRightToLeft (const juce::String& text);

/** `name` as it goes into a line beside fixed words or numbers: set apart between the
    isolates when it may run right to left, so that it reads in its own direction and
    the line around it keeps its places (an isolate the name leaves open is closed at its
    end, one it closes without opening is left out); any other name unchanged, so that
    its line is laid out exactly as before. */
juce::String nameInLine (const juce::String& name);

/** `text` rewritten for a layout that gets only a plain right-to-left stretch right, so
    that it shows what the bidirectional algorithm makes of `text`: its stretches of one
    direction in the order they are seen, left to right, each right-to-left one between
    RIGHT-TO-LEFT ISOLATE and POP DIRECTIONAL ISOLATE with its letters in their written
    order, which the layout sets right to left. The text's own direction controls are
    dropped, their work done. (Where directions nest, the framework looks a stretch's
    place up by where it is written as if by where it is seen.) A text that cannot run
    right to left comes back unchanged. */
juce::String inSeenOrder (const juce::String& text);

} // namespace orvo
