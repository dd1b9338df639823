#pragma once

// The nine module zones of the design canvas: painted with their headers, and hit by
// the module menus, which act on the controls lying in a zone.

#include "editor/CanvasGeometry.h"
#include "params/ParamTable.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <optional>
#include <vector>

namespace orvo::velunor
{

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
    order, SOURCE and MIX LOCK with the zones they lie in. The TEMPO knob, which lies in
    SPACE's rectangle, joins no zone. */
ModuleTargets collectModuleTargets (const juce::Component& canvas, juce::Rectangle<int> zone);

//==============================================================================
/** One module as its menu sees it: the name without its number, the rectangle, and the
    switches the zone always offers (empty: those of the controls found in it). */
struct ModuleZone
{
    juce::String name;
    juce::Rectangle<int> bounds;
    std::vector<int> switches;
};

/** A header as a module's name: "07  THE MIXER" gives "THE MIXER". A text that opens
    with a digit loses everything up to its first two blanks; any "  |" tail goes. */
juce::String cleanZoneName (const juce::String& header);

/** Zone 0..8 with its cleaned header, the given rectangle and its fixed switches (DRY
    for the mixer, VAIVÉN and TIDE, the three LFOs). */
ModuleZone moduleZone (int zone, juce::Rectangle<int> bounds);

/** The targets of a module's controls; the zone's fixed switches, when it has any,
    replace the switches found. */
ModuleTargets collectModule (const juce::Component& canvas, const ModuleZone& zone);

// Ids of the module menu: RESET, and one item per switch from the first switch item on.
constexpr int moduleResetItem = 1;
constexpr int firstModuleSwitchItem = 100;

/** The menu of a module: its name as a header, TURN ON or TURN OFF per switch (by the
    current plain values), then RESET. */
juce::PopupMenu moduleMenu (const ModuleZone& zone, const ModuleTargets& targets,
                            const std::array<float, numParams>& current);

/** What a module menu result changes: the 75 values to apply, the visible step text and
    the message line. */
struct ModuleStep
{
    std::array<float, numParams> values;
    juce::String text;
    juce::String message;
};

/** The step of a module menu result, from the current plain values; nothing for a
    dismissed menu or an id the menu does not hold. RESET puts every parameter of the
    module to its default and then turns its first switch on. */
std::optional<ModuleStep> moduleMenuStep (const juce::String& name, const ModuleTargets& targets, int result,
                                          const std::array<float, numParams>& current);

} // namespace orvo::velunor
