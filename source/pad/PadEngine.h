#pragma once

// The model behind the family's four-axis pad. Four host parameters (the axes X, Y, Z,
// W) move up to four other parameters: one axis per target (axes mode) or a blend of
// four corners weighted by the dot's X/Y position (corners mode). The pad's settings
// live in a child "PAD" of the parameter tree, so they are saved with the song and take
// part in undo. A 16 ms timer turns axis moves into target moves and runs the drive,
// which moves the dot by itself along one of six shapes locked to the host's tempo.
// The timer ticks only while there is work (a touch, the drive, open gestures, an axis
// move or a pad change not yet handled): every tick is a message the host's loop has
// to deliver, and a plug-in that keeps posting them while idle keeps the host busy for
// nothing.
//
// The engine knows nothing of the product: its owner hands it the parameters it may
// drive, their module names, the factory templates and the axis ID prefix.
//
// Undo: settings (setPadProperty) and templates applied undoably join whatever
// transaction the caller has begun; a touch's axis moves, the target moves they cause
// and the spring-back reach the step the editor began at the press, through the
// parameter tree. The drive's motion (its X/Y writes and the target moves they cause)
// never enters the history: it runs unattended, and must neither clear the redo list
// nor grow the step the user made last. The tree still holds its values, so a saved
// song has the dot where it was.
//
// Everything runs on the message thread except parameterChanged (any thread, raises
// atomic flags; on the message thread it also starts the timer, on any other it rings
// a doorbell while the pad sleeps, which wakes the pad on the message thread without
// that thread waiting, locking or allocating), the tree listeners (any thread that
// changes the tree, likewise) and setTransport (audio thread, three atomic stores).

#include "common/MessageDoorbell.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

