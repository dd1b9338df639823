#pragma once

// Reading a built menu without showing it: every line in order, submenus walked in place.

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace menukit
{

/** One line of a menu as the user would see it. */
struct Line
{
    int id = 0;
    juce::String text;
    bool enabled = false;
    bool ticked = false;
    bool header = false;
    bool separator = false;
    juce::String within;    // the title of the submenu holding it; empty at the top
    bool opensSubMenu = false;
};

inline void collect (const juce::PopupMenu& menu, const juce::String& within, std::vector<Line>& lines)
{
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        lines.push_back ({ item.itemID, item.text, item.isEnabled, item.isTicked, item.isSectionHeader,
                           item.isSeparator, within, item.subMenu != nullptr });
        if (item.subMenu != nullptr)
            collect (*item.subMenu, item.text, lines);
    }
}

inline std::vector<Line> linesOf (const juce::PopupMenu& menu)
{
    std::vector<Line> lines;
    collect (menu, {}, lines);
    return lines;
}

/** The ids of the lines that can be chosen (enabled, not headers, separators or submenus). */
inline std::vector<int> choosableIds (const juce::PopupMenu& menu)
{
    std::vector<int> ids;
    for (const auto& line : linesOf (menu))
        if (line.enabled && ! line.header && ! line.separator && ! line.opensSubMenu)
            ids.push_back (line.id);
    return ids;
}

/** The ids of the ticked lines. */
inline std::vector<int> tickedIds (const juce::PopupMenu& menu)
{
    std::vector<int> ids;
    for (const auto& line : linesOf (menu))
        if (line.ticked)
            ids.push_back (line.id);
    return ids;
}

/** The line with an id, or nullptr. */
inline const Line* find (const std::vector<Line>& lines, int id)
{
    for (const auto& line : lines)
        if (line.id == id && ! line.header && ! line.separator && ! line.opensSubMenu)
            return &line;
    return nullptr;
}

} // namespace menukit
