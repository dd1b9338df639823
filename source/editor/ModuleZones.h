#pragma once

// The nine module zones of the design canvas: painted with their headers, and hit by
// the module menus, which act on the controls lying in a zone.

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace orvo::velunor
{

constexpr int numZones = 9;

/** Zone 0..8 in canvas units, "01  EL HILO" to "09  LFO". */
juce::Rectangle<int> zoneRectangle (int zone);

/** The header a zone is painted with ("01  EL HILO" ...), also the name of its menu. */
juce::String zoneHeader (int zone);

/** The table parameters of the controls lying in a zone, and those of them that switch
    a module on and off. */
struct ModuleTargets
{
    std::vector<int> params;
    std::vector<int> switches;
};

/** Collects the targets of the visible children of `canvas` whose centre lies in
    `zone`, each found through its own or a descendant's "midiTarget" property, in child
    order. A control of no module (SOURCE, MIX LOCK, TEMPO) does not join a zone that
    holds module controls: the TEMPO knob sits inside SPACE's rectangle but is not part
    of SPACE. */
ModuleTargets collectModuleTargets (const juce::Component& canvas, juce::Rectangle<int> zone);

} // namespace orvo::velunor
