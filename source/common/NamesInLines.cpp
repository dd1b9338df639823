#include "common/NamesInLines.h"

#include <algorithm>
#include <vector>

// The bidirectional classes of the framework's own layout, from the library it lays
// lines out with.
extern "C"
{
#include <juce_graphics/unicode/sheenbidi/Headers/SheenBidi.h>
}

namespace orvo
{

namespace
{
    constexpr juce::juce_wchar leftToRightIsolate = 0x2066, rightToLeftIsolate = 0x2067, firstStrongIsolate = 0x2068, popDirectionalIsolate = 0x2069;

    /** Letters gathered one by one, as one text. */
    juce::String textOfLetters (const std::vector<juce::juce_wchar>& letters)
    {
        return juce::String (juce::CharPointer_UTF32 (letters.data()), juce::CharPointer_UTF32 (letters.data() + letters.size()));
    }

    /** True for the characters that end a line or move along it without being drawn:
        the control characters (line and paragraph breaks, tabs among them) and the line
        and paragraph separators. */
    bool breaksTheLine (juce::juce_wchar c)
    {
        return c < 0x20 || (c >= 0x7f && c < 0xa0) || c == 0x2028 || c == 0x2029;
    }

    constexpr int marksOnALetter = 8;
}

bool ridesOnALetter (juce::juce_wchar c)
{
    if (c == 0x200c || c == 0x200d)
        return true;
    const auto category = SBCodepointGetGeneralCategory ((SBCodepoint) c);
    return category == SBGeneralCategoryMN || category == SBGeneralCategoryMC || category == SBGeneralCategoryME;
}

juce::String shownLine (const juce::String& text, int letters)
{
    std::vector<juce::juce_wchar> shown;
    bool changed = false;
    int kept = 0, marks = 0;
    const auto mostRead = 4 * (size_t) std::max (letters, 1);
    size_t read = 0;
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++read)
    {
        if (read == mostRead)
        {
            shown.push_back (0x2026);
            return textOfLetters (shown);
        }

        auto c = p.getAndAdvance();
        if (ridesOnALetter (c))
        {
            if (marks++ < marksOnALetter)
                shown.push_back (c);
            else
                changed = true;
            continue;
        }

        if (kept == letters)
        {
            shown.push_back (0x2026);
            return textOfLetters (shown);
        }

        if (breaksTheLine (c))
        {
            c = ' ';
            changed = true;
        }
        shown.push_back (c);
        ++kept;
        marks = 0;
    }
    return changed ? textOfLetters (shown) : text;
}

juce::String shownName (const juce::String& name)
{
    return shownLine (name, shownNameLetters);
}

bool isDirectionControl (juce::juce_wchar c)
{
    return c == 0x061c || c == 0x200e || c == 0x200f || (c >= 0x202a && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069);
}

bool mayRunRightToLeft (const juce::String& text)
{
    for (const auto c : text)
    {
        const auto type = SBCodepointGetBidiType ((SBCodepoint) c);
        if (type == SBBidiTypeR || type == SBBidiTypeAL || (type >= SBBidiTypeLRI && type <= SBBidiTypePDF))
            return true;
    }
    return false;
}

juce::String nameInLine (const juce::String& whole)
{
    const auto name = shownName (whole);
    if (! mayRunRightToLeft (name))
        return name;

    // The closing mark after the name closes the isolate the name opened last and left
    // open, and one the name closes without opening closes the name's own: each isolate
    // left open is closed at the name's end and each stray close left out, so that the
    // name's marks end with it. (Embeddings and overrides need nothing: an isolate's
    // close ends those opened inside it.)
    std::vector<juce::juce_wchar> inLine { firstStrongIsolate };
    size_t open = 0;
    for (const auto c : name)
    {
        if (c == popDirectionalIsolate)
        {
            if (open == 0)
                continue;
            --open;
        }
        else if (c >= leftToRightIsolate && c <= firstStrongIsolate)
        {
            ++open;
        }
        inLine.push_back (c);
    }
    inLine.insert (inLine.end(), open + 1, popDirectionalIsolate);
    return textOfLetters (inLine);
}

juce::String inSeenOrder (const juce::String& text)
{
    if (! mayRunRightToLeft (text))
        return text;

    std::vector<SBCodepoint> letters;
    for (const auto c : text)
        letters.push_back ((SBCodepoint) c);

    const SBCodepointSequence sequence { SBStringEncodingUTF32, letters.data(), letters.size() };
    const auto algorithm = SBAlgorithmCreate (&sequence);

    // Gathered letter by letter and made a text once: a name from a host's state may be
    // of any length, and a text grown a letter at a time is copied whole each time.
    std::vector<juce::juce_wchar> seen, stretch;
    seen.reserve (letters.size());
    const auto add = [&seen] (auto from, auto to) { seen.insert (seen.end(), from, to); };

    // Paragraph by paragraph, each a line: the stretches of a line come in the order
    // they are seen.
    for (SBUInteger start = 0; start < letters.size();)
    {
        const auto paragraph = SBAlgorithmCreateParagraph (algorithm, start, letters.size() - start, SBLevelDefaultLTR);
        const auto length = paragraph != nullptr ? SBParagraphGetLength (paragraph) : 0;
        const auto line = length > 0 ? SBParagraphCreateLine (paragraph, start, length) : nullptr;
        if (line == nullptr)
        {
            // Never for a text of whole letters; the rest as it is written rather than lost.
            if (paragraph != nullptr)
                SBParagraphRelease (paragraph);
            add (letters.begin() + (std::ptrdiff_t) start, letters.end());
            break;
        }

        const auto* runs = SBLineGetRunsPtr (line);
        for (SBUInteger i = 0; i < SBLineGetRunCount (line); ++i)
        {
            stretch.clear();
            for (auto k = runs[i].offset; k < runs[i].offset + runs[i].length; ++k)
                if (! isDirectionControl ((juce::juce_wchar) letters[k]))
                    stretch.push_back ((juce::juce_wchar) letters[k]);

            if (runs[i].level % 2 == 0)
            {
                add (stretch.begin(), stretch.end());
                continue;
            }

            // The blanks at a right-to-left stretch's ends stand on its other sides, where
            // they are seen, outside the isolate: one left last inside it at the end of
            // the line would be taken for the line's trailing blank and moved past it.
            const auto isBlank = [] (juce::juce_wchar c) { return SBCodepointGetBidiType ((SBCodepoint) c) == SBBidiTypeWS; };
            auto first = stretch.begin(), end = stretch.end();
            while (first < end && isBlank (*first))
                ++first;
            while (end > first && isBlank (*(end - 1)))
                --end;

            add (end, stretch.end());
            if (end > first)
            {
                seen.push_back (rightToLeftIsolate);
                add (first, end);
                seen.push_back (popDirectionalIsolate);
            }
            add (stretch.begin(), first);
        }

        SBLineRelease (line);
        SBParagraphRelease (paragraph);
        start += length;
    }

    SBAlgorithmRelease (algorithm);
    return textOfLetters (seen);
}

} // namespace orvo
