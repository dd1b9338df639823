// Editor benchmark: how long the editor takes to build, and one full paint of its whole
// canvas into an image at the smallest-but-one and the largest scale.
//
// Runs with the engine scenarios, or alone as: OrvoVelunorBench <seconds> editor

#include "editor/OrvoVelunorEditor.h"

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

    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    for (float scale : { 1.0f, 1.75f })
    {
        editor->setSize (juce::roundToInt (1000.0f * scale), juce::roundToInt (864.0f * scale));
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
