// The RANDOM and RESET dock on its own: ticking, quick keys, keys, the ORIGINAL key, the
// state text it keeps in the settings file, and where its controls sit.

#include "EditorTestKit.h"
#include "MessageLoop.h"
#include "look/LookAndFeel.h"
#include "views/RandomDock.h"

#include <gtest/gtest.h>

using orvo::velunor::ui::RandomDock;

namespace
{
    const juce::StringArray eight { "THREAD", "DROPS", "KEYS", "COLOR", "ECHO", "SPACE", "MIXER", "LFO" };

    std::vector<RandomDock::Chip> chipsOf (const juce::StringArray& names)
    {
        std::vector<RandomDock::Chip> chips;
        for (const auto& name : names)
            chips.push_back ({ name, orvo::velunor::ui::chipTooltip (name) });
        return chips;
    }

    /** The RANDOM dock as the editor makes it, at the size the editor gives it. */
    std::unique_ptr<RandomDock> randomDock (int width = 600, int height = 176)
    {
        auto dock = std::make_unique<RandomDock> (chipsOf (eight),
                                                  std::vector<RandomDock::Quick> {
                                                      { "THE DEW", { "THREAD", "DROPS" } },
                                                      { "THE LIGHT", { "COLOR", "ECHO", "SPACE" } },
                                                      { "THE MODULES", { "KEYS", "COLOR", "ECHO", "SPACE", "LFO" } },
                                                      { "ALL", eight } },
                                                  juce::StringArray { "THREAD", "DROPS" }, RandomDock::Words {});
        dock->setSize (width, height);
        return dock;
    }

    juce::Button* buttonWithText (juce::Component& root, const juce::String& text)
    {
        for (auto* child : root.getChildren())
            if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getButtonText() == text)
                return button;
        return nullptr;
    }

    juce::Button& button (juce::Component& root, const juce::String& text)
    {
        auto* found = buttonWithText (root, text);
        EXPECT_NE (found, nullptr) << text;
        return *found;
    }

    /** A click as the framework delivers it: through a posted command message. */
    void press (juce::Button& key)
    {
        key.triggerClick();
        EXPECT_TRUE (testkit::pumpPosted());
    }

    /** What onRoll was last called with, and how often. */
    struct Rolls
    {
        int count = 0;
        juce::StringArray groups;
        float amount = -1.0f;

        void attach (RandomDock& dock)
        {
            dock.onRoll = [this] (const juce::StringArray& g, float a)
            {
                ++count;
                groups = g;
                amount = a;
            };
        }
    };
}

