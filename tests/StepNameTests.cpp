/*
 * Checks that a step name joins visible text, a separator and a millisecond stamp, and that text
 * and time can be read back. The tests build names with stepName and take them apart with
 * stepDisplayName and stepTime, first as plain strings, then as the name of a juce::UndoManager
 * transaction. Where two stamps must differ, nextMillisecond runs between the stepName calls,
 * since names made within one millisecond could be equal.
 */
#include "processor/StepNames.h"

#include <juce_data_structures/juce_data_structures.h>
#include <gtest/gtest.h>

using namespace orvo::velunor;

namespace
{
const juce::String sep = juce::String::charToString (31);

juce::int64 nextMillisecond()
{
    // Spins for at most a millisecond until the wall clock ticks over.
    const auto start = juce::Time::currentTimeMillis();
    auto now = start;
    while (now == start)
        now = juce::Time::currentTimeMillis();
    return now;
}
} // namespace

TEST (StepNameTest, NameIsVisibleTextSeparatorAndStamp)
{
    // Reading the clock on both sides of the call bounds the stamp; all three values may be equal,
    // so the bounds are inclusive.
    const auto before = juce::Time::currentTimeMillis();
    const auto name = stepName ("ESCARCHA  ON");
    const auto after = juce::Time::currentTimeMillis();

    ASSERT_TRUE (name.startsWith ("ESCARCHA  ON" + sep));
    const auto stamp = name.fromFirstOccurrenceOf (sep, false, false);
    EXPECT_TRUE (stamp.containsOnly ("0123456789"));
    // An empty stamp would pass this and the digits check, but it reads as 0 and fails the lower
    // bound below.
    EXPECT_NE (stamp[0], '0');
    EXPECT_GE (stamp.getLargeIntValue(), before);
    EXPECT_LE (stamp.getLargeIntValue(), after);
    EXPECT_EQ (stepTime (name), std::optional<juce::int64> (stamp.getLargeIntValue()));
    EXPECT_EQ (stepDisplayName (name), "ESCARCHA  ON");
}

TEST (StepNameTest, DisplayNames)
{
    // CHANGE stands in when nothing precedes the first separator.
    const std::pair<juce::String, juce::String> cases[] = {
        { stepName (""), "CHANGE" },
        { "", "CHANGE" },
        { "SIZE", "SIZE" },                                              // plain name, no stamp
        { "A" + sep + "B" + sep + "123", "A" },                         // cut at the first separator
        { sep + "123", "CHANGE" },
        { "TIDE" + sep, "TIDE" },
        { stepName (juce::String (juce::CharPointer_UTF8 ("VAIV\xc3\x89N  ON"))),
          juce::String (juce::CharPointer_UTF8 ("VAIV\xc3\x89N  ON")) },
    };

    for (const auto& [name, shown] : cases)
        EXPECT_EQ (stepDisplayName (name), shown) << name;

    EXPECT_FALSE (stepTime ("SIZE").has_value());
    EXPECT_FALSE (stepTime ("TIDE" + sep).has_value());
    EXPECT_TRUE (stepTime (stepName ("")).has_value());
}

TEST (StepNameTest, SameTextAtDifferentMillisecondsGivesDifferentNames)
{
    const auto first = stepName ("PITCH");
    nextMillisecond();
    const auto second = stepName ("PITCH");

    EXPECT_NE (first, second);
    EXPECT_EQ (stepDisplayName (first), stepDisplayName (second));
    EXPECT_LT (*stepTime (first), *stepTime (second));
}

TEST (StepNameTest, RenamingTheNewestStepReplacesItsStamp)
{
    juce::UndoManager undo;
    juce::ValueTree tree ("T");

    undo.beginNewTransaction();
    // The open transaction has no name yet, so its description is empty.
    tree.setProperty ("v", 1, &undo);
    EXPECT_EQ (stepDisplayName (undo.getUndoDescription()), "CHANGE");   // a drag still under way

    undo.setCurrentTransactionName (stepName ("SIZE"));
    const auto firstStamp = stepTime (undo.getUndoDescription());
    ASSERT_TRUE (firstStamp.has_value());

    nextMillisecond();
    // No new transaction has begun, so this renames the same one.
    undo.setCurrentTransactionName (stepName ("SIZE  +  DENSITY"));

    EXPECT_EQ (stepDisplayName (undo.getUndoDescription()), "SIZE  +  DENSITY");
    EXPECT_GT (*stepTime (undo.getUndoDescription()), *firstStamp);
}
