// The thanks page: its layout at any page size, scrolling, hovering, its closing keys and
// clicks, its fade-in, and the spot over the title that opens it.

#include "EditorTestKit.h"
#include "TestKit.h"
#include "editor/OrvoVelunorEditor.h"
#include "editor/thanks/NameSpot.h"
#include "look/Skins.h"
#include "editor/thanks/ThanksPage.h"

#include <cmath>

using orvo::thanks::CreditEntry;
using orvo::thanks::Page;

namespace
{
using Item = Page::Item;

// The pointers lead into the page's own item list, in list order, so they hold only until the page
// is laid out again.
std::vector<const Item*> itemsOfStyle (const Page& page, int style)
{
    std::vector<const Item*> found;
    for (const auto& item : page.getItems())
        if (item.style == style)
            found.push_back (&item);
    return found;
}

/** A page of the given size, laid out, as showOver leaves it. */
std::unique_ptr<Page> pageOf (int width, int height, std::vector<CreditEntry> entries = orvo::thanks::credits())
{
    // Giving the page bounds is what lays it out, so the items can be read on return without a
    // parent or a window.
    auto page = std::make_unique<Page> ("ORVO VELUNOR", std::move (entries));
    page->setBounds (0, 0, width, height);
    return page;
}

// Puts one section title ahead of the names, so that a test decides exactly which names are laid
// out. The entries hold raw pointers, so text that is not a literal must outlive them.
std::vector<CreditEntry> namesOnly (std::initializer_list<const char*> names)
{
    std::vector<CreditEntry> entries { { CreditEntry::sectionTitle, "SECTION", nullptr } };
    for (const auto* name : names)
        entries.push_back ({ CreditEntry::name, name, nullptr });
    return entries;
}

// The text character stays 0, so the page has to know these keys by code and modifiers alone.
juce::KeyPress key (int code, juce::ModifierKeys mods = {}) { return juce::KeyPress (code, mods, 0); }

// The point is in the component's own coordinates. Press and release share one place and time,
// with one click and no drag, so a mouseUp given this event sees a plain click.
juce::MouseEvent pointerAt (juce::Component& component, juce::Point<float> p, juce::ModifierKeys mods = {})
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                             &component, &component, now, p, now, 1, false);
}

// The empty braces zero the horizontal delta and the flags, so just the vertical turn counts.
// Negative values move towards the end of the table.
juce::MouseWheelDetails wheelBy (float deltaY)
{
    juce::MouseWheelDetails wheel {};
    wheel.deltaY = deltaY;
    return wheel;
}
} // namespace

//==============================================================================
TEST (ThanksPage, TheTableOpensWithADedicationAndHasFourSections)
{
    const auto& table = orvo::thanks::credits();
    // An assertion rather than an expectation, because front, back and table[1] below need entries
    // to read.
    ASSERT_GE (table.size(), 3u);
    EXPECT_EQ (table.front().kind, CreditEntry::dedication);
    EXPECT_EQ (table.back().kind, CreditEntry::closing);

    int sections = 0;
    for (const auto& entry : table)
    {
        sections += entry.kind == CreditEntry::sectionTitle ? 1 : 0;
        // Looks at up to 1000 bytes and stops at the terminator. A broken UTF-8 sequence fails
        // here instead of showing up as wrong letters on the page.
        EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (entry.first, 1000));
    }
    EXPECT_EQ (sections, 4);
    EXPECT_EQ (table[1].kind, CreditEntry::sectionTitle);
}

