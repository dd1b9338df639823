// Names in any script: the product's two faces draw every Latin letter of their
// typefaces themselves (Polish, Czech, Vietnamese), and characters they lack (Cyrillic,
// Greek, CJK) come from a face of the system instead of an empty box or nothing, their
// capitals as tall as the product face's, fitted to their places as Latin names are.

#include "EditorPartsKit.h"
#include "EditorTestKit.h"
#include "MessageLoop.h"
#include "TestKit.h"
#include "editor/CanvasGeometry.h"
#include "editor/OrvoVelunorEditor.h"
#include "look/FittedText.h"
#include "look/Fonts.h"
#include "look/LookAndFeel.h"
#include "look/Skins.h"
#include "pad/PadEngine.h"
#include "pad/PadPanel.h"
#include "views/ThreadView.h"

#include <fontconfig/fontconfig.h>

#include <functional>
#include <map>

using namespace orvo::velunor;

namespace
{
const auto latin = juce::String::fromUTF8 ("\xc5\x81\xc3\xb3" "d\xc5\xba \xc4\x8c" "ajovna H\xc3\xa0 N\xe1\xbb\x99i");
const auto otherScripts = juce::String::fromUTF8 ("\xd0\x9c\xd0\xbe\xd1\x81\xd0\xba\xd0\xb2\xd0\xb0 \xce\x91\xce\xb8\xce\xae\xce\xbd\xce\xb1");
const auto cjk = juce::String::fromUTF8 ("\xe6\x9d\xb1\xe4\xba\xac");

/** True when some face of the system has every character of the text. */
bool systemHasFaceFor (const juce::String& text)
{
    auto* charset = FcCharSetCreate();
    for (const auto c : text)
        FcCharSetAddChar (charset, (FcChar32) c);

    auto* pattern = FcPatternCreate();
    FcPatternAddCharSet (pattern, FC_CHARSET, charset);
    auto* properties = FcObjectSetBuild (FC_FAMILY, nullptr);
    auto* fonts = FcFontList (nullptr, pattern, properties);
    const bool found = fonts != nullptr && fonts->nfont > 0;

    if (fonts != nullptr)
        FcFontSetDestroy (fonts);
    FcObjectSetDestroy (properties);
    FcPatternDestroy (pattern);
    FcCharSetDestroy (charset);
    return found;
}

/** The number of pixels in which two paintings differ. */
int differingPixels (const juce::Image& a, const juce::Image& b)
{
    int n = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            n += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
    return n;
}

/** Paints one place of the editor showing a text. */
using Place = std::function<juce::Image (const juce::String&)>;

/** Each character of `text` painted alone must leave ink, and other ink than a character
    that no face has (U+0378, unassigned): the empty box drawn for such a character has
    ink too. */
void expectEveryCharacterDrawn (const Place& paint, const juce::String& text)
{
    const auto blank = paint (" ");
    const auto missing = paint (juce::String::charToString ((juce::juce_wchar) 0x0378));

    for (const auto c : text)
    {
        if (c == ' ')
            continue;

        SCOPED_TRACE (juce::String::formatted ("U+%04X", (int) c).toStdString());
        const auto drawn = paint (juce::String::charToString (c));
        EXPECT_GT (differingPixels (drawn, blank), 0);
        EXPECT_GT (differingPixels (drawn, missing), 0);
    }
}

/** Names in the scripts a name may come in: Latin, Cyrillic, Greek, the three mixed, and
    one too long for any place that shows it. */
const juce::String namesInScripts[] = {
    "Lisboa Rain", juce::String::fromUTF8 ("\xd0\x9c\xd0\xbe\xd1\x81\xd0\xba\xd0\xb2\xd0\xb0"),
    juce::String::fromUTF8 ("\xce\x91\xce\xb8\xce\xae\xce\xbd\xce\xb1"),
    juce::String::fromUTF8 ("Rain \xd0\x9c\xd0\xbe\xd1\x81\xd0\xba\xd0\xb2\xd0\xb0 \xce\x91\xce\xb8\xce\xae\xce\xbd\xce\xb1"),
    juce::String::fromUTF8 ("\xd0\x94\xd0\xbe\xd0\xb6\xd0\xb4\xd1\x8c \xd0\xbd\xd0\xb0\xd0\xb4 \xd1\x80\xd0\xb5\xd0\xba\xd0\xbe\xd0\xb9 "
                            "\xd0\xb2 \xd0\xbf\xd0\xbe\xd0\xbb\xd0\xbd\xd0\xbe\xd1\x87\xd1\x8c"),
};

/** Capital letters of one shape: Latin H, the product face's own; Cyrillic En and Greek
    Eta, which come from another face. */
const juce::String capitalH ("H");
const juce::String otherCapitalsH[] = { juce::String::fromUTF8 ("\xd0\x9d"), juce::String::fromUTF8 ("\xce\x97") };

/** What painting a text added to a painting without it. */
struct Ink
{
    juce::Rectangle<int> box;          // every pixel that changed clearly
    std::vector<int> rowStrength;      // per row, the largest change of a channel
};

Ink inkBetween (const juce::Image& with, const juce::Image& without)
{
    Ink ink;
    ink.rowStrength.assign ((size_t) with.getHeight(), 0);
    for (int y = 0; y < with.getHeight(); ++y)
        for (int x = 0; x < with.getWidth(); ++x)
        {
            const auto a = with.getPixelAt (x, y), b = without.getPixelAt (x, y);
            const int change = std::max ({ std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                                           std::abs (a.getBlue() - b.getBlue()), std::abs (a.getAlpha() - b.getAlpha()) });
            ink.rowStrength[(size_t) y] = std::max (ink.rowStrength[(size_t) y], change);
            if (change > 24)
                ink.box = ink.box.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : ink.box.getUnion ({ x, y, 1, 1 });
        }
    return ink;
}

/** The height of a letter shaped like H, to a fraction of a pixel: its rows counted by how
    much of a full stem row each holds (the antialiased top and bottom rows in part). */
float letterHeight (const Ink& ink)
{
    std::vector<int> rows;
    const int strongest = *std::max_element (ink.rowStrength.begin(), ink.rowStrength.end());
    for (const auto strength : ink.rowStrength)
        if (strength > strongest / 4)
            rows.push_back (strength);
    if (rows.empty())
        return 0.0f;

    auto sorted = rows;
    std::sort (sorted.begin(), sorted.end());
    const float stem = (float) sorted[sorted.size() / 2];
    float height = 0.0f;
    for (const auto strength : ink.rowStrength)
        height += std::min (1.0f, (float) strength / stem);
    return height;
}

/** A place that shows a name: paints it there (nothing for an empty name) into an image
    of the window at a scale, and where the name must keep to in that image. */
struct NamePlace
{
    const char* what;
    std::function<juce::Image (const juce::String&)> paint;
    juce::Rectangle<int> slot;
};

/** The part of the window around `area` (canvas units) at a scale, in screen pixels. */
juce::Rectangle<int> windowPart (juce::Rectangle<int> area, float scale)
{
    return (area.expanded (12).toFloat() * scale).getSmallestIntegerContainer();
}

/** The design canvas painted at a scale, the part of the window around `area` alone. */
juce::Image paintedCanvasPart (juce::Component& canvas, float scale, juce::Rectangle<int> area)
{
    const auto part = windowPart (area, scale);
    juce::Image image (juce::Image::ARGB, part.getWidth(), part.getHeight(), true);
    juce::Graphics g (image);
    g.setOrigin (-part.getPosition());
    g.addTransform (juce::AffineTransform::scale (scale));
    canvas.paint (g);
    return image;
}

/** A look's drawing of a control at a scale on a ground with room around it, so that ink
    outside the control is seen, not cut off. */
juce::Image paintedWithRoom (juce::Rectangle<int> control, float scale, const std::function<void (juce::Graphics&)>& draw)
{
    const auto size = (control.toFloat() * scale).getSmallestIntegerContainer().expanded (24);
    juce::Image image (juce::Image::ARGB, size.getWidth(), size.getHeight(), true);
    juce::Graphics g (image);
    g.fillAll (juce::Colours::black);
    g.setOrigin (24, 24);
    g.addTransform (juce::AffineTransform::scale (scale));
    draw (g);
    return image;
}

/** A software renderer that notes each glyph it is asked to draw, with its font. */
class GlyphNotingRenderer : public juce::LowLevelGraphicsSoftwareRenderer
{
public:
    using juce::LowLevelGraphicsSoftwareRenderer::LowLevelGraphicsSoftwareRenderer;

