// Names in right-to-left scripts (Hebrew, Arabic) in the lines that quote them: a
// thread's number, the fixed words before a name and the figures after it keep their
// places whatever the name's script, and the name reads in its own direction in its
// place, at both skins and every size. Regions of the paintings are compared, never
// glyph pixels.

#include "EditorPartsKit.h"
#include "EditorTestKit.h"
#include "ThreadViewTestKit.h"
#include "common/NamesInLines.h"
#include "editor/OrvoVelunorEditor.h"
#include "editor/SkinPadStyle.h"
#include "look/FittedText.h"
#include "look/Fonts.h"
#include "look/LookAndFeel.h"
#include "pad/PadPanel.h"
#include "processor/StepNames.h"
#include "views/HistoryPanel.h"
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

using editorkit::paintedArea;
using editorkit::paintedPart;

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
struct QuotedNamePlace
{
    int start = -1;
    int firstLetter = 0;
};

QuotedNamePlace namePlaceIn (const QuotingLine& line, float scale)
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

/** Row 0's name strip on the thread view, with a few units around it. */
const juce::Rectangle<int> firstNameStrip { 20, 48, 240, 20 };

/** A named sound for a thread. */
SamplePtr soundNamed (const juce::String& name)
{
    auto sound = testkit::makeSine (4800, 220.0);
    sound->name = name;
    return sound;
}
} // namespace

TEST (RightToLeftNames, AThreadsNumberAndMissingStayLeftOfItsName)
{
    Stage stage;
    stage.view.display.hasSource = true;
    const auto withSound = [&] (float scale) -> QuotingLine
    {
        return [&stage, scale] (const juce::String& name)
        {
            stage.view.threads[0] = soundNamed (name);
            stage.view.missingPaths[0] = {};
            stage.view.refresh();
            return paintedPart (stage.view, scale, firstNameStrip);
        };
    };
    // A missing file's name ends in its extension.
    const auto missing = [&] (float scale, const char* extension) -> QuotingLine
    {
        return [&stage, scale, extension] (const juce::String& name)
        {
            stage.view.threads[0] = nullptr;
            stage.view.missingPaths[0] = "/gone/" + name + extension;   // as the editor's tick hands it over
            stage.view.refresh();
            return paintedPart (stage.view, scale, firstNameStrip);
        };
    };

    expectEachNameInItsPlaceEverywhere ({
        { "a sound's name", withSound },
        { "a missing file's name", [&] (float scale) { return missing (scale, ".wav"); },
          [&] (float scale) { return missing (scale, ".aif"); } },
    });
}

TEST (RightToLeftNames, HistoryRowsKeepTheirWordsBeforeAName)
{
    // The step of a file loaded onto a thread, as the processor names it, in the NOW row.
    const ProductLook productLook;
    OrvoVelunorProcessor processor;
    testkit::TemporaryFolder folder ("orvo-rtl-history-");
    const auto row = [&] (float scale) -> QuotingLine
    {
        return [&, scale] (const juce::String& name)
        {
            const auto file = testkit::writeWav (folder.file.getChildFile (name + ".wav"), 48000.0, 1, 480,
                                                 [] (int, int i) { return (float) (i % 48) / 48.0f - 0.5f; });
            EXPECT_TRUE (processor.loadThread (file, 0)) << name;
            ui::HistoryPanel panel (processor.undoManager);
            return paintedArea (scale, { 0, 0, 296, 24 }, [&] (juce::Graphics& g) { panel.paintListBoxItem (0, g, 296, 24, false); });
        };
    };

    expectEachNameInItsPlaceEverywhere ({ { "the NOW row", row } });
}

