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
//
// A name comes from places its user does not write (a song someone sends, a file's
// name), of any length and holding any character. A place shows it on its one line and
// no more of it than it can hold (shownLine): what is drawn costs what the place shows,
// however long the name; the name itself is kept whole.

#include <juce_core/juce_core.h>

namespace orvo
{

/** True for the invisible characters that steer the bidirectional algorithm: the marks,
    embeddings, overrides and isolates. */
bool isDirectionControl (juce::juce_wchar c);

/** True for the characters drawn on the letter before them: combining marks and the
    joiners. A line is cut before a letter, never between a letter and its marks. */
bool ridesOnALetter (juce::juce_wchar c);

/** True when some of `text` may be set right to left: it holds a right-to-left letter or
    a character that sets a direction. A text without one is laid out left to right,
    letter after letter, whatever the algorithm. */
bool mayRunRightToLeft (const juce::String& text);

/** The most letters of a name a place shows where it is not known how wide the place
    is (a menu's item, a tip): more than the widest line of the window holds in its
    smallest face, squeezed. */
constexpr int shownNameLetters = 1000;

/** `text` as one line shows it, of which no more than its first `letters` letters and
    four times as many characters are read: each line or paragraph break, tab and other
    control character a blank; no more than eight combining marks and joiners on one
    letter (a stack of hundreds would stand far above the line); the letters past the
    first `letters` an ellipsis. A text that needs none of this comes back as it is. */
juce::String shownLine (const juce::String& text, int letters);

/** `name` as every place shows it: shownLine with the most letters any place shows. */
juce::String shownName (const juce::String& name);

/** `name` as it goes into a line beside fixed words or numbers (shownName): set apart
    between the isolates when it may run right to left, so that it reads in its own
    direction and the line around it keeps its places (an isolate the name leaves open
    is closed at its end, one it closes without opening is left out); any other name
    unchanged, so that its line is laid out exactly as before. */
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
