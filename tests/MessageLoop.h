#pragma once

// Runs the framework's message loop for a while inside a test, so that timers fire and
// windows are made, painted and torn down as in a running host.

#include <juce_events/juce_events.h>

// The framework's own step of its Linux message loop (its plug-in wrappers call it the
// same way): one pending message, timer callback or X event.
namespace juce::detail
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace testkit
{

inline void pumpMessages (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
    while (juce::Time::getMillisecondCounter() < end)
        if (! juce::detail::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
}

} // namespace testkit
