// The canvas painter: the same state paints the same pixels, in both skins and at any
// scale, and the parts that come and go (the message, the frost glow) touch only their
// own region.

#include "EditorPartsKit.h"
#include "EditorTestKit.h"
#include "TestKit.h"
#include "editor/CanvasBackground.h"
#include "editor/CanvasGeometry.h"
#include "editor/OrvoVelunorEditor.h"
#include "editor/Settings.h"
#include "look/FittedText.h"
#include "look/Fonts.h"
#include "look/Skins.h"
#include "params/ParamTable.h"
#include "views/MapGeometry.h"
#include "views/MapView.h"
#include "views/ThreadGeometry.h"
#include "views/ThreadView.h"
#include "views/VaivenGeometry.h"
#include "views/VaivenStrip.h"

using namespace orvo::velunor;

namespace
{
using editorkit::SkinScope;
using editorkit::canvasOf;
using editorkit::timerOf;

/** The canvas's own painting, without its controls, at a scale. */
juce::Image paintCanvas (OrvoVelunorEditor::Content& canvas, float scale = 1.0f)
{
    const auto size = editorSizeAt (scale);
    juce::Image image (juce::Image::ARGB, size.x, size.y, true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    canvas.paint (g);
    return image;
}

/** True when two images agree on every pixel of a region. */
bool sameIn (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> region)
{
    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly), db (b, juce::Image::BitmapData::readOnly);
    for (int y = region.getY(); y < region.getBottom(); ++y)
        for (int x = region.getX(); x < region.getRight(); ++x)
            if (da.getPixelColour (x, y) != db.getPixelColour (x, y))
                return false;
    return true;
}

const juce::Rectangle<int> wholeCanvas (0, 0, canvas::width, canvas::height);
} // namespace

TEST (EditorPainter, SameStatePaintsTheSamePixelsInBothSkins)
{
    OrvoVelunorProcessor processor;
    for (int index : { pid::keysOn, pid::colorOn, pid::echoOn, pid::spaceOn, pid::vaivenOn, pid::lfoOn (0) })
        testkit::setPlain (*processor.params[index], 1.0f);

    testkit::openEditor (processor, [&] (juce::AudioProcessorEditor& editor)
    {
        timerOf (editor).timerCallback();
        auto& canvas = canvasOf (editor);

        juce::Image first[2];
        for (int skin : { 0, 1 })
        {
            const SkinScope scope (skin);
            first[skin] = paintCanvas (canvas);
            EXPECT_TRUE (sameIn (first[skin], paintCanvas (canvas), wholeCanvas)) << skin;

            // Scaled up, the cached ground is rendered anew and is as steady.
            const auto big = paintCanvas (canvas, 1.75f);
            EXPECT_TRUE (sameIn (big, paintCanvas (canvas, 1.75f), { 0, 0, 1750, 1512 })) << skin;
        }

        EXPECT_FALSE (sameIn (first[0], first[1], { 500, 850, 1, 1 }));
    });
}

TEST (EditorPainter, TheGroundPaintedInScatteredAreasIsTheGroundPaintedWhole)
{
    // A tick repaints a few small areas far apart, which the ground fills a band of rows at
    // a time: every pixel of the areas as a whole paint has it, none outside them touched.
    // Areas span bands, meet the canvas's edges and, at 150 %, rows that fall between two of
    // the window's pixels.
    const juce::Rectangle<int> areas[] { { 3, 5, 40, 30 }, { 600, 40, 76, 24 }, { 130, 90, 52, 130 },
                                         { 950, 820, 50, 44 }, { 0, 500, 1000, 3 } };
    for (const float scale : { 1.0f, 1.5f, 1.75f })
    {
        SCOPED_TRACE (scale);
        const auto size = editorSizeAt (scale);
        CanvasBackground ground;

        juce::Image whole (juce::Image::ARGB, size.x, size.y, true);
        {
            juce::Graphics g (whole);
            g.addTransform (juce::AffineTransform::scale (scale));
            ground.draw (g, wholeCanvas.getWidth(), wholeCanvas.getHeight());
        }

        juce::RectangleList<int> pixels;
        for (const auto& area : areas)
            pixels.add (area.toFloat().transformedBy (juce::AffineTransform::scale (scale)).getSmallestIntegerContainer());
        juce::Image scattered (juce::Image::ARGB, size.x, size.y, true);
        {
            juce::LowLevelGraphicsSoftwareRenderer context (scattered, {}, pixels);
            juce::Graphics g (context);
            g.addTransform (juce::AffineTransform::scale (scale));
            ground.draw (g, wholeCanvas.getWidth(), wholeCanvas.getHeight());
        }

        const juce::Image::BitmapData w (whole, juce::Image::BitmapData::readOnly), s (scattered, juce::Image::BitmapData::readOnly);
        int wrong = 0;
        for (int y = 0; y < size.y; ++y)
            for (int x = 0; x < size.x; ++x)
                wrong += s.getPixelColour (x, y) != (pixels.containsPoint ({ x, y }) ? w.getPixelColour (x, y) : juce::Colour());
        EXPECT_EQ (wrong, 0);
    }
}

