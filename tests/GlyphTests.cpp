// Names in any script: the product's two faces draw every Latin letter of their
// typefaces themselves (Polish, Czech, Vietnamese), and characters they lack (Cyrillic,
// Greek, CJK) come from a face of the system instead of an empty box or nothing.

#include "EditorTestKit.h"
#include "TestKit.h"
#include "editor/OrvoVelunorEditor.h"
#include "look/Fonts.h"
#include "look/Skins.h"
#include "views/MapGeometry.h"
#include "views/MapView.h"
#include "views/ThreadView.h"

#include <fontconfig/fontconfig.h>

#include <functional>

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
            juce::String line;
            threads->sourceInfoText = [&line] { return line; };
            expectEveryCharacterDrawn ([&] (const juce::String& shown) {
                line = shown;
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
        const auto dot = ui::mapToScreen ({ 0.25f, 0.5f }, ui::mapArea (576, 262));
        expectEveryCharacterDrawn ([&] (const juce::String& shown) {
            {
                const juce::ScopedLock lock (processor.map.listLock);
                processor.map.entries = { { "/sounds/" + shown + ".wav", 0, 0, 1.0f, 0.25f, 0.5f } };
            }
            ui::MapView map (processor);
            map.setSize (576, 262);
            map.timerCallback();
            map.mouseMove (editorkit::mouseEventAt (map, dot));
            return editorkit::paintedImage (map);
        }, text);

        currentSkin = before;
    }
}
