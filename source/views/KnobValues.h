#pragma once

// The knobs as they stand: every table parameter's current plain value, read from its
// host parameter (its normalised value back through its own range), so that what a view
// stores or blends is exactly what the host and the undo history hold.

#include "params/ParamTable.h"

#include <array>

class OrvoVelunorProcessor;

namespace orvo::velunor::ui
{

std::array<float, numParams> knobValues (const OrvoVelunorProcessor& processor);

} // namespace orvo::velunor::ui