TEST (EditorPainter, MessageAndFrostTouchOnlyTheirOwnRegions)
{
    OrvoVelunorProcessor processor;
    testkit::openEditor (processor, [&] (juce::AudioProcessorEditor& editor)
    {
        auto& ed = dynamic_cast<OrvoVelunorEditor&> (editor);
        auto& canvas = canvasOf (editor);
        auto* escarcha = editorkit::controlOf<juce::Component> (editor, pid::freeze);
        ASSERT_NE (escarcha, nullptr);

        timerOf (editor).timerCallback();
        const auto plain = paintCanvas (canvas);

        ed.showMessage ("SHORE B  |  DEW AT NOON  |  UNDO TAKES IT BACK");
        const auto withMessage = paintCanvas (canvas);
        const auto strip = canvas::messageStrip;
        EXPECT_FALSE (sameIn (plain, withMessage, strip));
        EXPECT_TRUE (sameIn (plain, withMessage, wholeCanvas.withBottom (strip.getY())));
        EXPECT_TRUE (sameIn (plain, withMessage, wholeCanvas.withTop (strip.getBottom())));
        ed.showMessage ({});
        EXPECT_TRUE (sameIn (plain, paintCanvas (canvas), wholeCanvas));

        // The glow sits in a ring around the key; at a fade of 0.02 there is none.
        const auto ring = escarcha->getBounds().expanded (4);
        const auto paintAtFade = [&] (float fade)
        {
            editorkit::writeDisplay (processor, [fade] (GrainEngine::Display& d) { d.freezeFade = fade; });
            timerOf (editor).timerCallback();
            return paintCanvas (canvas);
        };
        EXPECT_TRUE (sameIn (plain, paintAtFade (0.02f), ring));
        const auto frozen = paintAtFade (1.0f);
        EXPECT_FALSE (sameIn (plain, frozen, ring));
        EXPECT_TRUE (sameIn (plain, frozen, { 0, 520, 1000, 344 }));
    });
}

TEST (EditorPainter, ANameUnderAFaderIsSqueezedAndAnyCutNameIsWholeInItsTooltip)
{
    OrvoVelunorProcessor processor;

    testkit::openEditor (processor, [&] (juce::AudioProcessorEditor& editor)
    {
        // A sound put on a thread, and the tick that shows its name.
        const auto putOnThread = [&] (int slot, const juce::String& name)
        {
            editorkit::putNamedSound (processor, slot, name);
            timerOf (editor).timerCallback();
        };
        auto& canvas = canvasOf (editor);
        auto* fader = editorkit::controlOf<juce::Slider> (editor, pid::threadLevel (1));
        ASSERT_NE (fader, nullptr);
        const auto nameArea = juce::Rectangle<int> (fader->getX() - 6, fader->getBottom() + 8, fader->getWidth() + 12, 18);

        // Two names that differ only in their last letter: past six letters the name is
        // still drawn to its end, squeezed.
        putOnThread (1, "glassbells");
        const auto first = paintCanvas (canvas);
        putOnThread (1, "glassbellz");
        EXPECT_FALSE (sameIn (first, paintCanvas (canvas), nameArea));

        // A name the place cannot hold even squeezed is whole in the fader's tooltip; a
        // short one leaves the tooltip its help alone.
        auto* tip = dynamic_cast<juce::TooltipClient*> (fader);
        ASSERT_NE (tip, nullptr);
        const auto help = tip->getTooltip();
        putOnThread (1, "Cracked glass under the bridge at dawn");
        EXPECT_EQ (tip->getTooltip(), help + "  |  ON IT: CRACKED GLASS UNDER THE BRIDGE AT DAWN");
        putOnThread (1, "rain");
        EXPECT_EQ (tip->getTooltip(), help);
    });
}

