/*
 * Shows the undo manager's steps as one list and moves through them by clicks. The panel works on
 * its own copies of the undo and redo names, taken over by timerCallback; row count, labels, times
 * and the present row all derive from these copies. Redo steps come first with the farthest on
 * top, then the undo steps from the newest down, then the "OPENED" row. A click turns the distance
 * from the present row into undo or redo calls, takes the new names over at once and then tells
 * the owner.
 */
#include "views/HistoryPanel.h"

#include "look/FittedText.h"
#include "look/Fonts.h"
#include "look/Roles.h"
#include "look/Skins.h"
#include "processor/StepNames.h"

namespace orvo::velunor::ui
{

namespace
{
    juce::String stepsText (int count) { return juce::String (count) + (count == 1 ? " STEP" : " STEPS"); }

    /** The colour of the times and the hint: dim text, readable on the raised background. */
}

HistoryPanel::HistoryPanel (juce::UndoManager& manager)
    : undoManager (manager)
{
    list.setRowHeight (24);
    list.setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    list.setColour (juce::ListBox::outlineColourId, juce::Colours::transparentBlack);
    addAndMakeVisible (list);

    closeKey.getProperties().set (role::style, role::pill);
    closeKey.setTooltip ("Close HISTORY (ESC)");
    closeKey.onClick = [this]
    {
        if (onClose)
            onClose();
    };
    addAndMakeVisible (closeKey);

    // Without keyboard focus ESC would not reach keyPressed.
    setWantsKeyboardFocus (true);
    // Fills the name copies now, so the list need not wait 200 ms for the first tick.
    timerCallback();
    startTimer (200);
}

HistoryPanel::~HistoryPanel()
{
    // The list must not call back into a model that is half gone.
    list.setModel (nullptr);
}

//==============================================================================
void HistoryPanel::timerCallback()
{
    const auto undo = undoManager.getUndoDescriptions();
    const auto redo = undoManager.getRedoDescriptions();

    // Leaving here while nothing has changed also keeps the user's scroll position: the code below
    // would pull the list back to the present row on every tick.
    if (undo == undoNames && redo == redoNames)
        return;

    // The copies must be replaced before updateContent, which asks getNumRows for the new count.
    undoNames = undo;
    redoNames = redo;
    list.updateContent();
    list.scrollToEnsureRowIsOnscreen (nowRow());
    list.repaint();
}

int HistoryPanel::getNumRows()
{
    // The one extra row is "OPENED", the state before the first step in the list, so the list is
    // never empty.
    return undoNames.size() + redoNames.size() + 1;
}

juce::String HistoryPanel::rowName (int row) const
{
    const int redoCount = redoNames.size();
    // The redo names are turned round: with two of them, row 0 shows redoNames[1], the farthest,
    // and row 1 shows redoNames[0], the next. Row 2 is then undoNames[0], the present.
    if (row < redoCount)
        return redoNames[redoCount - 1 - row];
    return undoNames[row - redoCount];   // empty past the end: the "OPENED" row
}

juce::String HistoryPanel::rowLabel (int row) const
{
    // With no undo steps left this row is also the present one, and its label becomes "NOW
    // OPENED".
    const bool opened = row == undoNames.size() + redoNames.size();
    const auto label = opened ? juce::String ("OPENED") : stepDisplayName (rowName (row)).toUpperCase();
    return row == nowRow() ? "NOW   " + label : label;
}

juce::String HistoryPanel::rowTime (int row) const
{
    const auto stamp = stepTime (rowName (row));
    // A name without a time, or with one below 1 ms, shows no time; this includes the "OPENED" row
    // if its empty name yields none.
    if (! stamp.has_value() || *stamp < 1)
        return {};
    return juce::Time (*stamp).formatted ("%H:%M:%S");
}

void HistoryPanel::listBoxItemClicked (int row, const juce::MouseEvent&)
{
    // The list as shown: the redo count last taken over, not the manager's present one.
    const int now = nowRow();
    juce::String text;

    // With two redo and three undo names the present is row 2: a click on row 0 redoes twice, and
    // one on row 5, "OPENED", undoes three times.
    if (row < now)
    {
        for (int i = 0; i < now - row; ++i)
            undoManager.redo();
        text = "REDO  |  FORWARD " + stepsText (now - row);
    }
    else if (row > now)
    {
        for (int i = 0; i < row - now; ++i)
            undoManager.undo();
        text = "UNDO  |  BACK " + stepsText (row - now);
    }

    // Takes the changed names over before the callbacks below run, so that the owner finds the
    // rows already up to date.
    timerCallback();

    // The text stays empty only for a click on the present row, which changes nothing and is not
    // reported.
    if (text.isEmpty())
        return;
    if (onStepped)
        onStepped();
    if (onMessage)
        onMessage (text);
}

//==============================================================================
void HistoryPanel::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool)
{
    const bool now = row == nowRow();
    const bool redoRow = row < nowRow();
    const float w = (float) std::max (0, width - 4), h = (float) std::max (0, height - 2);

    if (now)
    {
        const auto accent = skinColour (PaletteRole::coolAccent);
        g.setColour (accent.withAlpha ((juce::uint8) (currentPalette().titleFace ? 0x29 : 0x38)));
        g.fillRoundedRectangle (2.0f, 1.0f, w, h, 3.0f);
        g.setColour (accent.withAlpha ((juce::uint8) 0xff));
        g.fillRect (2.0f, 5.0f, 2.0f, h - 8.0f);
    }

    g.setFont (sansFont (14.0f));

    if (now)
        g.setColour (skinColour (PaletteRole::text));
    else if (redoRow)
        g.setColour (quietColour());
    else
        g.setColour (skinColour (PaletteRole::text).withAlpha ((juce::uint8) 0xcc));

    const int iw = (int) w, ih = (int) h;
    // Keeps 64 pixels free for the time: in a row 300 wide the label runs from 12 to 224, and the
    // time is right-aligned to 290.
    drawCutLine (g, rowLabel (row), juce::Rectangle<int> (12, 1, std::max (0, std::max (0, iw - 20) - 64), ih).toFloat(),
                 juce::Justification::centredLeft);

    g.setColour (redoRow ? quietColour() : dimTextColour());
    g.drawText (rowTime (row), 10, 1, std::max (0, iw - 16), ih, juce::Justification::centredRight, true);
}

