// The framework's Linux message-thread helpers need its X11 declarations.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "HostLoop.h"
#include "HostExtensions.h"

#include <clap/ext/timer-support.h>

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_plugin_client/detail/juce_LinuxMessageThread.h>
#include <juce_events/native/juce_EventLoopInternal_linux.h>

#include <optional>
#include <vector>

namespace orvo::velunor::clap
{

namespace
{
    // Often enough for the processor's 100 ms and the pad's 16 ms timers; hosts may
    // stretch it.
    constexpr std::uint32_t timerPeriodMs = 10;

    /** The framework's file descriptors, registered with one host that has a window
        open. Shared by all instances: the descriptors are the framework's, not an
        instance's. Main thread only (the host drives the framework's messages). */
    class SharedDescriptors : private juce::LinuxEventLoopInternal::Listener
    {
    public:
        SharedDescriptors()
        {
            juce::LinuxEventLoopInternal::registerLinuxEventLoopListener (*this);
        }

        ~SharedDescriptors() override
        {
            jassert (watchers.empty());
            juce::LinuxEventLoopInternal::deregisterLinuxEventLoopListener (*this);
        }

        void add (const clap_host_t& host, const clap_host_posix_fd_support_t& fds)
        {
            watchers.push_back ({ &host, &fds });
            if (watchers.size() == 1)
                attach();
        }

        void remove (const clap_host_t& host)
        {
            const bool wasFirst = ! watchers.empty() && watchers.front().host == &host;
            if (wasFirst)
                detach();

            watchers.erase (std::remove_if (watchers.begin(), watchers.end(),
                                            [&host] (const Watcher& w) { return w.host == &host; }),
                            watchers.end());

            if (wasFirst)
                attach();
        }

    private:
        struct Watcher
        {
            const clap_host_t* host;
            const clap_host_posix_fd_support_t* fds;
        };

        void fdCallbacksChanged() override
        {
            // There is no way to tell which one came or went: hand the whole set over again.
            detach();
            attach();
        }

        void attach()
        {
            if (watchers.empty())
                return;

            const auto& w = watchers.front();
            for (const auto fd : juce::LinuxEventLoopInternal::getRegisteredFds())
                if (w.fds->register_fd (w.host, fd, CLAP_POSIX_FD_READ))
                    registered.push_back (fd);
        }

        void detach()
        {
            if (! watchers.empty())
            {
                const auto& w = watchers.front();
                for (const auto fd : registered)
                    w.fds->unregister_fd (w.host, fd);
            }

            registered.clear();
        }

        std::vector<Watcher> watchers;
        std::vector<int> registered;   // with the first watcher's host
    };
}

//==============================================================================
struct HostLoop::State
{
    explicit State (const clap_host_t& h) : host (h) {}

    // Declaration order is the order of set-up; destruction runs backwards.
    juce::ScopedJuceInitialiser_GUI library;
    juce::SharedResourcePointer<juce::detail::MessageThread> ownMessageThread;
    std::optional<juce::SharedResourcePointer<juce::detail::HostDrivenEventLoop>> hostMessages;
    std::optional<juce::SharedResourcePointer<SharedDescriptors>> descriptors;

    const clap_host_t& host;
    const clap_host_timer_support_t* timers = nullptr;
    clap_id timer = CLAP_INVALID_ID;
    int windows = 0;
};

HostLoop::HostLoop (const clap_host_t& host)
    : state (std::make_unique<State> (host))
{
    auto& s = *state;
    s.timers = hostExtension<clap_host_timer_support_t> (host, CLAP_EXT_TIMER_SUPPORT);

    if (s.timers != nullptr && s.timers->register_timer != nullptr && s.timers->unregister_timer != nullptr
        && s.timers->register_timer (&host, timerPeriodMs, &s.timer))
    {
        s.hostMessages.emplace();
    }
    else
    {
        s.timer = CLAP_INVALID_ID;
        logToHost (host, CLAP_LOG_WARNING,
                   "ORVO VELUNOR: the host offers no timer, so the plug-in runs its messages on a thread of its own");
    }
}

HostLoop::~HostLoop()
{
    auto& s = *state;
    jassert (s.windows == 0);

    if (s.timer != CLAP_INVALID_ID)
        s.timers->unregister_timer (&s.host, s.timer);
}

bool HostLoop::hostDriven() const noexcept
{
    return state->hostMessages.has_value();
}

void HostLoop::onTimer (clap_id timer)
{
    auto& s = *state;
    if (timer != s.timer || ! s.hostMessages.has_value())
        return;

    // What the framework's host-driven loop does on a tick (processPendingEvents), except
    // that this thread is marked as the message thread only when it is not already: the
    // framework reads that mark without its lock whenever another thread takes its lock
    // (a host saving the state on a worker thread), and a tick rewriting it, even with
    // the same value, is a write racing with that read.
    auto* messages = juce::MessageManager::getInstance();
    if (! messages->isThisTheMessageThread())
        messages->setCurrentThreadAsMessageThread();

    while (juce::detail::dispatchNextMessageOnSystemQueue (true))
    {
    }
}

void HostLoop::onFd (int fd)
{
    if (hostDriven())
        juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (fd);
}

void HostLoop::windowOpened()
{
    auto& s = *state;
    if (s.windows++ > 0 || ! hostDriven())
        return;

    const auto* fds = hostExtension<clap_host_posix_fd_support_t> (s.host, CLAP_EXT_POSIX_FD_SUPPORT);
    if (fds == nullptr || fds->register_fd == nullptr || fds->unregister_fd == nullptr)
        return;

    s.descriptors.emplace();
    (*s.descriptors)->add (s.host, *fds);
}

void HostLoop::windowClosed()
{
    auto& s = *state;
    if (s.windows == 0 || --s.windows > 0 || ! s.descriptors.has_value())
        return;

    (*s.descriptors)->remove (s.host);
    s.descriptors.reset();
}

} // namespace orvo::velunor::clap