TEST (EditorPainter, SqueezedNamesKeepTheirWordSpacesAndAGapToTheirNeighbours)
{
    // Long names of two words and more under all five faders, squeezed and cut to their
    // places: between two neighbours at least three columns of the standard window stay
    // bare, and a blank between words keeps its whole width while the letters around it
    // are squeezed, in a name the face has every letter of and in one it lacks some of.
    const juce::String names[] = { juce::String::fromUTF8 ("MOCKBA \xd0\x9d\xd0\x9e\xd0\xa7\xd0\xac"), "RAIN ON THE ROOF",
                                   "FIELD RECORDING TWO", juce::String::fromUTF8 ("NOCHE \xd0\x9d\xd0\x9e\xd0\xa7\xd0\xac"),
                                   "KICK DRUM MACHINE" };
    OrvoVelunorProcessor processor;
    testkit::openEditor (processor, [&] (juce::AudioProcessorEditor& editor)
    {
        auto& canvas = canvasOf (editor);
        const auto paintWith = [&] (bool named)
        {
            for (int slot = 0; slot < 5; ++slot)
                editorkit::putNamedSound (processor, slot, named ? names[slot] : juce::String());
            timerOf (editor).timerCallback();
            return paintCanvas (canvas);
        };
        const auto bare = paintWith (false);
        const auto named = paintWith (true);

        for (int slot = 0; slot + 1 < 5; ++slot)
        {
            const auto left = editorkit::controlOf<juce::Component> (editor, pid::threadLevel (slot))->getBounds();
            const auto right = editorkit::controlOf<juce::Component> (editor, pid::threadLevel (slot + 1))->getBounds();
            int widestBare = 0, bareRun = 0;
            for (int x = left.getCentreX(); x < right.getCentreX(); ++x)
            {
                bool inked = false;
                for (int y = left.getBottom() + 10; y < left.getBottom() + 24; ++y)
                    inked = inked || contrastRatio (named.getPixelAt (x, y), bare.getPixelAt (x, y)) > 1.1f;
                bareRun = inked ? 0 : bareRun + 1;
                widestBare = std::max (widestBare, bareRun);
            }
            EXPECT_GE (widestBare, 3) << "between names " << slot + 1 << " and " << slot + 2;
        }
    });

    const auto font = captionFont (1.0f);
    for (const auto& name : { names[0], names[1] })
    {
        juce::GlyphArrangement natural, squeezed;
        natural.addLineOfText (font, name, 0.0f, 0.0f);
        addSqueezedWords (squeezed, font, name, { 34.0f, 10.0f }, juce::Justification::centred, squeezedTextScale);

        float blank = 0.0f;
        for (int i = 0; i < natural.getNumGlyphs(); ++i)
            if (natural.getGlyph (i).isWhitespace())
                blank = std::max (blank, natural.getGlyph (i).getBounds().getWidth());
        ASSERT_GT (blank, 0.0f);

        int blanks = 0;
        for (int i = 0; i < squeezed.getNumGlyphs(); ++i)
            if (const auto& glyph = squeezed.getGlyph (i); glyph.isWhitespace() && glyph.getLeft() > 0.0f)
            {
                EXPECT_NEAR (glyph.getBounds().getWidth(), blank, 0.01f) << name;
                ++blanks;
            }
        EXPECT_GE (blanks, 1) << name;
        EXPECT_LE (squeezed.getBoundingBox (0, -1, false).getRight(), 34.5f) << name;
    }
}

TEST (EditorPainter, CaptionsStayReadableInTheSmallestWindowAndBothSkins)
{
    // The small captions keep their size on the canvas from 90 % up and never fall under
    // nine pixels below it (at 70 % they would be seven).
    for (const float scale : { 0.7f, 0.75f, 0.8f, 1.0f, 1.75f })
        EXPECT_GE (captionHeight (scale) * scale, smallestCaptionPixels - 0.001f) << scale;
    EXPECT_FLOAT_EQ (captionHeight (1.0f), 10.0f);
    EXPECT_FLOAT_EQ (captionHeight (1.75f), 10.0f);

    // Their colours against a module's ground (its header panel over the canvas): the dim
    // captions, the quiet ones (EMPTY, a control that cannot be turned), the counter idle
    // and lit.
    for (const int skin : { 0, 1 })
    {
        const SkinScope scope (skin);
        const auto raised = skinColour (PaletteRole::raisedBackground);
        const auto ground = skinColour (PaletteRole::windowBackground).brighter (0.06f)
                                .overlaidWith (raised.withAlpha ((juce::uint8) 0xdb));
        const juce::Colour captions[] = { readableColour (skinColour (PaletteRole::dimText), raised, 5.0f), quietColour(),
                                          skinColour (PaletteRole::dimText), skinColour (PaletteRole::coolAccent) };
        for (const auto colour : captions)
            EXPECT_GE (contrastRatio (colour, ground), 3.0f) << skin << " " << colour.toString();
    }
}

