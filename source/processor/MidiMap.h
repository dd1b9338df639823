#pragma once

#include "processor/ParameterMoves.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

namespace orvo::velunor
{

/** The learned MIDI controller links: one atomic slot per channel and controller, so
    the audio thread finds a controller's target with one array index, plus the
    one-place mailboxes through which the audio thread reports a learned link, an
    action and a program change to the processor's timer.

    A target is 0..74 for the table parameters, 75..78 for the pad axes X, Y, Z, W
    (both index `targets`), or actionBase + n for the actions RANDOM, NEXT PRESET,
    PREVIOUS PRESET, ESCARCHA and TIDE. A slot holds target + 1, or 0 for no link.

    File work and texts happen on the message thread only. */
class MidiMap
{
public:
    static constexpr int numChannels = 16;
    static constexpr int numControllers = 128;
    static constexpr int numSlots = numChannels * numControllers;
    static constexpr int actionBase = 100000;
    static constexpr int numActions = 5;

    /** One link as menus and files see it. */
    struct Link
    {
        int channel = 1;   // 1..16
        int cc = 0;        // 0..127
        int target = 0;
    };

    MidiMap (std::vector<juce::RangedAudioParameter*> targetParameters, juce::String productName);

    /** "MIDI Map.xml" in the product's folder (named `folderName` in the maker's
        folder), beside the presets folder; nothing is created. */
    juce::File getFile() const;

    /** Reads getFile() at start-up; a missing or damaged file leaves the map as it is.
        Nothing is written. */
    void load();

    /** The "MIDI_MAP" tree of the current links, in slot order. */
    juce::ValueTree toValueTree() const;

    /** Replaces every link by those of a "MIDI_MAP" tree (anything else changes nothing);
        with `saveAfter`, writes the file afterwards. */
    void fromValueTree (const juce::ValueTree& tree, bool saveAfter);

    /** Writes toValueTree() to getFile(); a folder or file that cannot be written keeps
        the links in memory only. */
    void save();

    /** The links in slot order (channel 1 controller 0 first). */
    std::vector<Link> getLinks() const;

    /** Removes every link of a target, then saves. */
    void forget (int target);

    /** Removes every link, then saves. */
    void clear();

    /** Display name of a target: the parameter's NAME, "WXYZ X".."WXYZ W", the action's
        name, or an empty text for anything else. */
    static juce::String targetName (int target);

    static constexpr int slotIndex (int channelIndex, int controller) noexcept
    {
        return channelIndex * numControllers + controller;
    }

    //==============================================================================
    // Audio thread.

    /** A controller message that passed the channel filter: channel index 0..15,
        controller and value 0..127 (anything else is ignored). Learns when a target is
        armed; otherwise moves the linked parameter (through `moves`) or posts the linked
        action. True when it moved a parameter. */
    bool handleController (int channelIndex, int controller, int value) noexcept;

    /** A program change that passed the filter; posted for the timer. */
    void handleProgramChange (int program) noexcept;

    //==============================================================================
    const std::vector<juce::RangedAudioParameter*> targets;
    const juce::String folderName;

    std::array<std::atomic<int>, numSlots> slots {};
    std::array<std::uint8_t, numSlots> lastValues {};   // the audio thread's alone

    std::atomic<int> learnTarget { -1 };                // -1: not learning
    std::atomic<int> lastLearned { 0 };                 // slot index + 1; 0: none
    std::atomic<int> pendingAction { -1 };              // 0..4; -1: none
    std::atomic<int> pendingProgram { -1 };             // 0..127; -1: none

    /** How the linked parameters move: at once for whatever reads them, their listeners
        (the tree, an editor, the host) told on the message thread. Indexed as `targets`. */
    ParameterMoves moves { targets };

private:
    JUCE_DECLARE_NON_COPYABLE (MidiMap)
};

} // namespace orvo::velunor
