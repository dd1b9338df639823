#include "look/FittedText.h"

#include "common/NamesInLines.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

namespace orvo::velunor
{

namespace
{
    /** A stretch of a text that one font draws. */
    struct Run
    {
        juce::Font font;
        juce::String text;
        bool keepsWidth = false;   // never squeezed (the blanks between a name's words)
    };

    bool isOwnLetter (const juce::Typeface* face, juce::juce_wchar c)
    {
        // The characters that steer the direction are read by the layout and drawn by
        // no face: they stay with the font, as the framework keeps them.
        return c < 0x20 || orvo::isDirectionControl (c) || face == nullptr || face->getNominalGlyphForCodepoint (c).has_value();
    }

    /** A line's layout at the origin, by all that it depends on. */
    struct LayoutKey
    {
        juce::String face, style, text;
        int metricsKind = 0;
        float height = 0.0f, horizontalScale = 0.0f, kerning = 0.0f;
        float width = 0.0f, boxHeight = 0.0f;
        int justification = 0, lines = 0;
        float minimumScale = 0.0f;   // negative: cut as drawText cuts
        bool blanksKept = false;     // squeezed in its letters only

        auto tie() const
        {
            return std::tie (face, style, text, metricsKind, height, horizontalScale, kerning, width, boxHeight, justification,
                             lines, minimumScale, blanksKept);
        }
        bool operator< (const LayoutKey& other) const { return tie() < other.tie(); }
    };

    /** What the stand-in letters cost to find and lay out, kept: the face of the system
        that draws a letter a face lacks (asking the system takes a while), and the last
        layouts drawn, as the framework keeps its own. Gone at shutdown with the faces. */
    class StandIns : public juce::DeletedAtShutdown
    {
    public:
        ~StandIns() override { clearSingletonInstance(); }

        juce::Typeface::Ptr faceFor (const juce::Font& font, juce::juce_wchar c)
        {
            const auto own = font.getTypefacePtr();
            const auto key = std::make_pair (own->getName() + "|" + own->getStyle(), c);
            const std::scoped_lock held (lock);
            if (const auto it = faces.find (key); it != faces.end())
                return it->second;

            auto face = font.findSuitableFontForText (juce::String::charToString (c)).getTypefacePtr();
            if (face == own || face == nullptr || ! face->getNominalGlyphForCodepoint (c).has_value())
                face = nullptr;
            faces.emplace (key, face);
            return face;
        }

        template <typename Lay>
        void draw (juce::Graphics& g, LayoutKey key, Lay&& lay, juce::Point<float> at)
        {
            const std::scoped_lock held (lock);
            layouts.get (std::move (key), [&lay] (const LayoutKey&) { return lay(); })
                .draw (g, juce::AffineTransform::translation (at));
        }

        JUCE_DECLARE_SINGLETON_INLINE (StandIns, false)

    private:
        std::recursive_mutex lock;
        std::map<std::pair<juce::String, juce::juce_wchar>, juce::Typeface::Ptr> faces;
        juce::LruCache<LayoutKey, juce::GlyphArrangement> layouts;
    };

    LayoutKey keyOf (const juce::Font& font, const juce::String& text, juce::Rectangle<float> area,
                     juce::Justification justification, int lines, float minimumScale)
    {
        const auto face = font.getTypefacePtr();
        return { face->getName(), face->getStyle(), text, (int) font.getMetricsKind(), font.getHeight(),
                 font.getHorizontalScale(), font.getExtraKerningFactor(), area.getWidth(), area.getHeight(),
                 justification.getFlags(), lines, minimumScale, false };
    }

    /** The face of the system that draws a letter `font`'s own face lacks, as the framework
        would pick it; none when no face has it. */
    juce::Typeface::Ptr standInFace (const juce::Font& font, juce::juce_wchar c)
    {
        return StandIns::getInstance()->faceFor (font, c);
    }