TEST (EditorPainter, EveryCaptionReadsAtThreeToOneInTheSmallestWindow)
{
    // In the application (TEMPO turns, beside its own clock) and in a plug-in (TEMPO
    // cannot turn: its caption is quiet); a thread with a sound and four EMPTY, no drop
    // yet (the counter idle); both faces of VAIVÉN; both skins; the smallest window.
    for (const auto wrapper : { juce::AudioProcessor::wrapperType_Standalone, juce::AudioProcessor::wrapperType_VST3 })
    {
        juce::AudioProcessor::setTypeOfNextNewPlugin (wrapper);
        OrvoVelunorProcessor processor;
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        editorkit::putNamedSound (processor, 1, "rain");

        testkit::openEditor (processor, [&] (juce::AudioProcessorEditor& editor)
        {
            constexpr float scale = 0.7f;
            editor.setSize (700, 605);
            const auto onScreen = [] (juce::Rectangle<int> r) { return (r.toFloat() * scale).getSmallestIntegerContainer(); };

            for (const bool pad : { false, true })
                for (const int skin : { 0, 1 })
                {
                    const SkinScope scope (skin);
                    testkit::setPlain (*processor.params[pid::vaivenPad], pad ? 1.0f : 0.0f);
                    timerOf (editor).timerCallback();
                    const auto image = editorkit::paintedImage (editor);

                    std::vector<std::pair<juce::String, juce::Rectangle<int>>> captions;
                    for (const auto& [target, control] : editorkit::targetsUnder (editor))
                    {
                        const auto b = control->getBounds();
                        if (! control->isVisible() || b.isEmpty())
                            continue;
                        if (auto* slider = dynamic_cast<juce::Slider*> (control);
                            slider != nullptr && slider->getSliderStyle() != juce::Slider::LinearHorizontal
                            && ! (pad && (target == pid::vaivenPadX || target == pid::vaivenPadY)))
                            captions.push_back ({ "under " + juce::String (target), { b.getX() - 18, b.getBottom(), b.getWidth() + 36, 15 } });
                        if (dynamic_cast<juce::ComboBox*> (control) != nullptr
                            && (target == pid::grid || target == pid::steps || target == pid::shape))
                            captions.push_back ({ "box " + juce::String (target), { b.getX(), b.getBottom() + 2, b.getWidth(), 11 } });
                    }
                    for (int slot = 0; slot < 5; ++slot)
                    {
                        const auto b = editorkit::controlOf<juce::Component> (editor, pid::threadLevel (slot))->getBounds();
                        captions.push_back ({ "name " + juce::String (slot), { b.getX() - 6, b.getBottom() + 12, b.getWidth() + 12, 10 } });
                    }
                    const auto mixer = canvas::mixerZone;
                    captions.push_back ({ "counter", { mixer.getX() + 14, mixer.getBottom() - 20, 200, 14 } });
                    if (! pad)
                    {
                        const auto ferry = editorkit::controlOf<juce::Component> (editor, pid::vaivenPos)->getBounds();
                        const auto shape = editorkit::controlOf<juce::Component> (editor, pid::vaivenTideShape)->getBounds();
                        captions.push_back ({ "vaiven", { ferry.getRight() + 16, shape.getY() + 6, 150, 12 } });
                    }
                    if (wrapper == juce::AudioProcessor::wrapperType_Standalone)
                    {
                        const auto tempo = editorkit::controlOf<juce::Component> (editor, pid::tempo)->getBounds();
                        captions.push_back ({ "clock", { tempo.getRight() + 8, tempo.getY() + 12, 120, 12 } });
                    }

                    // A knob without a caption (the pad's sliders) paints nothing there.
                    for (const auto& [what, area] : captions)
                        if (const auto contrast = editorkit::inkContrast (image, onScreen (area)))
                        {
                            EXPECT_GE (*contrast, 3.0f) << what << (pad ? " square" : " line") << " skin " << skin
                                                        << " wrapper " << (int) wrapper;
                        }
                }
        });
    }
}