TEST (ThanksPage, AShortTableIsCentredAndCannotScroll)
{
    auto page = pageOf (1000, 864);
    const auto& items = page->getItems();
    ASSERT_FALSE (items.empty());

    // The names keep their full size, the whole table fits and sits in the middle.
    EXPECT_FLOAT_EQ (itemsOfStyle (*page, Item::name).front()->font.getHeight(), 17.0f);
    // 834 is the page height less 30. The same 30 comes off in the scrolling test, where 560
    // leaves 530 and 200 leaves 170.
    EXPECT_LE (page->getContentHeight(), 834.0f);
    // The height left over is split evenly above and below, counted from y = 34. Content 800 high
    // would leave 34, so the first item would start at 34 + 17 = 51.
    EXPECT_NEAR (items.front().area.getY(), 34.0f + (834.0f - page->getContentHeight()) / 2.0f, 0.01f);
    EXPECT_EQ (items[0].text, "THANK YOU");
    EXPECT_EQ (items[1].text, "ORVO VELUNOR exists because of these people.");
    EXPECT_EQ (items[2].text, juce::String::fromUTF8 ("ROC\xc3\x8d" "O"));   // read as UTF-8

    // An item's order is its index in the list, without gaps or repeats.
    for (size_t i = 0; i < items.size(); ++i)
        EXPECT_FLOAT_EQ (items[i].order, (float) i);

    // With nothing to scroll, neither the wheel nor Page Down moves the table, yet the key still
    // counts as handled.
    page->mouseWheelMove (pointerAt (*page, {}), wheelBy (-1.0f));
    EXPECT_TRUE (page->keyPressed (key (juce::KeyPress::pageDownKey)));
    EXPECT_FLOAT_EQ (page->getScroll(), 0.0f);
}

TEST (ThanksPage, ATallTableShrinksThenScrollsNoFurtherThanItsEnd)
{
    // Room enough at some smaller size: the largest size that fits is taken.
    auto roomy = pageOf (1000, 560);
    const float fitted = itemsOfStyle (*roomy, Item::name).front()->font.getHeight();
    EXPECT_LT (fitted, 17.0f);
    EXPECT_GT (fitted, 11.0f);
    EXPECT_LE (roomy->getContentHeight(), 530.0f);
    // Doubling turns half steps into whole numbers: 13.5 gives 27 and a remainder of 0, while 13.3
    // would give 26.6 and fail.
    EXPECT_FLOAT_EQ (std::fmod (fitted * 2.0f, 1.0f), 0.0f);   // in steps of 0.5

    // No room even at 11: it scrolls, from the top to the last line and no further.
    auto page = pageOf (1000, 200);
    EXPECT_FLOAT_EQ (itemsOfStyle (*page, Item::name).front()->font.getHeight(), 11.0f);
    // At the furthest scroll the end of the content meets the bottom of the 170 px that a page 200
    // high has for it.
    const float most = page->getContentHeight() - 170.0f;
    // With more than 120 to scroll, the first down arrow below moves by its full step.
    ASSERT_GT (most, 120.0f);

    float expected = 0.0f;
    // Walks down past the end and back up past the top. If most were 700, the scroll would go 120,
    // 620, 700, 580, 80, 0, 0: the second Page Down and the second Page Up are cut short, and the
    // last arrow changes nothing.
    for (const auto& [code, delta] : { std::pair { (int) juce::KeyPress::downKey, 120.0f },
                                       std::pair { (int) juce::KeyPress::pageDownKey, 500.0f },
                                       std::pair { (int) juce::KeyPress::pageDownKey, 500.0f },
                                       std::pair { (int) juce::KeyPress::upKey, -120.0f },
                                       std::pair { (int) juce::KeyPress::pageUpKey, -500.0f },
                                       std::pair { (int) juce::KeyPress::pageUpKey, -500.0f },
                                       std::pair { (int) juce::KeyPress::upKey, -120.0f } })
    {
        // Clamped at each step and not once at the end, since a step cut short changes where the
        // next one starts.
        expected = juce::jlimit (0.0f, most, expected + delta);
        EXPECT_TRUE (page->keyPressed (key (code)));
        EXPECT_FLOAT_EQ (page->getScroll(), expected);
    }

    // The keys have brought the scroll back to 0, so this is one turn from the top. It is worth
    // 160, but the range is known only to exceed 120, hence the minimum.
    page->mouseWheelMove (pointerAt (*page, {}), wheelBy (-1.0f));
    EXPECT_FLOAT_EQ (page->getScroll(), std::min (160.0f, most));
    for (int i = 0; i < 100; ++i)
        page->mouseWheelMove (pointerAt (*page, {}), wheelBy (-1.0f));
    EXPECT_FLOAT_EQ (page->getScroll(), most);

    // Shift or control with an arrow is not the page's.
    EXPECT_FALSE (page->keyPressed (key (juce::KeyPress::upKey, juce::ModifierKeys::shiftModifier)));
    EXPECT_FLOAT_EQ (page->getScroll(), most);
}

