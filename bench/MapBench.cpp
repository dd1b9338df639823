// The benchmark's MAP section: how fast the listen job gets through a folder of sounds.
//
// Generates a folder of 500 short WAV files (0.5 s) and 20 long ones (60 s), points a
// map at it and measures the time until `ready`, reporting files analysed per second.
// The files have just been written, so they are read from the system's file cache: the
// figures are the cost of decoding and analysis, not of the disk.
//
// Runs with the engine scenarios, or alone as: OrvoVelunorBench <seconds> map
#include "TestKit.h"
#include "engine/SoundMap.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

constexpr int shortFiles = 500;
constexpr int longFiles = 20;
constexpr double rate = 44100.0;
constexpr double shortSeconds = 0.5;
constexpr double longSeconds = 60.0;

/** A decaying sine with a little noise, the right channel the left inverted. */
bool writeWav (const juce::File& file, int frames, double hz, double decay)
{
    const auto seed = (std::uint32_t) (frames + (int) hz);
    auto noise = [seed] (int i) {
        auto x = (seed + (std::uint32_t) i) * 2654435761u;   // a cheap hash, the same for both channels
        x ^= x >> 15;
        return (float) (x & 0xffffff) / 16777216.0f;
    };

    auto fill = [=] (int channel, int i) {
        const double t = i / rate;
        const auto v = (float) (0.6 * std::exp (-t * decay) * std::sin (2.0 * juce::MathConstants<double>::pi * hz * t)
                                + 0.05 * (noise (i) - 0.5f));
        return channel == 0 ? v : -v;
    };

    return testkit::writeWav (file, rate, 2, frames, fill, 16).existsAsFile();
}

bool makeFolder (const juce::File& folder)
{
    if (! folder.createDirectory())
        return false;

    for (int i = 0; i < shortFiles; ++i)
        if (! writeWav (folder.getChildFile (juce::String::formatted ("short %03d.wav", i)),
                        (int) (rate * shortSeconds), 80.0 + 13.0 * i, 1.0 + i % 40))
            return false;

    const auto longFolder = folder.getChildFile ("long");
    if (! longFolder.createDirectory())
        return false;

    for (int i = 0; i < longFiles; ++i)
        if (! writeWav (longFolder.getChildFile (juce::String::formatted ("long %02d.wav", i)),
                        (int) (rate * longSeconds), 60.0 + 50.0 * i, 0.05))
            return false;

    return true;
}

struct Run
{
    double secondsToReady = 0.0;
    int listened = 0;
    int entries = 0;
};

Run scanOnce (const juce::File& folder)
{
    orvo::velunor::Map map;
    const auto start = Clock::now();
    map.setFolder (folder);

    while (! map.ready.load())
        std::this_thread::sleep_for (std::chrono::microseconds (200));

    Run run;
    run.secondsToReady = std::chrono::duration<double> (Clock::now() - start).count();
    run.listened = map.listened.load();
    run.entries = map.getNumEntries();
    return run;
}
} // namespace

// Declared in the benchmark's main file, which calls it after the engine scenarios.
int runMapScanBench (int runs)
{
    runs = std::max (1, runs);
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("orvo-map-bench-" + juce::Uuid().toString());

    std::printf ("\nMAP scan: %d WAVs of %.1f s and %d of %.0f s, 44.1 kHz 16-bit stereo, %d runs\n",
                 shortFiles, shortSeconds, longFiles, longSeconds, runs);

    const auto made = Clock::now();
    if (! makeFolder (folder))
    {
        std::printf ("  !! could not write the folder %s\n", folder.getFullPathName().toRawUTF8());
        folder.deleteRecursively();
        return 1;
    }
    std::printf ("  folder written in %.2f s\n", std::chrono::duration<double> (Clock::now() - made).count());

    std::vector<double> times;
    bool complete = true;
    for (int r = 0; r < runs; ++r)
    {
        const auto run = scanOnce (folder);
        times.push_back (run.secondsToReady);
        complete = complete && run.entries == shortFiles + longFiles;
        std::printf ("  run %d: ready after %.3f s, %d files analysed (%d entries), %.0f files/s\n",
                     r + 1, run.secondsToReady, run.listened, run.entries, run.listened / run.secondsToReady);
    }

    std::sort (times.begin(), times.end());
    const double median = times[times.size() / 2];
    std::printf ("  median: ready after %.3f s, %.0f files/s\n", median, (shortFiles + longFiles) / median);
    if (! complete)
        std::printf ("  !! not every file became an entry\n");

    folder.deleteRecursively();
    return complete ? 0 : 1;
}