    void drawGlyphs (juce::Span<const uint16_t> glyphs, juce::Span<const juce::Point<float>> positions,
                     const juce::AffineTransform& transform) override
    {
        for (const auto glyph : glyphs)
            drawn.emplace_back (getFont(), glyph);
        juce::LowLevelGraphicsSoftwareRenderer::drawGlyphs (glyphs, positions, transform);
    }

    std::vector<std::pair<juce::Font, uint16_t>> drawn;
};

/** The font each letter of a field's text is drawn in, by the letter: a drawn glyph is
    the letter whose glyph it is in the face it is drawn in. */
std::map<juce::juce_wchar, juce::Font> fontsOfFieldLetters (juce::TextEditor& field)
{
    juce::Image image (juce::Image::ARGB, std::max (1, field.getWidth()), std::max (1, field.getHeight()), true);
    GlyphNotingRenderer renderer (image);
    {
        juce::Graphics g (renderer);
        field.paintEntireComponent (g, false);
    }

    std::map<juce::juce_wchar, juce::Font> fonts;
    for (const auto& [font, glyph] : renderer.drawn)
        for (const auto c : field.getText())
            if (const auto face = font.getTypefacePtr(); face != nullptr && face->getNominalGlyphForCodepoint (c) == glyph)
                fonts.insert_or_assign (c, font);
    return fonts;
}

/** Paints a field, which hands its text to the look, and lets the fitting this posts run. */
void showAndFit (juce::TextEditor& field)
{
    fontsOfFieldLetters (field);
    ASSERT_TRUE (testkit::pumpPosted());
}

/** Each letter of the field's text is drawn in the field's font when its face has it,
    else in the stand-in font the product's own texts draw it in. */
void expectEachLetterInItsFont (juce::TextEditor& field)
{
    const auto own = field.getFont();
    const auto drawn = fontsOfFieldLetters (field);
    for (const auto c : field.getText())
    {
        if (c == ' ')
            continue;

        SCOPED_TRACE (juce::String::formatted ("U+%04X", (int) c).toStdString());
        const auto letter = juce::String::charToString (c);
        const auto runs = standInRuns (own, letter);
        const auto expected = runs.empty() ? own : runs.front().font;
        const auto found = drawn.find (c);
        ASSERT_NE (found, drawn.end()) << "not drawn in a face that has it";
        EXPECT_EQ (found->second.getTypefacePtr()->getName(), expected.getTypefacePtr()->getName());
        EXPECT_NEAR (found->second.getHeight(), expected.getHeight(), 0.01f);
    }
}

/** A text field as a dialog of the framework makes it, the product's look the default
    one (whose sans face is the product's). */
struct FieldInProductLook
{
    FieldInProductLook()
    {
        juce::LookAndFeel::setDefaultLookAndFeel (&look);
        field = std::make_unique<juce::TextEditor>();
        field->setSize (400, 24);
    }
    ~FieldInProductLook()
    {
        field.reset();
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    }