//==============================================================================
TEST (RandomDock, OpensWithItsDefaultsAndRollsTheTickedChipsInChipOrder)
{
    auto dock = randomDock();
    EXPECT_EQ (dock->saveState(), "60|THREAD DROPS");
    EXPECT_TRUE (dock->getStatus().isEmpty());
    EXPECT_TRUE (dock->getWantsKeyboardFocus());
    EXPECT_TRUE (button (*dock, "ROLL").isEnabled());
    EXPECT_FALSE (button (*dock, "ORIGINAL").isVisible());

    Rolls rolls;
    rolls.attach (*dock);

    // Ticked in another order, handed over in chip order.
    dock->setTicked ({ "LFO", "COLOR", "THREAD" });
    press (button (*dock, "ROLL"));
    EXPECT_EQ (rolls.count, 1);
    EXPECT_EQ (rolls.groups, juce::StringArray ({ "THREAD", "COLOR", "LFO" }));
    EXPECT_FLOAT_EQ (rolls.amount, 0.6f);

    // A chip click flips its own tick; with none left the action key goes dark and
    // RETURN does nothing, but is still taken.
    dock->setTicked ({ "ECHO" });
    press (button (*dock, "ECHO"));
    EXPECT_TRUE (dock->tickedGroups().isEmpty());
    EXPECT_FALSE (button (*dock, "ROLL").isEnabled());
    EXPECT_TRUE (dock->keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_EQ (rolls.count, 1);

    press (button (*dock, "KEYS"));
    EXPECT_EQ (dock->tickedGroups(), juce::StringArray ({ "KEYS" }));
    EXPECT_TRUE (button (*dock, "ROLL").isEnabled());
    EXPECT_TRUE (dock->keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_EQ (rolls.count, 2);
}

TEST (RandomDock, QuickKeysTickExactlyTheirGroups)
{
    auto dock = randomDock();
    press (button (*dock, "THE LIGHT"));
    EXPECT_EQ (dock->tickedGroups(), juce::StringArray ({ "COLOR", "ECHO", "SPACE" }));
    press (button (*dock, "ALL"));
    EXPECT_EQ (dock->tickedGroups(), eight);

    EXPECT_EQ (button (*dock, "THE DEW").getTooltip(), "Tick THREAD, DROPS");
    EXPECT_EQ (button (*dock, "ALL").getTooltip(), "Tick everything");

    // Nine chips: the eight are no longer everything.
    auto nine = eight;
    nine.add ("SHORES");
    RandomDock reset (chipsOf (nine), { { "ALL BUT THE SHORES", eight }, { "EVERYTHING", nine } }, {}, {});
    EXPECT_EQ (button (reset, "ALL BUT THE SHORES").getTooltip(), "Tick THREAD, DROPS, KEYS, COLOR, ECHO, SPACE, MIXER, LFO");
    EXPECT_EQ (button (reset, "EVERYTHING").getTooltip(), "Tick everything");
    EXPECT_EQ (button (reset, "SHORES").getTooltip(),
               juce::String::fromUTF8 ("SHORES: VAIVÉN's shores B .. H, emptied (A is always the knobs)"));
}

TEST (RandomDock, ReturnAndEscapeOnlyWithoutModifiers)
{
    auto dock = randomDock();
    Rolls rolls;
    rolls.attach (*dock);
    int closes = 0;
    dock->onClose = [&] { ++closes; };

    struct Case { int key; juce::ModifierKeys mods; bool taken; int rolls, closes; };
    const Case cases[] = {
        { juce::KeyPress::returnKey, {}, true, 1, 0 },
        { juce::KeyPress::escapeKey, {}, true, 1, 1 },
        { juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, false, 1, 1 },
        { juce::KeyPress::escapeKey, juce::ModifierKeys::ctrlModifier, false, 1, 1 },
        { juce::KeyPress::returnKey, juce::ModifierKeys::altModifier, false, 1, 1 },
        { juce::KeyPress::spaceKey, {}, false, 1, 1 },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (dock->keyPressed (juce::KeyPress (c.key, c.mods, 0)), c.taken) << c.key;
        EXPECT_EQ (rolls.count, c.rolls);
        EXPECT_EQ (closes, c.closes);
    }

    // With no close handler ESC is still the dock's.
    dock->onClose = nullptr;
    EXPECT_TRUE (dock->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
}

TEST (RandomDock, StateTextRoundTripsAndHandEditedTextIsHeldToSense)
{
    const struct { const char* stored; const char* result; bool rollable; } cases[] = {
        { "75|ECHO SPACE", "75|ECHO SPACE", true },
        { "35|", "35|", false },                                // nothing ticked
        { "250|THREAD", "100|THREAD", true },
        { "-5|DROPS", "0|DROPS", true },
        { "99999999999999999|KEYS", "100|KEYS", true },         // no overflow into a small number
        { "abc|LFO", "0|LFO", true },
        { "40|thread NOPE  DROPS ", "40|DROPS", true },         // case matters; unknown names ignored
        { "12.9|MIXER", "12|MIXER", true },
        { "THREAD DROPS", "60|THREAD DROPS", true },            // no bar: left as it was
        { "", "60|THREAD DROPS", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.stored);
        auto dock = randomDock();
        Rolls rolls;
        rolls.attach (*dock);

        dock->restoreState (c.stored);
        EXPECT_EQ (dock->saveState(), c.result);
        EXPECT_EQ (button (*dock, "ROLL").isEnabled(), c.rollable);

        dock->roll();
        EXPECT_EQ (rolls.count, c.rollable ? 1 : 0);

        // What it saves, it reads back the same.
        auto again = randomDock();
        again->restoreState (dock->saveState());
        EXPECT_EQ (again->saveState(), dock->saveState());
    }
}

TEST (RandomDock, AmountWordsFollowTheSlider)
{
    const std::pair<double, const char*> cases[] = {
        { 0.0, "SUBTLE  0%" }, { 24.0, "SUBTLE  24%" }, { 25.0, "MILD  25%" }, { 49.0, "MILD  49%" },
        { 50.0, "BOLD  50%" }, { 60.0, "BOLD  60%" }, { 79.0, "BOLD  79%" }, { 80.0, "WILD  80%" }, { 100.0, "WILD  100%" },
    };
    for (const auto& [percent, words] : cases)
        EXPECT_EQ (orvo::velunor::ui::amountWords (percent), words);

    auto dock = randomDock();
    auto* amount = editorkit::childOfType<juce::Slider> (*dock);
    ASSERT_NE (amount, nullptr);
    EXPECT_TRUE (amount->isVisible());
    EXPECT_DOUBLE_EQ (amount->getDoubleClickReturnValue(), 60.0);
    amount->setValue (33.0);
    EXPECT_EQ (dock->saveState(), "33|THREAD DROPS");

    // The RESET dock keeps an amount it never shows.
    RandomDock reset (chipsOf (eight), {}, {}, [] { RandomDock::Words w; w.showAmount = false; return w; }());
    EXPECT_FALSE (editorkit::childOfType<juce::Slider> (reset)->isVisible());
    EXPECT_EQ (reset.saveState(), "60|");
}

TEST (RandomDock, OriginalKeyFollowsItsStateAndWidensForTheWayBack)
{
    auto dock = randomDock();
    int originals = 0;
    dock->onOriginal = [&] { ++originals; };

    dock->setOriginalButton (true, false);
    auto& key = button (*dock, "ORIGINAL");
    EXPECT_TRUE (key.isVisible());
    EXPECT_FALSE (key.getToggleState());
    EXPECT_TRUE (key.getTooltip().startsWith ("ORIGINAL: the sound you had before you rolled"));
    EXPECT_EQ (key.getBounds(), juce::Rectangle<int> (316, 140, 92, 24));

    press (key);
    EXPECT_EQ (originals, 1);

    dock->setOriginalButton (true, true);
    EXPECT_EQ (key.getButtonText(), "BACK TO RANDOM");
    EXPECT_TRUE (key.getToggleState());
    EXPECT_EQ (key.getTooltip(), "BACK TO RANDOM: the last roll again (one undo step)");
    EXPECT_EQ (key.getBounds(), juce::Rectangle<int> (280, 140, 128, 24));

    dock->setOriginalButton (false, false);
    EXPECT_FALSE (key.isVisible());
}

TEST (RandomDock, LaysItsControlsOutInRows)
{
    auto dock = randomDock();

    // Seven chips of 76 with gaps of 6 in the first row, the eighth below.
    for (int i = 0; i < 8; ++i)
    {
        const int column = i % 7, row = i / 7;
        EXPECT_EQ (button (*dock, eight[i]).getBounds(), juce::Rectangle<int> (16 + 82 * column, 38 + 30 * row, 76, 24)) << i;
    }

    // Quick keys in a row from the left, each at least 66 wide; the amount 70 after them.
    int x = 16;
    for (const auto* label : { "THE DEW", "THE LIGHT", "THE MODULES", "ALL" })
    {
        const auto bounds = button (*dock, label).getBounds();
        EXPECT_EQ (bounds.getX(), x) << label;
        EXPECT_EQ (bounds.getY(), 96);
        EXPECT_EQ (bounds.getHeight(), 24);
        EXPECT_GE (bounds.getWidth(), 66);
        x = bounds.getRight() + 6;
    }
    const auto amount = editorkit::childOfType<juce::Slider> (*dock)->getBounds();
    EXPECT_EQ (amount, juce::Rectangle<int> (x + 70, 96, std::min (600 - x - 70 - 96, 160), 24));

    EXPECT_EQ (button (*dock, "ROLL").getBounds(), juce::Rectangle<int> (496, 140, 88, 24));
    EXPECT_EQ (button (*dock, "CLOSE").getBounds(), juce::Rectangle<int> (414, 140, 76, 24));

    // Narrower than 540: quick keys of at least 56 and the slider 4 after them.
    dock->setSize (500, 176);
    x = 16;
    for (const auto* label : { "THE DEW", "THE LIGHT", "THE MODULES", "ALL" })
    {
        const auto bounds = button (*dock, label).getBounds();
        EXPECT_GE (bounds.getWidth(), 56);
        x = bounds.getRight() + std::min (6, 484 - bounds.getRight());
    }
    EXPECT_EQ (editorkit::childOfType<juce::Slider> (*dock)->getX(), x + 4);

    // However small, no control gets a negative size.
    for (const auto size : { juce::Point<int> (0, 0), juce::Point<int> (20, 10), juce::Point<int> (120, 50) })
    {
        dock->setSize (size.x, size.y);
        for (auto* child : dock->getChildren())
        {
            EXPECT_GE (child->getWidth(), 0);
            EXPECT_GE (child->getHeight(), 0);
        }
        editorkit::paintedImage (*dock);
    }
}

TEST (RandomDock, TheStatusAfterARollReadsToItsEnd)
{
    // The status the editor writes after a roll, with ORIGINAL shown beside it as it is
    // then, and the same line with its last word changed: the end must be on screen, so
    // the two differ. Two groups rolled, and all eight; in the product's typeface.
    orvo::velunor::LookAndFeel look;
    juce::LookAndFeel::setDefaultLookAndFeel (&look);
    const juce::String tail ("   (SOURCE, KEYS ON / OFF, MIX, DRY, VOLUME, ESCARCHA, TEMPO AND VAIVEN NEVER CHANGE)");
    for (const auto& groups : { juce::String ("THREAD DROPS"), eight.joinIntoString (" ") })
    {
        const auto rolled = "RANDOM  " + groups + tail;
        auto dock = randomDock();
        dock->setOriginalButton (true, false);
        const auto painted = [&] (const juce::String& status)
        {
            dock->setStatus (status);
            return editorkit::paintedImage (*dock);
        };

        const auto a = painted (rolled), b = painted (rolled.replace ("CHANGE)", "CHANGES"));
        bool differ = false;
        for (int y = 0; y < a.getHeight() && ! differ; ++y)
            for (int x = 0; x < a.getWidth() && ! differ; ++x)
                differ = a.getPixelAt (x, y) != b.getPixelAt (x, y);
        EXPECT_TRUE (differ) << groups;
    }
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}