TEST (ThanksPage, NamesFlowInCentredRowsWithinTheColumn)
{
    // Kept in a variable because the entry made from it holds a pointer into its text.
    const auto wide = juce::String::repeatedString ("W", 120);
    auto page = pageOf (600, 800, namesOnly ({ "one", "two", "three", "four", "five", "six", "seven", "eight", "nine",
                                               "ten", "eleven", "twelve", wide.toRawUTF8(), "last" }));
    const auto names = itemsOfStyle (*page, Item::name);
    ASSERT_EQ (names.size(), 14u);
    EXPECT_EQ (names[0]->text, "ONE");

    // Rows by their tops; each row fits the column (520) and is centred on the page.
    std::map<float, std::vector<const Item*>> rows;
    // Grouping by the exact float relies on the names of one row being given the same top; the
    // slightest difference would count as another row.
    for (const auto* name : names)
        rows[name->area.getY()].push_back (name);
    EXPECT_GE (rows.size(), 4u);

    for (const auto& [y, row] : rows)
    {
        // Takes off 2 px at each end of the row's areas. That leaves the centre where it was, but
        // it matters for the width compared with the column below.
        const float left = row.front()->area.getX() + 2.0f, right = row.back()->area.getRight() - 2.0f;
        EXPECT_NEAR ((left + right) / 2.0f, 300.0f, 0.01f);
        // A name alone in its row may be wider than the column, so the limit applies to shared
        // rows.
        if (row.size() > 1)
        {
            EXPECT_LE (right - left, 520.0f);
        }
    }

    // The name wider than the column has a row of its own; the next one starts anew.
    const auto& wideItem = *names[12];
    EXPECT_EQ (rows[wideItem.area.getY()].size(), 1u);
    EXPECT_GT (names[13]->area.getY(), wideItem.area.getY());
    // Confirms that the long name really passes the column, without which the two checks above
    // would show little.
    EXPECT_GT (wideItem.area.getWidth(), 520.0f);
}

TEST (ThanksPage, ALongDedicationSentenceTakesTwoLines)
{
    // The two sides of the limit: 90 characters stay on one line of 20 px, and one more adds a
    // second line, 20 + 18 = 38.
    for (const auto& [length, height] : { std::pair { 90, 20.0f }, std::pair { 91, 38.0f } })
    {
        const auto sentence = juce::String::repeatedString ("a", length);
        auto page = pageOf (1000, 864, { { CreditEntry::dedication, "word", sentence.toRawUTF8() } });
        const auto& items = page->getItems();
        // The two opening lines are items 0 and 1, so the dedication's word and sentence follow at
        // 2 and 3.
        ASSERT_EQ (items.size(), 4u);
        EXPECT_EQ (items[2].text, "WORD");
        EXPECT_EQ (items[3].text, sentence);
        EXPECT_FLOAT_EQ (items[3].area.getHeight(), height);
        EXPECT_FLOAT_EQ (items[3].area.getWidth(), 600.0f);
    }
}