    /** The height of a face's capital H, for a font height of 1. */
    std::optional<float> capitalHeight (const juce::Typeface& face, juce::TypefaceMetricsKind kind)
    {
        if (const auto glyph = face.getNominalGlyphForCodepoint ('H'))
            if (const auto height = face.getGlyphBounds (kind, (int) *glyph).getHeight(); height > 0.0f)
                return height;
        return std::nullopt;
    }

    /** The height, relative to the font's, at which a stand-in face's capitals stand as
        tall as the font's own. A face without Latin capitals (a CJK one) has its ascent
        matched instead, never drawn larger. */
    float standInScale (const juce::Typeface& own, const juce::Typeface& standIn, juce::TypefaceMetricsKind kind)
    {
        const auto ownCapital = capitalHeight (own, kind), standInCapital = capitalHeight (standIn, kind);
        if (ownCapital && standInCapital)
            return *ownCapital / *standInCapital;

        const float standInAscent = standIn.getMetrics (kind).ascent;
        return standInAscent > 0.0f ? std::min (1.0f, own.getMetrics (kind).ascent / standInAscent) : 1.0f;
    }

    juce::Font standInFont (const juce::Font& font, const juce::Typeface::Ptr& face)
    {
        const auto kind = font.getMetricsKind();
        return juce::Font (juce::FontOptions (face)
                               .withMetricsKind (kind)
                               .withHeight (font.getHeight() * standInScale (*font.getTypefacePtr(), *face, kind))
                               .withKerningFactor (font.getExtraKerningFactor())
                               .withHorizontalScale (font.getHorizontalScale())
                               .withFallbackEnabled (false));
    }

    /** `text` cut as it stands into runs: the font's own letters, and each stand-in face's. */
    std::vector<Run> runsAsWritten (const juce::Font& font, const juce::String& text)
    {
        const auto own = font.getTypefacePtr();
        std::vector<Run> runs;
        juce::Typeface::Ptr face;   // of the run being gathered; none for the font's own
        // Where the run being gathered begins: a run is copied out of the text once, not
        // grown a letter at a time, which copies it whole each time.
        auto gathered = text.getCharPointer();

        const auto close = [&] (juce::String::CharPointerType end)
        {
            if (end != gathered)
                runs.push_back ({ face == nullptr ? font : standInFont (font, face), juce::String (gathered, end) });
            gathered = end;
        };

        for (auto letter = text.getCharPointer(); ! letter.isEmpty();)
        {
            const auto here = letter;
            const auto c = letter.getAndAdvance();
            // A letter no face has stays with the font, which draws its empty box.
            const auto next = isOwnLetter (own.get(), c) ? nullptr : standInFace (font, c);
            if (next != face)
            {
                close (here);
                face = next;
            }
        }
        close (text.getCharPointer().findTerminatingNull());
        return runs;
    }

    /** `text` cut into runs to be laid out: a text that may run right to left is cut as
        it is seen, left to right (orvo::inSeenOrder). */
    std::vector<Run> runsOf (const juce::Font& font, const juce::String& written)
    {
        return runsAsWritten (font, orvo::inSeenOrder (written));
    }

    juce::Font squeezed (const juce::Font& font, float squeeze)
    {
        return font.withHorizontalScale (font.getHorizontalScale() * squeeze);
    }

    /** A run's font in a line squeezed by `squeeze`. */
    juce::Font fontOf (const Run& run, float squeeze)
    {
        return squeezed (run.font, run.keepsWidth ? 1.0f : squeeze);
    }

    float widthOf (const std::vector<Run>& runs, float squeeze = 1.0f)
    {
        float width = 0.0f;
        for (const auto& run : runs)
            width += juce::GlyphArrangement::getStringWidth (fontOf (run, squeeze), run.text);
        return width;
    }

