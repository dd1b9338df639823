// The benchmark's audition section: the memory that MAP auditions hold while the host is
// stopped (the processor never prepared), as a user hovering over the MAP makes them.
//
// Writes 120 WAV files of 5 s (48 kHz, 16-bit stereo), maps the folder and auditions each
// file in turn, as the MAP view does: ask, then hand over once the map has loaded it. It
// reports the heap in use before, right after the last audition, after one second of the
// message loop (the processor's timer lets go of what no one plays), and after one more
// explicit sweep of the processor's keep-alive list. The map's own cache of 48 sounds
// stays held throughout.
//
// Runs with the engine scenarios, or alone as: OrvoVelunorBench <seconds> auditions
#include "MessageLoop.h"
#include "TestKit.h"
#include "processor/OrvoVelunorProcessor.h"

#include <malloc.h>

#include <cmath>
#include <cstdio>

namespace
{
constexpr int files = 120;
constexpr double rate = 48000.0;
constexpr double seconds = 5.0;

/** Bytes the allocator has handed out and not had back, over all arenas. */
double heapMegabytes()
{
    const auto info = mallinfo2();
    return (double) (info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

bool makeFolder (const juce::File& folder)
{
    if (! folder.createDirectory())
        return false;

    for (int i = 0; i < files; ++i)
    {
        const double hz = 110.0 + 17.0 * i;
        const auto fill = [hz] (int channel, int n) {
            const auto v = (float) (0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * hz * n / rate));
            return channel == 0 ? v : -v;
        };
        if (! testkit::writeWav (folder.getChildFile (juce::String::formatted ("tone %03d.wav", i)), rate, 2,
                                 (int) (rate * seconds), fill, 16).existsAsFile())
            return false;
    }
    return true;
}

/** Runs the message loop until `done` or the time is up; false when the time ran out. */
template <typename Done>
bool pumpUntil (Done done, int milliseconds)
{
    for (int waited = 0; ! done(); waited += 5)
    {
        if (waited >= milliseconds)
            return false;
        testkit::pumpMessages (5);
    }
    return true;
}
} // namespace

// Declared in the benchmark's main file, which calls it after the engine scenarios.
int runAuditionBench()
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("orvo-audition-bench-" + juce::Uuid().toString());

    std::printf ("\nMAP auditions while stopped: %d WAVs of %.0f s, 48 kHz 16-bit stereo, processor never prepared\n",
                 files, seconds);

    if (! makeFolder (folder))
    {
        std::printf ("  !! could not write the folder %s\n", folder.getFullPathName().toRawUTF8());
        folder.deleteRecursively();
        return 1;
    }

    int failures = 0;
    {
        OrvoVelunorProcessor processor;
        processor.map.setFolder (folder);
        if (! pumpUntil ([&] { return processor.map.ready.load(); }, 60000) || processor.map.getNumEntries() != files)
        {
            std::printf ("  !! the folder was not mapped\n");
            ++failures;
        }

        const double before = heapMegabytes();
        for (int i = 0; i < processor.map.getNumEntries(); ++i)
        {
            processor.auditionMapSound (i);
            if (! pumpUntil ([&] { return processor.auditionWanted < 0 || processor.finishWaitingAudition(); }, 10000))
                ++failures;
        }

        const double afterAuditions = heapMegabytes();
        testkit::pumpMessages (1000);
        const double afterASecond = heapMegabytes();
        processor.sweepSamples();
        const double afterSweep = heapMegabytes();

        std::printf ("  heap in use: %.0f MB before, %.0f MB after the auditions, %.0f MB one second later,"
                     " %.0f MB after one more sweep\n", before, afterAuditions, afterASecond, afterSweep);
        if (failures > 0)
            std::printf ("  !! %d auditions never started\n", failures);
    }

    folder.deleteRecursively();
    return failures == 0 ? 0 : 1;
}