    LookAndFeel look;
    std::unique_ptr<juce::TextEditor> field;
};
} // namespace

TEST (Glyphs, TheProductFacesHaveEveryLatinLetterOfTheirTypefaces)
{
    // Polish, Czech and Vietnamese letters, in the face itself: no other face stands in.
    const juce::Font faces[] { juce::Font (juce::FontOptions (makeSansTypeface()).withHeight (14.0f)),
                               juce::Font (juce::FontOptions (titleTypeface()).withHeight (14.0f)) };
    const auto vietnamese = juce::String::fromUTF8 ("N\xe1\xbb\x99i");

    for (const auto& face : faces)
    {
        SCOPED_TRACE (face.getTypefacePtr()->getName().toStdString());
        for (const auto c : latin)
        {
            // The title face's typeface has no Vietnamese letters of its own.
            if (face.getTypefacePtr() == titleTypeface() && vietnamese.containsChar (c) && c > 0x7f)
                continue;

            SCOPED_TRACE (juce::String::formatted ("U+%04X", (int) c).toStdString());
            EXPECT_TRUE (face.findSuitableFontForText (juce::String::charToString (c)).getTypefacePtr() == face.getTypefacePtr());
        }
    }
}

TEST (Glyphs, NamesInAnyScriptAreDrawnWhereverTheEditorShowsThem)
{
    auto text = latin + otherScripts;
    if (systemHasFaceFor (cjk))
        text += cjk;

    for (const int skin : { 0, 1 })
    {
        SCOPED_TRACE (skin);
        const auto before = currentSkin;
        currentSkin = skin;

        OrvoVelunorProcessor processor;
        testkit::openEditor (processor, [&] (juce::AudioProcessorEditor& editor)
        {
            // A thread's source line.
            auto* threads = editorkit::childOfType<ui::ThreadView> (editor);
            ASSERT_NE (threads, nullptr);
            expectEveryCharacterDrawn ([&] (const juce::String& shown) {
                threads->sourceText = shown;
                return editorkit::paintedImage (*threads);
            }, text);

            // The preset's name on its key.
            auto& timer = dynamic_cast<juce::Timer&> (editor);
            timer.timerCallback();
            auto* preset = editorkit::buttonWithText (editor, processor.presetName);
            ASSERT_NE (preset, nullptr);
            expectEveryCharacterDrawn ([&] (const juce::String& shown) {
                processor.presetName = shown;
                timer.timerCallback();
                return editorkit::paintedImage (*preset);
            }, text);
        });

        // The name of the MAP sound under the pointer, in a view that copies the map anew.
        expectEveryCharacterDrawn ([&] (const juce::String& shown) {
            return editorkit::paintedImage (*editorkit::mapShowingName (processor, shown, { 0.25f, 0.5f }));
        }, text);

        currentSkin = before;
    }
}

