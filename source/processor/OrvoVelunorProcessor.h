#pragma once

#include "engine/GrainEngine.h"
#include "engine/Sample.h"
#include "engine/ShoreBlend.h"
#include "engine/SoundMap.h"
#include "pad/PadEngine.h"
#include "params/ParamTable.h"
#include "processor/MidiMap.h"
#include "processor/Vst3Extensions.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace orvo::velunor { struct TestAccess; }

/** The audio processor every deliverable hands to its host. It owns everything that
    outlives the editor: the parameter tree with its undo history, the grain engine,
    the thread sounds, the shores, the preset label and the MAP.

    Its members are sorted by the thread that owns them. The editor (message thread)
    may use the services and the public members; what the audio thread writes it only
    reads, through atomics or the engine's own hand-over. The audio thread's working
    state is private, and so are the snapshots RANDOM keeps. */
class OrvoVelunorProcessor : public juce::AudioProcessor,
                             private juce::Timer,
                             private juce::AsyncUpdater,
                             private juce::AudioProcessorListener
{
public:
    /** The preset label: recorded as an undo step whenever it changes. */
    struct Held
    {
        juce::String name { "INIT" };
        int program = 0;
    };

    /** One stored VAIVÉN shore: a name and a full parameter snapshot. */
    struct Shore
    {
        juce::String name;
        std::array<float, orvo::velunor::numParams> values {};
    };

    /** Shores A..H. A is always the knobs: entry 0 reaches neither the blend nor the
        saved state. */
    using ShoreArray = std::array<std::optional<Shore>, 8>;

    OrvoVelunorProcessor();
    ~OrvoVelunorProcessor() override;

    //==============================================================================
    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int, const juce::String&) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    juce::VST3ClientExtensions* getVST3ClientExtensions() override { return &vst3Extensions; }

    /** Restores a state block as setStateInformation does, and says whether it did:
        false, with nothing at all changed, when the block is no state at all. A root of
        another type is restored but for the knobs, the label, the undo history and
        RANDOM's snapshot. */
    bool restoreState (const void* data, int sizeInBytes);

    /** A host's own change of the parameter with this processor index, for a wrapper
        that takes it on the audio thread: the value is set at once and counted as a
        change; the listeners (the tree, the pad, an open editor) hear of it on the
        message thread, and the host is not told back. False, with nothing changed, for
        an index that is none of ours. Any thread. */
    bool moveFromHost (int parameterIndex, float normalised) noexcept;

    //==============================================================================
    static juce::AudioProcessorValueTreeState::ParameterLayout createLayout();

    /** Display text of a continuous value, chosen by the entry's unit. */
    static juce::String valueText (const orvo::velunor::ParamSpec& spec, float value);

    /** Reads any text that valueText produces (and plain numbers) back to a value. */
    static float valueFromText (const orvo::velunor::ParamSpec& spec, const juce::String& text);

    /** The value a host parameter takes when a host gives it `value` as text: the nearest
        one its travel holds that shows the same text and whose 0..1 position a host reads
        back exactly as it set it (DECAY "10" holds a hair above 10, "10.0 s", not the
        naive position's hair below, "10.00 s"). */
    static float valueOnTravel (const orvo::velunor::ParamSpec& spec, float value);

    //==============================================================================
    // Thread slots (message thread only).
    void setThread (int slot, orvo::velunor::SamplePtr sound);
    void sweepSamples();
    void swapThread (int slot, orvo::velunor::SamplePtr sound, const juce::String& name);
    bool loadThread (const juce::File& file, int slot);
    int firstFreeThread();

    //==============================================================================
    // Presets, held values and named parameter steps (message thread only).

    /** Puts a factory preset on the knobs as one undo step "PRESET  <name>", keeping
        the held values; out-of-range indices are ignored. */
    void loadFactoryPreset (int index);

    /** Loads a user preset file as one undo step; false (and nothing changed, the
        label included) when the file gives no values. */
    bool loadUserPreset (const juce::File& file);

    /** Overwrites the entries a preset load leaves alone with the current values. */
    void keepHeldValues (float* values) const;

    /** The 75 values loadFactoryPreset would put on the knobs now: the preset's own,
        with the held values kept. Any thread: it reads only the parameters. */
    std::array<float, orvo::velunor::numParams> factoryPresetValues (int index) const;

    /** Moves every parameter that differs into the 75-value snapshot as one undo
        transaction named `stepName` (a full step name, stamp included). */
    void applyValues (const float* values, const juce::String& stepName);

    /** Records the change of the preset label from `before` to the current one in the
        open transaction. */
    void addHeldStep (const Held& before);

    /** Puts a label up (undo, redo, ORIGINAL, a restore); the host hears of it when it
        differs from the one shown. */
    void putLabel (const Held& label);

    /** Tells the host that the label's program may have changed, as for a program
        change: a VST3 host moves its program list to currentProgram, a CLAP host learns
        that the state changed. At once on the message thread (or one holding its lock),
        else at the timer's next tick. Not for a program the host chose itself. */
    void tellHostProgramChanged();

    /** Freezes or thaws the dew as its own undo step. */
    void toggleEscarcha();

    /** One table parameter from the user interface, inside a change gesture, joining
        the open transaction. */
    void setParameterValue (int index, float plainValue);

    /** The 75 values of a user preset file, or nothing for a file that is missing,
        not XML or not a preset. */
    std::optional<std::array<float, orvo::velunor::numParams>> readPresetFile (const juce::File& file);

    /** Writes parameter changes that the tree has not recorded yet into the undo
        manager now (the tree's own timer would do it up to half a second later, into
        whatever step is open by then), so that a named step holds exactly its own
        changes. */
    void flushParameterWrites();

    /** The parameter tree with the preset label: the core of the saved state and the
        content of a user preset file. */
    juce::ValueTree copyState();

    //==============================================================================
    // Audition of MAP sounds (message thread only).

    /** Hands the sound of a MAP entry to the engine, or asks for it to be loaded and
        leaves it waiting in `auditionWanted`; a negative index ends the audition. */
    void auditionMapSound (int index);
    void stopAudition();

    /** Hands over the waiting MAP sound once the map has it cached; true when it did. */
    bool finishWaitingAudition();

    //==============================================================================
    // Takes (message thread only).

    /** Arms a take for a thread slot (held to 0..4): from the input when `fromInput`,
        else from what the MAP plays. A finished take still waiting is saved first. */
    void startRecording (int slot, bool fromInput);

    /** One tick of the processor's timer, for tests that must not wait for it. */
    void runTimerOnce() { timerCallback(); }

    /** Runs the timer at least once more, from any thread but the audio thread. It runs
        on its own while the processor is prepared, and stops after the first tick that
        finds it released: with no audio thread there is nothing to collect, and a
        plug-in that posts messages while idle keeps its host busy for nothing. */
    void wakeTimer();

    //==============================================================================
    // Sleep: a host may stop calling processBlock while nothing can sound.

    /** True when nothing can sound until a note, a parameter change, a sound, an
        audition, a take or non-silent input arrives, and whatever runs on through
        silence can be stepped by skipSilence(): the engine is idle, and neither the
        pad's drive, VAIVÉN's tide or crossing nor an LFO moves the values. A transport
        start alone changes nothing then: hosts need not call a sleeping plug-in for it.
        Audio thread, after processBlock; any floating-point mode. */
    bool isIdle() const noexcept;

    /** Before the first block after the host skipped `samples` samples while isIdle()
        held: steps what runs on through silence as processing them in blocks of
        `blockLength` would have. What follows the host's song position (the LFOs, a
        tide, the grid of a playing host) takes it up again from the next block's
        transport. Audio thread. */
    void skipSilence (juce::int64 samples, int blockLength) noexcept;

    /** How long a host should leave the processor asleep before it calls again, in
        milliseconds: skipSilence() steps the modulators of ECHO and SPACE binade by
        binade and turn by turn, so its work grows with the time slept. Ten seconds of
        the fastest of them take a fraction of a millisecond. SPACE SIZE's glide, stepped
        sample by sample, adds at most about a second's worth of samples, however long
        the sleep. */
    static constexpr juce::uint32 longestSleepMs = 10000;

    /** Counts every change processing must hear: parameters (whoever moves them),
        thread sounds, the audition, a take, the shores. Any thread. */
    juce::uint32 changeCount() const noexcept { return changes.load(); }

    /** Called after each counted change, on the thread that made it, so that a host
        that stopped calling processBlock can be asked to call again. Set it before
        processing starts. */
    std::function<void()> onChange;

    //==============================================================================
    // Shores (message thread only).

    /** Stores the shores and hands B..H to the audio thread; no undo step. */
    void setShores (const ShoreArray& newShores);

    /** Replaces the shores as one named undo step. */
    void changeShores (const ShoreArray& newShores, const juce::String& stepLabel);

    //==============================================================================
    // RESET and the snapshots RANDOM and RESET start from (message thread only).

    /** The 75 plain values as the host parameters hold them now. */
    std::array<float, orvo::velunor::numParams> parameterSnapshot() const;

    /** True when applyValues would write this plain value to the parameter. */
    bool wouldChange (int index, float plainValue) const;

    /** Puts the parameters of the named modules back to their defaults and, for
        "SHORES", empties the shores, as one undo step "RESET  <groups>". Returns the
        groups reset, in the given order; empty (and no step) when nothing would change. */
    juce::StringArray applyReset (const juce::StringArray& groups);

    //==============================================================================
    // RANDOM and its way back (message thread only). The snapshots these keep are
    // private, so that the values and the label before a roll are always kept together.

    /** Rolls the named groups (see rollGroups) from the current values with the
        processor's generator, as one undo step "RANDOM  <groups>". The first roll of a
        series, or one made at ORIGINAL, first keeps the values and the label it starts
        from. Returns the dock's status line. */
    juce::String applyRandom (const juce::StringArray& groups, float amount);

    /** ORIGINAL and BACK TO RANDOM: puts the values and the label from before the
        series back (keeping what is heard now as the way back to the roll), or the roll
        back, as one undo step with its label. Changes nothing while no snapshot is
        held. Returns the dock's status line. */
    juce::String toggleOriginal();

    /** The knobs are no longer what RANDOM rolled from: its way back is gone. */
    void forgetPreRoll();

    /** A snapshot from before the first roll is held: ORIGINAL can act. */
    bool holdsPreRoll() const noexcept { return hasPreRoll; }

    /** The knobs are back at that snapshot: the key reads BACK TO RANDOM. */
    bool isAtPreRoll() const noexcept { return atPreRoll; }

    //==============================================================================
    // The parameter tree with its undo history (message thread). The pointers below
    // are fixed at construction; any thread may read the raw values, only the tree
    // writes them.

    juce::UndoManager undoManager { 30000, 50 };
    juce::AudioProcessorValueTreeState apvts;

    juce::RangedAudioParameter* params[orvo::velunor::numParams] {};   // table order; the tree owns them
    std::atomic<float>* rawValues[orvo::velunor::numParams] {};        // plain values in table order

    //==============================================================================
    // Message thread: written and read there only.

    std::function<void (const juce::String&)> onStatus;

    ShoreArray shores;

    juce::String presetName { "INIT" };
    int currentProgram = 0;