    /** `runs` cut again wherever blanks meet letters, each stretch of blanks a run of its
        own that keeps its width when the line is squeezed. */
    std::vector<Run> blanksApart (const std::vector<Run>& runs)
    {
        std::vector<Run> apart;
        for (const auto& run : runs)
        {
            auto start = run.text.getCharPointer();
            bool blanks = *start == ' ';
            for (auto letter = start;; ++letter)
            {
                if (! letter.isEmpty() && (*letter == ' ') == blanks)
                    continue;
                if (letter != start)
                    apart.push_back ({ run.font, juce::String (start, letter), blanks });
                if (letter.isEmpty())
                    break;
                start = letter;
                blanks = ! blanks;
            }
        }
        return apart;
    }

    /** How a line is cut into runs: runsOf, or wordRunsOf for a name squeezed in its
        letters alone. */
    using RunsMaker = std::vector<Run> (*) (const juce::Font&, const juce::String&);

    std::vector<Run> wordRunsOf (const juce::Font& font, const juce::String& written)
    {
        return blanksApart (runsOf (font, written));
    }

    /** The glyphs of a line of runs in the order they are seen (runsOf) that holds
        right-to-left stretches, from x 0 on its baseline, left to right. The framework's
        layout sets the line as one paragraph, each run in its font, each stretch right to
        left as a whole: laid out run after run, each alone, the words of a right-to-left
        name in a face that lacks them came out in the order they are written. */
    std::vector<juce::PositionedGlyph> bidirectionalLine (const std::vector<Run>& runs, float squeeze)
    {
        juce::AttributedString line;
        line.setWordWrap (juce::AttributedString::none);
        line.setJustification (juce::Justification::left);
        for (const auto& run : runs)
            line.append (run.text, fontOf (run, squeeze));

        juce::TextLayout layout;
        layout.createLayout (line, 1.0e6f);

        std::vector<juce::PositionedGlyph> glyphs;
        for (const auto& row : layout)
            for (const auto* run : row.runs)
            {
                const auto face = run->font.getTypefacePtr();
                for (const auto& glyph : run->glyphs)
                {
                    // A glyph without an outline is a blank (or a direction control the
                    // shaper put a blank for); the layout gives no letter per glyph.
                    const bool blank = face == nullptr
                                    || face->getGlyphBounds (run->font.getMetricsKind(), glyph.glyphCode).isEmpty();
                    glyphs.emplace_back (run->font, (juce::juce_wchar) (blank ? ' ' : 0), glyph.glyphCode,
                                         row.lineOrigin.x + glyph.anchor.x, glyph.anchor.y, glyph.width, blank);
                }
            }

        std::stable_sort (glyphs.begin(), glyphs.end(), [] (const auto& a, const auto& b) { return a.getLeft() < b.getLeft(); });
        return glyphs;
    }

    /** The longest start of a line as it is written that fits `width`, squeezed, with an
        ellipsis where it ends; cut between letters (a letter keeps the marks on it) and
        without the blanks before the cut. Cut as the line reads, not as it is seen: a
        right-to-left name keeps its first words, the ellipsis at its own end. */
    juce::String cutAsWritten (const juce::Font& font, const juce::String& written, RunsMaker runsOfLine, float squeeze,
                               float width, float natural)
    {
        std::vector<juce::juce_wchar> letters;
        for (const auto c : written)
            letters.push_back (c);
        std::vector<size_t> ends;   // where a cut may fall: before a letter, or at the end
        for (size_t i = 1; i <= letters.size(); ++i)
            if (i == letters.size() || ! orvo::ridesOnALetter (letters[i]))
                ends.push_back (i);

        const auto cutAt = [&letters] (size_t end)
        {
            while (end > 0 && juce::CharacterFunctions::isWhitespace (letters[end - 1]))
                --end;
            std::vector<juce::juce_wchar> kept (letters.begin(), letters.begin() + (std::ptrdiff_t) end);
            kept.push_back (0x2026);
            kept.push_back (0);
            return juce::String (juce::CharPointer_UTF32 (kept.data()));
        };

        // The widest cut that fits (a longer start is never narrower), sought from where it
        // would lie were the letters alike in width: out from there in growing steps
        // until one fits and one does not, then by halves between. A line is tried at
        // about the length it is shown, not the length it was cut to before.
        const auto fits = [&] (size_t count)
        {
            return count == 0 || widthOf (runsOfLine (font, cutAt (ends[count - 1])), squeeze) <= width + 0.01f;
        };
        const auto guess = (size_t) ((float) ends.size() * juce::jlimit (0.0f, 1.0f, width / std::max (natural, 1.0f)));
        size_t low = 0, high = ends.size() + 1;   // `low` cuts fit, `high` do not
        if (fits (guess))
        {
            low = guess;
            for (size_t step = 1; low + step < high; step *= 2)
            {
                if (! fits (low + step))
                {
                    high = low + step;
                    break;
                }
                low += step;
            }
        }
        else
        {
            high = guess;
            for (size_t step = 1; step < high; step *= 2)
            {
                if (fits (high - step))
                {
                    low = high - step;
                    break;
                }
                high -= step;
            }
        }
        while (high - low > 1)
        {
            const auto middle = (low + high) / 2;
            (fits (middle) ? low : high) = middle;
        }
        return cutAt (low == 0 ? 0 : ends[low - 1]);
    }

