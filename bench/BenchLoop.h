#pragma once

// What the benchmark's window rows share: the calling thread's CPU time, and the
// framework's message loop run as a host runs it.

#include <juce_events/juce_events.h>

#include <ctime>
#include <functional>

// The framework's own step of its Linux message loop, as a host runs it: it sleeps until
// an event, a message or a timer is due, and dispatches it.
namespace juce::detail
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace benchkit
{

/** The CPU time the calling thread has used, in seconds. */
inline double threadCpuSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + (double) t.tv_nsec * 1.0e-9;
}

/** Runs the message loop as a host does for `milliseconds`; `each` runs between events. */
inline void runMessageLoop (int milliseconds, const std::function<void()>& each = {})
{
    bool done = false;
    juce::Timer::callAfterDelay (milliseconds, [&done] { done = true; });
    while (! done)
    {
        juce::detail::dispatchNextMessageOnSystemQueue (false);
        if (each)
            each();
    }
}

} // namespace benchkit
