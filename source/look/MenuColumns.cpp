#include "look/MenuColumns.h"

#include <algorithm>
#include <numeric>
#include <optional>
#include <vector>

namespace orvo::velunor
{

namespace
{
    /** Blocks of rows laid into columns of `capacity` in order, each column filled while
        the next block fits: the index of the block that opens each column after the first. */
    std::vector<size_t> fillColumns (const std::vector<int>& heights, int capacity)
    {
        std::vector<size_t> starts;
        int used = 0;
        for (size_t i = 0; i < heights.size(); ++i)
        {
            if (used > 0 && used + heights[i] > capacity)
            {
                starts.push_back (i);
                used = 0;
            }
            used += heights[i];
        }
        return starts;
    }

    /** Where to break blocks into `breaks` + 1 columns or fewer, as evenly as they allow:
        filled to the smallest capacity that needs no more breaks. */
    std::vector<size_t> evenColumnsOf (const std::vector<int>& heights, size_t breaks)
    {
        int low = heights.empty() ? 0 : *std::max_element (heights.begin(), heights.end());
        int high = std::accumulate (heights.begin(), heights.end(), 0);
        while (low < high)
        {
            const int middle = low + (high - low) / 2;
            if (fillColumns (heights, middle).size() <= breaks)
                high = middle;
            else
                low = middle + 1;
        }
        return fillColumns (heights, low);
    }

    /** Where to break blocks into columns of at most `limit` and no more than
        `mostColumns` of them: the fewest columns, evened out (filled to the smallest
        capacity that needs no more of them). Nothing when a block alone is taller than
        the limit or more columns than that would be needed. */
    std::optional<std::vector<size_t>> evenColumns (const std::vector<int>& heights, int limit, size_t mostColumns)
    {
        const int tallest = heights.empty() ? 0 : *std::max_element (heights.begin(), heights.end());
        if (tallest > limit || fillColumns (heights, limit).size() >= mostColumns)
            return std::nullopt;
        return evenColumnsOf (heights, fillColumns (heights, limit).size());
    }

    /** Rows grouped into blocks, each given by its first row: a block opens at every
        heading, and with `everyItem` at every row but the one after a heading too. */
    std::vector<size_t> blockStarts (const std::vector<bool>& headings, bool everyItem)
    {
        std::vector<size_t> starts;
        for (size_t row = 0; row < headings.size(); ++row)
            if (row == 0 || headings[row] || (everyItem && ! headings[row - 1]))
                starts.push_back (row);
        return starts;
    }

    std::vector<int> blockHeights (const std::vector<size_t>& starts, const std::vector<int>& rowHeights)
    {
        std::vector<int> heights;
        for (size_t b = 0; b < starts.size(); ++b)
        {
            const auto end = b + 1 < starts.size() ? starts[b + 1] : rowHeights.size();
            heights.push_back (std::accumulate (rowHeights.begin() + (std::ptrdiff_t) starts[b],
                                                rowHeights.begin() + (std::ptrdiff_t) end, 0));
        }
        return heights;
    }
}

void breakIntoColumns (juce::PopupMenu& menu, juce::LookAndFeel& lookAndFeel, juce::Point<int> maximumSize)
{
    const juce::PopupMenu::Options options;
    std::vector<juce::PopupMenu::Item*> rows;
    std::vector<int> heights;
    std::vector<bool> headings;
    int widest = options.getStandardItemHeight();

    // Measured as the framework measures a row when the menu opens.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        auto& item = it.getItem();
        item.shouldBreakAfter = false;

        int width = 0, height = 0;
        if (item.isSectionHeader)
            lookAndFeel.getIdealPopupMenuSectionHeaderSizeWithOptions (item.text, -1, width, height, options);
        else if (item.customComponent != nullptr)
            item.customComponent->getIdealSize (width, height);
        else
            lookAndFeel.getIdealPopupMenuItemSizeWithOptions (item.text, item.isSeparator, options.getStandardItemHeight(),
                                                               width, height, options);

        rows.push_back (&item);
        heights.push_back (juce::jlimit (1, 600, height));
        headings.push_back (item.isSectionHeader);
        widest = std::max (widest, width);
    }

    const int border = 2 * lookAndFeel.getPopupMenuBorderSizeWithOptions (options);
    const int limit = maximumSize.y - border;
    if (rows.empty() || std::accumulate (heights.begin(), heights.end(), 0) <= limit)
        return;

    // As many columns as the width holds at most; the menu scrolls rather than leave the screen.
    const int separator = lookAndFeel.getPopupMenuColumnSeparatorWidthWithOptions (options);
    const auto mostColumns = (size_t) std::max (1, (maximumSize.x + separator) / (widest + border + separator));

    const auto breakBefore = [&rows] (const std::vector<size_t>& starts, const std::vector<size_t>& columns)
    {
        for (const auto block : columns)
            rows[starts[block] - 1]->shouldBreakAfter = true;
    };

    // Whole sections when each fits a column, else a heading with its first item; whole
    // sections in the columns the width holds when the height would need more.
    for (const bool everyItem : { false, true })
    {
        const auto starts = blockStarts (headings, everyItem);
        if (const auto columns = evenColumns (blockHeights (starts, heights), limit, mostColumns))
            return breakBefore (starts, *columns);
    }

    const auto sections = blockStarts (headings, false);
    breakBefore (sections, evenColumnsOf (blockHeights (sections, heights), mostColumns - 1));
}

juce::Point<int> menuSizeAt (const juce::Component& target)
{
    // As the framework's menu window works it out: the display under the target's
    // centre, its usable area in the menu's scale (the target's), less 24 each way.
    const auto scale = juce::Component::getApproximateScaleFactorForComponent (&target);
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForPoint (target.getScreenBounds().getCentre());
    if (display == nullptr || scale <= 0.0f)
        return {};

    const auto area = display->userArea.getIntersection (display->safeAreaInsets.subtractedFrom (display->totalArea)) / scale;
    return { area.getWidth() - 24, area.getHeight() - 24 };
}

} // namespace orvo::velunor