    /** One line, squeezed, with its baseline at `baseline`, placed across
        [left, left + width] by the justification; cut with an ellipsis when wider. The
        line as it is written, and its runs as `runsOfLine` cuts it (a cut line is cut into
        runs again so). */
    void addLine (juce::GlyphArrangement& glyphs, const juce::Font& font, const juce::String& written,
                  std::vector<Run> runs, RunsMaker runsOfLine, float squeeze, float left, float width, float baseline,
                  juce::Justification justification)
    {
        const int first = glyphs.getNumGlyphs();
        float right = left;

        if (orvo::mayRunRightToLeft (written))
        {
            auto natural = widthOf (runs, squeeze);
            if (natural > width + 0.01f)
            {
                runs = runsOfLine (font, cutAsWritten (font, written, runsOfLine, squeeze, width, natural));
                natural = widthOf (runs, squeeze);
            }
            for (auto glyph : bidirectionalLine (runs, squeeze))
            {
                glyph.moveBy (left, baseline);
                glyphs.addGlyph (glyph);
            }
            right += natural;
        }
        else
        {
            for (const auto& run : runs)
            {
                const auto runFont = fontOf (run, squeeze);
                glyphs.addLineOfText (runFont, run.text, right, baseline);
                right += juce::GlyphArrangement::getStringWidth (runFont, run.text);
            }
        }

        if (right - left > width + 0.01f)
        {
            // Cut as the framework cuts: whole letters off the end, then the ellipsis.
            const auto ellipsisFont = squeezed (font, squeeze);
            const auto ellipsis = juce::String::charToString ((juce::juce_wchar) 0x2026);
            const float room = left + width - juce::GlyphArrangement::getStringWidth (ellipsisFont, ellipsis);
            int end = glyphs.getNumGlyphs();
            while (end > first && (glyphs.getGlyph (end - 1).getRight() > room || glyphs.getGlyph (end - 1).isWhitespace()))
                --end;
            glyphs.removeRangeOfGlyphs (end, -1);
            right = end > first ? glyphs.getGlyph (end - 1).getRight() : left;
            glyphs.addLineOfText (ellipsisFont, ellipsis, right, baseline);
            right += juce::GlyphArrangement::getStringWidth (ellipsisFont, ellipsis);
        }

        float shift = 0.0f;
        if (justification.testFlags (juce::Justification::right))
            shift = width - (right - left);
        else if (justification.testFlags (juce::Justification::horizontallyCentred))
            shift = (width - (right - left)) / 2.0f;
        glyphs.moveRangeOfGlyphs (first, -1, shift, 0.0f);
    }

    /** The baseline of the first of `lines` lines of `font` set in `area` by the justification. */
    float firstBaseline (const juce::Font& font, juce::Rectangle<float> area, juce::Justification justification, int lines)
    {
        const float block = font.getHeight() * (float) lines;
        float top = area.getY() + (area.getHeight() - block) / 2.0f;
        if (justification.testFlags (juce::Justification::top))
            top = area.getY();
        else if (justification.testFlags (juce::Justification::bottom))
            top = area.getBottom() - block;
        return top + font.getAscent();
    }