TEST (ThanksPage, ClosesOnAClickOrItsKeysButNotWithModifiers)
{
    // Declared before the page, so the page is destroyed first, while its parent still exists.
    juce::Component parent;
    parent.setBounds (0, 0, 1000, 864);
    Page page ("ORVO VELUNOR");

    const struct
    {
        juce::KeyPress pressed;
        bool closes;
    } cases[] = {
        { key (juce::KeyPress::escapeKey), true },
        { key (juce::KeyPress::returnKey), true },
        { key (juce::KeyPress::spaceKey), true },
        { key (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier), false },
        { key (juce::KeyPress::returnKey, juce::ModifierKeys::ctrlModifier), false },
        { key ('a'), false },
    };

    // The last three cases leave the page open, so the showOver calls that follow them also cover
    // a page that is already showing.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.pressed.getTextDescription());
        page.showOver (parent);
        EXPECT_EQ (page.getParentComponent(), &parent);
        // The return value tells JUCE whether the key was used, so a key that does not close the
        // page is passed on.
        EXPECT_EQ (page.keyPressed (c.pressed), c.closes);
        EXPECT_EQ (page.isVisible(), ! c.closes);
        EXPECT_EQ (page.isTimerRunning(), ! c.closes);
    }

    page.showOver (parent);
    // The right button closes the page too, whereas the title spot that opens it answers to the
    // left one alone.
    page.mouseUp (pointerAt (page, { 5.0f, 5.0f }, juce::ModifierKeys::rightButtonModifier));
    EXPECT_FALSE (page.isVisible());
    EXPECT_FALSE (page.isTimerRunning());
}

TEST (ThanksPage, ReopeningStartsAtTheTopAndFadesInAgain)
{
    juce::Component parent;
    parent.setBounds (0, 0, 1000, 200);
    Page page ("ORVO VELUNOR");

    page.showOver (parent);
    page.keyPressed (key (juce::KeyPress::pageDownKey));
    EXPECT_GT (page.getScroll(), 0.0f);

    // The quick frames last three seconds.
    for (int tick = 0; tick < 100; ++tick)
        page.timerCallback();
    // At 33 ms a tick, three seconds take about 91 ticks, so 100 are enough to reach the slower
    // rate. Calling the callback directly saves waiting in real time.
    EXPECT_EQ (page.getTimerInterval(), 66);

    page.close();
    page.showOver (parent);
    EXPECT_FLOAT_EQ (page.getScroll(), 0.0f);
    EXPECT_EQ (page.getTimerInterval(), 33);
    // Opening the page again must not leave a second child in the parent.
    EXPECT_EQ (parent.getNumChildComponents(), 1);
}

TEST (ThanksPage, NamesLightUpUnderTheMouseAndFadeIn)
{
    juce::Component parent;
    parent.setBounds (0, 0, 1000, 864);
    Page page ("ORVO VELUNOR");
    page.showOver (parent);

    const auto names = itemsOfStyle (page, Item::name);
    // The hovered index counts through the whole item list, titles included, and not just the
    // names. Subtracting the pointers gives it because the items lie side by side in memory.
    const auto nameIndex = (int) (names[3] - page.getItems().data());

    page.mouseMove (pointerAt (page, names[3]->area.getCentre()));
    EXPECT_EQ (page.getHovered(), nameIndex);
    page.mouseMove (pointerAt (page, { 2.0f, 2.0f }));
    EXPECT_EQ (page.getHovered(), -1);
    page.mouseMove (pointerAt (page, names[3]->area.getCentre()));
    page.mouseExit (pointerAt (page, {}));
    EXPECT_EQ (page.getHovered(), -1);

    // Nothing of the table is drawn at the start; it is once faded in.
    const auto box = names[3]->area.getSmallestIntegerContainer();
    // Adds up the light over the name's whole box, so the result does not hang on which pixels the
    // letters cover.
    const auto brightness = [&] (const juce::Image& image)
    {
        float sum = 0.0f;
        for (int y = box.getY(); y < box.getBottom(); ++y)
            for (int x = box.getX(); x < box.getRight(); ++x)
                sum += image.getPixelAt (x, y).getBrightness();
        return sum;
    };

    // Taken before any tick and with the hover cleared above, so the gain measured below comes
    // from the fade and not from the highlight.
    const auto unlit = brightness (editorkit::paintedImage (page));
    for (int tick = 0; tick < 150; ++tick)
        page.timerCallback();
    EXPECT_GT (brightness (editorkit::paintedImage (page)), unlit + 10.0f);
}

