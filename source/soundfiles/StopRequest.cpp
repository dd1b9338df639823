/*
 * Answers from a thread-local pointer to the current job's flag, or from the thread's own exit
 * request while no scope has set one.
 */
#include "soundfiles/StopRequest.h"

#include <juce_core/juce_core.h>

namespace orvo::velunor
{

namespace
{
thread_local const std::atomic<bool>* jobStop = nullptr;
} // namespace

bool stopRequested()
{
    if (jobStop != nullptr)
        return jobStop->load();

    return juce::Thread::currentThreadShouldExit();
}

// Keeps the flag's address, so the flag must outlive the scope; the saved outer pointer lets
// scopes nest.
StopRequestScope::StopRequestScope (const std::atomic<bool>& flag) noexcept : outer (jobStop)
{
    jobStop = &flag;
}

StopRequestScope::~StopRequestScope()
{
    jobStop = outer;
}

} // namespace orvo::velunor
