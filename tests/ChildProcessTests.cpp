// The framework's child processes, as the plug-in starts them inside a host: a file
// chooser's dialog, and the desktop's theme and scale read through gsettings on the first
// window when no XSETTINGS manager answers. Starting one leaves the memory of the host
// as it was, so that its audio thread takes no page fault for it, and the child still
// gets the streams it was asked for.
#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <vector>

namespace
{
long minorFaultsOfThisThread()
{
    rusage usage {};
    ::getrusage (RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

/** Starts the shell with `script`, waits for its end, and gives what it wrote. */
struct ShellRun
{
    bool started = false;
    juce::String output;
    juce::uint32 exitCode = 0;
};

ShellRun runShell (const char* script, int streams)
{
    ShellRun run;
    juce::ChildProcess child;
    run.started = child.start (juce::StringArray { "/bin/sh", "-c", script }, streams);
    if (! run.started)
        return run;

    run.output = child.readAllProcessOutput();
    EXPECT_TRUE (child.waitForProcessToFinish (60000));   // only a guard against a hang
    run.exitCode = child.getExitCode();
    return run;
}
}

TEST (ChildProcess, StartingOneLeavesTheCallersMemoryWritable)
{
    // A fork would write-protect every page until the child runs its program: each
    // page written next faults once, whichever thread writes it.
    const auto pageSize = (size_t) ::sysconf (_SC_PAGESIZE);
    std::vector<char> memory (4096 * pageSize, 1);

    const auto run = runShell ("exit 0", 0);
    ASSERT_TRUE (run.started);

    const auto before = minorFaultsOfThisThread();
    for (size_t i = 0; i < memory.size(); i += pageSize)
        memory[i] = 2;
    const auto faults = minorFaultsOfThisThread() - before;

    EXPECT_LT (faults, 64) << "of " << memory.size() / pageSize << " pages written";
}

TEST (ChildProcess, GivesTheStreamsAskedForAndItsExitCode)
{
    const auto both = juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr;
    const struct
    {
        int streams;
        const char* expected;
    } cases[] {
        { juce::ChildProcess::wantStdOut, "out\n" },
        { juce::ChildProcess::wantStdErr, "err\n" },
        { both, "out\nerr\n" },
        { 0, "" },
    };

    for (const auto& c : cases)
    {
        const auto run = runShell ("echo out; echo err 1>&2; exit 3", c.streams);
        ASSERT_TRUE (run.started) << c.streams;
        EXPECT_EQ (run.output, juce::String (c.expected)) << c.streams;
        EXPECT_EQ (run.exitCode, 3u) << c.streams;
    }

    // A program found on the search path starts; one that is nowhere does not.
    juce::ChildProcess found;
    EXPECT_TRUE (found.start ("sh -c true"));
    EXPECT_TRUE (found.waitForProcessToFinish (60000));
    EXPECT_EQ (found.getExitCode(), 0u);

    juce::ChildProcess missing;
    EXPECT_FALSE (missing.start ("orvo-no-such-program-anywhere"));
}