TEST (Glyphs, NamesInOtherScriptsStandAsTallAsLatinOnesAndKeepToTheirPlaces)
{
    OrvoVelunorProcessor processor;

    testkit::openEditor (processor, [&] (juce::AudioProcessorEditor& editor)
    {
        // A sound put on a thread, and the tick that shows its name.
        const auto putOnThread = [&] (int slot, const juce::String& name)
        {
            editorkit::putNamedSound (processor, slot, name);
            editorkit::timerOf (editor).timerCallback();
        };
        auto& canvas = editorkit::canvasOf (editor);
        editorkit::timerOf (editor).timerCallback();
        auto* presetKey = dynamic_cast<juce::TextButton*> (editorkit::buttonWithText (editor, processor.presetName));
        ASSERT_NE (presetKey, nullptr);
        auto& look = editor.getLookAndFeel();
        std::array<juce::Rectangle<int>, 5> nameSlots;
        for (int slot = 0; slot < 5; ++slot)
        {
            const auto fader = editorkit::controlOf<juce::Component> (editor, pid::threadLevel (slot))->getBounds();
            nameSlots[(size_t) slot] = { fader.getX() - 4, fader.getBottom() + 12, fader.getWidth() + 8, 10 };
        }
        const auto row = nameSlots[0].getUnion (nameSlots[4]);

        // A file list's row, as a chooser of the framework's own shows it.
        juce::TimeSliceThread listThread ("file list");
        juce::DirectoryContentsList contents (nullptr, listThread);
        juce::FileListComponent fileList (contents);

        for (const int skin : { 0, 1 })
            for (const float scale : { 0.7f, 1.0f, 1.75f })
            {
                SCOPED_TRACE (juce::String ("skin ") + juce::String (skin) + " at " + juce::String (scale));
                const editorkit::SkinScope scope (skin);
                // A place on the canvas as it lies in the painted part of the window around `around`.
                const auto onScreen = [scale] (juce::Rectangle<int> r, juce::Rectangle<int> around)
                {
                    return (r.toFloat() * scale).getSmallestIntegerContainer() - windowPart (around, scale).getPosition();
                };

                // A menu item as wide as the menu makes it for the name, and one that must squeeze or cut.
                const auto menuItem = [&] (int width)
                {
                    return [&look, scale, width] (const juce::String& name)
                    {
                        int idealWidth = 0, idealHeight = 0;
                        look.getIdealPopupMenuItemSize (name, false, 0, idealWidth, idealHeight);
                        return paintedWithRoom ({ 0, 0, width > 0 ? width : idealWidth, idealHeight }, scale, [&] (juce::Graphics& g)
                        {
                            look.drawPopupMenuItem (g, { 0, 0, width > 0 ? width : idealWidth, idealHeight }, false, true, false,
                                                    false, false, name, {}, nullptr, nullptr);
                        });
                    };
                };
                const auto itemSlot = [&look, scale] (const juce::String& name, int width)
                {
                    int idealWidth = 0, idealHeight = 0;
                    look.getIdealPopupMenuItemSize (name, false, 0, idealWidth, idealHeight);
                    return (juce::Rectangle<int> (width > 0 ? width : idealWidth, idealHeight).toFloat() * scale)
                        .getSmallestIntegerContainer().translated (24, 24);
                };

                const NamePlace places[] = {
                    { "thread name", [&] (const juce::String& name) {
                          putOnThread (0, name);
                          return paintedCanvasPart (canvas, scale, nameSlots[0]);
                      }, onScreen (nameSlots[0], nameSlots[0]) },
                    { "preset label", [&] (const juce::String& name) {
                          presetKey->setButtonText (name);
                          return paintedWithRoom (presetKey->getLocalBounds(), scale, [&] (juce::Graphics& g) {
                              look.drawButtonText (g, *presetKey, false, false);
                          });
                      }, (presetKey->getLocalBounds().toFloat() * scale).getSmallestIntegerContainer().translated (24, 24) },
                    { "message line", [&] (const juce::String& name) {
                          editorkit::asEditor (editor).showMessage (name);
                          return paintedCanvasPart (canvas, scale, canvas::messageLine);
                      }, onScreen (canvas::messageLine, canvas::messageLine) },
                    { "narrow menu item", menuItem (110), itemSlot ({}, 110) },
                    { "file list", [&] (const juce::String& name) {
                          return paintedWithRoom ({ 0, 0, 600, 20 }, scale, [&] (juce::Graphics& g) {
                              look.drawFileBrowserRow (g, 600, 20, juce::File(), name, nullptr, "1.2 MB", "12/03/2025 10:42",
                                                       false, false, 0, fileList);
                          });
                      }, (juce::Rectangle<float> (32.0f, 0.0f, 388.0f, 20.0f) * scale).getSmallestIntegerContainer().translated (24, 24) },
                    { "tooltip", [&] (const juce::String& name) {
                          return paintedWithRoom ({ 0, 0, 322, 80 }, scale, [&] (juce::Graphics& g) { look.drawTooltip (g, name, 322, 80); });
                      }, (juce::Rectangle<float> (322.0f, 80.0f) * scale).getSmallestIntegerContainer().translated (24, 24) },
                };

                for (const auto& place : places)
                {
                    SCOPED_TRACE (place.what);
                    const auto blank = place.paint ({});

                    // Each name inside its place, squeezed or cut as it must be.
                    for (const auto& name : namesInScripts)
                    {
                        const auto ink = inkBetween (place.paint (name), blank);
                        EXPECT_FALSE (ink.box.isEmpty()) << name;
                        EXPECT_TRUE (place.slot.expanded (1).contains (ink.box)) << name << ": " << ink.box.toString()
                                                                                  << " in " << place.slot.toString();
                    }

                    // Their capitals as tall as the product face's.
                    const float own = letterHeight (inkBetween (place.paint (capitalH), blank));
                    for (const auto& other : otherCapitalsH)
                        EXPECT_NEAR (letterHeight (inkBetween (place.paint (other), blank)) / own, 1.0f, 0.1f) << other;
                }

                // A menu as wide as it makes itself for a name holds it whole: neither
                // squeezed nor cut, it is the name a far wider menu shows.
                for (const auto& name : namesInScripts)
                {
                    int idealWidth = 0, idealHeight = 0;
                    look.getIdealPopupMenuItemSize (name, false, 0, idealWidth, idealHeight);
                    const auto fitting = inkBetween (menuItem (idealWidth) (name), menuItem (idealWidth) ({})).box;
                    const auto roomy = inkBetween (menuItem (idealWidth + 200) (name), menuItem (idealWidth + 200) ({})).box;
                    EXPECT_TRUE (itemSlot (name, idealWidth).contains (fitting)) << name;
                    EXPECT_NEAR (fitting.getWidth(), roomy.getWidth(), 1) << name;
                }

                // The whole row under the faders: each name keeps to its own place.
                for (int slot = 0; slot < 5; ++slot)
                    putOnThread (slot, namesInScripts[slot]);
                const auto full = paintedCanvasPart (canvas, scale, row);
                juce::Rectangle<int> before;
                for (int slot = 0; slot < 5; ++slot)
                {
                    putOnThread (slot, {});
                    const auto ink = inkBetween (full, paintedCanvasPart (canvas, scale, row)).box;
                    putOnThread (slot, namesInScripts[slot]);
                    EXPECT_TRUE (onScreen (nameSlots[(size_t) slot], row).expanded (1).contains (ink)) << slot << ": " << ink.toString();
                    EXPECT_TRUE (before.isEmpty() || before.getRight() < ink.getX()) << slot;
                    before = ink;
                }
                for (int slot = 0; slot < 5; ++slot)
                    putOnThread (slot, {});
            }

        // The names that their places cut (the mixed one and the long one) are whole in
        // their faders' tooltips; the others leave the tooltips their help alone.
        for (int slot = 0; slot < 5; ++slot)
        {
            putOnThread (slot, namesInScripts[slot]);
            auto* tip = dynamic_cast<juce::TooltipClient*> (editorkit::controlOf<juce::Component> (editor, pid::threadLevel (slot)));
            ASSERT_NE (tip, nullptr);
            EXPECT_EQ (tip->getTooltip().endsWith ("  |  ON IT: " + namesInScripts[slot].toUpperCase()), slot >= 3) << slot;
        }
    });
}

