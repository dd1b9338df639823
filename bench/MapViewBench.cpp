// The MAP view's paint: 5000 sounds on screen (more than a scan ever publishes, so the
// figure is an upper bound), one of them under the pointer and a drag's full trail, at
// the view's size in the editor (576 x 262) and scale 1.0. Goal: under 8 ms a paint,
// since the view repaints every 33 ms while it is shown.
//
// Runs with the engine scenarios, or alone as: OrvoVelunorBench <seconds> view

#include "processor/OrvoVelunorProcessor.h"
#include "views/MapView.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

constexpr int sounds = 5000;
constexpr int width = 576, height = 262;
}

// Declared in the benchmark's main file, which calls it after the engine scenarios.
void runMapViewBench (int runs)
{
    runs = std::max (3, runs);
    std::printf ("\nMAP view: %d paints of %d sounds at %d x %d, scale 1.0\n", runs, sounds, width, height);

    OrvoVelunorProcessor processor;
    {
        // Placed by hand: spread over the square, of every length up to 12 s.
        juce::Random random (5000);
        std::vector<orvo::velunor::Map::Entry> entries ((size_t) sounds);
        for (int i = 0; i < sounds; ++i)
        {
            auto& e = entries[(size_t) i];
            e.path = "/sounds/sound " + juce::String (i) + ".wav";
            e.seconds = 12.0f * random.nextFloat();
            e.x = random.nextFloat();
            e.y = random.nextFloat();
        }
        const juce::ScopedLock lock (processor.map.listLock);
        processor.map.entries = std::move (entries);
    }

    orvo::velunor::ui::MapView view (processor);
    view.setSize (width, height);
    view.timerCallback();   // takes its copy of the entries

    // One sound under the pointer (its name drawn), and a drag's 60-point trail.
    const auto at = [&view] (float x, float y)
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { x, y }, juce::ModifierKeys::leftButtonModifier,
                                 juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &view, &view, now,
                                 { x, y }, now, 1, false);
    };
    view.mouseDown (at (40.0f, 60.0f));
    for (int i = 0; i < 60; ++i)
        view.mouseDrag (at (40.0f + 8.0f * (float) i, 60.0f + 2.0f * (float) i));

    juce::Image image (juce::Image::ARGB, width, height, true);
    const auto paintOnce = [&]
    {
        juce::Graphics g (image);
        const auto start = Clock::now();
        view.paintEntireComponent (g, true);
        return std::chrono::duration<double, std::milli> (Clock::now() - start).count();
    };
    const auto report = [] (const char* what, std::vector<double> paints)
    {
        std::sort (paints.begin(), paints.end());
        std::printf ("  %s: median %.2f ms (min %.2f, max %.2f), goal under 8 ms\n", what, paints[paints.size() / 2],
                     paints.front(), paints.back());
    };

    std::printf ("  first paint (fonts loaded, every dot drawn): %.2f ms\n", paintOnce());

    // Steady: the dots as drawn before, the highlight, the trail and the texts on top.
    std::vector<double> steady;
    for (int r = 0; r < runs; ++r)
        steady.push_back (paintOnce());
    report ("paint", steady);

    // While a scan runs, each list it publishes (every 40 sounds) has every dot drawn
    // again at the next paint.
    processor.map.ready = false;
    std::vector<double> published;
    for (int r = 0; r < runs; ++r)
    {
        {
            const juce::ScopedLock lock (processor.map.listLock);
            processor.map.entries[(size_t) r].x = 1.0f - processor.map.entries[(size_t) r].x;
        }
        view.timerCallback();
        published.push_back (paintOnce());
    }
    processor.map.ready = true;
    report ("paint after the scan published a list", published);

    view.mouseUp (at (512.0f, 180.0f));
}
