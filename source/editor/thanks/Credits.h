#pragma once

// The thanks page's table: who and what the instrument stands on.

#include <vector>

namespace orvo::thanks
{

/** One line of the credits. Texts are UTF-8. */
struct CreditEntry
{
    enum Kind
    {
        sectionTitle = 0,
        name = 1,
        closing = 3,      // any kind not listed here reads as closing lines too
        dedication = 4
    };

    int kind;
    const char* first;
    const char* second;   // the sentence of a dedication or closing entry; may be null
};

/** A dedication, four sections of names, and closing lines. */
const std::vector<CreditEntry>& credits();

} // namespace orvo::thanks
