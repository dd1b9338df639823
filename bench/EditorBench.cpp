// Editor benchmark: how long the editor takes to build, one tick of its 33 ms timer in a
// steady state with every drop of the display sounding, and one full paint of its whole
// canvas with every module on, at scale 1.0 and at the largest scale.
//
// Runs with the engine scenarios, or alone as: OrvoVelunorBench <seconds> editor

#include "editor/OrvoVelunorEditor.h"
#include "editor/Settings.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

double millisecondsSince (Clock::time_point start)
{
    return std::chrono::duration<double, std::milli> (Clock::now() - start).count();
}

double median (std::vector<double> values)
{
    std::sort (values.begin(), values.end());
    return values[values.size() / 2];
}
} // namespace

// Declared in the benchmark's main file, which calls it after the engine scenarios.
void runEditorBench (int runs)
{
    runs = std::max (3, runs);
    std::printf ("\nEditor: %d constructions, %d full paints per scale\n", runs, runs);

    OrvoVelunorProcessor processor;
    std::vector<double> builds;
    for (int r = 0; r < runs; ++r)
    {
        const auto start = Clock::now();
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        builds.push_back (millisecondsSince (start));
    }
    std::printf ("  construction: median %.2f ms (min %.2f, max %.2f)\n", median (builds),
                 *std::min_element (builds.begin(), builds.end()), *std::max_element (builds.begin(), builds.end()));

    // Every module on, a sound on every thread, the display block full.
    using namespace orvo::velunor;
    for (int index : { pid::keysOn, pid::colorOn, pid::echoOn, pid::spaceOn, pid::vaivenOn,
                       pid::lfoOn (0), pid::lfoOn (1), pid::lfoOn (2) })
        processor.setParameterValue (index, 1.0f);
    for (int slot = 0; slot < GrainEngine::numSlots; ++slot)
        processor.swapThread (slot, makeFactoryThread(), "THREAD");
    {
        auto& d = processor.engine.display;
        d.grainCount = GrainEngine::displayGrainCount;
        d.activeGrains = GrainEngine::numGrains;
        d.soundingVoices = GrainEngine::numVoices;
        d.sounding = true;
        for (int i = 0; i < d.grainCount; ++i)
            d.grains[(size_t) i] = { (float) i / 64.0f, 0.0f, 0.01f, 0.8f, 0.0f, 0.5f, false, i % 5 };
    }

    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    auto& timer = dynamic_cast<juce::Timer&> (*editor);
    timer.stopTimer();

    // The engine keeps reporting what it heard; a few ticks settle the marks first.
    const auto hear = [&]
    {
        for (int i = 0; i < numParams; ++i)
            processor.heardValues[i] = processor.rawValues[i]->load();
        processor.heartbeat = juce::Time::getMillisecondCounter();
    };
    for (int r = 0; r < 5; ++r)
    {
        hear();
        timer.timerCallback();
    }

    std::vector<double> ticks;
    for (int r = 0; r < runs * 4; ++r)
    {
        hear();
        const auto start = Clock::now();
        timer.timerCallback();
        ticks.push_back (millisecondsSince (start));
    }
    std::printf ("  timer tick, steady, all drops sounding: median %.3f ms (min %.3f, max %.3f)\n", median (ticks),
                 *std::min_element (ticks.begin(), ticks.end()), *std::max_element (ticks.begin(), ticks.end()));

    // A host automating one knob: every tick hands the write to the undo history.
    ticks.clear();
    for (int r = 0; r < runs * 4; ++r)
    {
        auto& tone = *processor.params[pid::tone];
        tone.setValueNotifyingHost ((float) (r % 2) * 0.5f + 0.25f);
        hear();
        const auto start = Clock::now();
        timer.timerCallback();
        ticks.push_back (millisecondsSince (start));
    }
    std::printf ("  timer tick, a host moving TONE: median %.3f ms (min %.3f, max %.3f)\n", median (ticks),
                 *std::min_element (ticks.begin(), ticks.end()), *std::max_element (ticks.begin(), ticks.end()));

    for (float scale : { 1.0f, 1.75f })
    {
        const auto size = editorSizeAt (scale);
        editor->setSize (size.x, size.y);
        juce::Image image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);

        std::vector<double> paints;
        for (int r = 0; r < runs; ++r)
        {
            juce::Graphics g (image);
            const auto start = Clock::now();
            editor->paintEntireComponent (g, true);
            paints.push_back (millisecondsSince (start));
        }
        std::printf ("  full paint at %.2f (%d x %d): median %.2f ms (min %.2f, max %.2f)\n", scale,
                     editor->getWidth(), editor->getHeight(), median (paints),
                     *std::min_element (paints.begin(), paints.end()), *std::max_element (paints.begin(), paints.end()));
    }
}