TEST (Glyphs, OtherScriptsAreSqueezedThenBrokenThenCutAsLatinIs)
{
    // A name in areas that hold it whole, squeezed, over two lines, or cut; and cut as
    // drawText cuts, never squeezed: a Cyrillic one as the framework fits a Latin one.
    LookAndFeel look;   // the product's face as the default one
    juce::LookAndFeel::setDefaultLookAndFeel (&look);
    const auto font = sansFont (14.0f);
    for (const auto& name : { juce::String ("Rain over the river"),
                              juce::String::fromUTF8 ("\xd0\x94\xd0\xbe\xd0\xb6\xd0\xb4\xd1\x8c \xd0\xbd\xd0\xb0\xd0\xb4 "
                                                      "\xd1\x82\xd0\xb8\xd1\x85\xd0\xbe\xd0\xb9 "
                                                      "\xd1\x80\xd0\xb5\xd0\xba\xd0\xbe\xd0\xb9") })
    {
        const float natural = lineWidth (font, name);

        // Two lines of two words each, where one line squeezed cannot hold the name.
        const auto words = juce::StringArray::fromTokens (name, " ", {});
        const float halves = std::max (lineWidth (font, words[0] + " " + words[1]), lineWidth (font, words[2] + " " + words[3])) + 2.0f;
        ASSERT_LT (halves, natural * squeezedTextScale);

        const struct { const char* what; float width, height; int lines; bool cutLine; int rows; bool squeezed, cut; } cases[] = {
            { "whole", natural + 4.0f, 16.0f, 1, false, 1, false, false },
            { "squeezed", natural * 0.8f, 16.0f, 1, false, 1, true, false },
            { "two lines", halves, 32.0f, 2, false, 2, false, false },
            { "cut", natural * 0.5f, 16.0f, 1, false, 1, true, true },
            { "cut, never squeezed", natural * 0.8f, 16.0f, 1, true, 1, false, true },
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE (name + ": " + c.what);
            const juce::Rectangle<float> area (10.0f, 20.0f, c.width, c.height);
            juce::GlyphArrangement glyphs;
            if (c.cutLine)
                addCutLine (glyphs, font, name, area, juce::Justification::centredLeft);
            else
                addFittedText (glyphs, font, name, area, juce::Justification::centred, c.lines, squeezedTextScale);

            // Cut: fewer glyphs than letters (a line's break may drop its blank), the last
            // being the ellipsis. Per line, its letters and how wide they are drawn:
            // narrower than the face draws them when squeezed.
            const int count = glyphs.getNumGlyphs();
            ASSERT_GT (count, 0);
            const bool cut = count + c.rows - 1 < name.length();
            EXPECT_EQ (cut, c.cut) << count;
            std::map<float, std::pair<juce::String, juce::Range<float>>> lines;
            for (int i = 0; i < (cut ? count - 1 : count); ++i)
            {
                const auto& glyph = glyphs.getGlyph (i);
                auto& [text, span] = lines[glyph.getBaselineY()];
                text += juce::String::charToString (glyph.getCharacter());
                span = span.isEmpty() ? juce::Range<float> (glyph.getLeft(), glyph.getRight())
                                      : span.getUnionWith ({ glyph.getLeft(), glyph.getRight() });
            }
            EXPECT_EQ ((int) lines.size(), c.rows);
            for (const auto& [baseline, line] : lines)
                EXPECT_EQ (line.second.getLength() < 0.98f * lineWidth (font, line.first.trim()), c.squeezed) << line.first;
            EXPECT_TRUE (area.expanded (0.5f, 8.0f).contains (glyphs.getBoundingBox (0, -1, false)))
                << glyphs.getBoundingBox (0, -1, false).toString();
        }
    }
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

TEST (Glyphs, NamesInOtherScriptsStandAsTallAsLatinOnesWhereTheFrameworkLaysThemOut)
{
    // Where the framework makes the field or the box and the product's look draws it: the
    // save dialog's name field and folder box, a label, the pad's naming dialog's field;
    // and the pad's own line with its template's name. In both skins, at three scales.
    OrvoVelunorProcessor processor;
    testkit::openEditor (processor, [&] (juce::AudioProcessorEditor& editor)
    {
        // The editor's look is the default one, which the framework's dialogs take.
        auto& look = dynamic_cast<LookAndFeel&> (editor.getLookAndFeel());
        juce::FileBrowserComponent saveDialog (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles,
                                               juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("Rain.orvo"),
                                               nullptr, nullptr);
        saveDialog.setSize (600, 400);
        auto* nameField = editorkit::childOfType<juce::TextEditor> (saveDialog);
        auto* folderBox = editorkit::childOfType<juce::ComboBox> (saveDialog);
        juce::AlertWindow padDialog ("SAVE THE PAD", "A name for this pad template", juce::MessageBoxIconType::NoIcon);
        padDialog.addTextEditor ("name", "MY PAD");
        auto* padField = padDialog.getTextEditor ("name");
        juce::Label label;
        label.setSize (300, 24);
        editorkit::asEditor (editor).toggleOrvoPad();
        auto* pad = editorkit::childOfType<orvo::pad::Panel> (editor);
        ASSERT_TRUE (nameField != nullptr && folderBox != nullptr && padField != nullptr && pad != nullptr);

        /** A component painted alone at a scale; painted twice, for a field fits its
            letters after the paint that shows it the text. */
        const auto painted = [] (juce::Component& c, float scale)
        {
            const auto draw = [&] { return paintedWithRoom (c.getLocalBounds(), scale, [&] (juce::Graphics& g) { c.paintEntireComponent (g, false); }); };
            draw();
            testkit::pumpPosted();
            return draw();
        };
        const auto fieldPlace = [&painted] (juce::TextEditor& field)
        {
            return [&field, &painted] (const juce::String& name, float scale)
            {
                field.setText (name);
                return painted (field, scale);
            };
        };
        const struct
        {
            const char* what;
            std::function<juce::Image (const juce::String&, float scale)> paint;
        } places[] = {
            { "save dialog's name field", fieldPlace (*nameField) },
            { "save dialog's folder box", [&] (const juce::String& name, float scale) {
                  folderBox->setText (name, juce::dontSendNotification);
                  return painted (*folderBox, scale);
              } },
            { "label", [&] (const juce::String& name, float scale) {
                  label.setText (name, juce::dontSendNotification);
                  return painted (label, scale);
              } },
            { "pad dialog's name field", fieldPlace (*padField) },
        };

        for (const int skin : { 0, 1 })
            for (const float scale : { 0.7f, 1.0f, 1.75f })
            {
                SCOPED_TRACE (juce::String ("skin ") + juce::String (skin) + " at " + juce::String (scale));
                const editorkit::SkinScope scope (skin);
                look.applyPalette();

                for (const auto& place : places)
                {
                    SCOPED_TRACE (place.what);
                    const auto blank = place.paint ({}, scale);
                    const float own = letterHeight (inkBetween (place.paint (capitalH, scale), blank));
                    ASSERT_GT (own, 3.0f);
                    for (const auto& other : otherCapitalsH)
                        EXPECT_NEAR (letterHeight (inkBetween (place.paint (other, scale), blank)) / own, 1.0f, 0.1f) << other;
                }

                // The pad's line opens with the template's name: the name's first letter
                // alone, against the line's ground.
                const auto padLetter = [&] (const juce::String& name)
                {
                    processor.padEngine->setPadProperty (orvo::pad::templateId, name);
                    pad->timerCallback();   // the panel takes the name at its tick
                    const auto part = (juce::Rectangle<float> (64.0f, 12.0f, 6.0f, 24.0f) * scale).getSmallestIntegerContainer();
                    const auto image = painted (*pad, scale).getClippedImage (part.translated (24, 24));
                    juce::Image ground (juce::Image::ARGB, image.getWidth(), image.getHeight(), true);
                    juce::Graphics (ground).fillAll (image.getPixelAt (0, 0));
                    return letterHeight (inkBetween (image, ground));
                };
                const float own = padLetter (capitalH);
                ASSERT_GT (own, 3.0f);
                for (const auto& other : otherCapitalsH)
                    EXPECT_NEAR (padLetter (other) / own, 1.0f, 0.1f) << "pad's line: " << other;
            }
    });
}

TEST (Glyphs, AFieldGivesTheStandInFontToTheLettersItHoldsWhateverTheirDirection)
{
    // A right-to-left name is seen in another order than it is written; the field holds
    // its letters as written, and each stretch of stand-in letters is fitted there.
    const auto shalom = juce::String::fromUTF8 ("\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d");
    if (! systemHasFaceFor (shalom))
        GTEST_SKIP() << "no face of the system has Hebrew letters";

    FieldInProductLook place;
    const juce::String names[] = { shalom, shalom + " RAIN", "RAIN " + shalom, shalom + " 12 " + otherScripts, otherScripts };
    for (const auto& name : names)
    {
        SCOPED_TRACE (name);
        place.field->setText (name);
        showAndFit (*place.field);
        EXPECT_EQ (place.field->getText(), name);
        expectEachLetterInItsFont (*place.field);
    }
}

TEST (Glyphs, AnUndoInAFittedFieldTakesBackOneTypingAndARedoBringsItBack)
{
    // Letters of another script typed into a field, a word at a time (the caret moved
    // between, as a pause does), each letter fitted once shown.
    FieldInProductLook place;
    auto& field = *place.field;
    const auto first = juce::String::fromUTF8 ("\xd0\x9c\xd0\xbe\xd1\x81"), second = juce::String::fromUTF8 ("\xd0\xba\xd0\xb2\xd0\xb0 \xce\x91\xce\xb8");
    for (const auto& word : { first, second })
    {
        for (const auto c : word)
        {
            field.keyPressed (juce::KeyPress (0, {}, c));
            showAndFit (field);
        }
        field.keyPressed (juce::KeyPress (juce::KeyPress::endKey));
    }
    ASSERT_EQ (field.getText(), first + second);
    expectEachLetterInItsFont (field);

    const struct
    {
        bool undo;
        juce::String text;
    } steps[] = { { true, first }, { true, {} }, { false, first }, { false, first + second }, { true, first } };
    for (const auto& step : steps)
    {
        SCOPED_TRACE (juce::String (step.undo ? "undo to " : "redo to ") + step.text);
        EXPECT_TRUE (step.undo ? field.undo() : field.redo());
        EXPECT_EQ (field.getText(), step.text);
        showAndFit (field);
        EXPECT_EQ (field.getText(), step.text);
        expectEachLetterInItsFont (field);
    }
}
