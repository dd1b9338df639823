/*
 * Prepares what the processor's pad engine is built from: the parameters a pad axis may drive, a
 * module name for each, the built-in templates and the path of the template file. Two numberings
 * meet here and must not be mixed: a table index counts all parameters, while a position counts
 * only the drivable ones. The target list and the module-name callback come from one index list,
 * so a given position means the same parameter in both. Templates use neither numbering and refer
 * to their targets by parameter id.
 */
#include "processor/PadSetup.h"
#include "params/ParamTable.h"
#include "processor/ProductFiles.h"

namespace orvo::velunor
{

std::vector<int> padDrivableIndices()
{
    // Only smooth parameters make sense on a pad axis; the steering entries are the
    // pad's neighbours, not its targets, and of the LFOs only the depths.
    std::vector<int> indices;
    const auto& specs = paramSpecs();

    for (int i = 0; i < numParams; ++i)
    {
        const auto kind = specs[(size_t) i].kind;
        if (kind != ParamSpec::continuous && kind != ParamSpec::integer)
            continue;
        if (steersInstrument (i))
            continue;
        // The remainder is an entry's place within its own LFO, so one comparison finds the depth
        // of each: lfo1Depth + lfoStride leaves the same remainder as lfo1Depth. This holds only
        // while the LFO entries lie back to back in the same order.
        if (inLfos (i) && (i - pid::lfo1On) % pid::lfoStride != pid::lfo1Depth - pid::lfo1On)
            continue;

        indices.push_back (i);
    }

    return indices;
}

juce::String padModuleName (const std::vector<int>& drivable, int position)
{
    // Also turns away negative positions, which the cast below would make into huge indices.
    if (! juce::isPositiveAndBelow (position, (int) drivable.size()))
        return {};

    // The panel's module names, some with their article; the thread selector, levels
    // and WEAVE have no module of their own on the pad.
    const auto i = drivable[(size_t) position];
    if (inThreadMix (i))
        return {};

    const auto module = moduleOf (i);
    return module == "THREAD" || module == "DROPS" || module == "MIXER" ? "THE " + module : module;
}

namespace
{
    juce::String idOf (int index)
    {
        return paramSpecs()[(size_t) index].id;
    }

    orvo::pad::PadTemplate axesTemplate (const char* name, int x, int y, int z, int w)
    {
        orvo::pad::PadTemplate t;
        t.name = name;
        t.axisTargets = { idOf (x), idOf (y), idOf (z), idOf (w) };
        return t;
    }

    // Takes W first, unlike axesTemplate, which takes it last. The flags cover W, X and Y only, as
    // Z never pulls down: THAW gives { false, true, true, false }, so density and spray go down
    // while size and spaceMix go up.
    orvo::pad::PadTemplate cornersTemplate (const char* name, int w, int x, int y, int z,
                                            bool wDown, bool xDown, bool yDown)
    {
        orvo::pad::PadTemplate t;
        t.name = name;
        t.corners = true;
        t.cornerTargets = { idOf (w), idOf (x), idOf (y), idOf (z) };
        t.pullsDown = { wDown, xDown, yDown, false };
        return t;
    }
}

std::vector<orvo::pad::PadTemplate> padFactoryTemplates()
{
    using namespace pid;
    constexpr bool down = true, up = false;

    return {
        axesTemplate ("THE THREAD",      position,  size,      spray,   density),
        axesTemplate ("THE WIND",        spray,     chaos,     pan,     density),
        axesTemplate ("THE DROPS",       size,      pitch,     scatter, reverse),
        axesTemplate ("THE LIGHT",       tone,      resonance, drive,   bits),
        axesTemplate ("RAIN",            density,   chaos,     size,    spray),
        axesTemplate ("THE ROOM",        spaceMix,  spaceSize, echoMix, echoFeedback),
        axesTemplate ("TRAVEL",          scan,      position,  spray,   size),
        axesTemplate ("PITCH AND PLACE", pitch,     position,  scatter, fine),
        cornersTemplate ("THAW",    size,    density, spray,      spaceMix, up,   down, down),
        cornersTemplate ("SHATTER", size,    density, bits,       reverse,  down, up,   up),
        cornersTemplate ("SINK",    pitch,   tone,    spaceDecay, size,     down, down, up),
        cornersTemplate ("SCATTER", scatter, spray,   chaos,      pan,      up,   up,   up),
    };
}

juce::File padTemplatesFile()
{
    return productFolder().getChildFile ("Pad Templates.xml");
}

std::unique_ptr<orvo::pad::Engine> makePadEngine (juce::AudioProcessorValueTreeState& apvts,
                                                  juce::RangedAudioParameter* const* tableParams)
{
    auto drivable = padDrivableIndices();

    std::vector<juce::RangedAudioParameter*> targets;
    targets.reserve (drivable.size());
    // Reads the pointers right away by table index, so tableParams must already be filled in table
    // order.
    for (const auto i : drivable)
        targets.push_back (tableParams[i]);

    // Captures the list by copy, because the callback outlives this function's local.
    auto moduleName = [drivable] (int position) { return padModuleName (drivable, position); };

    return std::make_unique<orvo::pad::Engine> (apvts, std::move (targets), std::move (moduleName),
                                                padFactoryTemplates(), padTemplatesFile(),
                                                true, "pad");
}

} // namespace orvo::velunor
