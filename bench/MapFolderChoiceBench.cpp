// The MAP's folder choice, as the message thread lives it: the MAP view is given a large
// folder (a Hebrew name, 2600 short sounds in folders of 100 and 20 long ones) by its
// chooser, and another one while the first is still being listened to and sounds of it
// are loading. Reported: how long the choice itself holds the message thread, and the
// longest tick of the view (its timer and a paint, every 33 ms) until the scan is done.
// Goal: no step of the message thread longer than a tick (33 ms), so that the window is
// whole again within a tick of the chooser closing.
//
// Runs with the engine scenarios, or alone as: OrvoVelunorBench <seconds> "folder choice"

#include "TestKit.h"
#include "processor/OrvoVelunorProcessor.h"
#include "views/MapView.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <thread>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

double millisecondsSince (Clock::time_point start)
{
    return std::chrono::duration<double, std::milli> (Clock::now() - start).count();
}

bool writeSounds (const juce::File& folder, int shortSounds, int longSounds)
{
    constexpr double rate = 44100.0;
    const auto tone = [] (double hz, double decay)
    {
        return [=] (int channel, int i)
        {
            const double t = i / rate;
            const auto v = (float) (0.5 * std::exp (-t * decay) * std::sin (2.0 * juce::MathConstants<double>::pi * hz * t));
            return channel == 0 ? v : -v;
        };
    };

    for (int i = 0; i < shortSounds; ++i)
    {
        const auto sub = folder.getChildFile (juce::String::fromUTF8 ("\xd7\xa7\xd7\x91\xd7\x95\xd7\xa6\xd7\x94 ") + juce::String (i / 100));
        if (! sub.createDirectory()
            || ! testkit::writeWav (sub.getChildFile (juce::String::formatted ("sound %04d.wav", i)), rate, 2, (int) (rate * 0.25),
                                    tone (70.0 + 7.0 * i, 2.0 + i % 30), 16).existsAsFile())
            return false;
    }
    for (int i = 0; i < longSounds; ++i)
        if (! testkit::writeWav (folder.getChildFile (juce::String::formatted ("long %02d.wav", i)), rate, 2, (int) (rate * 60.0),
                                 tone (60.0 + 40.0 * i, 0.05), 16).existsAsFile())
            return false;
    return true;
}

struct Choice
{
    double choosing = 0.0;      // the choice itself: from the chooser's answer to its return
    double longestTick = 0.0;   // the view's longest timer tick and paint after it
    double toReady = 0.0;       // until the scan of the chosen folder is done
};
}

// Declared in the benchmark's main file, which calls it after the engine scenarios.
void runMapFolderChoiceBench (int runs)
{
    std::printf ("\nMAP folder choice: a folder of 2620 sounds, and another chosen while the first is listened to\n");

    const testkit::TemporaryFolder temporary ("orvo-bench-choice-");
    const auto first = temporary.file.getChildFile (juce::String::fromUTF8 ("\xd7\xa6\xd7\x9c\xd7\x99\xd7\x9c\xd7\x99\xd7\x9d \xd7\x90"));
    const auto second = temporary.file.getChildFile (juce::String::fromUTF8 ("\xd7\xa6\xd7\x9c\xd7\x99\xd7\x9c\xd7\x99\xd7\x9d \xd7\x91"));
    if (! writeSounds (first, 2600, 20) || ! writeSounds (second, 2600, 20))
    {
        std::printf ("  could not write the folders\n");
        return;
    }

    std::vector<Choice> fresh, midScan;
    for (int run = 0; run < std::max (1, runs); ++run)
    {
        OrvoVelunorProcessor processor;
        orvo::velunor::ui::MapView view (processor);
        view.setSize (576, 262);
        juce::File answer;
        view.askForFolder = [&answer] (const juce::File&, std::function<void (const juce::File&)> done) { done (answer); };

        juce::Image image (juce::Image::ARGB, 576, 262, true);
        const auto tick = [&]
        {
            const auto start = Clock::now();
            view.timerCallback();
            juce::Graphics g (image);
            view.paintEntireComponent (g, true);
            return millisecondsSince (start);
        };

        // Chooses a folder, then ticks every 33 ms until `until` holds.
        const auto choose = [&] (const juce::File& folder, const std::function<bool()>& until)
        {
            Choice c;
            answer = folder;
            auto start = Clock::now();
            view.chooseFolder();
            c.choosing = millisecondsSince (start);
            while (! until())
            {
                std::this_thread::sleep_for (std::chrono::milliseconds (33));
                c.longestTick = std::max (c.longestTick, tick());
            }
            c.toReady = millisecondsSince (start);
            return c;
        };

        tick();   // the fonts loaded, as in a window that has been painted before

        const auto& map = processor.map;
        fresh.push_back (choose (first, [&] { return map.listened.load() >= 1500; }));

        // The long sounds and many short ones loading, as a drag across the map asks.
        std::vector<int> all ((size_t) map.getNumEntries());
        std::iota (all.begin(), all.end(), 0);
        std::reverse (all.begin(), all.end());
        processor.map.request (all);

        midScan.push_back (choose (second, [&] { return map.ready.load() && map.getFolder() == second; }));
    }

    const auto report = [] (const char* what, const std::vector<Choice>& choices)
    {
        double choosing = 0.0, longest = 0.0, ready = 0.0;
        for (const auto& c : choices)
        {
            choosing = std::max (choosing, c.choosing);
            longest = std::max (longest, c.longestTick);
            ready = std::max (ready, c.toReady);
        }
        std::printf ("  %s: the choice %.1f ms, longest tick after it %.1f ms (scan done within %.0f ms), goal under 33 ms\n",
                     what, choosing, longest, ready);
    };
    report ("first folder", fresh);
    report ("another while listening and loading", midScan);
}
