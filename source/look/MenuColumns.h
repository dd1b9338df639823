#pragma once

// Columns of a long menu. Left to itself, the framework breaks a menu taller than the
// screen into columns of equal numbers of rows, wherever that count falls: a section's
// heading may end a column, its items at the top of the next.

#include <juce_gui_basics/juce_gui_basics.h>

namespace orvo::velunor
{

/** Breaks `menu` (its own rows, not its submenus') into the fewest columns that fit
    `maximumSize`, the room the framework gives a menu where it opens (menuSizeAt):
    whole sections to a column, the columns as even as the sections allow. A section
    taller than a column is split between two of its items, so a heading never ends a
    column. A menu that fits stays one column; one that would need more columns than
    the width holds takes that many, of whole sections, and scrolls. The rows are
    measured as `lookAndFeel` measures them when the menu opens. */
void breakIntoColumns (juce::PopupMenu& menu, juce::LookAndFeel& lookAndFeel, juce::Point<int> maximumSize);

/** The room the framework gives a menu that opens on `target`: the display's usable
    width and height in the target's scale, less the framework's margin. */
juce::Point<int> menuSizeAt (const juce::Component& target);

} // namespace orvo::velunor
