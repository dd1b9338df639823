// The workers of the MAP: jobs run in the order they came, a stop request reaches a
// running job and the reads it makes, and whoever ends the pool waits for every worker
// however long it takes, never leaving one running nor killing it.
#include "TestKit.h"
#include "engine/WorkerPool.h"
#include "soundfiles/StopRequest.h"

#include <gtest/gtest.h>


using orvo::velunor::WorkerPool;

namespace
{
// Does what it is given on a worker, and says what it saw.
struct ProbeJob final : WorkerPool::Job
{
    ProbeJob (std::function<void (ProbeJob&)> w) : WorkerPool::Job ("probe"), work (std::move (w)) {}
    void run() override { work (*this); }
    std::function<void (ProbeJob&)> work;
};

std::unique_ptr<ProbeJob> probe (std::function<void (ProbeJob&)> work)
{
    return std::make_unique<ProbeJob> (std::move (work));
}
} // namespace

// A job too busy to look at its stop request (a slow disk, a machine giving it no time)
// outlives any limit the framework's pool would set: the pool's end waits for it.
TEST (WorkerPool, EndingWaitsForAJobThatIgnoresItsStopRequest)
{
    std::atomic<bool> letGo { false }, started { false }, finished { false }, asked { false };
    auto pool = std::make_unique<WorkerPool> ("busy", 2);
    pool->add (probe ([&] (ProbeJob& job)
    {
        started = true;
        while (! letGo.load())
        {
            if (job.shouldExit())
                asked = true;
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
        finished = true;
    }));
    ASSERT_TRUE (testkit::eventually ([&] { return started.load(); }));

    // Let go once the pool's end has asked the job to stop, and a second after that: twice
    // what the framework's pool would have given it.
    std::thread releaser ([&]
    {
        testkit::eventually ([&] { return asked.load(); });
        std::this_thread::sleep_for (std::chrono::milliseconds (1000));
        letGo = true;
    });
    pool.reset();
    EXPECT_TRUE (finished.load());
    EXPECT_TRUE (asked.load());
    releaser.join();
}

// setFolder's wait is limited: a job that outlives it goes on, told to stop, while the
// jobs queued behind it are dropped unrun; a later job runs as usual.
TEST (WorkerPool, ALimitedStopLeavesALateJobRunningAndDropsTheQueued)
{
    WorkerPool pool ("one", 1);
    std::atomic<bool> letGo { false }, started { false }, asked { false }, droppedRan { false }, laterRan { false };

    pool.add (probe ([&] (ProbeJob& job)
    {
        started = true;
        while (! letGo.load())
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        asked = job.shouldExit();
    }));
    pool.add (probe ([&] (ProbeJob&) { droppedRan = true; }));
    ASSERT_TRUE (testkit::eventually ([&] { return started.load(); }));
    EXPECT_EQ (pool.getNumJobs(), 2);
    EXPECT_EQ (pool.getNamesOfRunningJobs(), juce::StringArray ("probe"));

    EXPECT_FALSE (pool.stopAll (10));
    EXPECT_EQ (pool.getNumJobs(), 1);

    letGo = true;
    EXPECT_TRUE (pool.stopAll (-1));
    EXPECT_TRUE (asked.load());
    EXPECT_EQ (pool.getNumJobs(), 0);

    pool.add (probe ([&] (ProbeJob&) { laterRan = true; }));
    ASSERT_TRUE (testkit::eventually ([&] { return laterRan.load(); }));
    EXPECT_FALSE (droppedRan.load());
}

// The reads a job makes learn of its stop request through stopRequested(); a job that
// throws ends, and its worker takes the next one.
TEST (WorkerPool, ReadsSeeTheirJobsStopRequestAndAThrowEndsOnlyItsJob)
{
    WorkerPool pool ("one", 1);
    std::atomic<bool> started { false }, seenBefore { true }, seenAfter { false }, nextRan { false };

    pool.add (probe ([] (ProbeJob&) { throw std::runtime_error ("a decoder's fault"); }));
    pool.add (probe ([&] (ProbeJob& job)
    {
        seenBefore = orvo::velunor::stopRequested();
        started = true;
        while (! job.shouldExit())
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        seenAfter = orvo::velunor::stopRequested();
    }));
    ASSERT_TRUE (testkit::eventually ([&] { return started.load(); }));
    EXPECT_TRUE (pool.stopAll (-1));
    EXPECT_FALSE (seenBefore.load());
    EXPECT_TRUE (seenAfter.load());

    pool.add (probe ([&] (ProbeJob&) { nextRan = orvo::velunor::stopRequested() == false; }));
    ASSERT_TRUE (testkit::eventually ([&] { return nextRan.load(); }));
    EXPECT_FALSE (orvo::velunor::stopRequested());   // this thread: nobody asked it
}

// A job is freed on its worker once it has run. While it goes it is no longer a running
// job anyone may reach (a stop request written into it, its name read, as a folder change
// does on the message thread), yet the pool still waits for it to be gone.
TEST (WorkerPool, AJobBeingFreedIsOutOfReachButStillWaitedFor)
{
    struct SlowToFree final : WorkerPool::Job
    {
        SlowToFree (std::atomic<bool>& freeing, std::atomic<bool>& letGo)
            : WorkerPool::Job ("slow to free"), isFreeing (freeing), mayGo (letGo) {}
        ~SlowToFree() override
        {
            isFreeing = true;
            while (! mayGo.load())
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
        void run() override {}
        std::atomic<bool>& isFreeing;
        std::atomic<bool>& mayGo;
    };

    std::atomic<bool> freeing { false }, letGo { false };
    WorkerPool pool ("one", 1);
    pool.add (std::make_unique<SlowToFree> (freeing, letGo));
    ASSERT_TRUE (testkit::eventually ([&] { return freeing.load(); }));

    EXPECT_TRUE (pool.getNamesOfRunningJobs().isEmpty());
    EXPECT_FALSE (pool.stopAll (0));
    EXPECT_EQ (pool.getNumJobs(), 1);

    letGo = true;
    EXPECT_TRUE (pool.stopAll (-1));
    EXPECT_EQ (pool.getNumJobs(), 0);
}
