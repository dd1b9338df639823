/*
 * Lays out and runs a dock where the user ticks groups, sets an amount and rolls. It changes no
 * sound itself: roll() hands the ticked groups and the amount to `onRoll`, and closing and going
 * back to the original are callbacks too. The chips' toggle states are the one record of what is
 * ticked; clicks, quick keys and restored settings change them, and each of these ways ends in
 * updateRollKey(). resized() places everything and decides whether the AMOUNT label fits, which
 * paint() then relies on.
 */
#include "views/RandomDock.h"

#include "look/Fonts.h"
#include "look/Roles.h"
#include "look/Skins.h"

#include <cmath>

namespace orvo::velunor::ui
{

namespace
{
    constexpr double defaultAmount = 60.0;
    constexpr int margin = 16;          // left and right inside the frame
    constexpr int gap = 6;
    constexpr int rowHeight = 24;
    constexpr int wideDock = 540;       // from here on the word "AMOUNT" fits

    // One font for both the painting and the measuring of the quick keys in resized().
    juce::Font dockFont() { return sansFont (14.0f); }

}

// Matches the exact upper-case name; a group without a text of its own gets its name back as the
// tooltip.
juce::String chipTooltip (const juce::String& group)
{
    if (group == "THREAD")
        return "THREAD: POSITION, SCAN, SPRAY, SIZE, DENSITY, CHAOS, GRID (RESET also thaws ESCARCHA; the SOURCE and the loaded sound stay)";
    if (group == "DROPS")
        return "DROPS: PITCH, FINE, SCATTER, STEPS, REVERSE, SHAPE, PAN";
    if (group == "KEYS")
        return "KEYS: MODE, ATTACK, RELEASE (RANDOM never turns KEYS on or off)";
    if (group == "COLOR")
        return "COLOR: its light, TONE, RESONANCE, DRIVE, BITS";
    if (group == "ECHO")
        return "ECHO: its light, TYPE, TIME, FEEDBACK, WOW, MIX";
    if (group == "SPACE")
        return "SPACE: its light, TYPE, SIZE, DECAY, MIX";
    if (group == "MIXER")
        return "MIXER: LOW CUT, WIDTH (RESET also puts back MIX, DRY and OUT)";
    if (group == "LFO")
        return "LFO: the three LFOs: their lights, WAVE, RATE, TARGET, DEPTH";
    // Read as UTF-8 because of the accented letter, which the plain juce::String constructor for
    // char pointers does not take.
    if (group == "SHORES")
        return juce::String::fromUTF8 ("SHORES: VAIVÉN's shores B .. H, emptied (A is always the knobs)");
    return group;
}

// Each limit belongs to the stronger word: 25 is MILD, 50 is BOLD, 80 is WILD. The decimals are
// cut, not rounded, which loses nothing with the slider's whole steps; 60 gives "BOLD  60%".
juce::String amountWords (double percent)
{
    const char* word = percent < 25.0 ? "SUBTLE" : percent < 50.0 ? "MILD" : percent < 80.0 ? "BOLD" : "WILD";
    return juce::String (word) + "  " + juce::String ((int) percent) + "%";
}

//==============================================================================
RandomDock::RandomDock (std::vector<Chip> chips, std::vector<Quick> quicks, const juce::StringArray& ticked, Words dockWords)
    : words (std::move (dockWords))
{
    // Needed for keyPressed() to receive Return and Escape.
    setWantsKeyboardFocus (true);

    for (auto& chip : chips)
    {
        // Held by pointer, so that the key keeps its address when `chipKeys` grows: the parent
        // component refers to it by that address.
        auto record = std::make_unique<ChipKey>();
        record->group = chip.name;
        auto& key = record->key;
        key.setButtonText (chip.name);
        key.setTooltip (chip.tip);
        // The key flips its own state before onClick runs, so updateRollKey() already sees the new
        // tick.
        key.setClickingTogglesState (true);
        key.getProperties().set (role::style, role::pill);
        key.onClick = [this]
        {
            updateRollKey();
            repaint();
        };
        addAndMakeVisible (key);
        chipKeys.push_back (std::move (record));
    }

    for (auto& quick : quicks)
    {
        auto key = std::make_unique<juce::TextButton> (quick.label);
        key->getProperties().set (role::style, role::pill);
        // Compares with the number of chips, so the chips must be built before this loop. A quick
        // key that names as many groups as there are chips reads "Tick everything".
        key->setTooltip ("Tick " + (quick.groups.size() == (int) chipKeys.size() ? juce::String ("everything")
                                                                                   : quick.groups.joinIntoString (", ")));
        // The lambda keeps its own copy of the groups, because the originals are moved into
        // `quickKeys` two lines on.
        key->onClick = [this, groups = quick.groups] { setTicked (groups); };
        addAndMakeVisible (*key);
        quickKeys.push_back ({ std::move (key), std::move (quick.groups) });
    }

    amount.setSliderStyle (juce::Slider::LinearHorizontal);
    amount.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    amount.setRange (0.0, 100.0, 1.0);
    amount.setValue (defaultAmount, juce::dontSendNotification);
    amount.setDoubleClickReturnValue (true, defaultAmount);
    amount.setTooltip ("AMOUNT: subtle (a nudge from where it is) .. wild (anything goes). Double-click = 60%");
    amount.onValueChange = [this] { repaint(); };
    // Without the amount the slider is only hidden: roll() still reads its value, which is 0.6 as
    // a fraction unless restoreState() set another.
    if (words.showAmount)
        addAndMakeVisible (amount);
    else
        addChildComponent (amount);

    rollKey.getProperties().set (role::style, role::pill);
    rollKey.setToggleState (true, juce::dontSendNotification);
    rollKey.setButtonText (words.action);
    rollKey.setTooltip (words.actionTip);
    rollKey.onClick = [this] { roll(); };
    addAndMakeVisible (rollKey);

    closeKey.getProperties().set (role::style, role::pill);
    closeKey.setButtonText (words.close);
    closeKey.setTooltip (words.closeTip);
    closeKey.onClick = [this]
    {
        if (onClose)
            onClose();
    };
    addAndMakeVisible (closeKey);

    originalKey.getProperties().set (role::style, role::pill);
    originalKey.onClick = [this]
    {
        if (onOriginal)
            onOriginal();
    };
    // Added hidden; setOriginalButton() shows it once there is an original to go back to.
    addChildComponent (originalKey);

    setOriginalButton (false, false);
    // Comes after the chips and `rollKey` are set up, since it ticks the former and enables or
    // disables the latter.
    setTicked (ticked);
}

RandomDock::~RandomDock() = default;

//==============================================================================
void RandomDock::roll()
{
    // Return reaches this without passing through `rollKey`, so the disabled key alone would not
    // stop a roll with nothing ticked. The amount goes out as a fraction: 60 becomes 0.6.
    const auto groups = tickedGroups();
    if (! groups.isEmpty() && onRoll)
        onRoll (groups, (float) amount.getValue() / 100.0f);
}

// Replaces the whole choice: a chip not named is unticked, and a name without a chip is ignored.
// The chips send no notification, so the roll key and the painting are brought up to date once,
// after the loop.
void RandomDock::setTicked (const juce::StringArray& names)
{
    for (auto& chip : chipKeys)
        chip->key.setToggleState (names.contains (chip->group), juce::dontSendNotification);

    updateRollKey();
    repaint();
}

void RandomDock::setOriginalButton (bool available, bool atOriginal)
{
    // The timer calls this every tick: only a change relayouts and repaints.
    const int code = 2 * (available ? 1 : 0) + (atOriginal ? 1 : 0);
    // The two flags make one number: available but not at the original is 2, available and at it
    // is 3.
    if (code == originalState)
        return;
    originalState = code;

    originalKey.setVisible (available);
    originalKey.setButtonText (atOriginal ? "BACK TO RANDOM" : "ORIGINAL");
    // Must be set before resized() below, which reads this state to choose the key's width.
    originalKey.setToggleState (atOriginal, juce::dontSendNotification);
    originalKey.setTooltip (atOriginal ? "BACK TO RANDOM: the last roll again (one undo step)"
                                       : "ORIGINAL: the sound you had before you rolled (one undo step). Click again: back to the roll");

    resized();   // the key is wider while it says BACK TO RANDOM
    repaint();
}

// Gives, for example, "60|THREAD DROPS". Spaces separate the groups, so a group's name must not
// contain one, or restoreState() would split it.
juce::String RandomDock::saveState() const
{
    return juce::String ((int) amount.getValue()) + "|" + tickedGroups().joinIntoString (" ");
}

void RandomDock::restoreState (const juce::String& text)
{
    // Text without the separator leaves the amount and the ticks as they are.
    if (! text.containsChar ('|'))
        return;

    // The settings file is the user's to edit: a number of any length is read without
    // overflowing and then held to the slider's range.
    const auto stored = text.upToFirstOccurrenceOf ("|", false, false).getLargeIntValue();
    // "250|ECHO" gives 100 and ticks ECHO alone; text that is no number reads as 0. No
    // notification is sent, as setTicked() below repaints anyway.
    amount.setValue ((double) juce::jlimit<juce::int64> (0, 100, stored), juce::dontSendNotification);

    juce::StringArray names;
    names.addTokens (text.fromFirstOccurrenceOf ("|", false, false), " ", "");
    setTicked (names);
}

// An empty text brings the hint back, as paint() falls back on `words.hint`.
void RandomDock::setStatus (const juce::String& text)
{
    status = text;
    repaint();
}

// The groups come in the order of the chips, not in the order they were ticked.
juce::StringArray RandomDock::tickedGroups() const
{
    juce::StringArray groups;
    for (const auto& chip : chipKeys)
        if (chip->key.getToggleState())
            groups.add (chip->group);
    return groups;
}

void RandomDock::updateRollKey()
{
    rollKey.setEnabled (! tickedGroups().isEmpty());
}

//==============================================================================
bool RandomDock::keyPressed (const juce::KeyPress& key)
{
    // Return or Escape with one of these modifiers is passed on instead of being used here.
    const auto mods = key.getModifiers();
    if (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown())
        return false;

    // Counts as handled even when nothing is ticked and no roll follows, so the key goes no
    // further.
    if (key.getKeyCode() == juce::KeyPress::returnKey)
    {
        roll();
        return true;
    }

    if (key.getKeyCode() == juce::KeyPress::escapeKey)
    {
        if (onClose)
            onClose();
        return true;
    }

    return false;
}

void RandomDock::resized()
{
    const int width = getWidth(), height = getHeight();
    const int inner = std::max (0, width - 2 * margin);
    const int right = margin + inner;

    // Every size below is held to what is left, so a small dock never gets negative ones.
    int y = std::min (height, 38);
    // Captures `y` by reference, so each call tells what is left below the rows placed so far.
    const auto rest = [&] { return std::max (0, height - y); };

    // The chips: a grid that fills row by row.
    const int chips = (int) chipKeys.size();
    // 78 is the narrowest cell, 72, plus its gap. With 368 inside, 374 / 78 gives 4 columns; 9
    // chips then take 3 rows of cells 87 wide. The inner max keeps the upper limit at 1 when there
    // are no chips.
    const int columns = juce::jlimit (1, std::max (1, chips), (inner + gap) / 78);
    const int rows = (chips + columns - 1) / columns;
    const int cell = (inner - gap * (columns - 1)) / columns;

    for (int row = 0; row < rows; ++row)
    {
        if (row > 0)
            y += std::min (rest(), gap);

        const int h = std::min (rest(), rowHeight);
        int x = margin;
        for (int column = 0; column < columns; ++column)
        {
            const auto index = (size_t) (row * columns + column);
            // The last row may be short: 9 chips in 4 columns leave one for the third row.
            if (index >= chipKeys.size())
                break;
            const int w = std::min (right - x, cell);
            chipKeys[index]->key.setBounds (x, y, w, h);
            x += w + std::min (right - x - w, gap);
        }
        y += h;
    }

    // The quick keys, then the amount in the same row.
    y += std::min (rest(), 4);
    const int quickHeight = std::min (rest(), rowHeight);
    const int least = width < wideDock ? 56 : 66;
    int x = margin;
    for (auto& quick : quickKeys)
    {
        const int textWidth = (int) juce::GlyphArrangement::getStringWidth (dockFont(), quick.key->getButtonText());
        // A text 40 wide asks for 62: a narrow dock gives it that, a wide one its least width of
        // 66. What is left of the row caps both.
        const int w = std::min (std::max (least, textWidth + 22), right - x);
        quick.key->setBounds (x, y, w, quickHeight);
        x += w + std::min (right - x - w, gap);
    }

    showAmountLabel = width >= wideDock;
    // The 70 units hold the label that paint() draws from 64 to 6 units left of the slider, so the
    // two must change together.
    const int amountX = x + (showAmountLabel ? 70 : 4);
    amount.setBounds (amountX, y, std::max (0, std::min (width - amountX - 96, 160)), quickHeight);

    // The bottom row, from the right: the action, the close key, ORIGINAL.
    const int keyHeight = std::max (0, std::min (height, 36) - 12);
    // The keys hang from the top of a strip of 36 at the bottom: a height of 300 puts them at 264,
    // 24 high.
    const int keyY = height - std::min (height, 36);
    int left = right;
    const std::initializer_list<std::pair<juce::TextButton*, int>> bottomRow {
        { &rollKey, 88 }, { &closeKey, 76 }, { &originalKey, originalKey.getToggleState() ? 128 : 92 }
    };
    // Works leftwards, so the action keeps its place and ORIGINAL is the first to shrink when room
    // runs out. ORIGINAL is placed even while hidden.
    for (const auto& [key, keyWidth] : bottomRow)
    {
        const int w = std::min (keyWidth, left - margin);
        left -= w;
        key->setBounds (left, keyY, w, keyHeight);
        left -= std::min (gap, left - margin);
    }
}

int RandomDock::statusRight() const
{
    // A hidden ORIGINAL still has bounds, so its visibility decides whether the status line may
    // run on to the close key.
    return originalKey.isVisible() ? originalKey.getX() : closeKey.getX();
}

void RandomDock::paint (juce::Graphics& g)
{
    g.setColour (skinColour (PaletteRole::windowBackground).withAlpha ((juce::uint8) 0xF0));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 3.0f);
    drawHeader (g, getLocalBounds().toFloat(), words.title, true);

