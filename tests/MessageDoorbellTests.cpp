// The doorbell that lets any thread ask for a call on the message thread: rings share a
// call, none is lost, and none reaches a doorbell that is gone.
#include "MessageLoop.h"
#include "common/MessageDoorbell.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

TEST (MessageDoorbell, RingsFromOtherThreadsShareACallOnTheMessageThread)
{
    int calls = 0;
    bool onMessageThread = true;
    bool ringAgain = false;
    std::unique_ptr<orvo::MessageDoorbell> bell;
    bell = std::make_unique<orvo::MessageDoorbell> ([&]
    {
        ++calls;
        onMessageThread = onMessageThread && juce::MessageManager::existsAndIsCurrentThread();
        if (std::exchange (ringAgain, false))
            bell->ring();
    });

    // Many rings from several threads before the loop runs: one call.
    std::vector<std::thread> ringers;
    for (int t = 0; t < 4; ++t)
        ringers.emplace_back ([&] { for (int i = 0; i < 100; ++i) bell->ring(); });
    for (auto& t : ringers)
        t.join();

    EXPECT_TRUE (testkit::pumpUntil ([&] { return calls > 0; }));
    testkit::pumpMessages (50);
    EXPECT_EQ (calls, 1);

    // A ring after the call brings the next; so does one made during the call.
    ringAgain = true;
    std::thread ([&] { bell->ring(); }).join();
    EXPECT_TRUE (testkit::pumpUntil ([&] { return calls == 3; }));
    testkit::pumpMessages (50);
    EXPECT_EQ (calls, 3);
    EXPECT_TRUE (onMessageThread);
}

TEST (MessageDoorbell, ARingWaitingWhenItGoesCallsNothing)
{
    // Both bells rung before the loop runs: one round of the loop serves both, the first
    // made first. The first one's call takes the second away, whose own call the loop
    // had already picked up for the same round.
    int secondCalls = 0;
    std::unique_ptr<orvo::MessageDoorbell> second;
    orvo::MessageDoorbell first ([&] { second.reset(); });
    second = std::make_unique<orvo::MessageDoorbell> ([&] { ++secondCalls; });

    std::thread ([&] { first.ring(); second->ring(); }).join();
    juce::detail::dispatchNextMessageOnSystemQueue (true);
    testkit::pumpMessages (50);

    EXPECT_EQ (second, nullptr);
    EXPECT_EQ (secondCalls, 0);
}
