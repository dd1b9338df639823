#pragma once

#include <juce_events/juce_events.h>

#include <optional>

namespace orvo::velunor::clap
{

/** The framework's message thread held for a scope, as juce::MessageManagerLock holds it,
    but taken only on a thread that is not the message thread: that one holds it already,
    and the framework's lock taken there leaves its inner mutex locked when it goes (a
    mutex destroyed while locked). Whether this is the message thread is read under the
    framework's own lock, never while the host's timer marks its thread as that thread. */
class MessageThreadLock
{
public:
    MessageThreadLock()
    {
        if (! juce::MessageManager::getInstance()->isThisTheMessageThread())
            lock.emplace();
    }

private:
    std::optional<juce::MessageManagerLock> lock;

    JUCE_DECLARE_NON_COPYABLE (MessageThreadLock)
};

} // namespace orvo::velunor::clap
