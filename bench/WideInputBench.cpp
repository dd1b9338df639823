// The benchmark's wide input section: whether reading a state or an XML document from
// outside grows with what it holds, or with its square (a step that walks all that came
// before it).
//
// Each row reads an input of N items and one of N/2, in turns, and reports the median
// time of each and the median of the turns' ratios: about 2x when the work grows with N,
// 4x when it grows with N squared. Neighbouring turns see the same load, so the ratio
// holds on a busy machine where the times do not.
//
// Runs with the engine scenarios, or alone as: OrvoVelunorBench <seconds> wide
#include "TestKit.h"
#include "common/SafeXml.h"
#include "processor/OrvoVelunorProcessor.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

using namespace orvo::velunor;

namespace
{
using Clock = std::chrono::steady_clock;

double median (std::vector<double> values)
{
    std::sort (values.begin(), values.end());
    return values[values.size() / 2];
}

/** A row: what is read, N, and a reader of an input of n items made beforehand. */
struct WideRow
{
    const char* what;
    int n;
    std::function<std::function<void()> (int n)> prepare;
};

double millisecondsOf (const std::function<void()>& read)
{
    const auto start = Clock::now();
    read();
    return std::chrono::duration<double, std::milli> (Clock::now() - start).count();
}

/** `<A>` holding the element or text `item` n times. */
juce::String repeatedIn (const juce::String& item, int n)
{
    return "<A>" + juce::String::repeatedString (item, n) + "</A>";
}

juce::String elementWithAttributes (int count)
{
    juce::String text ("<a");
    for (int i = 0; i < count; ++i)
        text << " n" << i << "=\"" << i << "\"";
    return text + "/>";
}

/** A state of ours with `extra` before its first parameter node, framed as saved. */
juce::MemoryBlock stateWithInside (const juce::String& ours, const juce::String& extra)
{
    const auto firstChild = ours.indexOf (ours.indexOf ("<ORVO_VELUNOR"), "<PARAM");
    return testkit::stateBlockOf (ours.substring (0, firstChild) + extra + ours.substring (firstChild));
}
} // namespace

// Declared in the benchmark's main file, which calls it after the engine scenarios.
void runWideInputBench (int turns)
{
    turns = std::max (3, turns);

    OrvoVelunorProcessor processor;
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    const auto ours = juce::String::fromUTF8 (static_cast<const char*> (saved.getData()) + 8, (int) saved.getSize() - 9);

    const WideRow rows[] {
        { "state: THREAD children, half as many PARAM", 120000, [&] (int n)
          {
              const auto block = stateWithInside (ours, juce::String::repeatedString ("<THREAD/>", n)
                                                        + juce::String::repeatedString ("<PARAM id=\"size\" value=\"1\"/>", n / 2));
              return std::function<void()> ([&processor, block] { processor.setStateInformation (block.getData(), (int) block.getSize()); });
          } },
        { "XML: sibling elements", 300000, [] (int n)
          {
              const auto text = repeatedIn ("<b/>", n);
              return std::function<void()> ([text] { orvo::parseXmlText (text); });
          } },
        { "XML: entities in a value and in text", 300000, [] (int n)
          {
              const auto text = "<A v=\"" + juce::String::repeatedString ("&amp;", n) + "\">"
                              + juce::String::repeatedString ("x&lt;", n) + "</A>";
              return std::function<void()> ([text] { orvo::parseXmlText (text); });
          } },
        { "XML: elements of 256 attributes", 400, [] (int n)
          {
              const auto text = repeatedIn (elementWithAttributes (256), n);
              return std::function<void()> ([text] { orvo::parseXmlText (text); });
          } },
    };

    std::printf ("\nWide input: %d turns, each reading N items and N/2; ratio 2x grows with N, 4x with N squared\n", turns);
    std::printf ("  %-44s %8s %12s %12s %8s\n", "input", "N", "at N", "at N/2", "ratio");

    for (const auto& row : rows)
    {
        const auto whole = row.prepare (row.n);
        const auto half = row.prepare (row.n / 2);
        half();   // first use: the allocator's and the processor's own

        std::vector<double> atWhole, atHalf, ratios;
        for (int t = 0; t < turns; ++t)
        {
            atWhole.push_back (millisecondsOf (whole));
            atHalf.push_back (millisecondsOf (half));
            ratios.push_back (atWhole.back() / atHalf.back());
        }
        std::printf ("  %-44s %8d %9.1f ms %9.1f ms %7.2fx\n", row.what, row.n, median (atWhole), median (atHalf),
                     median (ratios));
    }
}
