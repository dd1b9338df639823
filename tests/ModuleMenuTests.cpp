// The module menus as plain functions: zone names, the items a module offers in each
// state, and the values and texts a result turns into.

#include "editor/ModuleZones.h"
#include "params/ParamTable.h"

#include <gtest/gtest.h>

#include <limits>

using namespace orvo::velunor;

namespace
{
/** Every item of a menu as "id text", section headers as "# text". */
juce::StringArray itemsOf (const juce::PopupMenu& menu)
{
    // The expectations in the loop run for each item, so a test that lists a menu also checks that
    // its entries can be chosen, carry no tick and include no separators. They don't stop the
    // test, and the list is still returned in full for comparison.
    juce::StringArray items;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        items.add (item.isSectionHeader ? "# " + item.text : juce::String (item.itemID) + " " + item.text);
        EXPECT_TRUE (item.isEnabled);
        EXPECT_FALSE (item.isTicked);
        EXPECT_FALSE (item.isSeparator);
    }
    return items;
}

std::array<float, numParams> defaults() { return defaultValues(); }

// The bytes C3 89 are the UTF-8 form of É. A hex escape takes in as many hex digits as follow it,
// and it ends here only because N is not one; a letter from A to F in that place would need a
// split literal.
const juce::String vaivenName = juce::String::fromUTF8 ("VAIV\xc3\x89N");
} // namespace

TEST (ModuleMenu, ZonesAreNamedWithoutTheirNumbers)
{
    // The null entry at index 7 stands for vaivenName, which is a juce::String and can't sit in an
    // array of plain literals.
    const char* expected[numZones] = { "EL HILO", "LAS GOTAS", "KEYS", "COLOR", "ECHO", "SPACE", "THE MIXER", nullptr, "LFO" };
    for (int zone = 0; zone < numZones; ++zone)
        EXPECT_EQ (moduleZone (zone, {}).name, expected[zone] != nullptr ? juce::String (expected[zone]) : vaivenName);

    // The leading number and whatever follows the bar are dropped and the blanks trimmed, so a
    // title that is only a number leaves an empty name.
    EXPECT_EQ (cleanZoneName ("07  THE MIXER  |  5 THREADS"), "THE MIXER");
    EXPECT_EQ (cleanZoneName ("  HISTORY "), "HISTORY");
    EXPECT_EQ (cleanZoneName ("9"), "");

    EXPECT_EQ (moduleZone (6, {}).switches, std::vector<int> { pid::dryOn });
    EXPECT_EQ (moduleZone (7, {}).switches, (std::vector<int> { pid::vaivenOn, pid::vaivenTide }));
    EXPECT_TRUE (moduleZone (3, {}).switches.empty());
}

TEST (ModuleMenu, ItemsFollowTheSwitches)
{
    auto values = defaults();
    // The first list holds the parameters that RESET covers, the second the switches that get an
    // item of their own. Switch ids count up from 100 in the order of the second list, so the
    // third LFO switch is 102.
    const ModuleTargets color { { pid::colorOn, pid::tone }, { pid::colorOn } };
    const ModuleTargets lfo { { pid::lfoOn (0), pid::lfoOn (1), pid::lfoOn (2) }, { pid::lfoOn (0), pid::lfoOn (1), pid::lfoOn (2) } };
    const auto colorZone = moduleZone (3, {});

    EXPECT_EQ (itemsOf (moduleMenu (colorZone, color, values)),
               juce::StringArray ({ "# COLOR", "100 TURN ON", "1 RESET COLOR  (back to the start; UNDO takes it back)" }));

    values[pid::colorOn] = 1.0f;
    values[pid::lfoOn (1)] = 0.5f;   // half way counts as on
    EXPECT_EQ (itemsOf (moduleMenu (colorZone, color, values))[1], "100 TURN OFF  (every setting stays)");
    EXPECT_EQ (itemsOf (moduleMenu (moduleZone (8, {}), lfo, values)),
               juce::StringArray ({ "# LFO", "100 TURN ON LFO 1", "101 TURN OFF LFO 2  (every setting stays)",
                                    "102 TURN ON LFO 3", "1 RESET LFO  (back to the start; UNDO takes it back)" }));
}

TEST (ModuleMenu, ResultsGiveValuesTextAndMessage)
{
    auto current = defaults();
    current[pid::mix] = 0.3f;
    current[pid::dryOn] = 0.0f;
    // Tempo is in neither target list below, so it must still be 150 after the reset, while mix
    // goes from 0.3 back to 1.
    current[pid::tempo] = 150.0f;
    current[pid::vaivenTide] = 1.0f;

    const ModuleTargets mixer { { pid::mix, pid::dryOn, pid::lowCut }, { pid::dryOn } };
    const ModuleTargets vaivenTargets { { pid::vaivenOn, pid::vaivenTide }, { pid::vaivenOn, pid::vaivenTide } };

    // RESET of THE MIXER turns DRY, its first switch, on.
    const auto reset = moduleMenuStep ("THE MIXER", mixer, moduleResetItem, current);
    // The assertion ends the test here if there is no result, before the optional is dereferenced.
    ASSERT_TRUE (reset.has_value());
    EXPECT_FLOAT_EQ (reset->values[pid::mix], 1.0f);
    EXPECT_FLOAT_EQ (reset->values[pid::dryOn], 1.0f);
    EXPECT_FLOAT_EQ (reset->values[pid::tempo], 150.0f);
    EXPECT_EQ (reset->text, "RESET  THE MIXER");
    EXPECT_EQ (reset->message, "RESET  THE MIXER   (UNDO TAKES IT BACK)");

    // One switch: the module's name; several: the switch's own.
    const auto dry = moduleMenuStep ("THE MIXER", mixer, firstModuleSwitchItem, current);
    ASSERT_TRUE (dry.has_value());
    EXPECT_FLOAT_EQ (dry->values[pid::dryOn], 1.0f);
    EXPECT_EQ (dry->text, "THE MIXER  ON");

    // The offset 1 picks the second switch in the list, which is on in the current values and so
    // turns off.
    const auto tide = moduleMenuStep (vaivenName, vaivenTargets, firstModuleSwitchItem + 1, current);
    ASSERT_TRUE (tide.has_value());
    EXPECT_FLOAT_EQ (tide->values[pid::vaivenTide], 0.0f);
    EXPECT_EQ (tide->text, "TIDE  OFF");
    EXPECT_EQ (tide->message, "TIDE  OFF   (EVERY SETTING STAYS)");

    // Ids that match no item must give no result: 0 is what a JUCE menu returns when dismissed, 2
    // and 99 fall between the reset item and the switches, and the first switch id plus 1 is past
    // the mixer's single switch. The integer limits catch index arithmetic done before the range
    // check, since subtracting the first switch id from the minimum would overflow.
    for (int nothing : { 0, 2, 99, firstModuleSwitchItem + 1, -1, std::numeric_limits<int>::min(),
                         std::numeric_limits<int>::max() })
        EXPECT_FALSE (moduleMenuStep ("THE MIXER", mixer, nothing, current).has_value()) << nothing;
}
