/*
 * Converts each host parameter's normalised value through its own range into a plain value, in
 * table order, for all numParams parameters.
 */
#include "views/KnobValues.h"

#include "processor/OrvoVelunorProcessor.h"

namespace orvo::velunor::ui
{

std::array<float, numParams> knobValues (const OrvoVelunorProcessor& processor)
{
    std::array<float, numParams> values {};
    for (int i = 0; i < numParams; ++i)
        values[(size_t) i] = processor.params[i]->convertFrom0to1 (processor.params[i]->getValue());
    return values;
}

} // namespace orvo::velunor::ui