TEST (RightToLeftNames, MenusKeepTheirWordsBeforeAName)
{
    // The LOAD menu's item for a thread and the thread menu's heading, as the editor
    // builds them, drawn by the product's look.
    OrvoVelunorProcessor processor;
    processor.setThread (0, nullptr);
    testkit::openEditor (processor, [&] (juce::AudioProcessorEditor& e)
    {
        auto& editor = editorkit::asEditor (e);
        auto& look = editor.getLookAndFeel();
        const auto textOf = [&] (const juce::PopupMenu& menu, bool header)
        {
            for (const auto& row : editorkit::menuRows (menu))
                if (row.header == header)
                    return row.text;
            return juce::String();
        };

        const auto loadItem = [&] (float scale) -> QuotingLine
        {
            return [&, scale] (const juce::String& name)
            {
                editorkit::putNamedSound (processor, 0, name);
                const auto text = textOf (editor.loadMenu (1), false);
                return paintedArea (scale, { 0, 0, 420, 24 }, [&] (juce::Graphics& g) {
                    look.drawPopupMenuItem (g, { 0, 0, 420, 24 }, false, true, false, false, false, text, {}, nullptr, nullptr);
                });
            };
        };
        const auto threadHeading = [&] (float scale) -> QuotingLine
        {
            return [&, scale] (const juce::String& name)
            {
                editorkit::putNamedSound (processor, 0, name);
                const auto text = textOf (editor.threadMenu (editor.threadMenuFacts (0)), true);
                return paintedArea (scale, { 0, 0, 420, 24 }, [&] (juce::Graphics& g) {
                    look.drawPopupMenuSectionHeader (g, { 0, 0, 420, 24 }, text);
                });
            };
        };

        expectEachNameInItsPlaceEverywhere ({ { "LOAD ONTO THREAD 1", loadItem }, { "THREAD 1 heading", threadHeading } });
    });
}

TEST (RightToLeftNames, TheMapTitleKeepsItsCountAfterTheFoldersName)
{
    OrvoVelunorProcessor processor;
    testkit::TemporaryFolder folder ("orvo-rtl-map-");
    const juce::Rectangle<int> titleRow (0, 0, ui::mapTopRowWidth (576) - 270, 30);

    // The title of a folder of that name holding a number of sounds, in a view that
    // copies the map anew.
    const auto title = [&] (float scale, int sounds) -> QuotingLine
    {
        return [&, scale, sounds] (const juce::String& name)
        {
            const auto dir = folder.file.getChildFile (name);
            dir.createDirectory();
            processor.map.setFolder (dir);
            EXPECT_TRUE (testkit::eventually ([&] { return processor.map.ready.load(); }));
            {
                using Entry = std::decay_t<decltype (processor.map.entries)>::value_type;
                const juce::ScopedLock lock (processor.map.listLock);
                const Entry sound { dir.getChildFile ("a.wav").getFullPathName(), 0, 0, 1.0f, 0.5f, 0.5f };
                processor.map.entries.assign ((size_t) sounds, sound);
            }
            ui::MapView view (processor);
            view.setSize (576, 262);
            view.timerCallback();
            return paintedPart (view, scale, titleRow);
        };
    };

    atEverySkinAndSize ([&] (float scale)
    {
        expectEachNameInItsPlace (title (scale, 12), scale);

        // The count follows the whole name: where 12 and 13 sounds differ lies past the
        // name's first place.
        const auto place = namePlaceIn (title (scale, 12), scale);
        for (const auto& quoted : quotedNames)
        {
            SCOPED_TRACE (quoted.what);
            const auto twelve = title (scale, 12) (quoted.name), thirteen = title (scale, 13) (quoted.name);
            const int count = firstClearDifference (twelve, thirteen);
            EXPECT_GT (count, place.start + place.firstLetter) << "the count stands before the name";
        }
    });
}

TEST (RightToLeftNames, ThePadsHintKeepsItsKeysAfterTheTemplatesName)
{
    // The pad's hint line begins with its template's name: a right-to-left name must not
    // turn the line around, its keys first and the name cut at the far end.
    OrvoVelunorProcessor processor;
    const auto hint = [&] (float scale) -> QuotingLine
    {
        auto panel = std::make_shared<orvo::pad::Panel> (*processor.padEngine, orvo::velunor::skinPadStyle(), nullptr, nullptr);
        panel->setSize (700, 300);
        return [&processor, panel, scale] (const juce::String& name)
        {
            auto chosen = processor.padEngine->factoryTemplates[0];
            chosen.name = name;
            processor.padEngine->applyTemplate (chosen, false);
            panel->timerCallback();
            return paintedPart (*panel, scale, { 60, 12, 560, 24 });
        };
    };

    expectEachNameInItsPlaceEverywhere ({ { "the pad's hint", hint } });
}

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
            strip.refresh();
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