TEST (EditorPainter, TheViewsQuietLinesReadAtThreeToOneAtEverySizeAndInBothSkins)
{
    // What the thread view and the MAP write in the quiet colour, in the mono face's small
    // letters: the thread view's bottom line, an empty thread's row (a fresh processor has
    // its sound on the first thread alone), the MAP's axis words and its bottom line. Each
    // against the view's own ground, in the smallest, the standard and a large window.
    struct Line
    {
        bool onMap;
        const char* what;
        std::function<juce::Rectangle<int> (int width, int height)> area;   // in the view
    };
    const Line lines[] {
        { false, "the thread view's bottom line", [] (int w, int h) { return juce::Rectangle<int> (12, h - 20, w - 24, 12); } },
        { false, "an empty thread's row", [] (int w, int h) { return ui::ThreadGeometry ((float) w, (float) h, false).nameStrip (4).toNearestInt(); } },
        { true, "DARK", [] (int w, int h) { const auto a = ui::mapArea (w, h).toNearestInt(); return juce::Rectangle<int> (18, a.getBottom() - 13, 60, 11); } },
        { true, "BRIGHT", [] (int w, int h) { const auto a = ui::mapArea (w, h).toNearestInt(); return juce::Rectangle<int> (a.getRight() - 64, a.getBottom() - 13, 60, 11); } },
        { true, "PUNCHY", [] (int, int) { return juce::Rectangle<int> (18, 34, 60, 11); } },
        { true, "the MAP's bottom line", [] (int w, int h) { return juce::Rectangle<int> (12, h - 19, w - 24, 12); } },
    };

    OrvoVelunorProcessor processor;
    testkit::openEditor (processor, [&] (juce::AudioProcessorEditor& editor)
    {
        auto* threads = editorkit::childOfType<ui::ThreadView> (editor);
        auto* map = editorkit::childOfType<ui::MapView> (editor);
        ASSERT_TRUE (threads != nullptr && map != nullptr);

        for (const bool onMap : { false, true })
            for (const int skin : { 0, 1 })
                for (const float scale : { 0.7f, 1.0f, 1.75f })
                {
                    const SkinScope scope (skin);
                    const auto size = editorSizeAt (scale);
                    editor.setSize (size.x, size.y);
                    // As the MAP tab shows it, without asking for a folder.
                    threads->setVisible (! onMap);
                    map->setVisible (onMap);
                    timerOf (editor).timerCallback();
                    const auto image = editorkit::paintedImage (editor);

                    for (const auto& line : lines)
                    {
                        if (line.onMap != onMap)
                            continue;
                        const auto view = onMap ? map->getBounds() : threads->getBounds();
                        const auto area = line.area (view.getWidth(), view.getHeight()) + view.getPosition();
                        const auto contrast = editorkit::inkContrast (image, (area.toFloat() * scale).getSmallestIntegerContainer());
                        ASSERT_TRUE (contrast.has_value()) << line.what;
                        EXPECT_GE (*contrast, 3.0f) << line.what << " skin " << skin << " at " << scale;
                    }
                }
    });
}

