#pragma once

#include <atomic>

namespace orvo::velunor
{

/** True when the thread doing the work has been asked to stop: the job running on it
    was told to (the MAP's jobs, when the folder changes or the MAP goes), or the thread
    itself was (the thread view's file reader, when its view goes). Long reads poll it,
    so that whoever waits for them waits for one step, not for a whole file. False on
    the message thread, which nobody stops. */
bool stopRequested();

/** While it lives, stopRequested() on the calling thread answers with `flag`: a worker
    holds one around each job it runs, the job's own stop request. */
class StopRequestScope
{
public:
    explicit StopRequestScope (const std::atomic<bool>& flag) noexcept;
    ~StopRequestScope();

    StopRequestScope (const StopRequestScope&) = delete;
    StopRequestScope& operator= (const StopRequestScope&) = delete;

private:
    const std::atomic<bool>* const outer;
};

} // namespace orvo::velunor