TEST (RightToLeftNames, LinesThatQuoteANameSetItApart)
{
    // A name that may run right to left goes into a line between FIRST STRONG ISOLATE and
    // POP DIRECTIONAL ISOLATE, wherever the line is made; any other name as it is, so
    // that its line is the same text as before.
    const auto apart = [] (const juce::String& name)
    {
        return juce::String::charToString ((juce::juce_wchar) 0x2068) + name + juce::String::charToString ((juce::juce_wchar) 0x2069);
    };
    for (const auto& quoted : quotedNames)
        EXPECT_EQ (orvo::nameInLine (quoted.name), quoted.rightToLeft ? apart (quoted.name) : quoted.name) << quoted.what;
    // Latin, Cyrillic, and Arabic-Indic digits alone, which read left to right.
    const juce::String others[] = { {}, "Lisboa Rain", juce::String::fromUTF8 ("\xd0\x9c\xd0\xbe\xd1\x81\xd0\xba\xd0\xb2\xd0\xb0"),
                                    juce::String::fromUTF8 ("\xd9\xa1\xd9\xa2") };
    for (const auto& other : others)
        EXPECT_EQ (orvo::nameInLine (other), other) << other;

    // A name holding a direction control of its own is set apart too: an override it
    // leaves open would turn the rest of the line around.
    const auto overriding = juce::String ("RAIN") + juce::String::charToString ((juce::juce_wchar) 0x202e);
    EXPECT_EQ (orvo::nameInLine (overriding), apart (overriding));

    // Whatever direction controls a name holds (a file's name may hold any), none reaches
    // past it: the words before and after it read as they do around a name that reads
    // alone. An isolate it leaves open would take the closing mark meant for the one
    // around the name, one it closes without opening would close that one early.
    const auto mark = [] (juce::juce_wchar c) { return juce::String::charToString (c); };
    const juce::String closed = mark (0x2067) + geshem + mark (0x2069);
    const struct { const char* what; juce::String name; } controlled[] = {
        { "an override left open", overriding },
        { "an embedding left open", shalom + mark (0x202b) + " RAIN 2" },
        { "a left-to-right isolate left open", shalom + mark (0x2066) + " RAIN 2" },
        { "a right-to-left isolate left open", shalom + " " + mark (0x2067) + "RAIN" },
        { "a first-strong isolate left open", shalom + mark (0x2068) + " 7" },
        { "isolates left open inside one that closes", mark (0x2066) + shalom + mark (0x2067) + mark (0x2068) + "RAIN" + mark (0x2069) },
        { "an isolate closed that was never opened", shalom + mark (0x2069) + " " + geshem },
        { "two closed first, then one opened", mark (0x2069) + mark (0x2069) + matar + mark (0x2066) + " 3" },
        { "isolates that close", shalom + " " + closed + " " + closed },
    };
    const juce::String before ("MAP  "), after ("   12 SOUNDS");
    for (const auto& name : controlled)
    {
        SCOPED_TRACE (name.what);
        const auto inLine = orvo::nameInLine (name.name);
        EXPECT_TRUE (inLine.startsWith (mark (0x2068)) && inLine.endsWith (mark (0x2069))) << "not set apart";
        EXPECT_EQ (orvo::inSeenOrder (before + inLine + after), before + orvo::inSeenOrder (inLine) + after);
    }

    testkit::TemporaryFolder folder ("orvo-rtl-lines-");
    for (const auto& quoted : quotedNames)
    {
        SCOPED_TRACE (quoted.what);
        const auto name = quoted.name;
        const auto inLine = orvo::nameInLine (name);
        const auto upper = orvo::nameInLine (name.toUpperCase());
        const auto file = testkit::writeWav (folder.file.getChildFile (name + ".wav"), 48000.0, 1, 480,
                                             [] (int, int i) { return (float) (i % 48) / 48.0f - 0.5f; });

        // A file dropped on a thread: its undo step and its message.
        {
            Stage stage;
            stage.view.fillThreads ({ file }, 1);
            ASSERT_TRUE (settle (stage.view));
            EXPECT_EQ (stage.newestStep(), "THREAD 2  " + inLine);
            ASSERT_FALSE (stage.messages.isEmpty());
            EXPECT_EQ (stage.messages[0], "THREAD 2  |  " + upper + "  |  UNDO BRINGS BACK WHAT WAS THERE");
        }

        // The processor's own load, the menus and a missing file.
        OrvoVelunorProcessor processor;
        ASSERT_TRUE (processor.loadThread (file, 3));
        EXPECT_EQ (stepDisplayName (processor.undoManager.getUndoDescription()), "THREAD 4  " + inLine);

        testkit::openEditor (processor, [&] (juce::AudioProcessorEditor& e)
        {
            auto& editor = editorkit::asEditor (e);
            const auto rows = editorkit::menuRows (editor.loadMenu (0));
            EXPECT_TRUE (std::any_of (rows.begin(), rows.end(), [&] (const auto& row) {
                return row.text == "LOAD ONTO THREAD 4   (" + upper + ")";
            }));

            processor.missingPaths[2] = "/gone/" + name + ".wav";
            const auto thread = editorkit::menuRows (editor.threadMenu (editor.threadMenuFacts (3)));
            ASSERT_FALSE (thread.empty());
            EXPECT_EQ (thread.front().text, "THREAD 4  " + upper);
            const auto missing = editorkit::menuRows (editor.threadMenu (editor.threadMenuFacts (2)));
            EXPECT_TRUE (std::any_of (missing.begin(), missing.end(), [&] (const auto& row) {
                return row.text == "FIND " + orvo::nameInLine ((name + ".wav").toUpperCase()) + " AGAIN...";
            }));
        });

        // A shore taken from the knobs under the name: its menu item, undo step, message and tip.
        processor.presetName = name;
        ui::VaivenStrip strip (processor);
        strip.setSize (312, 52);
        juce::StringArray said;
        strip.onMessage = [&said] (const juce::String& text) { said.add (text); };
        EXPECT_EQ (editorkit::menuRows (strip.shoreMenu (1, {}))[1].text, "THE KNOBS NOW  (" + upper + ")");
        strip.shoreMenuResult (1, 1, {});
        EXPECT_EQ (stepDisplayName (processor.undoManager.getUndoDescription()), "SHORE B  " + inLine + " (THE KNOBS)");
        ASSERT_FALSE (said.isEmpty());
        EXPECT_EQ (said[said.size() - 1], "SHORE B  |  " + upper + "  |  UNDO TAKES IT BACK");
        EXPECT_EQ (strip.tooltipAt (ui::shoreTabBounds (1, 312.0f).getCentre()), "SHORE B  |  " + upper);
    }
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

namespace
{
/** A right-to-left name of many words, too long for any place, with its first or its
    last word changed. */
struct LongName
{
    juce::String name, firstChanged, lastChanged;
};

LongName longRightToLeftName()
{
    juce::String middle;
    for (int i = 0; i < 40; ++i)
        middle += " " + (i % 2 == 0 ? geshem : seara);
    return { shalom + middle + " " + matar, seara + middle + " " + matar, shalom + middle + " " + thalj };
}
} // namespace

TEST (RightToLeftNames, ANameTooLongForItsPlaceKeepsItsFirstWords)
{
    // Cut at its own end: its first word is shown, its last is not, wherever it stands
    // (after a thread's number, alone in a corner row or beside a MAP dot, in HISTORY).
    OrvoVelunorProcessor processor;
    Stage stage;
    stage.view.display.hasSource = true;
    ui::VaivenStrip strip (processor);
    strip.setSize (312, 132);
    testkit::setPlain (*processor.params[pid::vaivenOn], 1.0f);
    testkit::setPlain (*processor.params[pid::vaivenPad], 1.0f);
    const juce::Point<float> dot (0.25f, 0.5f);
    const auto onScreen = ui::mapToScreen (dot, ui::mapArea (576, 262)).toInt();

    const struct { const char* what; std::function<QuotingLine (float scale)> line; } places[] = {
        { "a thread's sound", [&] (float scale) -> QuotingLine {
              return [&stage, scale] (const juce::String& name) {
                  stage.view.threads[0] = soundNamed (name);
                  stage.view.refresh();
                  return paintedPart (stage.view, scale, firstNameStrip);
              };
          } },
        { "a shore in the corner list", [&] (float scale) -> QuotingLine {
              return [&, scale] (const juce::String& name) {
                  OrvoVelunorProcessor::Shore shore;
                  shore.name = name;
                  processor.shores[1] = shore;
                  strip.refresh();
                  return paintedPart (strip, scale, ui::cornerRowBounds (1, 312.0f).toNearestInt());
              };
          } },
        { "a MAP sound", [&] (float scale) -> QuotingLine {
              return [&, scale] (const juce::String& name) {
                  return paintedPart (*editorkit::mapShowingName (processor, name, dot), scale, { onScreen.x + 6, onScreen.y - 10, 214, 20 });
              };
          } },
        { "a step in HISTORY", [&] (float scale) -> QuotingLine {
              return [&, scale] (const juce::String& name) {
                  processor.swapThread (1, testkit::makeSound (480), "THREAD 2  " + orvo::nameInLine (name));
                  ui::HistoryPanel panel (processor.undoManager);
                  return paintedArea (scale, { 0, 0, 296, 24 }, [&] (juce::Graphics& g) { panel.paintListBoxItem (0, g, 296, 24, false); });
              };
          } },
    };

    const auto names = longRightToLeftName();
    atEverySkinAndSize ([&] (float scale)
    {
        for (const auto& place : places)
        {
            SCOPED_TRACE (place.what);
            const auto line = place.line (scale);
            const auto shown = line (names.name);
            const auto width = shown.getWidth();
            EXPECT_TRUE (clearlyDifferIn (shown, line (names.firstChanged), 0, width)) << "its first word is not shown";
            EXPECT_FALSE (clearlyDifferIn (shown, line (names.lastChanged), 0, width)) << "its last word is shown";
        }
    });
}

TEST (RightToLeftNames, AShoreTabShowsAMixedNameFromItsFirstWordInItsOrder)
{
    // A name that reads right to left with a number and Latin words in it, too long for
    // its tab: as much of it as the tab holds, from its first word, each part where the
    // name puts it (from the right: the first word, the number, the Latin words).
    OrvoVelunorProcessor processor;
    testkit::setPlain (*processor.params[pid::vaivenOn], 1.0f);
    const auto erev = juce::String::fromUTF8 ("\xd7\xa2\xd7\xa8\xd7\x91");
    const auto layla = juce::String::fromUTF8 ("\xd7\x9c\xd7\x99\xd7\x9c\xd7\x94");
    const juce::String words (" Night rain falls all night long");

    /** The columns in which two pictures clearly differ, first to last; empty for none. */
    const auto differing = [] (const juce::Image& a, const juce::Image& b)
    {
        juce::Range<int> columns;
        for (int x = 0; x < std::min (a.getWidth(), b.getWidth()); ++x)
            if (clearlyDifferIn (a, b, x, x + 1))
                columns = columns.isEmpty() ? juce::Range<int> (x, x + 1) : columns.getUnionWith ({ x, x + 1 });
        return columns;
    };

    for (const float stripWidth : { 312.0f, 624.0f })
    {
        ui::VaivenStrip strip (processor);
        strip.setSize ((int) stripWidth, 52);
        atEverySkinAndSize ([&] (float scale)
        {
            SCOPED_TRACE (juce::String ("a strip ") + juce::String (stripWidth));
            const auto tab = [&] (const juce::String& name)
            {
                OrvoVelunorProcessor::Shore shore;
                shore.name = name;
                processor.shores[1] = shore;
                strip.refresh();
                return paintedPart (strip, scale, ui::shoreTabBounds (1, stripWidth).toNearestInt());
            };

            const auto shown = tab (erev + " 7" + words);
            const auto firstWord = differing (shown, tab (layla + " 7" + words));
            ASSERT_FALSE (firstWord.isEmpty()) << "the first word is not shown";
            EXPECT_TRUE (differing (shown, tab (erev + " 7" + words + " and wet")).isEmpty()) << "its end is shown";

            if (stripWidth > 400.0f)
            {
                // The tab's face gives every digit and Latin letter one width: a changed
                // one changes its own place alone.
                const auto number = differing (shown, tab (erev + " 8" + words));
                const auto latin = differing (shown, tab (erev + " 7 M" + words.substring (2)));
                ASSERT_FALSE (number.isEmpty() || latin.isEmpty()) << "the number or the Latin word is not shown";
                EXPECT_LE (latin.getEnd(), number.getStart());
                EXPECT_LT (number.getEnd(), firstWord.getEnd());
            }
        });
    }
}