private:
    // The snapshots around a RANDOM roll and its generator, written by the RANDOM
    // services alone. A preset load, a restore or a KEEP clears the two flags; the rest
    // waits for its reader.
    float preRollValues[orvo::velunor::numParams] {};   // the values before the first roll
    bool hasPreRoll = false;                            // a pre-roll snapshot is held
    std::optional<Held> preRollLabel;                   // the label before the first roll
    float rollValues[orvo::velunor::numParams] {};      // the last roll's values
    Held rollLabel;                                     // the last roll's label
    bool atPreRoll = false;                             // the knobs are back before the roll
    juce::Random rollRandom;                            // the rolls' generator

    /** Replaces the shores as an action of the undo step already open. */
    void performShoresChange (const ShoreArray& newShores);

public:
    juce::String missingPaths[orvo::velunor::GrainEngine::numSlots];
    int takeSlot = -1;
    bool takeFromInput = true;       // read by the thread and MAP views: what the pending take records

    int auditionIndex = -1;
    int auditionWanted = -1;

    //==============================================================================
    // Written by the audio thread, read by the editor.

    std::atomic<float> heardValues[orvo::velunor::numParams] {};
    std::atomic<float> lfoValues[3] {};
    std::atomic<juce::uint32> heartbeat { 0 };
    std::atomic<bool> inputHeard { false };
    std::atomic<float> shownFerry { 0.0f }, shownPuckX { 0.0f }, shownPuckY { 0.0f };

    //==============================================================================
    // Shared between the threads, each on its own terms.

    /** The grain engine; its public members are the hand-over (thread sounds, the
        audition, the take recorder, the display block). */
    orvo::velunor::GrainEngine engine;

    /** The learned links: the audio thread learns and moves parameters through its
        atomic slots and mailboxes, the message thread edits and saves them. */
    std::unique_ptr<orvo::velunor::MidiMap> midiMap;

    // MIDI settings: the editor writes them, the audio thread reads them every block.
    std::atomic<int> midiChannel { 0 };        // 0 = every channel
    std::atomic<int> midiOutChannel { 1 };
    std::atomic<bool> midiProgramChange { true };
    std::atomic<bool> midiThru { false };

    std::unique_ptr<orvo::pad::Engine> padEngine;   // listens to apvts, so it must go before it

    std::atomic<bool> randomRequest { false };      // a MIDI action asks the editor for a roll

    // The sound MAP: message thread and its own workers, never the audio thread. Ends the
    // audition whenever the folder changes: the old indices name other sounds.
    orvo::velunor::Map map { [this] { stopAudition(); } };

