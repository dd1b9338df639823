// Names in right-to-left scripts (Hebrew, Arabic) in the lines that show them: a name
// reads in its own direction in its place, whatever face draws it, at both skins and
// every size. Regions of the paintings are compared, never glyph pixels.

#include "EditorPartsKit.h"
#include "EditorTestKit.h"
#include "ThreadViewTestKit.h"
#include "look/FittedText.h"
#include "look/Fonts.h"
#include "look/LookAndFeel.h"
#include "views/MapGeometry.h"
#include "views/MapView.h"
#include "views/VaivenGeometry.h"
#include "views/VaivenStrip.h"

namespace
{
using namespace threadkit;

const auto shalom = juce::String::fromUTF8 ("\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d");
const auto geshem = juce::String::fromUTF8 ("\xd7\x92\xd7\xa9\xd7\x9d");
const auto seara = juce::String::fromUTF8 ("\xd7\xa1\xd7\xa2\xd7\xa8\xd7\x94");
const auto matar = juce::String::fromUTF8 ("\xd9\x85\xd8\xb7\xd8\xb1");
const auto ghazir = juce::String::fromUTF8 ("\xd8\xba\xd8\xb2\xd9\x8a\xd8\xb1");
const auto khafif = juce::String::fromUTF8 ("\xd8\xae\xd9\x81\xd9\x8a\xd9\x81");
const auto thalj = juce::String::fromUTF8 ("\xd8\xab\xd9\x84\xd8\xac");

/** A name a line may quote, the same name with its last word changed, and whether it
    reads right to left (its first letter in a right-to-left script). */
struct QuotedName
{
    const char* what;
    juce::String name, lastWordChanged;
    bool rightToLeft;
};

const QuotedName quotedNames[] = {
    { "Hebrew", shalom + " " + geshem, shalom + " " + seara, true },
    { "Arabic", matar + " " + ghazir, matar + " " + khafif, true },
    { "Hebrew, then Latin", shalom + " RAIN", shalom + " SNOWFALL", true },
    { "a number, then Arabic", "12 " + matar, "12 " + thalj, true },
    { "in brackets, then Hebrew", "(" + shalom + ") " + geshem, "(" + shalom + ") " + seara, true },
    { "Latin", "RAIN FALLS", "RAIN FELL", false },
};

/** Two Latin names that differ from their first letter on: where their paintings begin
    to differ is where a line puts a name. */
const juce::String nameProbe ("RAIN FALLS"), otherNameProbe ("SNOW FALLS");

/** `area` (in a drawing's own units) drawn at a scale, in pixels of its own image. */
juce::Image paintedArea (float scale, juce::Rectangle<int> area, const std::function<void (juce::Graphics&)>& draw)
{
    const auto part = (area.toFloat() * scale).getSmallestIntegerContainer();
    juce::Image image (juce::Image::ARGB, std::max (1, part.getWidth()), std::max (1, part.getHeight()), true);
    juce::Graphics g (image);
    g.fillAll (juce::Colours::black);
    g.setOrigin (-part.getPosition());
    g.addTransform (juce::AffineTransform::scale (scale));
    draw (g);
    return image;
}

juce::Image paintedPart (juce::Component& component, float scale, juce::Rectangle<int> area)
{
    return paintedArea (scale, area, [&] (juce::Graphics& g) { component.paintEntireComponent (g, true); });
}

/** True when two pictures clearly differ in a pixel of the columns [from, to). */
bool clearlyDifferIn (const juce::Image& a, const juce::Image& b, int from, int to)
{
    for (int x = std::max (0, from); x < std::min ({ to, a.getWidth(), b.getWidth() }); ++x)
        for (int y = 0; y < std::min (a.getHeight(), b.getHeight()); ++y)
            if (! editorkit::near (a.getPixelAt (x, y), b.getPixelAt (x, y), 24))
                return true;
    return false;
}

/** The first column in which two pictures clearly differ; -1 when none does. */
int firstClearDifference (const juce::Image& a, const juce::Image& b)
{
    for (int x = 0; x < std::min (a.getWidth(), b.getWidth()); ++x)
        if (clearlyDifferIn (a, b, x, x + 1))
            return x;
    return -1;
}

/** A line that quotes a name, painted with the name given. */
using QuotingLine = std::function<juce::Image (const juce::String& name)>;

/** Where a line puts a name, in its picture at a scale: the first column a name's ink
    may reach, and the columns of about its first letter. */
struct NamePlace
{
    int start = -1;
    int firstLetter = 0;
};

NamePlace namePlaceIn (const QuotingLine& line, float scale)
{
    return { firstClearDifference (line (nameProbe), line (otherNameProbe)), juce::roundToInt (4.0f * scale) };
}

/** For every name of the table: what the line shows before the name (a number, fixed
    words) is painted as for a Latin name, and the name's first place holds its last
    word when it reads right to left, its first word otherwise. A line that adds a word
    of its own after the name (a file's extension) is given again with that word changed
    too. */
void expectEachNameInItsPlace (const QuotingLine& line, float scale, const QuotingLine& lastWordChanged = {})
{
    const auto place = namePlaceIn (line, scale);
    ASSERT_GE (place.start, 0);
    const auto latin = line (nameProbe);
    const int margin = juce::roundToInt (3.0f * scale);

    for (const auto& quoted : quotedNames)
    {
        SCOPED_TRACE (quoted.what);
        const auto shown = line (quoted.name);
        EXPECT_FALSE (clearlyDifferIn (shown, latin, 0, place.start - margin)) << "what stands before the name moved";
        const auto changed = (lastWordChanged ? lastWordChanged : line) (quoted.lastWordChanged);
        EXPECT_EQ (clearlyDifferIn (shown, changed, place.start, place.start + place.firstLetter), quoted.rightToLeft)
            << "the name's first place does not hold the word it reads "
            << (quoted.rightToLeft ? "last (right to left)" : "first (left to right)");
    }
}

/** Runs a check at both skins and three window sizes. */
void atEverySkinAndSize (const std::function<void (float scale)>& check)
{
    for (const int skin : { 0, 1 })
        for (const float scale : { 0.7f, 1.0f, 1.75f })
        {
            SCOPED_TRACE (juce::String ("skin ") + juce::String (skin) + " at " + juce::String (scale));
            const editorkit::SkinScope scope (skin);
            check (scale);
        }
}

/** A place of the editor that quotes a name, by the window size it is painted at; with
    the line again with its own last word changed, when it adds one after the name. */
struct QuotingPlace
{
    const char* what;
    std::function<QuotingLine (float scale)> line;
    std::function<QuotingLine (float scale)> lastWordChanged = {};
};

/** expectEachNameInItsPlace for each place, at both skins and three window sizes. */
void expectEachNameInItsPlaceEverywhere (std::initializer_list<QuotingPlace> places)
{
    atEverySkinAndSize ([&] (float scale)
    {
        for (const auto& place : places)
        {
            SCOPED_TRACE (place.what);
            expectEachNameInItsPlace (place.line (scale), scale, place.lastWordChanged ? place.lastWordChanged (scale) : QuotingLine());
        }
    });
}

/** The product's look as the default one, so that the sans face is its own. */
struct ProductLook
{
    ProductLook() { juce::LookAndFeel::setDefaultLookAndFeel (&look); }
    ~ProductLook() { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); }
    LookAndFeel look;
};

} // namespace

