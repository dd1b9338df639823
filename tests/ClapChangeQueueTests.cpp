// The queue through which changes made outside the host travel to process() or flush():
// any number of threads add to it without a lock, one consumer empties it.
#include "ChangeQueue.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using orvo::velunor::clap::ChangeQueue;
using orvo::velunor::clap::ParamChange;

TEST (ClapChangeQueue, ManyProducersOneConsumerLoseNothing)
{
    constexpr int producers = 4;
    constexpr int each = 20000;
    ChangeQueue queue (256);

    std::vector<std::thread> threads;
    for (int t = 0; t < producers; ++t)
        threads.emplace_back ([&queue, t] {
            for (int i = 0; i < each; ++i)
                while (! queue.push ({ ParamChange::value, t, (double) i }))
                    std::this_thread::yield();
        });

    // Each producer's changes arrive complete and in its own order.
    std::vector<int> next (producers, 0);
    int received = 0;
    while (received < producers * each)
    {
        ParamChange change;
        if (! queue.pop (change))
        {
            std::this_thread::yield();
            continue;
        }
        ASSERT_EQ (change.normalised, (double) next[(size_t) change.record]++);
        ++received;
    }

    for (auto& t : threads)
        t.join();

    ParamChange none;
    EXPECT_FALSE (queue.pop (none));
}
