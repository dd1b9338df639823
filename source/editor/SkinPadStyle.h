#pragma once

// The look the editor hands to the pad panel: the current skin's colours, the product's
// face and its header strip, so the pad (which knows nothing of the product) matches it.

#include "pad/PadStyle.h"

namespace orvo::velunor
{

/** The pad's style in the current skin, titled "WXYZ". */
orvo::pad::Style skinPadStyle();

} // namespace orvo::velunor
