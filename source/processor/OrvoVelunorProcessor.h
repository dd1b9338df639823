#pragma once

#include "engine/GrainEngine.h"
#include "engine/Sample.h"
#include "engine/ShoreBlend.h"
#include "engine/SoundMap.h"
#include "processor/MidiMap.h"
#include "pad/PadEngine.h"
#include "params/FactoryPresets.h"
#include "params/ParamTable.h"
#include "common/SafeXml.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <functional>
#include <optional>

/** The audio processor every deliverable hands to its host. It owns everything that
    outlives the editor: the parameter tree with its undo history, the grain engine,
    the thread sounds, the shores, the preset label and the MAP. */
class OrvoVelunorProcessor : public juce::AudioProcessor,
                             private juce::Timer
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

    //==============================================================================
    static juce::AudioProcessorValueTreeState::ParameterLayout createLayout();

    /** Display text of a continuous value, chosen by the entry's unit. */
    static juce::String valueText (const orvo::velunor::ParamSpec& spec, float value);

    /** Reads any text that valueText produces (and plain numbers) back to a value. */
    static float valueFromText (const orvo::velunor::ParamSpec& spec, const juce::String& text);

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
    void keepHeldValues (float* values);

    /** Moves every parameter that differs into the 75-value snapshot as one undo
        transaction named `stepName` (a full step name, stamp included). */
    void applyValues (const float* values, const juce::String& stepName);

    /** Records the change of the preset label from `before` to the current one in the
        open transaction. */
    void addHeldStep (const Held& before);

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

    //==============================================================================
    // Shores (message thread only).
    using ShoreArray = std::array<std::optional<Shore>, 8>;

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
    std::function<void (const juce::String&)> onStatus;

    juce::UndoManager undoManager { 30000, 50 };
    juce::AudioProcessorValueTreeState apvts;

    juce::RangedAudioParameter* params[orvo::velunor::numParams] {};
    std::atomic<float>* rawValues[orvo::velunor::numParams] {};
    float blockValues[orvo::velunor::numParams] {};
    std::atomic<float> heardValues[orvo::velunor::numParams] {};
    std::atomic<float> lfoValues[3] {};
    std::atomic<juce::uint32> heartbeat { 0 };
    double lfoClock = 0.0;

    orvo::velunor::GrainEngine engine;
    std::atomic<bool> inputHeard { false };

    orvo::velunor::ShoreBlend shoreBlend;
    float ferryPosition = 0.0f;      // VAIVÉN motion, audio thread
    float puckX = 0.0f, puckY = 0.0f;
    double tidePhase = 0.0;
    std::atomic<float> shownFerry { 0.0f }, shownPuckX { 0.0f }, shownPuckY { 0.0f };

    std::array<std::optional<Shore>, 8> shores;
    float knobsNormalised[orvo::velunor::numParams] {};
    float blendNormalised[orvo::velunor::numParams] {};

    juce::String presetName { "INIT" };
    int currentProgram = 0;

    float preRollValues[orvo::velunor::numParams] {};
    bool hasPreRoll = false;
    std::optional<Held> preRollLabel;
    float rollValues[orvo::velunor::numParams] {};
    Held rollLabel;
    bool atPreRoll = false;
    juce::Random rollRandom;

    std::unique_ptr<orvo::velunor::MidiMap> midiMap;
    std::atomic<int> midiChannel { 0 };        // 0 = every channel
    std::atomic<int> midiOutChannel { 1 };
    std::atomic<bool> midiProgramChange { true };
    std::atomic<bool> midiThru { false };
    juce::MidiBuffer filteredMidi;
    float baseValues[orvo::velunor::numParams] {};   // the block's values before any LFO offset

    std::unique_ptr<orvo::pad::Engine> padEngine;   // listens to apvts, so it must go before it

    std::atomic<bool> randomRequest { false };
    float lastPosition = -1.0f;

    juce::String missingPaths[5];
    std::vector<orvo::velunor::SamplePtr> keepAlive;
    int takeSlot = -1;
    bool takeFromInput = true;
    int replacedTakeSlot = -1;       // the take a pending start replaces, should it finish first
    bool takeIdleSeen = false;       // the recorder read idle, with no start waiting, last tick

    // Ends the audition whenever the folder changes: the old indices name other sounds.
    orvo::velunor::Map map { [this] { stopAudition(); } };
    int auditionIndex = -1;
    int auditionWanted = -1;

private:
    // Steps of the state restore.
    void restoreThreads (const juce::ValueTree& threads, const juce::ValueTree& singleThread);
    void cleanParameterTree (juce::ValueTree& tree);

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

    // Steps of the timer that live in their own source file.
    void handleMidiMailboxes();
    void followTake();
    void collectFinishedTake();
    void collectTake (int slot);

    // Steps of the audio path that live in their own source files.
    void runVaiven (const BlockTransport& transport);
    void runLfos (const BlockTransport& transport, int start, int n);
    void advanceLfoClock (const BlockTransport& transport, int n);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvoVelunorProcessor)
};

/** The user's presets folder; its parent holds the takes and the settings files. */
juce::File presetsFolder();

/** The pad's product set-up: the table entries it may drive (ascending), the module
    name of a position in that list, the factory templates and the user's templates file. */
std::vector<int> padDrivableIndices();
juce::String padModuleName (const std::vector<int>& drivable, int position);
std::vector<orvo::pad::PadTemplate> padFactoryTemplates();
juce::File padTemplatesFile();
std::unique_ptr<orvo::pad::Engine> makePadEngine (juce::AudioProcessorValueTreeState& apvts,
                                                  juce::RangedAudioParameter* const* tableParams);

/** The one format manager shared by thread loading and the state restore. */
juce::AudioFormatManager& basicFormats();

