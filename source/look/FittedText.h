#pragma once

// Lines of text that may hold letters of any script: names of sounds, presets, shores and
// files, and the lines that quote them. The product's faces draw Latin scripts; a letter
// they lack comes from a face of the system that has it. The framework would draw such a
// letter at the font's nominal height, where a fallback face's capitals stand a third
// taller than the product face's, and fit the line by that larger face. Here it is drawn
// at the size whose capitals stand as tall as the product face's, and the line is
// fitted as a Latin one is: squeezed, then cut, in the same place.
//
// A text whose letters the font's own face has goes straight to the framework, and is
// drawn exactly as before. One of which some part may run right to left (Hebrew,
// Arabic) is laid out here too, in the order it is seen (orvo::inSeenOrder): the
// framework puts the words of a right-to-left name that holds a number or a Latin word
// in the wrong order. Such a line too long for its place is cut as it is written, not
// as it is seen: a right-to-left name keeps its first words, the ellipsis at its end.
//
// Every text is drawn on its one line and read no further than its place can show
// (orvo::shownLine): a name of any length costs what its place shows.

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace orvo::velunor
{

/** True when `font`'s own face has every letter of `text` (blanks and control
    characters aside). */
bool hasAllLetters (const juce::Font& font, const juce::String& text);

/** True when the framework lays `text` out in `font` as the functions below would:
    the font's own face has every letter, and no part of it may run right to left. */
bool laidOutAsByFramework (const juce::Font& font, const juce::String& text);

/** Adds `text` laid out in `area` as juce::GlyphArrangement::addFittedText lays it out
    (squeezed down to `minimumHorizontalScale` before it is cut, more lines when
    allowed), letters the font lacks at its capitals' height. */
void addFittedText (juce::GlyphArrangement&, const juce::Font&, const juce::String& text, juce::Rectangle<float> area,
                    juce::Justification, int maximumLines, float minimumHorizontalScale);

/** Adds `text` laid out on one line in `area` as juce::Graphics::drawText lays it out:
    never squeezed, cut with an ellipsis when it is too long; letters the font lacks at
    its capitals' height. */
void addCutLine (juce::GlyphArrangement&, const juce::Font&, const juce::String& text, juce::Rectangle<float> area,
                 juce::Justification);

/** juce::Graphics::drawFittedText in the current font and colour, laid out by addFittedText. */
void drawFittedText (juce::Graphics&, const juce::String& text, juce::Rectangle<int> area, juce::Justification,
                     int maximumLines, float minimumHorizontalScale);

/** juce::Graphics::drawText (with an ellipsis) in the current font and colour, laid out
    by addCutLine. */
void drawCutLine (juce::Graphics&, const juce::String& text, juce::Rectangle<float> area, juce::Justification);

/** Adds a name laid out on one line in `area`, squeezed down to `minimumHorizontalScale`
    in its letters only, then cut with an ellipsis: the blanks between its words keep
    their width, so that squeezed words never run together. Letters the font lacks at its
    capitals' height. */
void addSqueezedWords (juce::GlyphArrangement&, const juce::Font&, const juce::String& text, juce::Rectangle<float> area,
                       juce::Justification, float minimumHorizontalScale);

/** addSqueezedWords drawn in the current font and colour. */
void drawSqueezedWords (juce::Graphics&, const juce::String& text, juce::Rectangle<int> area, juce::Justification,
                        float minimumHorizontalScale);

/** The width a name takes once addSqueezedWords has squeezed its letters as far as
    `minimumHorizontalScale` allows: wider than its place, it is cut. */
float leastSqueezedWordsWidth (const juce::Font&, const juce::String& text, float minimumHorizontalScale);

/** The width `text` takes on one line in `font`, letters the font lacks at its
    capitals' height. */
float lineWidth (const juce::Font&, const juce::String& text);

/** Appends `text` to `string` in `font` and `colour`, letters the font lacks in a face
    that has them, at the font's capitals' height. */
void appendText (juce::AttributedString& string, const juce::String& text, const juce::Font&, juce::Colour);

/** A stretch of a text whose letters a font lacks, and the font that draws them at that
    font's capitals' height. */
struct StandInRun
{
    juce::Range<int> characters;
    juce::Font font;
};

/** The stretches of `text` whose letters `font`'s own face lacks and a face of the system
    has, in order, by their places in `text` as it is written (a field's own), whatever
    its direction; none for a text of the face's own letters. */
std::vector<StandInRun> standInRuns (const juce::Font&, const juce::String& text);

} // namespace orvo::velunor
