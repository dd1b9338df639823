#include "common/MessageDoorbell.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

namespace orvo
{

MessageDoorbell::MessageDoorbell (std::function<void()> onRingIn)
    : onRing (std::move (onRingIn)),
      fd (::eventfd (0, EFD_NONBLOCK | EFD_CLOEXEC))
{
    // Without a descriptor (the process ran out of them) or a message loop, rings go
    // unanswered and the owner's work waits for whatever it does next on the message
    // thread.
    if (fd < 0 || juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        return;

    line = std::make_shared<Line>();
    line->owner = this;
    juce::LinuxEventLoop::registerFdCallback (fd, [held = line] (int)
    {
        if (auto* owner = held->owner)
            owner->answer();
    });
}

MessageDoorbell::~MessageDoorbell()
{
    if (line != nullptr)
    {
        line->owner = nullptr;
        juce::LinuxEventLoop::unregisterFdCallback (fd);
    }

    if (fd >= 0)
        ::close (fd);
}

void MessageDoorbell::ring() noexcept
{
    if (fd < 0 || rung.exchange (true))
        return;

    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write (fd, &one, sizeof (one));
}

void MessageDoorbell::answer()
{
    // The flag goes down before the counter is emptied: a ring from here on writes
    // again and brings another call, so none is lost between the read and the call.
    rung = false;

    std::uint64_t count = 0;
    [[maybe_unused]] const auto read = ::read (fd, &count, sizeof (count));

    onRing();
}

} // namespace orvo
