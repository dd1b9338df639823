/*
 * Reads parameters from the processor's atomics, either singly as they are now or all together
 * into one copy for a tick. The copy judges the heartbeat's age once, before the loop, so that
 * every parameter in it takes the same side: the engine's value or the setting.
 */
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

HeardValues::HeardValues() : settings (defaultValues()), heardOrSet (settings) {}

HeardValues HeardValues::of (const OrvoVelunorProcessor& processor)
{
    HeardValues values;

    // Unsigned: the millisecond counter may wrap between the two reads.
    const auto age = juce::Time::getMillisecondCounter() - processor.heartbeat.load (std::memory_order_relaxed);
    // With the heartbeat at 4294967196 and the counter wrapped to 100, the unsigned difference is
    // 200, which still counts as fresh.
    values.isFresh = age <= 399u;

    for (int i = 0; i < numParams; ++i)
    {
        values.settings[(size_t) i] = plainNow (processor, i);
        values.heardOrSet[(size_t) i] = values.isFresh ? processor.heardValues[i].load (std::memory_order_relaxed)
                                                       : values.settings[(size_t) i];
    }
    return values;
}

} // namespace orvo::velunor::ui
