#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace orvo::velunor
{

/** A few threads that run queued jobs in the order they came, for work that stops
    part-way when asked: the MAP's scan and its loads.

    Nothing here has a time limit on a thread: the framework's pool gives each worker
    half a second to end and then kills it, and a killed thread ends the whole process
    (the host, with every unsaved song in it) whenever a busy machine leaves a worker
    without time for that long. Here whoever ends the pool waits until each worker has
    finished its step and ended, however long that takes. */
class WorkerPool
{
public:
    /** A piece of work, run once. It checks shouldExit() between its steps; reads it
        makes check stopRequested(), which answers with the same request. */
    class Job
    {
    public:
        explicit Job (juce::String jobName) : name (std::move (jobName)) {}
        virtual ~Job() = default;

        virtual void run() = 0;

        const juce::String& getName() const noexcept { return name; }
        bool shouldExit() const noexcept { return stop.load(); }

    private:
        friend class WorkerPool;
        const juce::String name;
        std::atomic<bool> stop { false };

        JUCE_DECLARE_NON_COPYABLE (Job)
    };

    WorkerPool (const juce::String& threadName, int numberOfThreads);

    /** Drops the jobs still queued, asks the running ones to stop and waits, without a
        time limit, until every worker has ended. */
    ~WorkerPool();

    void add (std::unique_ptr<Job> job);

    /** Drops the jobs still queued and asks the running ones to stop, then waits up to
        `timeoutMs` (no limit when negative) for them to end: true when none runs any
        more. A job that outlives the wait runs on until it notices. */
    bool stopAll (int timeoutMs);

    /** Queued and running jobs. */
    int getNumJobs() const;
    juce::StringArray getNamesOfRunningJobs() const;

private:
    void work (const juce::String& threadName);
    void askRunningToStop();              // under the lock
    bool isWorker() const;

    mutable std::mutex lock;              // guards queue, running and ending
    std::condition_variable wake;         // a job was queued, or the pool ends
    std::condition_variable jobEnded;
    std::deque<std::unique_ptr<Job>> queue;
    std::vector<Job*> running;            // a job being freed: an empty place until it is gone
    bool ending = false;
    std::vector<std::thread> threads;

    JUCE_DECLARE_NON_COPYABLE (WorkerPool)
};

} // namespace orvo::velunor
