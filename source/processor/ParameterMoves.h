#pragma once

#include "common/MessageDoorbell.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace orvo::velunor
{

/** Moves host parameters from the audio thread without waiting for anything.

    The framework's notifying setter calls every listener of a parameter on the calling
    thread: the parameter's own under its listener lock (the parameter tree, behind a lock
    of its own; an open editor's controls), then the processor's (the host's wrapper, which
    may call the host). A move made here only sets the value, marks the parameter and
    rings a doorbell; the message thread then tells the listeners, and through them the
    host, once per marked parameter, with the value it holds by then.

    Until they are told, the tree's copy of a moved value is behind: the audio thread
    hears such a parameter from the parameter itself (heard()), the very value the tree
    copies from it.

    Made and destroyed on the message thread. */
class ParameterMoves
{
public:
    explicit ParameterMoves (std::vector<juce::RangedAudioParameter*> parameters);

    //==============================================================================
    // Audio thread.

    /** Sets parameter `index` to `normalised` (0..1): whatever reads the parameter has
        the new value at once, its listeners hear of it on the message thread. An index
        out of range moves nothing. */
    void move (int index, float normalised) noexcept;

    /** As move(), for a change a host made itself, named by the processor's index of the
        parameter: onMove does not hear of it, so the host is not told back. False when
        no parameter here has that index (nothing moved). */
    bool moveFromHost (int parameterIndex, float normalised) noexcept;

    /** The plain value of parameter `index`: `treeValue` (the tree's raw copy of it),
        or the parameter's own while a move of it waits to be told. */
    float heard (int index, float treeValue) const noexcept;

    /** Set before processing starts by a host wrapper that can tell its host of a change
        from the audio thread without waiting: it then hears of every move there, at
        once, as the processor's parameter index and the normalised value. */
    std::function<void (int, float)> onMove;

    //==============================================================================
    // Any thread but the audio thread.

    /** The parameters moved whose listeners have not all been told yet. A copy of the
        tree made after this call holds every other move (the copy flushes what the
        listeners heard into it); for these, the parameters' own values are newer. */
    std::vector<juce::RangedAudioParameter*> untold() const;

    /** A parameter's value as the tree holds it once its listeners are told. */
    static float plainValueOf (const juce::RangedAudioParameter& parameter) noexcept;

    //==============================================================================
    // Message thread.

    /** Tells the listeners of every parameter moved since the last call. The doorbell
        calls it; so does anything that needs the tree up to date at once. */
    void tellListeners();

    /** True while the calling thread tells the listeners of a move of the parameter with
        this processor index. A listener that already heard of the move on the audio
        thread (through onMove, or by counting it there) lets that call pass. */
    static bool isTelling (int parameterIndex) noexcept;

private:
    void set (int index, float normalised, bool tellOnMove) noexcept;

    const std::vector<juce::RangedAudioParameter*> parameters;
    const std::vector<int> indexOfParameter;   // processor index -> index here, or -1
    const std::unique_ptr<std::atomic<std::uint32_t>[]> moved;   // the audio thread adds one per move
    const std::unique_ptr<std::atomic<std::uint32_t>[]> told;    // `moved` as the listeners last heard it
    orvo::MessageDoorbell doorbell { [this] { tellListeners(); } };   // last: gone before what it calls

    JUCE_DECLARE_NON_COPYABLE (ParameterMoves)
};

} // namespace orvo::velunor