    g.setFont (dockFont());

    if (words.showAmount)
    {
        // The label and the words hang on the slider's bounds, so they follow wherever resized()
        // put it.
        const auto slider = amount.getBounds();
        if (showAmountLabel)
        {
            g.setColour (dimTextColour());
            g.drawText ("AMOUNT", slider.getX() - 64, slider.getY(), 58, slider.getHeight(), juce::Justification::centredRight);
        }

        g.setColour (skinColour (PaletteRole::text));
        g.drawText (amountWords (amount.getValue()), slider.getRight() + 8, slider.getY(), 90, slider.getHeight(),
                    juce::Justification::centredLeft);
    }

    // The text box starts at 16 and is statusRight() - 28 wide, so it ends 12 units before the
    // nearest key.
    g.setColour (status.isNotEmpty() ? skinColour (PaletteRole::text).withAlpha ((juce::uint8) 0xCC) : dimTextColour());
    // After a roll the line names every group that moved and every one that never does:
    // it takes a second line of the row rather than lose its end.
    drawSqueezedText (g, status.isNotEmpty() ? status : words.hint,
                      { margin, getHeight() - 36, std::max (0, statusRight() - 28), rowHeight }, juce::Justification::centredLeft,
                      2);
}

} // namespace orvo::velunor::ui
