#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <memory>

namespace orvo
{

/** Lets any thread, the audio thread included, ask for a call on the message thread.

    Posting a message is no way for the audio thread to do it: the framework's message
    queue takes a lock that the message thread holds while it takes messages out, and
    may grow its array. Here the caller only raises an atomic flag and, the first time
    since the last call, adds one to an eventfd counter: a single system call that
    neither waits nor allocates. The message loop watches the eventfd beside its own
    queue (in a plug-in, through the host's run loop) and makes the call.

    Made and destroyed on the message thread; ring() from any thread while it exists. */
class MessageDoorbell final
{
public:
    explicit MessageDoorbell (std::function<void()> onRing);
    ~MessageDoorbell();

    /** Asks for one call of onRing on the message thread, soon. Rings that come before
        that call share it; a ring during the call brings another. */
    void ring() noexcept;

private:
    /** What the message loop's callback holds. The loop copies the callbacks of every
        descriptor that is ready before it calls the first, so ours can still come after
        an earlier one destroyed the doorbell in the same round: it then finds no owner. */
    struct Line
    {
        MessageDoorbell* owner = nullptr;   // message thread only
    };

    void answer();

    const std::function<void()> onRing;
    const int fd;
    std::shared_ptr<Line> line;
    std::atomic<bool> rung { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MessageDoorbell)
};

} // namespace orvo