void HistoryPanel::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    g.setColour (skinColour (PaletteRole::windowBackground).withAlpha ((juce::uint8) 0xf5));
    g.fillRoundedRectangle (bounds, 3.0f);
    drawHeader (g, bounds, "HISTORY", true);

    g.setColour (dimTextColour());
    g.setFont (sansFont (14.0f));
    g.drawText ("CLICK A STEP TO GO THERE", 16, getHeight() - 36, getWidth() - 120, 24,
                juce::Justification::centredLeft, true);
}

void HistoryPanel::resized()
{
    // The 84 covers the 40 above the list and 44 below it: at a height of 300 the list ends at
    // 256, and the hint and the CLOSE key start at 264.
    list.setBounds (12, 40, std::max (0, getWidth() - 24), std::max (0, getHeight() - 84));

    // The list was scrolled to the present before it had a size, which leaves it a row
    // past it: the present is found again in the space the list has now.
    list.scrollToEnsureRowIsOnscreen (nowRow());
    closeKey.setBounds (getWidth() - 92, getHeight() - 36, 76, 24);
}

bool HistoryPanel::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    // ESC with Shift, Ctrl or Alt held is left unhandled, as are other keys, so they can go on to
    // the parent component.
    if (key.getKeyCode() != juce::KeyPress::escapeKey || mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown())
        return false;

    if (onClose)
        onClose();
    return true;
}

} // namespace orvo::velunor::ui
