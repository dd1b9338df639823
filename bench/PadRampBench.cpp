// The benchmark's pad section: how closely a pad axis's target follows automation.
//
// A prepared processor with the pad's first template (PAD X drives POSITION). PAD X is
// ramped from 0 to 1 over 1.5 s in steps of 2 ms, once from a thread other than the
// message thread (as a host's automation or a learned MIDI controller arrives) and once
// on the message thread itself, while the message loop runs. Each row reports how often
// POSITION moved, how long its first move took after the ramp began, and the mean and
// longest gap between its moves after the first.
//
// Runs with the engine scenarios, or alone as: OrvoVelunorBench <seconds> pad
#include "MessageLoop.h"
#include "processor/OrvoVelunorProcessor.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

using namespace orvo::velunor;

namespace
{
constexpr double rampMs = 1500.0;
constexpr double stepMs = 2.0;
constexpr int settleMs = 600;   // the pad's gestures close and it falls asleep

double nowMs() { return juce::Time::getMillisecondCounterHiRes(); }

/** The times at which a parameter changed, as the message thread sees them. */
struct MoveTimes final : juce::AudioProcessorParameter::Listener
{
    std::vector<double> times;

    void parameterValueChanged (int, float) override { times.push_back (nowMs()); }
    void parameterGestureChanged (int, bool) override {}
};

struct Row
{
    int moves = 0;
    double firstMs = 0.0, meanGapMs = 0.0, longestGapMs = 0.0;
};

Row rampOnce (OrvoVelunorProcessor& processor, bool fromAnotherThread)
{
    auto& axis = *processor.padEngine->axisParams[0];
    auto& target = *processor.params[pid::position];

    axis.setValueNotifyingHost (0.0f);
    testkit::pumpMessages (settleMs);

    MoveTimes moves;
    moves.times.reserve (1000);
    target.addListener (&moves);

    const double start = nowMs();
    const auto valueAt = [start] { return (float) std::min (1.0, (nowMs() - start) / rampMs); };

    if (fromAnotherThread)
    {
        std::atomic<bool> done { false };
        std::thread ramp ([&] {
            for (float v = 0.0f; v < 1.0f;)
            {
                v = valueAt();
                axis.setValueNotifyingHost (v);
                std::this_thread::sleep_for (std::chrono::microseconds ((int) (stepMs * 1000.0)));
            }
            done = true;
        });
        while (! done)
            testkit::pumpMessages (1);
        ramp.join();
    }
    else
    {
        for (float v = 0.0f; v < 1.0f;)
        {
            v = valueAt();
            axis.setValueNotifyingHost (v);
            testkit::pumpMessages ((int) stepMs);
        }
    }

    testkit::pumpMessages (settleMs);
    target.removeListener (&moves);

    Row row;
    const auto& t = moves.times;
    row.moves = (int) t.size();
    if (! t.empty())
        row.firstMs = t.front() - start;
    for (size_t i = 1; i < t.size(); ++i)
        row.longestGapMs = std::max (row.longestGapMs, t[i] - t[i - 1]);
    if (t.size() > 1)
        row.meanGapMs = (t.back() - t.front()) / (double) (t.size() - 1);
    return row;
}
} // namespace

// Declared in the benchmark's main file, which calls it after the engine scenarios.
void runPadRampBench (int runs)
{
    std::printf ("\nPad automation: PAD X ramped 0..1 over %.1f s in %.0f ms steps, target POSITION, %d runs\n",
                 rampMs / 1000.0, stepMs, runs);
    std::printf ("  %-26s %8s %14s %14s %16s\n", "ramp", "moves", "first move", "mean gap", "longest gap");

    OrvoVelunorProcessor processor;
    processor.prepareToPlay (48000.0, 512);

    for (int r = 0; r < std::max (1, runs); ++r)
    {
        for (const bool fromAnotherThread : { true, false })
        {
            const auto row = rampOnce (processor, fromAnotherThread);
            std::printf ("  %-26s %8d %11.1f ms %11.1f ms %13.1f ms\n",
                         fromAnotherThread ? "from another thread" : "on the message thread", row.moves, row.firstMs,
                         row.meanGapMs, row.longestGapMs);
        }
    }

    processor.releaseResources();
}
