#pragma once

// The RANDOM and RESET dock: chips for the groups of controls, quick keys that tick a
// set of chips, an amount, the action key, a close key and (RANDOM only) ORIGINAL. One
// class serves both docks; what differs comes in through the constructor, and what the
// action does through the std::function members. The dock knows nothing of the
// processor or the editor.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace orvo::velunor::ui
{

/** The tooltip of a group's chip; the name itself for a group it does not know. */
juce::String chipTooltip (const juce::String& group);

/** The amount as the dock words it: "SUBTLE" below 25, "MILD" below 50, "BOLD" below 80,
    else "WILD", two blanks, the whole percent ("BOLD  60%"). */
juce::String amountWords (double percent);

class RandomDock : public juce::Component
{
public:
    /** One group the user can tick: its name is also the word handed to the action and
        stored in the state text. */
    struct Chip
    {
        juce::String name;
        juce::String tip;
    };

    /** A key that ticks exactly these groups. */
    struct Quick
    {
        juce::String label;
        juce::StringArray groups;
    };

    /** The dock's texts; the defaults are the RANDOM dock's. */
    struct Words
    {
        juce::String title { "RANDOM" };
        juce::String action { "ROLL" };
        juce::String close { "CLOSE" };
        juce::String actionTip { "ROLL (RETURN): roll again. Every roll is one undo step" };
        juce::String closeTip { "Close RANDOM (ESC; the RANDOM key opens it again)" };
        juce::String hint { "TICK WHAT CHANGES, THEN ROLL" };
        bool showAmount = true;
    };

    RandomDock (std::vector<Chip> chips, std::vector<Quick> quicks, const juce::StringArray& ticked, Words words);
    ~RandomDock() override;

    /** The action: the ticked groups in chip order and the amount 0..1. */
    std::function<void (const juce::StringArray&, float)> onRoll;

    /** Close request (close key, ESC). */
    std::function<void()> onClose;

    /** The ORIGINAL key; empty in the RESET dock. */
    std::function<void()> onOriginal;

    /** Calls onRoll with the ticked groups and the amount, when something is ticked. */
    void roll();

    /** Ticks exactly the chips named (case matters; unknown names are ignored). */
    void setTicked (const juce::StringArray& names);

    /** Shows, relabels or hides the ORIGINAL key. */
    void setOriginalButton (bool available, bool atOriginal);

    /** "amount|GROUP GROUP", the form kept in the settings file. */
    juce::String saveState() const;

    /** Takes over a saved state text; a text without "|" changes nothing. */
    void restoreState (const juce::String& text);

    /** The status line the action handlers write; empty shows the hint. */
    void setStatus (const juce::String& text);
    const juce::String& getStatus() const noexcept { return status; }

    /** The ticked groups, in chip order. */
    juce::StringArray tickedGroups() const;

    int getNumChips() const noexcept { return (int) chipKeys.size(); }

    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;

private:
    struct ChipKey
    {
        juce::TextButton key;
        juce::String group;
    };

    struct QuickKey
    {
        std::unique_ptr<juce::TextButton> key;
        juce::StringArray groups;
    };

    /** The action key works exactly while some chip is ticked. */
    void updateRollKey();

    /** Where the status line ends: before ORIGINAL while it shows, else before the close key. */
    int statusRight() const;

    std::vector<std::unique_ptr<ChipKey>> chipKeys;
    std::vector<QuickKey> quickKeys;
    juce::TextButton rollKey, closeKey, originalKey;
    juce::Slider amount;
    juce::String status;
    const Words words;
    bool showAmountLabel = true;   // wide enough for the word "AMOUNT"
    int originalState = -1;        // 2 x available + atOriginal, as last applied

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RandomDock)
};

} // namespace orvo::velunor::ui