    /** Lines of whole words, greedily, each no wider than `width` once squeezed by
        `squeeze`; a word wider alone stays on its own line. */
    juce::StringArray wrappedLines (const juce::Font& font, const juce::StringArray& words, float width, float squeeze)
    {
        juce::StringArray lines;
        juce::String line;
        for (const auto& word : words)
        {
            const auto longer = line.isEmpty() ? word : line + " " + word;
            if (line.isEmpty() || widthOf (runsOf (font, longer)) * squeeze <= width)
            {
                line = longer;
            }
            else
            {
                lines.add (line);
                line = word;
            }
        }
        if (line.isNotEmpty())
            lines.add (line);
        return lines;
    }

    /** Lines laid out one under another, each squeezed just enough to fit, the last cut
        when squeezing to the least is not enough. */
    void addLines (juce::GlyphArrangement& glyphs, const juce::Font& font, const juce::StringArray& lines,
                   juce::Rectangle<float> area, juce::Justification justification, float leastSqueeze)
    {
        float baseline = firstBaseline (font, area, justification, lines.size());
        for (const auto& line : lines)
        {
            auto runs = runsOf (font, line);
            const float natural = widthOf (runs);
            const float squeeze = natural > area.getWidth() ? std::max (leastSqueeze, area.getWidth() / (natural + 0.01f)) : 1.0f;
            addLine (glyphs, font, line, std::move (runs), runsOf, squeeze, area.getX(), area.getWidth(), baseline, justification);
            baseline += font.getHeight();
        }
    }
}

namespace
{
    /** The least squeeze a fitted text may take (the framework's default for none). */
    float leastSqueezeOf (float minimumHorizontalScale)
    {
        return minimumHorizontalScale > 0.0f ? minimumHorizontalScale : juce::Font::getDefaultMinimumHorizontalScaleFactor();
    }

