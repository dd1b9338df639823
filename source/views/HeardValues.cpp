#include "views/HeardValues.h"

#include "processor/OrvoVelunorProcessor.h"

namespace orvo::velunor::ui
{

float plainNow (const OrvoVelunorProcessor& processor, int index)
{
    return processor.rawValues[index]->load();
}

bool isOnNow (const OrvoVelunorProcessor& processor, int index)
{
    return isOn (plainNow (processor, index));
}

int choiceNow (const OrvoVelunorProcessor& processor, int index)
{
    return choiceIndex (plainNow (processor, index), paramSpecs()[(size_t) index].choices.size() - 1);
}

bool heardIsFresh (const OrvoVelunorProcessor& processor)
{
    // Unsigned: the millisecond counter may wrap between the two reads.
    const auto age = juce::Time::getMillisecondCounter() - processor.heartbeat.load (std::memory_order_relaxed);
    return age <= 399u;
}

float heardOrRaw (const OrvoVelunorProcessor& processor, int index)
{
    return heardIsFresh (processor) ? processor.heardValues[index].load (std::memory_order_relaxed)
                                    : plainNow (processor, index);
}

} // namespace orvo::velunor::ui
