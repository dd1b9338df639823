#include "editor/ModuleZones.h"

#include "params/ParamTable.h"

namespace orvo::velunor
{

namespace
{
    /** The first "midiTarget" of 0 or more found depth-first from a component, or -1. */
    int targetOf (const juce::Component& component)
    {
        if (const auto* target = component.getProperties().getVarPointer ("midiTarget"))
            return (int) *target;

        for (const auto* child : component.getChildren())
            if (const int t = targetOf (*child); t >= 0)
                return t;

        return -1;
    }
}

juce::Rectangle<int> zoneRectangle (int zone)
{
    static constexpr int rectangles[numZones][4] = {
        { 24, 64, 600, 404 },  { 636, 64, 340, 158 }, { 636, 228, 340, 76 },
        { 636, 310, 340, 76 }, { 636, 392, 340, 76 }, { 24, 476, 190, 244 },
        { 222, 476, 402, 244 }, { 636, 476, 340, 244 }, { 24, 728, 952, 112 },
    };
    const auto& r = rectangles[juce::jlimit (0, numZones - 1, zone)];
    return { r[0], r[1], r[2], r[3] };
}

juce::String zoneHeader (int zone)
{
    static const char* const headers[numZones] = {
        "01  EL HILO", "02  LAS GOTAS", "03  KEYS", "04  COLOR", "05  ECHO",
        "06  SPACE", "07  THE MIXER", "08  VAIV\xc3\x89N", "09  LFO",
    };
    return juce::String (juce::CharPointer_UTF8 (headers[juce::jlimit (0, numZones - 1, zone)]));
}

ModuleTargets collectModuleTargets (const juce::Component& canvas, juce::Rectangle<int> zone)
{
    const auto& specs = paramSpecs();
    ModuleTargets found;
    bool anyModule = false;

    for (const auto* child : canvas.getChildren())
    {
        if (! child->isVisible())
            continue;

        const auto b = child->getBounds();
        if (! zone.contains (b.getX() + b.getWidth() / 2, b.getY() + b.getHeight() / 2))
            continue;

        const int target = targetOf (*child);
        if (! juce::isPositiveAndBelow (target, numParams)
            || std::find (found.params.begin(), found.params.end(), target) != found.params.end())
            continue;

        found.params.push_back (target);
        anyModule = anyModule || moduleOf (target).isNotEmpty();

        const auto& spec = specs[(size_t) target];
        if (spec.kind == ParamSpec::onOff && spec.id.endsWith ("On"))
            found.switches.push_back (target);
    }

    if (anyModule)
    {
        const auto withoutModule = [] (int index) { return moduleOf (index).isEmpty(); };
        std::erase_if (found.params, withoutModule);
        std::erase_if (found.switches, withoutModule);
    }

    return found;
}

} // namespace orvo::velunor
