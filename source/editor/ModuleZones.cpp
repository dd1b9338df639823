#include "editor/ModuleZones.h"

#include "look/Roles.h"

namespace orvo::velunor
{

namespace
{
    /** The first "midiTarget" of 0 or more found depth-first from a component, or -1. */
    int targetOf (const juce::Component& component)
    {
        if (const auto* target = component.getProperties().getVarPointer (role::midiTarget))
            return (int) *target;

        for (const auto* child : component.getChildren())
            if (const int t = targetOf (*child); t >= 0)
                return t;

        return -1;
    }
}

juce::Rectangle<int> zoneRectangle (int zone)
{
    return canvas::zones[(size_t) juce::jlimit (0, numZones - 1, zone)];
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

    for (const auto* child : canvas.getChildren())
    {
        if (! child->isVisible())
            continue;

        const auto b = child->getBounds();
        if (! zone.contains (b.getX() + b.getWidth() / 2, b.getY() + b.getHeight() / 2))
            continue;

        // TEMPO only sits in SPACE's rectangle for want of room: it sets the standalone
        // application's song tempo, and a reset of the room must not change the song.
        const int target = targetOf (*child);
        if (! juce::isPositiveAndBelow (target, numParams) || target == pid::tempo
            || std::find (found.params.begin(), found.params.end(), target) != found.params.end())
            continue;

        found.params.push_back (target);

        const auto& spec = specs[(size_t) target];
        if (spec.kind == ParamSpec::onOff && spec.id.endsWith ("On"))
            found.switches.push_back (target);
    }

    return found;
}

//==============================================================================
juce::String cleanZoneName (const juce::String& header)
{
    auto name = header;
    if (juce::CharacterFunctions::isDigit (name[0]))
        name = name.fromFirstOccurrenceOf ("  ", false, false);

    return name.upToFirstOccurrenceOf ("  |", false, false).trim();
}

ModuleZone moduleZone (int zone, juce::Rectangle<int> bounds)
{
    // The mixer offers DRY alone (MIX LOCK locks, it switches nothing); VAIVÉN's TIDE has no "On"
    // in its ID; the LFO zone's switches are named, not found, so their order is fixed.
    static const std::vector<int> fixed[numZones] = {
        {}, {}, {}, {}, {}, {},
        { pid::dryOn },
        { pid::vaivenOn, pid::vaivenTide },
        { pid::lfoOn (0), pid::lfoOn (1), pid::lfoOn (2) },
    };

    const int z = juce::jlimit (0, numZones - 1, zone);
    return { cleanZoneName (zoneHeader (z)), bounds, fixed[z] };
}

ModuleTargets collectModule (const juce::Component& canvas, const ModuleZone& zone)
{
    auto found = collectModuleTargets (canvas, zone.bounds);
    if (! zone.switches.empty())
        found.switches = zone.switches;
    return found;
}

namespace
{
    /** A switch as one of several in a menu or a step: its NAME up to any " ON". */
    juce::String switchName (int index)
    {
        return paramSpecs()[(size_t) index].name.upToFirstOccurrenceOf (" ON", false, false);
    }
}

juce::PopupMenu moduleMenu (const ModuleZone& zone, const ModuleTargets& targets,
                            const std::array<float, numParams>& current)
{
    juce::PopupMenu menu;
    menu.addSectionHeader (zone.name);

    const bool several = targets.switches.size() > 1;
    for (size_t k = 0; k < targets.switches.size(); ++k)
    {
        const int s = targets.switches[k];
        const auto suffix = several ? " " + switchName (s) : juce::String();
        menu.addItem (firstModuleSwitchItem + (int) k,
                      isOn (current[(size_t) s]) ? "TURN OFF" + suffix + "  (every setting stays)" : "TURN ON" + suffix);
    }

    menu.addItem (moduleResetItem, "RESET " + zone.name + "  (back to the start; UNDO takes it back)");
    return menu;
}

std::optional<ModuleStep> moduleMenuStep (const juce::String& name, const ModuleTargets& targets, int result,
                                          const std::array<float, numParams>& current)
{
    // The range first: an id this menu never had may lie anywhere an int does.
    const bool reset = result == moduleResetItem;
    const bool aSwitch = result >= firstModuleSwitchItem && result - firstModuleSwitchItem < (int) targets.switches.size();
    if (! reset && ! aSwitch)
        return std::nullopt;

    const int k = aSwitch ? result - firstModuleSwitchItem : -1;

    ModuleStep step { current, {}, {} };

    if (reset)
    {
        const auto defaults = defaultValues();
        for (const int p : targets.params)
            step.values[(size_t) p] = defaults[(size_t) p];
        if (! targets.switches.empty())
            step.values[(size_t) targets.switches.front()] = 1.0f;
        step.text = "RESET  " + name;
    }
    else
    {
        const int s = targets.switches[(size_t) k];
        const bool goesOff = isOn (current[(size_t) s]);
        step.values[(size_t) s] = goesOff ? 0.0f : 1.0f;
        step.text = (targets.switches.size() == 1 ? name : switchName (s)) + (goesOff ? "  OFF" : "  ON");
    }

    step.message = step.text + (step.text.endsWith ("OFF") ? "   (EVERY SETTING STAYS)" : "   (UNDO TAKES IT BACK)");
    return step;
}

} // namespace orvo::velunor