namespace orvo::pad
{

/** A named pad set-up. Targets are parameter IDs; an empty ID is no target. */
struct PadTemplate
{
    juce::String name;
    bool corners = false;
    std::array<juce::String, 4> axisTargets;    // axes X, Y, Z, W
    std::array<juce::String, 4> cornerTargets;  // corners W, X, Y, Z
    std::array<bool, 4> pullsDown {};           // the corner pulls its target toward 0
};

/** The pad tree's property naming the template the pad was set up from ("" once changed). */
extern const juce::Identifier templateId;

/** The pad tree's property of one slot: its target on an axis ("t") or a corner ("c"),
    or whether it pulls down ("d"). The engine and the panel both set them. */
juce::Identifier slotId (const char* prefix, int slot);

class Engine : public juce::Timer,
               public juce::AudioProcessorValueTreeState::Listener,
               public juce::ValueTree::Listener
{
public:
    /** One open change gesture on a target: where the target was when it opened. */
    struct GestureTarget
    {
        int position = -1;        // in params
        float startValue = 0.0f;  // normalised
    };

    enum Shape { circle = 0, figureEight, sweep, bounce, square, drift };
    static constexpr int numShapes = 6;
    static constexpr int numRates = 6;

    /** The axes' letters in axis order: an axis parameter's ID is the ID prefix and its
        letter. */
    static constexpr const char* axisLetters[4] = { "X", "Y", "Z", "W" };

    /** Marks "no DRIFT step yet". No step number can take this value (steps are clamped
        above it), so a drive that starts in a count-in before song position 0 still
        picks its first glide. */
    static constexpr std::int64_t noDriftStep = std::numeric_limits<std::int64_t>::min();

    Engine (juce::AudioProcessorValueTreeState& apvts,
            std::vector<juce::RangedAudioParameter*> params,
            std::function<juce::String (int)> moduleName,
            std::vector<PadTemplate> factoryTemplates,
            juce::File userTemplatesFile,
            bool allowRandom,
            juce::String idPrefix);

    ~Engine() override;

    //==============================================================================
    // Settings, read from the "PAD" child (created without undo when missing).
    bool isOn() const;
    bool isCorners() const;
    bool isHold() const;
    bool isDriving() const;
    int getShape() const;                   // raw (not a number: 0); users clamp to 0..5
    int getRate() const;                    // raw (not a number: 2); users clamp to 0..5
    float getSize() const;                  // always finite, within minSize..maxSize
    juce::String currentTemplateName() const;

    int axisTarget (int slot) const;        // position in params, -1 for none
    int cornerTarget (int slot) const;
    int activeTarget (int slot) const;      // the corner target in corners mode, else the axis target
    bool cornerPullsDown (int slot) const;

    /** The "PAD" child of the parameter tree, created without undo when missing. */
    juce::ValueTree padState() const;

    static constexpr float defaultSize = 0.7f;
    static constexpr float minSize = 0.1f;
    static constexpr float maxSize = 1.0f;

    //==============================================================================
    /** Writes one pad setting through the undo manager, so it joins the transaction the
        caller (usually the editor, at the mouse press) has begun. */
    void setPadProperty (const juce::Identifier& name, const juce::var& value);

    void setDriving (bool on);
    void applyTemplate (const PadTemplate& t, bool undoable);

    /** Applies the first factory template, without undo, when the pad has no targets
        at all (a fresh state, or one saved without pad settings). */
    void ensureTemplate();

    void beginGestures();
    void endGestures();

    /** Called by the panel on a press on the pad (only while the pad is on) and on the
        release. */
    void beginTouch();
    void endTouch();

    /** Ends the touch and every open gesture, leaving targets where they are. A panel
        that goes away mid-touch calls this so the host never sees a gesture that
        began without ending. */
    void endAllGestures();

    /** Makes DRIFT start over: its next glide leaves from the drive centre. */
    void restartDrift() noexcept { driftStep = noDriftStep; }

    /** Audio thread, once per block. Non-finite or implausible values are replaced
        (tempo 120, position 0) so the drive never computes with them. */
    void setTransport (double bpm, double ppqPosition, bool playing) noexcept;

    /** Offset of the shapes CIRCLE..SQUARE at a phase in turns, each axis in -1..1.
        Any other shape draws a circle (the panel draws DRIFT's path that way). */
    static juce::Point<double> shapeOffset (int shape, double phase) noexcept;

    /** Beats per turn of a rate choice (clamped to 0..5): 1, 2, 4, 8, 16, 32. */
    static double beatsPerTurn (int rate) noexcept;

    void timerCallback() override;

    static constexpr int tickMs = 16;

    //==============================================================================
    juce::AudioProcessorValueTreeState& apvts;
    const std::vector<juce::RangedAudioParameter*> params;
    const std::function<juce::String (int)> moduleName;
    const std::vector<PadTemplate> factoryTemplates;
    const juce::File userTemplatesFile;
    const bool allowRandom;
    const juce::String idPrefix;

    juce::RangedAudioParameter* axisParams[4] {};     // X, Y, Z, W; null when the tree lacks one

    // The private runs below are the engine's own working state, touched only in
    // PadEngine.cpp; each keeps its place in the declaration order.
private:
    std::atomic<bool> axisMoved[4] {};
    float axisValues[4] {};                           // last axis values the timer acted on

public:
    bool gestureOpen = false;
    bool touching = false;
private:
    std::atomic<bool> ignoreAxisChanges { false };    // read by parameterChanged on any thread
    std::atomic<bool> treeRedirected { false };
    juce::Point<float> touchStart { 0.5f, 0.5f };
    std::vector<GestureTarget> gestureTargets;
    juce::uint32 lastMoveMs = 0;

public:
    int changeCount = 0;

    std::atomic<double> hostBpm { 120.0 };
    std::atomic<double> hostPpq { 0.0 };
private:
    std::atomic<bool> hostPlaying { false };

public:
    /** Whether the drive was on at the last tick, for any thread that must know if the
        pad moves its targets by itself (the drive's own moves need no host event). */
    std::atomic<bool> drivingNow { false };

    juce::Point<float> driveCentre { 0.5f, 0.5f };
private:
    double drivePhase = 0.0;                          // free-running phase in turns
    double lastTickMs = -1.0;                         // negative: the clock starts at the next tick

public:
    std::int64_t driftStep = noDriftStep;
    juce::Point<float> driftFrom, driftTo;
    juce::Random random;

    /** The clocks the timer reads; tests replace them to step time by hand. */
    std::function<double()> hiResMs { [] { return juce::Time::getMillisecondCounterHiRes(); } };
    std::function<juce::uint32()> millis { [] { return juce::Time::getMillisecondCounter(); } };

private:
    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override;
    void valueTreeRedirected (juce::ValueTree& tree) override;

    int targetOf (const juce::String& prefix, int slot) const;
    float axisValue (int axis) const noexcept;
    float currentValue (int position) const noexcept;
    juce::Point<float> drivePosition (double dt);
    void applyMoves (const bool moved[4], bool fromDrive);
    void write (juce::RangedAudioParameter& p, float normalised, bool keepOutOfUndo);
    void settleInTree (juce::RangedAudioParameter& p);
    void closeGestures();
    void finishTouch (bool springBack);

    void wake();
    void answerDoorbell();
    void announceWork() noexcept;
    void padTreeChanged (const juce::ValueTree& changed);

    std::atomic<bool> workWaiting { false };          // raised by the listeners, cleared by each tick
    std::atomic<bool> awake { false };                // the 16 ms ticks run, or are about to
    std::atomic<juce::Thread::ThreadID> messageThread { nullptr };   // as last seen by the timer

    float driveWrote[2] { -1.0f, -1.0f };             // X and Y as the drive last left them

    // Last, so it goes first: no answer reaches an engine being taken apart.
    orvo::MessageDoorbell doorbell { [this] { answerDoorbell(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Engine)
};

} // namespace orvo::pad