    /** The most letters `lines` lines `width` wide can show in `font` squeezed to `least`,
        lines after the first in a font as small as eight units: no letter is drawn
        narrower than a tenth of its height. Names of any length are cut to this before
        they are laid out, so that laying one out costs what its place shows. */
    int lettersIn (const juce::Font& font, float width, int lines, float least)
    {
        const float height = lines > 1 ? std::min (font.getHeight(), 8.0f) : font.getHeight();
        const float narrowest = std::max (0.1f * height * font.getHorizontalScale() * least, 0.5f);
        const float letters = std::ceil (std::max (width, 0.0f) * (float) std::max (lines, 1) / narrowest);
        return (int) std::clamp (letters, 1.0f, 4.0f * (float) orvo::shownNameLetters);
    }
}

bool hasAllLetters (const juce::Font& font, const juce::String& text)
{
    const auto own = font.getTypefacePtr();
    for (const auto c : text)
        if (! isOwnLetter (own.get(), c))
            return false;
    return true;
}

bool laidOutAsByFramework (const juce::Font& font, const juce::String& text)
{
    return hasAllLetters (font, text) && ! orvo::mayRunRightToLeft (text);
}

void addFittedText (juce::GlyphArrangement& glyphs, const juce::Font& font, const juce::String& whole,
                    juce::Rectangle<float> area, juce::Justification justification, int maximumLines,
                    float minimumHorizontalScale)
{
    const float least = leastSqueezeOf (minimumHorizontalScale);
    const auto text = orvo::shownLine (whole, lettersIn (font, area.getWidth(), maximumLines, least));
    if (laidOutAsByFramework (font, text))
    {
        glyphs.addFittedText (font, text, area.getX(), area.getY(), area.getWidth(), area.getHeight(), justification,
                              maximumLines, minimumHorizontalScale);
        return;
    }

    // As the framework fits a text: the whole on one line, squeezed as far as the least
    // scale allows; then, with more lines allowed, words over more lines in a smaller
    // font; else squeezed to the least and cut.
    const auto trimmed = text.trim();
    const float natural = widthOf (runsOf (font, trimmed));

    if (natural * least >= area.getWidth() && maximumLines > 1)
    {
        // As many lines as it takes, each as wide as the face draws it, up to the most
        // allowed; else the most, squeezed, what the last cannot hold going on it, cut.
        const auto words = juce::StringArray::fromTokens (trimmed, " ", {});
        auto lineFont = font;
        for (int count = 2; count <= maximumLines; ++count)
        {
            lineFont = font.withHeight (std::min (font.getHeight(), std::max (8.0f, area.getHeight() / (float) count)));
            if (const auto lines = wrappedLines (lineFont, words, area.getWidth(), 1.0f); lines.size() <= count)
                return addLines (glyphs, lineFont, lines, area, justification, least);
        }

        auto lines = wrappedLines (lineFont, words, area.getWidth(), least);
        while (lines.size() > maximumLines)
        {
            lines.set (maximumLines - 1, lines[maximumLines - 1] + " " + lines[maximumLines]);
            lines.remove (maximumLines);
        }
        addLines (glyphs, lineFont, lines, area, justification, least);
        return;
    }

    addLines (glyphs, font, juce::StringArray (trimmed), area, justification, least);
}

void addCutLine (juce::GlyphArrangement& glyphs, const juce::Font& font, const juce::String& whole,
                 juce::Rectangle<float> area, juce::Justification justification)
{
    const auto text = orvo::shownLine (whole, lettersIn (font, area.getWidth(), 1, 1.0f));
    if (laidOutAsByFramework (font, text))
    {
        juce::GlyphArrangement line;
        line.addCurtailedLineOfText (font, text, 0.0f, 0.0f, area.getWidth(), true);
        line.justifyGlyphs (0, line.getNumGlyphs(), area.getX(), area.getY(), area.getWidth(), area.getHeight(), justification);
        glyphs.addGlyphArrangement (line);
        return;
    }

    addLine (glyphs, font, text, runsOf (font, text), runsOf, 1.0f, area.getX(), area.getWidth(),
             firstBaseline (font, area, justification, 1), justification);
}

void drawFittedText (juce::Graphics& g, const juce::String& whole, juce::Rectangle<int> area,
                     juce::Justification justification, int maximumLines, float minimumHorizontalScale)
{
    const auto font = g.getCurrentFont();
    const auto text = orvo::shownLine (whole, lettersIn (font, (float) area.getWidth(), maximumLines,
                                                         leastSqueezeOf (minimumHorizontalScale)));
    if (laidOutAsByFramework (font, text))
    {
        g.drawFittedText (text, area, justification, maximumLines, minimumHorizontalScale);
        return;
    }

    if (text.isEmpty() || area.isEmpty() || ! g.clipRegionIntersects (area))
        return;

    const juce::Rectangle<float> atOrigin ((float) area.getWidth(), (float) area.getHeight());
    StandIns::getInstance()->draw (g, keyOf (font, text, atOrigin, justification, maximumLines, minimumHorizontalScale), [&]
    {
        juce::GlyphArrangement glyphs;
        addFittedText (glyphs, font, text, atOrigin, justification, maximumLines, minimumHorizontalScale);
        return glyphs;
    }, area.getPosition().toFloat());
}

void drawCutLine (juce::Graphics& g, const juce::String& whole, juce::Rectangle<float> area, juce::Justification justification)
{
    const auto font = g.getCurrentFont();
    const auto text = orvo::shownLine (whole, lettersIn (font, area.getWidth(), 1, 1.0f));
    if (laidOutAsByFramework (font, text))
    {
        g.drawText (text, area, justification, true);
        return;
    }

    if (text.isEmpty() || ! g.clipRegionIntersects (area.getSmallestIntegerContainer()))
        return;

    const juce::Rectangle<float> atOrigin (area.getWidth(), area.getHeight());
    StandIns::getInstance()->draw (g, keyOf (font, text, atOrigin, justification, 1, -1.0f), [&]
    {
        juce::GlyphArrangement glyphs;
        addCutLine (glyphs, font, text, atOrigin, justification);
        return glyphs;
    }, area.getPosition());
}

namespace
{
    /** The squeeze that fits a name's letters into `width` beside its blanks, which keep
        theirs: 1 when it fits as it is, never less than `least`. */
    float letterSqueeze (const std::vector<Run>& runs, float width, float least)
    {
        const float natural = widthOf (runs);
        float blanks = 0.0f;
        for (const auto& run : runs)
            if (run.keepsWidth)
                blanks += juce::GlyphArrangement::getStringWidth (run.font, run.text);

        const float letters = natural - blanks;
        if (natural <= width || letters <= 0.0f)
            return 1.0f;
        return juce::jlimit (least, 1.0f, (width - blanks) / (letters + 0.01f));
    }
}

void addSqueezedWords (juce::GlyphArrangement& glyphs, const juce::Font& font, const juce::String& whole,
                       juce::Rectangle<float> area, juce::Justification justification, float minimumHorizontalScale)
{
    const auto text = orvo::shownLine (whole, lettersIn (font, area.getWidth(), 1, leastSqueezeOf (minimumHorizontalScale)));
    const auto written = text.trim();
    auto runs = wordRunsOf (font, written);
    const auto squeeze = letterSqueeze (runs, area.getWidth(), minimumHorizontalScale);
    addLine (glyphs, font, written, std::move (runs), wordRunsOf, squeeze, area.getX(), area.getWidth(),
             firstBaseline (font, area, justification, 1), justification);
}

void drawSqueezedWords (juce::Graphics& g, const juce::String& whole, juce::Rectangle<int> area,
                        juce::Justification justification, float minimumHorizontalScale)
{
    const auto font = g.getCurrentFont();
    const auto text = orvo::shownLine (whole, lettersIn (font, (float) area.getWidth(), 1, leastSqueezeOf (minimumHorizontalScale)));
    if (text.isEmpty() || area.isEmpty() || ! g.clipRegionIntersects (area))
        return;

    const juce::Rectangle<float> atOrigin ((float) area.getWidth(), (float) area.getHeight());
    auto key = keyOf (font, text, atOrigin, justification, 1, minimumHorizontalScale);
    key.blanksKept = true;
    StandIns::getInstance()->draw (g, std::move (key), [&]
    {
        juce::GlyphArrangement glyphs;
        addSqueezedWords (glyphs, font, text, atOrigin, justification, minimumHorizontalScale);
        return glyphs;
    }, area.getPosition().toFloat());
}

float leastSqueezedWordsWidth (const juce::Font& font, const juce::String& whole, float minimumHorizontalScale)
{
    return widthOf (wordRunsOf (font, orvo::shownName (whole).trim()), minimumHorizontalScale);
}

float lineWidth (const juce::Font& font, const juce::String& whole)
{
    const auto text = orvo::shownName (whole);
    return laidOutAsByFramework (font, text) ? juce::GlyphArrangement::getStringWidth (font, text) : widthOf (runsOf (font, text));
}

std::vector<StandInRun> standInRuns (const juce::Font& font, const juce::String& text)
{
    std::vector<StandInRun> found;
    if (hasAllLetters (font, text))
        return found;

    // Places in the text as it is written, where a field holds its letters.
    int start = 0;
    for (const auto& run : runsAsWritten (font, text))
    {
        const int end = start + run.text.length();
        if (run.font.getTypefacePtr() != font.getTypefacePtr())
            found.push_back ({ { start, end }, run.font });
        start = end;
    }
    return found;
}

void appendText (juce::AttributedString& string, const juce::String& whole, const juce::Font& font, juce::Colour colour)
{
    const auto text = orvo::shownName (whole);
    if (laidOutAsByFramework (font, text))
    {
        string.append (text, font, colour);
        return;
    }

    for (const auto& run : runsOf (font, text))
        string.append (run.text, run.font, colour);
}

} // namespace orvo::velunor
