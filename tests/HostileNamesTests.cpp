// Names from places their user does not write: a song or preset someone sends, a file's
// name, a pad template. Whatever a name holds, every place that shows it draws it on its
// one line without reading past anything, and the song gives it back whole when saved.
// The sanitizer build (scripts/asan.sh) runs these to catch a read out of bounds.

#include "EditorPartsKit.h"
#include "EditorTestKit.h"
#include "MessageLoop.h"
#include "NamesKit.h"
#include "common/NamesInLines.h"
#include "editor/OrvoVelunorEditor.h"
#include "editor/SkinPadStyle.h"
#include "look/FittedFields.h"
#include "look/LookAndFeel.h"
#include "pad/PadPanel.h"
#include "views/HistoryPanel.h"
#include "views/MapGeometry.h"
#include "views/ThreadView.h"
#include "views/VaivenGeometry.h"
#include "views/VaivenStrip.h"

namespace
{
using namespace orvo::velunor;

juce::String codePoints (std::initializer_list<juce::juce_wchar> letters)
{
    juce::String text;
    for (const auto c : letters)
        text += juce::String::charToString (c);
    return text;
}

juce::String timesOver (const juce::String& piece, int times)
{
    juce::String text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

/** A letter carrying `count` marks of many scripts, with joiners among them. */
juce::String markStack (juce::juce_wchar letter, int count)
{
    const juce::juce_wchar marks[] = { 0x05b0, 0x05b4, 0x0591, 0x05a0, 0x064b, 0x0650, 0x0300, 0x0301, 0x036f,
                                       0x20d0, 0x20f0, 0x0e31, 0x093f, 0x200d, 0x034f };
    std::vector<juce::juce_wchar> text { letter };
    for (int i = 0; i < count; ++i)
        text.push_back (marks[(size_t) i % std::size (marks)]);
    text.push_back (0);
    return juce::String (juce::CharPointer_UTF32 (text.data()));
}

const auto hebrewEvening = juce::String::fromUTF8 ("\xd7\xa2\xd7\xa8\xd7\x91");
const auto hebrewRain = juce::String::fromUTF8 ("\xd7\x92\xd7\xa9\xd7\x9d");

struct HostileName
{
    const char* what;
    juce::String name;
};

/** Names of every kind that has broken a layout: marks with nothing or a blank to sit on
    (the line breaker may break before such a mark, inside the blank's cluster), stacks
    of hundreds, joiners alone, direction controls that never close or close what was
    never opened, control characters, code points no face has, and long ones. */
std::vector<HostileName> hostileNames()
{
    std::vector<HostileName> names {
        { "as reported: words, a number, a lone tilde, breaks, and a stack of 460 marks",
          hebrewEvening + " " + hebrewRain + " 7 N " + codePoints ({ 0x0303, 0x0b, 0x0b, 0x0c }) + markStack ('a', 460) },
        { "a blank and a combining mark at the end", "RAIN " + codePoints ({ 0x0303 }) },
        { "a zero width space and a joiner at the end", "RAIN" + codePoints ({ 0x200b, 0x200d }) },
        { "a tab and a grapheme joiner", "RAIN" + codePoints ({ 0x09, 0x034f }) },
        { "a hyphen and a grapheme joiner", "RAIN-" + codePoints ({ 0x034f }) },
        { "a blank and a variation selector", hebrewEvening + codePoints ({ 0x20, 0xfe0f }) },
        { "skin tones alone", codePoints ({ 0x1f3fb, 0x1f3fb, 0x20, 0x1f3fc }) },
        { "lone marks", codePoints ({ 0x0301, 0x05b0, 0x0650, 0x20e3 }) },
        { "a mark stack of six hundred", markStack (0x05d0, 600) },
        { "joiners alone", codePoints ({ 0x200d, 0x200c, 0x034f, 0x2060, 0x200b }) },
        { "embeddings and overrides left open", hebrewEvening + codePoints ({ 0x202a, 0x202b, 0x202c, 0x202d, 0x202e }) + "RAIN" },
        { "isolates closed first, opened last", codePoints ({ 0x2069, 0x2069 }) + hebrewRain + codePoints ({ 0x2066, 0x2067, 0x2068 }) + "7" },
        { "overrides nested past the deepest level", timesOver (codePoints ({ 0x202e }), 200) + hebrewEvening },
        { "every control character", codePoints ({ 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0a, 0x0b, 0x0c, 0x0d,
                                                   0x0e, 0x0f, 0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1a,
                                                   0x1b, 0x1c, 0x1d, 0x1e, 0x1f, 0x7f, 0x85 }) + "RAIN" },
        { "line and paragraph separators", hebrewEvening + codePoints ({ 0x2028 }) + "RAIN" + codePoints ({ 0x2029 }) + hebrewRain },
        { "private use and unassigned code points", codePoints ({ 0xe000, 0xf8ff, 0xf0000, 0x10fffd, 0x0378, 0xfffe, 0xffff, 0x10ffff }) },
        { "blanks alone", "   " },
        { "nothing", {} },
        { "a mixed name", hebrewEvening + " 7 Night" },
        { "twenty thousand letters of every kind above",
          timesOver (hebrewEvening + " RAIN " + codePoints ({ 0x0303, 0x0a, 0x202e, 0x2067 }) + markStack (0x0627, 12) + codePoints ({ 0x4e00, 0x1f3fb }), 700) },
    };
    return names;
}

/** A component painted whole, at a scale, as a window would. */
void paintWhole (juce::Component& component, float scale = 1.0f)
{
    juce::Image image (juce::Image::ARGB, std::max (1, juce::roundToInt ((float) component.getWidth() * scale)),
                       std::max (1, juce::roundToInt ((float) component.getHeight() * scale)), true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    component.paintEntireComponent (g, true);
}

/** Every row of a menu, drawn and measured by the look as an open menu draws it. */
void drawMenu (juce::LookAndFeel& look, const juce::PopupMenu& menu)
{
    juce::Image image (juce::Image::ARGB, 420, 24, true);
    juce::Graphics g (image);
    for (const auto& row : editorkit::menuRows (menu))
    {
        int width = 0, height = 0;
        look.getIdealPopupMenuItemSize (row.text, false, 0, width, height);
        if (row.header)
            look.drawPopupMenuSectionHeader (g, { 0, 0, 420, 24 }, row.text);
        else
            look.drawPopupMenuItem (g, { 0, 0, 420, 24 }, false, true, true, false, false, row.text, {}, nullptr, nullptr);
    }
}

void drawTip (juce::LookAndFeel& look, const juce::String& tip)
{
    const auto bounds = look.getTooltipBounds (tip, { 100, 100 }, { 0, 0, 1000, 864 });
    juce::Image image (juce::Image::ARGB, std::max (1, bounds.getWidth()), std::max (1, bounds.getHeight()), true);
    juce::Graphics g (image);
    look.drawTooltip (g, tip, bounds.getWidth(), bounds.getHeight());
}

/** A field painted, its letters fitted after the paint, and painted again. */
void paintAndFit (juce::TextEditor& field)
{
    paintWhole (field);
    ASSERT_TRUE (testkit::pumpPosted());
    paintWhole (field);
}

/** `name` pasted into the fields the framework's dialogs make: the pad's naming dialog's,
    and the save dialog's as the editor opens it on `initialFile`. Answers the save dialog
    with the file its field names then, when that is a file of its folder, and draws the
    preset menu that lists it. */
void pasteIntoFields (OrvoVelunorEditor& editor, const juce::String& name, const juce::File& initialFile)
{
    juce::AlertWindow dialog ("SAVE THE PAD", "A name for this pad template", juce::MessageBoxIconType::NoIcon);
    dialog.addTextEditor ("name", "MY PAD");
    juce::FileBrowserComponent browser (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles,
                                        initialFile, nullptr, nullptr);
    browser.setSize (600, 400);
    auto* fileName = editorkit::childOfType<juce::TextEditor> (browser);
    ASSERT_NE (fileName, nullptr);

    for (auto* field : { dialog.getTextEditor ("name"), fileName })
    {
        paintAndFit (*field);
        field->selectAll();
        field->insertTextAtCaret (name);
        paintAndFit (*field);
    }
    const auto chosen = browser.getSelectedFile (0);
    if (chosen.getParentDirectory() == initialFile.getParentDirectory() && chosen != initialFile.getParentDirectory())
    {
        editor.saveChosenPreset (chosen);
        const auto mine = initialFile.getParentDirectory().findChildFiles (juce::File::findFiles, false);
        drawMenu (editor.getLookAndFeel(), editor.presetMenu (mine));
    }
}

/** A MAP whose folder is named `name` (when a folder can be) and holds one sound of that
    name under the pointer, painted. */
void paintMapNaming (OrvoVelunorProcessor& processor, const juce::String& name, const testkit::TemporaryFolder& folder)
{
    const auto fileName = juce::File::createLegalFileName (name.removeCharacters ("/"));
    if (fileName.isNotEmpty() && fileName.getNumBytesAsUTF8() < 200)
    {
        const auto dir = folder.file.getChildFile (fileName);
        if (dir.createDirectory().wasOk() && dir.isDirectory())
        {
            processor.map.setFolder (dir);
            ASSERT_TRUE (testkit::eventually ([&] { return processor.map.ready.load(); }));
        }
    }
    paintWhole (*editorkit::mapShowingName (processor, name, { 0.25f, 0.5f }));
    paintWhole (*editorkit::mapShowingName (processor, name, { 0.75f, 0.5f }));
}
} // namespace

TEST (HostileNames, EveryPlaceDrawsAnyNameAndTheSongKeepsItWhole)
{
    testkit::TemporaryFolder folder ("orvo-hostile-");
    for (const auto& hostile : hostileNames())
    {
        SCOPED_TRACE (hostile.what);
        const auto& name = hostile.name;

        // A song naming everything so: the preset, every shore, every thread's file (not
        // found), the pad's template.
        const auto song = nameskit::stateNaming (name);
        OrvoVelunorProcessor processor;
        processor.setStateInformation (song.getData(), (int) song.getSize());
        ASSERT_EQ (processor.presetName, name);
        testkit::setPlain (*processor.params[pid::vaivenOn], 1.0f);

        // A sound of that name on the first thread, its undo step named after it.
        auto sound = testkit::makeSound (4800);
        sound->name = name;
        processor.swapThread (0, sound, "THREAD 1  " + orvo::nameInLine (name));

        juce::MemoryBlock saved;
        testkit::openEditor (processor, [&] (juce::AudioProcessorEditor& e)
        {
            auto& editor = editorkit::asEditor (e);
            auto& look = editor.getLookAndFeel();
            auto& timer = editorkit::timerOf (editor);

            // The window as it opens, at two sizes: the VAIVEN strip's tabs, the thread
            // rows and their MISSING lines, the names under the faders, the preset's key.
            timer.timerCallback();
            paintWhole (editor);
            paintWhole (editor, 1.75f);

            // The strip's square with its corner list, a message quoting the name, the pad
            // with its template's line, the MAP in the thread view's place.
            testkit::setPlain (*processor.params[pid::vaivenPad], 1.0f);
            timer.timerCallback();
            editor.showMessage ("SHORE B  |  " + orvo::nameInLine (name).toUpperCase());
            paintWhole (editor);
            editor.toggleOrvoPad();
            timer.timerCallback();
            paintWhole (editor);
            editor.toggleOrvoPad();
            editor.showMap (true);
            timer.timerCallback();
            paintWhole (editor);
            editor.showMap (false);

            // Menus and their headings, tips, HISTORY's rows.
            auto* strip = editorkit::childOfType<ui::VaivenStrip> (editor);
            ASSERT_NE (strip, nullptr);
            drawMenu (look, editor.loadMenu (0));
            for (int thread = 0; thread < 5; ++thread)
                drawMenu (look, editor.threadMenu (editor.threadMenuFacts (thread)));
            drawMenu (look, strip->shoreMenu (1, {}));
            orvo::pad::Panel padPanel (*processor.padEngine, skinPadStyle(), nullptr, nullptr);
            auto yours = processor.padEngine->factoryTemplates[0];
            yours.name = name;
            drawMenu (look, padPanel.templatesMenu ({ yours }));
            drawTip (look, strip->tooltipAt (ui::shoreTabBounds (1, (float) strip->getWidth()).getCentre()));
            for (int slot = 0; slot < 5; ++slot)
                if (auto* tip = dynamic_cast<juce::TooltipClient*> (editorkit::controlOf<juce::Component> (editor, pid::threadLevel (slot))))
                    drawTip (look, tip->getTooltip());

            ui::HistoryPanel history (processor.undoManager);
            history.setSize (296, 240);
            history.timerCallback();
            paintWhole (history);

            // Saving a preset: the save dialog opens on the name, and takes it pasted. The
            // preset takes the name its file was given.
            processor.getStateInformation (saved);
            juce::File initialFile;
            editor.chooseFiles = [&initialFile] (const ChooserRequest& request, std::function<void (const juce::Array<juce::File>&)>)
            {
                initialFile = request.folder;
            };
            editorkit::click (*editorkit::buttonWithText (editor, "SAVE"), editor);
            ASSERT_TRUE (testkit::pumpPosted());
            pasteIntoFields (editor, name, initialFile);
            paintWhole (editor);
        });
        paintMapNaming (processor, name, folder);

        // Saved, the song gives every name back whole.
        OrvoVelunorProcessor again;
        again.setStateInformation (saved.getData(), (int) saved.getSize());
        EXPECT_EQ (again.presetName, name);
        for (size_t shore = 1; shore < again.shores.size(); ++shore)
            EXPECT_TRUE (again.shores[shore].has_value() && again.shores[shore]->name == name) << shore;
        for (int slot = 1; slot < 5; ++slot)
            EXPECT_EQ (again.missingPaths[slot], "/gone/" + name + ".wav") << slot;
        EXPECT_EQ (again.padEngine->currentTemplateName(), name);
    }
}

TEST (HostileNames, ASongWhoseNamesAreNotUtf8IsRefusedWholeAndTheWindowShowsWhatWasThere)
{
    // A song naming everything with a mark, the mark's bytes then replaced by bytes that
    // are not UTF-8, framed as the product frames a state.
    const auto marked = nameskit::stateNaming ("NAME_HERE");
    const std::string text (static_cast<const char*> (marked.getData()) + 8, marked.getSize() - 9);
    const auto before = nameskit::stateNaming (hebrewEvening + " 7 Night");

    for (const auto& c : testkit::malformedUtf8())
    {
        SCOPED_TRACE (c.what);
        auto damaged = text;
        for (size_t at = damaged.find ("NAME_HERE"); at != std::string::npos; at = damaged.find ("NAME_HERE"))
            damaged.replace (at, 9, c.bytes);
        const auto block = testkit::stateBlockOfBytes (damaged);

        OrvoVelunorProcessor processor;
        processor.setStateInformation (before.getData(), (int) before.getSize());
        processor.setStateInformation (block.getData(), (int) block.getSize());
        EXPECT_EQ (processor.presetName, hebrewEvening + " 7 Night");
        testkit::openEditor (processor, [&] (juce::AudioProcessorEditor& editor)
        {
            editorkit::timerOf (editor).timerCallback();
            paintWhole (editor);
        });
    }
}

TEST (HostileNames, BreaksTabsAndControlsInANameShowAsBlanksOnItsLine)
{
    // Each character that ends a line or moves along it, in a Latin name and in a
    // right-to-left one, against the same name with blanks in its place: alike wherever
    // the name is shown, and the name itself kept as it is.
    const struct { const char* what; juce::String within, blanks; } breaks[] = {
        { "a line feed", "\n", " " },           { "a carriage return", "\r", " " },
        { "both", "\r\n", "  " },               { "a tab", "\t", " " },
        { "a vertical tab", codePoints ({ 0x0b }), " " }, { "a form feed", codePoints ({ 0x0c }), " " },
        { "a next line", codePoints ({ 0x85 }), " " },    { "a line separator", codePoints ({ 0x2028 }), " " },
        { "a paragraph separator", codePoints ({ 0x2029 }), " " },
        { "other controls", codePoints ({ 0x01, 0x1f, 0x7f }), "   " },
    };
    const juce::String firsts[] = { "RAIN", hebrewEvening }, seconds[] = { "SNOW", hebrewRain };

    OrvoVelunorProcessor processor;
    testkit::setPlain (*processor.params[pid::vaivenOn], 1.0f);
    ui::ThreadView threads (processor);
    threads.setSize (576, 262);
    threads.display.hasSource = true;
    ui::VaivenStrip strip (processor);
    strip.setSize (312, 132);

    /** A place that shows a name, painted with the name. */
    using Place = std::function<juce::Image (const juce::String&)>;
    const std::pair<const char*, Place> places[] = {
        { "a thread's sound", [&] (const juce::String& name) {
              threads.threads[0] = [&] { auto s = testkit::makeSound (4800); s->name = name; return s; }();
              threads.missingPaths[0] = {};
              threads.refresh();
              return editorkit::paintedPart (threads, 1.0f, { 20, 48, 300, 20 });
          } },
        { "a thread's missing file", [&] (const juce::String& name) {
              threads.threads[0] = nullptr;
              threads.missingPaths[0] = "/gone/" + name + ".wav";
              threads.refresh();
              return editorkit::paintedPart (threads, 1.0f, { 20, 48, 300, 20 });
          } },
        { "a shore's tab and its row in the corner list", [&] (const juce::String& name) {
              OrvoVelunorProcessor::Shore shore;
              shore.name = name;
              processor.shores[1] = shore;
              testkit::setPlain (*processor.params[pid::vaivenPad], 0.0f);
              strip.refresh();
              auto tab = editorkit::paintedPart (strip, 1.0f, ui::shoreTabBounds (1, 312.0f).toNearestInt());
              testkit::setPlain (*processor.params[pid::vaivenPad], 1.0f);
              strip.refresh();
              auto row = editorkit::paintedPart (strip, 1.0f, ui::cornerRowBounds (1, 312.0f).toNearestInt());
              juce::Image both (juce::Image::ARGB, tab.getWidth() + row.getWidth(), std::max (tab.getHeight(), row.getHeight()), true);
              juce::Graphics g (both);
              g.drawImageAt (tab, 0, 0);
              g.drawImageAt (row, tab.getWidth(), 0);
              return both;
          } },
        { "a MAP sound", [&] (const juce::String& name) {
              return editorkit::paintedImage (*editorkit::mapShowingName (processor, name, { 0.25f, 0.5f }));
          } },
        { "a step in HISTORY", [&] (const juce::String& name) {
              processor.swapThread (1, testkit::makeSound (480), "THREAD 2  " + orvo::nameInLine (name));
              ui::HistoryPanel history (processor.undoManager);
              juce::Image image (juce::Image::ARGB, 296, 24, true);
              juce::Graphics g (image);
              history.paintListBoxItem (0, g, 296, 24, false);
              return image;
          } },
    };

    for (const auto& [where, paint] : places)
    {
        // The place shows the name: another second word shows.
        ASSERT_FALSE (editorkit::samePixels (paint ("RAIN SNOW"), paint ("RAIN HAIL"))) << where;
        for (const auto& b : breaks)
            for (int script = 0; script < 2; ++script)
            {
                SCOPED_TRACE (juce::String (where) + ", " + b.what + (script == 0 ? ", Latin" : ", right to left"));
                const auto name = firsts[script] + b.within + seconds[script];
                EXPECT_TRUE (editorkit::samePixels (paint (name), paint (firsts[script] + b.blanks + seconds[script])));
            }
    }

    // The names themselves are kept as they are.
    OrvoVelunorProcessor::Shore shore;
    shore.name = "RAIN\nSNOW";
    processor.shores[1] = shore;
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    OrvoVelunorProcessor again;
    again.setStateInformation (saved.getData(), (int) saved.getSize());
    ASSERT_TRUE (again.shores[1].has_value());
    EXPECT_EQ (again.shores[1]->name, "RAIN\nSNOW");
}

TEST (HostileNames, AFieldTakesAsManyLettersOfAPasteAsAFileNameOrAPathTakes)
{
    // A field of a framework's dialog, in the product's look: a name of twenty thousand
    // letters pasted in leaves its first letters, fitted; a letter typed past them is left
    // out, and goes in once there is room. A file chooser's field takes a path.
    LookAndFeel look;
    juce::LookAndFeel::setDefaultLookAndFeel (&look);
    {
        juce::AlertWindow dialog ("SAVE THE PAD", "A name for this pad template", juce::MessageBoxIconType::NoIcon);
        dialog.addTextEditor ("name", "MY PAD");
        auto& field = *dialog.getTextEditor ("name");
        paintAndFit (field);

        const auto name = nameskit::nameIn (nameskit::scripts()[1], 20000);
        const auto kept = name.substring (0, longestTypedName);
        field.selectAll();
        field.insertTextAtCaret (name);
        EXPECT_EQ (field.getText(), kept);
        paintAndFit (field);
        EXPECT_EQ (field.getText(), kept);

        field.keyPressed (juce::KeyPress (0, {}, 'x'));
        EXPECT_EQ (field.getText(), kept);
        field.keyPressed (juce::KeyPress (juce::KeyPress::backspaceKey));
        field.keyPressed (juce::KeyPress (0, {}, 'x'));
        EXPECT_EQ (field.getText(), kept.dropLastCharacters (1) + "x");
    }
    {
        // A file chooser's field, into which a whole path may be typed or pasted, takes as
        // many letters as the longest path: a path longer than a file's name is kept whole.
        juce::FileBrowserComponent browser (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles,
                                            juce::File::getSpecialLocation (juce::File::tempDirectory), nullptr, nullptr);
        browser.setSize (600, 400);
        auto* field = editorkit::childOfType<juce::TextEditor> (browser);
        ASSERT_NE (field, nullptr);
        paintAndFit (*field);

        const auto path = "/home/a producer/Music/" + timesOver ("a folder of " + hebrewRain + " sounds/", 12) + "take two.xml";
        ASSERT_GT (path.length(), longestTypedName);
        const auto name = nameskit::nameIn (nameskit::scripts()[1], 20000);
        for (const auto& [pasted, kept] : { std::pair (path, path), std::pair (name, name.substring (0, longestTypedPath)) })
        {
            field->selectAll();
            field->insertTextAtCaret (pasted);
            paintAndFit (*field);
            EXPECT_EQ (field->getText(), kept);
        }
    }
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}
