#include "engine/WorkerPool.h"
#include "soundfiles/StopRequest.h"

#include <algorithm>
#include <chrono>

namespace orvo::velunor
{

WorkerPool::WorkerPool (const juce::String& threadName, int numberOfThreads)
{
    threads.reserve ((size_t) std::max (1, numberOfThreads));

    // A system out of threads leaves the pool with fewer workers, or none: its jobs then
    // wait unrun, as they would in the framework's pool. Nothing may leave here with a
    // worker started, which would end the process as its thread object went.
    try
    {
        for (int i = 0; i < std::max (1, numberOfThreads); ++i)
            threads.emplace_back ([this, threadName] { work (threadName); });
    }
    catch (...)
    {
    }
}

WorkerPool::~WorkerPool()
{
    jassert (! isWorker());   // a worker would wait for itself
    std::deque<std::unique_ptr<Job>> dropped;   // goes after the lock is let go
    {
        const std::lock_guard<std::mutex> hold (lock);
        ending = true;
        dropped.swap (queue);
        askRunningToStop();
    }
    wake.notify_all();

    for (auto& thread : threads)
        thread.join();
}

void WorkerPool::add (std::unique_ptr<Job> job)
{
    if (job == nullptr)
        return;

    {
        const std::lock_guard<std::mutex> hold (lock);
        queue.push_back (std::move (job));
    }
    wake.notify_one();
}

bool WorkerPool::stopAll (int timeoutMs)
{
    jassert (timeoutMs >= 0 || ! isWorker());   // a worker would wait for itself
    std::deque<std::unique_ptr<Job>> dropped;
    std::unique_lock<std::mutex> hold (lock);
    dropped.swap (queue);
    askRunningToStop();

    const auto noneRuns = [this] { return running.empty(); };
    if (timeoutMs < 0)
    {
        jobEnded.wait (hold, noneRuns);
        return true;
    }

    return jobEnded.wait_for (hold, std::chrono::milliseconds (timeoutMs), noneRuns);
}

int WorkerPool::getNumJobs() const
{
    const std::lock_guard<std::mutex> hold (lock);
    return (int) (queue.size() + running.size());
}

juce::StringArray WorkerPool::getNamesOfRunningJobs() const
{
    juce::StringArray names;
    const std::lock_guard<std::mutex> hold (lock);
    for (const auto* job : running)
        if (job != nullptr)
            names.add (job->getName());
    return names;
}

void WorkerPool::askRunningToStop()
{
    for (auto* job : running)
        if (job != nullptr)
            job->stop = true;
}

bool WorkerPool::isWorker() const
{
    const auto self = std::this_thread::get_id();
    return std::any_of (threads.begin(), threads.end(), [self] (const std::thread& t) { return t.get_id() == self; });
}

void WorkerPool::work (const juce::String& threadName)
{
    juce::Thread::setCurrentThreadName (threadName);

    std::unique_lock<std::mutex> hold (lock);

    for (;;)
    {
        wake.wait (hold, [this] { return ending || ! queue.empty(); });
        if (ending)
            return;

        auto job = std::move (queue.front());
        queue.pop_front();
        running.push_back (job.get());
        hold.unlock();

        {
            const StopRequestScope scope (job->stop);

            // As in the framework's pool, a job that throws has ended; its worker goes on.
            try
            {
                job->run();
            }
            catch (...)
            {
                jassertfalse;
            }
        }

        // Out of reach before it is freed (its place left empty, so that nobody asks it to
        // stop or reads its name while it goes), and gone before it counts as ended:
        // whoever waited for it may free what it used.
        hold.lock();
        *std::find (running.begin(), running.end(), job.get()) = nullptr;
        hold.unlock();
        job.reset();

        hold.lock();
        running.erase (std::find (running.begin(), running.end(), nullptr));
        jobEnded.notify_all();
    }
}

} // namespace orvo::velunor