//==============================================================================
TEST (ThanksPage, TheTitleSpotOpensThePageOnALeftClickInsideIt)
{
    orvo::thanks::NameSpot spot;
    spot.setBounds (0, 0, 100, 30);
    int clicks = 0;
    spot.onClick = [&] { ++clicks; };

    const auto release = [&] (juce::Point<float> p, juce::ModifierKeys mods) { spot.mouseUp (pointerAt (spot, p, mods)); };

    release ({ 50.0f, 15.0f }, juce::ModifierKeys::rightButtonModifier);
    // x = 150 lies beyond the spot's width of 100, so even the left button does nothing there.
    release ({ 150.0f, 15.0f }, juce::ModifierKeys::leftButtonModifier);
    EXPECT_EQ (clicks, 0);
    release ({ 50.0f, 15.0f }, juce::ModifierKeys::leftButtonModifier);
    EXPECT_EQ (clicks, 1);

    // From here the spot is tried in a real editor, to check that it is wired to the page.
    OrvoVelunorProcessor processor;
    testkit::openEditor (processor, [&] (juce::AudioProcessorEditor& editor)
    {
        auto* titleSpot = editorkit::childOfType<orvo::thanks::NameSpot> (editor);
        // A failed assertion leaves just this lambda, which is enough to keep the null pointer
        // from being used.
        ASSERT_NE (titleSpot, nullptr);
        EXPECT_EQ (titleSpot->getTooltip(), "THANK YOU: the people behind this");
        titleSpot->onClick();

        auto* page = editorkit::childOfType<Page> (editor);
        ASSERT_NE (page, nullptr);
        EXPECT_TRUE (page->isVisible());
        EXPECT_EQ (page->getBounds(), juce::Rectangle<int> (0, 0, 1000, 864));
        EXPECT_EQ (page->getParentComponent(), editorkit::childOfType<OrvoVelunorEditor::Content> (editor));
    });
}

TEST (ThanksPage, EveryTextReadsAtThreeToOneOnTheLightestGround)
{
    // The ground is never lighter than the page says: a page with nothing on it, painted
    // before anything fades in, glow and hairlines included.
    const auto ground = Page::lightestGround();
    for (const auto& size : { juce::Point<int> (1000, 864), juce::Point<int> (700, 604) })
    {
        auto page = pageOf (size.x, size.y, {});
        const auto image = editorkit::paintedImage (*page);
        // Every third row is read, but each pixel across it, and the first one too light ends the
        // test.
        for (int y = 0; y < image.getHeight(); y += 3)
            for (int x = 0; x < image.getWidth(); ++x)
                ASSERT_LE (image.getPixelAt (x, y).getPerceivedBrightness(), ground.getPerceivedBrightness() + 0.01f)
                    << x << ", " << y;
    }

    // Each kind of text (section titles, closing lines, names, the footer) at its dimmest,
    // far from the glow, on that ground.
    for (const int style : { 0, (int) Item::largeLine, (int) Item::bodyText, (int) Item::spacedTitle, (int) Item::name })
    {
        const auto base = Page::textColour (style);
        // Scales the brightness alone, keeping hue and saturation, to get the faintest shade the
        // page gives the text.
        const auto dimmest = base.withBrightness (base.getBrightness() * Page::dimmest);
        EXPECT_GE (orvo::velunor::contrastRatio (dimmest, ground), 3.0f) << style;
    }
}
