#pragma once

// Threads of this process held where they stand, as a machine too busy to give them any
// time holds them: each one is sent a signal whose handler blocks until it is let go.
// It reaches threads that no test code runs on (a pool's idle workers, the framework's
// own threads, threads inside a loaded module) and holds them anywhere, between jobs
// too, where nothing of theirs can be made to wait.

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

namespace testkit
{

/** The ids of this process's threads now. A thread is made and joined first: a runtime
    that starts a thread of its own along with the process's first other thread (the
    thread sanitizer's, which blocks every signal) has it running by then, so that it is
    never among the threads made since. */
inline std::set<pid_t> threadsOfThisProcess()
{
    std::thread ([] {}).join();

    std::set<pid_t> ids;
    if (auto* tasks = ::opendir ("/proc/self/task"))
    {
        while (const auto* entry = ::readdir (tasks))
            if (const auto id = std::atoi (entry->d_name); id > 0)
                ids.insert ((pid_t) id);
        ::closedir (tasks);
    }
    return ids;
}

/** The threads of this process that were not among `before`. */
inline std::set<pid_t> threadsMadeSince (const std::set<pid_t>& before)
{
    std::set<pid_t> made;
    for (const auto id : threadsOfThisProcess())
        if (before.count (id) == 0)
            made.insert (id);
    return made;
}

/** Holds the given threads (the calling one is left out) until release() or the end of
    its life. One at a time in a process. The threads are let go by a thread made before
    any is held, so that nothing the held ones may hold (a lock, an allocator's arena)
    stands in the way of letting them go. */
class StarvedThreads
{
public:
    explicit StarvedThreads (std::set<pid_t> wanted)
    {
        wanted.erase ((pid_t) ::syscall (SYS_gettid));

        if (::pipe (gate) != 0)
            return;

        releaser = std::thread ([this]
        {
            std::unique_lock<std::mutex> lock (mutex);
            told.wait (lock, [this] { return delay.has_value(); });
            told.wait_for (lock, *delay, [this] { return now; });
            released = true;

            // A byte for each, written without allocating: a held thread may hold the
            // allocator's lock.
            for (size_t i = 0; i < heldIds.size(); ++i)
                [[maybe_unused]] const auto written = ::write (gate[1], "x", 1);
        });

        struct sigaction action {};
        action.sa_handler = hold;
        action.sa_flags = SA_RESTART;
        ::sigemptyset (&action.sa_mask);
        gateToRead = gate[0];
        heldNow = 0;
        ::sigaction (signalNumber(), &action, &previous);

        for (const auto id : wanted)
            if (::syscall (SYS_tgkill, ::getpid(), id, signalNumber()) == 0)
                heldIds.insert (id);

        // Every thread has its signal before anything goes on; one that could not get
        // it would be running, not held.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (60);
        while (heldNow.load() < (int) heldIds.size() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    ~StarvedThreads()
    {
        release();
        if (releaser.joinable())
            releaser.join();

        // Every held thread has taken its byte and left the handler before it goes.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (60);
        while (heldNow.load() > 0 && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));

        ::sigaction (signalNumber(), &previous, nullptr);
        for (const auto fd : gate)
            if (fd >= 0)
                ::close (fd);
    }

    /** How many threads are held (all of them, once constructed, unless one ended first). */
    int held() const { return heldNow.load(); }

    /** Lets the threads go after `wait`, from the releasing thread, while this thread
        goes on (to wait for them). */
    void releaseAfter (std::chrono::milliseconds wait)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        if (! delay)
            delay = wait;
        told.notify_all();
    }

    /** Lets the threads go now, if not yet. */
    void release()
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            if (! delay)
                delay = std::chrono::milliseconds (0);
            now = true;
        }
        told.notify_all();
    }

    /** True once the threads were let go. */
    bool wereReleased() const { return released.load(); }

private:
    static int signalNumber() { return SIGRTMIN + 4; }

    // Only what a signal handler may do: an atomic count and read().
    static void hold (int)
    {
        const int saved = errno;
        ++heldNow;
        char byte = 0;
        while (::read (gateToRead, &byte, 1) < 0 && errno == EINTR)
        {
        }
        --heldNow;
        errno = saved;
    }

    static inline std::atomic<int> heldNow { 0 };
    static inline int gateToRead = -1;

    int gate[2] { -1, -1 };
    std::set<pid_t> heldIds;
    struct sigaction previous {};
    std::mutex mutex;
    std::condition_variable told;
    std::optional<std::chrono::milliseconds> delay;
    bool now = false;
    std::atomic<bool> released { false };
    std::thread releaser;
};

//==============================================================================
/** Holds the threads, lets them go after `hold` (from a thread of its own) and meanwhile
    runs `close` on this one: a success when every thread was held and `close` returned
    only after they were let go, that is when it waited for them. A close that kills a
    held thread instead ends the process. */
inline ::testing::AssertionResult closeWaitsForStarved (const std::set<pid_t>& threads, std::chrono::milliseconds hold,
                                                         const std::function<void()>& close)
{
    StarvedThreads starved (threads);
    if (starved.held() != (int) threads.size())
        return ::testing::AssertionFailure() << starved.held() << " of " << threads.size() << " threads held";

    starved.releaseAfter (hold);
    close();
    if (! starved.wereReleased())
        return ::testing::AssertionFailure() << "closed without waiting for the held threads";

    return ::testing::AssertionSuccess();
}

} // namespace testkit