TEST (EditorPainter, EveryQuietTextReadsAtThreeToOneInTheSmallAndTheStandardWindow)
{
    // Every text drawn in one of the two quiet colours (the faded one, for what is empty
    // or off, and the dim one made readable), in the canvas and the views, in both skins,
    // in the smallest and the standard window: what its strongest ink reaches against its
    // own ground. A fresh processor has its sound on the first thread alone, so threads 2
    // to 5 are empty, and VAIVEN's route of two shores leaves tabs C to H off it.
    struct Text
    {
        const char* what;
        std::function<juce::Rectangle<int> (OrvoVelunorEditor&)> area;   // on the canvas
    };
    const auto inView = [] (juce::Component& view, juce::Rectangle<int> area) { return area + view.getPosition(); };
    const auto threads = [] (OrvoVelunorEditor& e) -> juce::Component& { return *editorkit::childOfType<ui::ThreadView> (e); };
    const auto map = [] (OrvoVelunorEditor& e) -> juce::Component& { return *editorkit::childOfType<ui::MapView> (e); };
    const auto strip = [] (OrvoVelunorEditor& e) -> juce::Component& { return *editorkit::childOfType<ui::VaivenStrip> (e); };
    const auto nameUnder = [] (OrvoVelunorEditor& e, int slot)
    {
        const auto b = editorkit::controlOf<juce::Component> (e, pid::threadLevel (slot))->getBounds();
        return juce::Rectangle<int> (b.getX() - 3, b.getBottom() + 12, b.getWidth() + 6, 10);
    };
    const Text texts[] {
        { "a sound's name under its fader", [=] (OrvoVelunorEditor& e) { return nameUnder (e, 0); } },
        { "EMPTY under a fader", [=] (OrvoVelunorEditor& e) { return nameUnder (e, 3); } },
        { "VAIVEN's caption", [] (OrvoVelunorEditor& e)
          {
              const auto ferry = editorkit::controlOf<juce::Component> (e, pid::vaivenPos)->getBounds();
              const auto shape = editorkit::controlOf<juce::Component> (e, pid::vaivenTideShape)->getBounds();
              return juce::Rectangle<int> (ferry.getRight() + 16, shape.getY() + 6, 150, 12);
          } },
        { "the thread view's source line", [=] (OrvoVelunorEditor& e)
          { auto& v = threads (e); return inView (v, { 12, 8, v.getWidth() - 100, 12 }); } },
        { "a thread with a sound", [=] (OrvoVelunorEditor& e)
          { auto& v = threads (e); return inView (v, ui::ThreadGeometry ((float) v.getWidth(), (float) v.getHeight(), false).nameStrip (0).toNearestInt()); } },
        { "an empty thread", [=] (OrvoVelunorEditor& e)
          { auto& v = threads (e); return inView (v, ui::ThreadGeometry ((float) v.getWidth(), (float) v.getHeight(), false).nameStrip (4).toNearestInt()); } },
        { "the thread view's bottom line", [=] (OrvoVelunorEditor& e)
          { auto& v = threads (e); return inView (v, { 12, v.getHeight() - 20, v.getWidth() - 24, 12 }); } },
        { "the MAP's title", [=] (OrvoVelunorEditor& e)
          { auto& v = map (e); return inView (v, { 12, 7, v.getWidth() - 16 - 284, 18 }); } },
        { "the MAP's INTO", [=] (OrvoVelunorEditor& e)
          { auto& v = map (e); return inView (v, { v.getWidth() - 16 - 258, 6, 32, 18 }); } },
        { "the MAP's axis words", [=] (OrvoVelunorEditor& e)
          { auto& v = map (e); const auto a = ui::mapArea (v.getWidth(), v.getHeight()).toNearestInt(); return inView (v, { 18, a.getBottom() - 13, 60, 11 }); } },
        { "the MAP's bottom line", [=] (OrvoVelunorEditor& e)
          { auto& v = map (e); return inView (v, { 12, v.getHeight() - 19, v.getWidth() - 24, 12 }); } },
        { "a shore's letter off the route", [=] (OrvoVelunorEditor& e)
          { auto& v = strip (e); const auto tab = ui::shoreTabBounds (2, (float) v.getWidth()).toNearestInt(); return inView (v, { tab.getX() + 2, 3, tab.getWidth() - 4, 12 }); } },
        { "an empty shore's name", [=] (OrvoVelunorEditor& e)
          { auto& v = strip (e); const auto tab = ui::shoreTabBounds (2, (float) v.getWidth()).toNearestInt(); return inView (v, { tab.getX() + 4, 16, tab.getWidth() - 8, 12 }); } },
    };

    OrvoVelunorProcessor processor;
    testkit::openEditor (processor, [&] (juce::AudioProcessorEditor& base)
    {
        auto& editor = editorkit::asEditor (base);
        for (const bool onMap : { false, true })
            for (const int skin : { 0, 1 })
                for (const float scale : { 0.7f, 1.0f })
                {
                    const SkinScope scope (skin);
                    const auto size = editorSizeAt (scale);
                    editor.setSize (size.x, size.y);
                    // As the MAP tab shows it, without asking for a folder.
                    threads (editor).setVisible (! onMap);
                    map (editor).setVisible (onMap);
                    timerOf (editor).timerCallback();
                    const auto image = editorkit::paintedImage (editor);

                    for (const auto& text : texts)
                    {
                        const bool ofTheMap = juce::String (text.what).contains ("MAP");
                        const bool ofTheThreads = juce::String (text.what).contains ("thread");
                        if ((ofTheMap && ! onMap) || (ofTheThreads && onMap))
                            continue;
                        const auto area = text.area (editor).toFloat() * scale;
                        const auto contrast = editorkit::inkContrast (image, area.getSmallestIntegerContainer());
                        ASSERT_TRUE (contrast.has_value()) << text.what;
                        EXPECT_GE (*contrast, 3.0f) << text.what << " skin " << skin << " at " << scale;
                    }
                }
    });
}
