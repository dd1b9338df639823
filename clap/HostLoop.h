#pragma once

#include "ClapExtensions.h"

#include <memory>

namespace orvo::velunor::clap
{

/** The framework's messages and timers inside a CLAP host, on Linux, as the
    framework's VST3 wrapper runs them with a host's run loop:

    - With the host's timer-support, the host's main thread becomes the framework's
      message thread, and a host timer dispatches whatever is pending on every tick:
      the processor's own timers run from the start, window or not.
    - While a window is open, the framework's file descriptors (its message queue, the
      X display connection, any it adds later) are handed to the host's
      posix-fd-support, so events are handled when they arrive rather than at the
      next tick. All instances share one set of descriptors: they are registered with
      the first instance that has a window, and move on when it closes.
    - A host without timer-support leaves the framework on a message thread of its
      own; main-thread calls then reach the framework under its lock (MessageThreadLock).

    Constructing it initialises the framework; destroying it undoes all of this. */
class HostLoop
{
public:
    explicit HostLoop (const clap_host_t& host);
    ~HostLoop();

    /** True when the host's main thread runs the framework's messages. */
    bool hostDriven() const noexcept;

    void onTimer (clap_id timer);
    void onFd (int fd);

    void windowOpened();
    void windowClosed();

private:
    struct State;
    std::unique_ptr<State> state;
};

} // namespace orvo::velunor::clap