private:
    friend struct orvo::velunor::TestAccess;

    /** The built-in sound is synthesised before anything else exists, above all before
        the parameter tree starts its timer: the synthesis is most of the construction,
        and a tree made first would post its first tick while the host is still busy
        creating the plug-in. Such a tick is only extra work for the host; what kept a
        waiting message from crashing some hosts is Vst3Extensions. */
    explicit OrvoVelunorProcessor (orvo::velunor::SamplePtr builtInSound);

    //==============================================================================
    // Audio thread only.

    /** The engine renders in slices of this many samples; LFOs and notes act per slice. */
    static constexpr int sliceLength = 64;

    float blockValues[orvo::velunor::numParams] {};     // the values the engine renders with
    float baseValues[orvo::velunor::numParams] {};      // the block's values before any LFO offset
    double lfoClock = 0.0;
    float lastPosition = -1.0f;
    juce::MidiBuffer filteredMidi;

    // VAIVÉN's motion and its working arrays.
    float ferryPosition = 0.0f;
    float puckX = 0.0f, puckY = 0.0f;
    double tidePhase = 0.0;
    float knobsNormalised[orvo::velunor::numParams] {};
    float blendNormalised[orvo::velunor::numParams] {};

    //==============================================================================
    // The shores handed from the message thread to the audio thread (under its lock).
    orvo::velunor::ShoreBlend shoreBlend;

    // Message thread only.
    Vst3Extensions vst3Extensions;   // the VST3 wrapper's extensions: a hold on the host context, programs with the audio
    std::vector<orvo::velunor::SamplePtr> keepAlive;   // every sound a slot, the history or the audition may hold
    int replacedTakeSlot = -1;       // the take a pending start replaces, should it finish first
    bool takeIdleSeen = false;       // the recorder read idle, with no start waiting, last tick

    /** A host parameter's plain value, as its knob shows it. */
    static float currentValue (const juce::RangedAudioParameter& p);

    // Steps of the state restore.
    void readStateTree (const void* data, int sizeInBytes, juce::ValueTree& state) const;
    void restoreThreads (const juce::ValueTree& threads, const juce::ValueTree& singleThread);
    void cleanParameterTree (juce::ValueTree& tree);
    void matchHostValuesToTree();

    /** The host's tempo and transport as one block sees them. */
    struct BlockTransport
    {
        bool plugin = false;          // false in the standalone application
        double bpm = 120.0;           // host tempo (TEMPO in the standalone), as reported
        double clockBpm = 120.0;      // bpm above 1, else 120: song positions, the pad, the LFO clock
        double tideBpm = 120.0;       // bpm above 0, else 120, held to 20..999: VAIVEN
        double ppq = 0.0;             // song position in beats at the block's first sample
        bool ppqKnown = false;
        bool playing = false;
        int beatsPerBar = 4;
        int numSamples = 0;
        double sampleRate = 48000.0;  // never 0
    };

    void timerCallback() override;
    void handleAsyncUpdate() override;

    std::atomic<bool> prepared { false };   // between prepareToPlay and releaseResources
    bool rateUnusable = false;              // prepared at a rate the engine does not run at: silent

    // A host may choose a program on any thread, the audio thread included (automation of
    // its program parameter): a preset loads on the message thread only, so a choice made
    // elsewhere waits here for the timer. Until it is loaded, it is the host's program
    // already: getCurrentProgram() reports it and a state written meanwhile holds it.
    // -1: none.
    std::atomic<int> hostProgram { -1 };
    std::atomic<bool> programToTell { false };   // a label changed off the message thread
    std::atomic<bool> programWithAudio { false };   // a program came with the audio: the host's list is to hear of its load
    juce::Thread::ThreadID messageThread = nullptr;   // the thread that made the processor, if the message thread

    std::atomic<juce::uint32> changes { 0 };   // see changeCount()

    /** Loads the program a host chose, if one waits and differs from the label's
        (message thread). True when it loaded one. */
    bool loadHostProgram();

    /** A VST3 host's program change that came only with the audio (audio thread). */
    void chooseProgramWithAudio (int program) noexcept;

    void noteChange();
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override;
    void audioProcessorChanged (juce::AudioProcessor*, const juce::AudioProcessorListener::ChangeDetails&) override {}

    /** Hands the auditioned sound (or none) to the engine. */
    void handAuditionToEngine (orvo::velunor::SamplePtr sound);

    // Steps of the timer that live in their own source file.
    void handleMidiMailboxes();
    void followTake();
    void collectFinishedTake();
    void collectTake (int slot);

    // Steps of processBlock(), in the order it calls them; VAIVÉN and the LFOs live in
    // their own source files.
    void takeParameterSnapshot();
    void filterMidi (juce::MidiBuffer& midi);
    void applyLearnedControllers (const juce::MidiBuffer& midi);
    void restartScanOnNewPosition();
    BlockTransport readTransport (int numSamples) const;
    void handTransportToPad (const BlockTransport& transport);
    void runVaiven (const BlockTransport& transport);
    void cleanInput (juce::AudioBuffer<float>& buffer);
    void renderSlices (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi,
                       const BlockTransport& transport);
    void runLfos (const BlockTransport& transport);
    void advanceLfoClock (const BlockTransport& transport, int n);
    void publishHeardValues();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvoVelunorProcessor)
};
