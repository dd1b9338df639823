#include "views/HeardValues.h"

#include "processor/OrvoVelunorProcessor.h"

namespace orvo::velunor::ui
{

bool heardIsFresh (const OrvoVelunorProcessor& processor)
{
    // Unsigned: the millisecond counter may wrap between the two reads.
    const auto age = juce::Time::getMillisecondCounter() - processor.heartbeat.load (std::memory_order_relaxed);
    return age <= 399u;
}

float heardOrRaw (const OrvoVelunorProcessor& processor, int index)
{
    return heardIsFresh (processor) ? processor.heardValues[index].load (std::memory_order_relaxed)
                                    : processor.rawValues[index]->load();
}

} // namespace orvo::velunor::ui
