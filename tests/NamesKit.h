#pragma once

// Names as a song someone sends may carry them: long ones in each script the product
// draws, and a state that gives one name to every place a song names something.

#include "TestKit.h"
#include "pad/PadEngine.h"
#include "processor/OrvoVelunorProcessor.h"

#include <vector>

namespace nameskit
{

/** A script a name may be written in, and how its words are made. */
struct Script
{
    const char* name;
    juce::juce_wchar first, count;   // its letters: `count` code points from `first`
    bool spaced;                     // words of five letters between blanks; else one run
};

/** Latin, Hebrew, Arabic, CJK (written without blanks), Cyrillic, and a mark stack: one
    letter carrying every other code point as a combining mark. */
inline const std::vector<Script>& scripts()
{
    static const std::vector<Script> all {
        { "Latin", 'a', 26, true },          { "Hebrew", 0x05d0, 27, true }, { "Arabic", 0x0627, 20, true },
        { "CJK", 0x4e00, 500, false },       { "Cyrillic", 0x0430, 32, true },
        { "mark stack", 0x0300, 0x70, false },
    };
    return all;
}

/** A name of `letters` code points in a script, whose letters follow on from a place
    that its length decides: names of two lengths begin alike only by chance. */
inline juce::String nameIn (const Script& script, int letters)
{
    std::vector<juce::juce_wchar> text;
    text.reserve ((size_t) letters + 1);
    const bool stack = script.first == 0x0300;
    if (stack)
        text.push_back ('a');
    for (int i = (int) text.size(); i < letters; ++i)
        text.push_back (script.spaced && i % 6 == 5 ? (juce::juce_wchar) ' '
                                                    : script.first + (juce::juce_wchar) ((i * 7 + letters) % (int) script.count));
    text.push_back (0);
    return juce::String (juce::CharPointer_UTF32 (text.data()));
}

/** A state as the product saves one, in which the names a song carries are `name`: the
    preset's label, the first `shores` stored shores' (of seven), the first `threads`
    threads' files (of five; missing, each a file "/gone/<name>.wav") and the pad
    template's. A song takes at most 4 MB, in which a letter past ASCII is written in up
    to eight bytes. */
inline juce::MemoryBlock stateNaming (const juce::String& name, int shores = 7, int threads = 5)
{
    OrvoVelunorProcessor processor;
    processor.presetName = name;
    auto named = processor.shores;
    for (int i = 1; i <= shores; ++i)
    {
        OrvoVelunorProcessor::Shore shore;
        shore.name = name;
        for (int k = 0; k < orvo::velunor::numParams; ++k)
            shore.values[(size_t) k] = processor.rawValues[k]->load();
        named[(size_t) i] = shore;
    }
    processor.setShores (named);
    for (int slot = 0; slot < threads; ++slot)
    {
        processor.setThread (slot, nullptr);
        processor.missingPaths[slot] = "/gone/" + name + ".wav";
    }
    processor.padEngine->setPadProperty (orvo::pad::templateId, name);

    juce::MemoryBlock state;
    processor.getStateInformation (state);
    return state;
}

} // namespace nameskit
