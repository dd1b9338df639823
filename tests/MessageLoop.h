#pragma once

// Runs the framework's message loop for a while inside a test, so that timers fire and
// windows are made, painted and torn down as in a running host.

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <memory>

// The framework's own step of its Linux message loop (its plug-in wrappers call it the
// same way): one pending message, timer callback or X event.
namespace juce::detail
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace testkit
{

/** Runs the loop for a while. Only for letting things happen whose absence the test
    then checks, or that no check follows: a busy machine may deliver nothing in that
    time. To see something happen, use pumpUntil or pumpPosted. */
inline void pumpMessages (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
    while (juce::Time::getMillisecondCounter() < end)
        if (! juce::detail::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
}

/** Runs the loop until `done` holds, and says whether it did. The limit only ends a
    test whose `done` never comes: a passing test never waits for it, so it is far past
    anything a busy machine takes. */
inline bool pumpUntil (const std::function<bool()>& done, int limitMs = 60000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) limitMs;
    while (! done())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        if (! juce::detail::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    }
    return true;
}

/** Runs the loop until every message posted before the call (a click's, a close
    request, a menu's callback) has been delivered: the queue is first in, first out, so
    they all come before one posted now. */
inline bool pumpPosted()
{
    const auto delivered = std::make_shared<std::atomic<bool>> (false);
    juce::MessageManager::callAsync ([delivered] { *delivered = true; });
    return pumpUntil ([&] { return delivered->load(); });
}

} // namespace testkit