TEST (RightToLeftNames, NamesAloneReadInTheirOwnDirection)
{
    // A shore's name in the corner list and a MAP sound's name beside its dot: the whole
    // line is the name, set from the left of its place.
    OrvoVelunorProcessor processor;
    ui::VaivenStrip strip (processor);
    strip.setSize (312, 132);
    testkit::setPlain (*processor.params[pid::vaivenOn], 1.0f);
    testkit::setPlain (*processor.params[pid::vaivenPad], 1.0f);
    const auto corner = [&] (float scale) -> QuotingLine
    {
        return [&, scale] (const juce::String& name)
        {
            OrvoVelunorProcessor::Shore shore;
            shore.name = name;
            processor.shores[1] = shore;
            return paintedPart (strip, scale, ui::cornerRowBounds (1, 312.0f).toNearestInt());
        };
    };

    // A dot left of the middle has its name on its right.
    const juce::Point<float> dot (0.25f, 0.5f);
    const auto onScreen = ui::mapToScreen (dot, ui::mapArea (576, 262)).toInt();
    const auto mapLabel = [&] (float scale) -> QuotingLine
    {
        return [&, scale] (const juce::String& name)
        {
            return paintedPart (*editorkit::mapShowingName (processor, name, dot), scale, { onScreen.x + 6, onScreen.y - 10, 214, 20 });
        };
    };

    expectEachNameInItsPlaceEverywhere ({ { "a shore in the corner list", corner }, { "a MAP sound", mapLabel } });
}

TEST (RightToLeftNames, DirectionControlsDrawNothing)
{
    // The marks, embeddings and isolates alone, in the faces a line may be set in, as the
    // product and as the framework draw a line: no box, no ink.
    const ProductLook productLook;
    const juce::juce_wchar controls[] = { 0x061c, 0x200e, 0x200f, 0x202a, 0x202b, 0x202c, 0x202d, 0x202e,
                                          0x2066, 0x2067, 0x2068, 0x2069 };
    for (const auto& font : { monoFont(), sansFont (14.0f), captionFont (1.0f) })
        for (const auto c : controls)
            for (const float scale : { 1.0f, 1.75f })
            {
                SCOPED_TRACE (juce::String::formatted ("U+%04X at ", (int) c) + juce::String (scale) + " in "
                              + font.getTypefacePtr()->getName());
                const auto text = juce::String::charToString (c);
                const auto drawn = [&] (const std::function<void (juce::Graphics&)>& draw)
                {
                    return paintedArea (scale, { 0, 0, 60, 20 }, [&] (juce::Graphics& g) {
                        g.setColour (juce::Colours::white);
                        g.setFont (font);
                        draw (g);
                    });
                };
                const auto blank = drawn ([] (juce::Graphics&) {});
                const juce::Rectangle<float> box (0.0f, 0.0f, 60.0f, 20.0f);
                EXPECT_FALSE (clearlyDifferIn (drawn ([&] (auto& g) { drawCutLine (g, text, box, juce::Justification::centredLeft); }),
                                               blank, 0, blank.getWidth()));
                EXPECT_FALSE (clearlyDifferIn (drawn ([&] (auto& g) {
                                                   drawFittedText (g, text, box.toNearestInt(), juce::Justification::centred, 2, 1.0f);
                                               }),
                                               blank, 0, blank.getWidth()));
                EXPECT_FALSE (clearlyDifferIn (drawn ([&] (auto& g) { g.drawText (text, box, juce::Justification::centredLeft); }),
                                               blank, 0, blank.getWidth()));
            }
}
