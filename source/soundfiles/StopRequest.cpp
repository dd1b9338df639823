#include "soundfiles/StopRequest.h"

#include <juce_core/juce_core.h>

namespace orvo::velunor
{

bool stopRequested()
{
    if (const auto* job = juce::ThreadPoolJob::getCurrentThreadPoolJob())
        return job->shouldExit();

    return juce::Thread::currentThreadShouldExit();
}

} // namespace orvo::velunor
