#pragma once

#include "engine/GrainEngine.h"
#include "engine/Sample.h"
#include "engine/SoundMap.h"
#include "params/FactoryPresets.h"
#include "params/ParamTable.h"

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
        juce::String presetName { "INIT" };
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

    /** Puts a factory preset on the knobs; out-of-range indices are ignored. */
    void loadFactoryPreset (int index);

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

    std::array<std::optional<Shore>, 8> shores;

    juce::String presetName { "INIT" };
    int currentProgram = 0;

    float preRollValues[orvo::velunor::numParams] {};
    bool hasPreRoll = false;
    std::optional<Held> preRollLabel;
    float rollValues[orvo::velunor::numParams] {};
    Held rollLabel;
    bool atPreRoll = false;
    juce::Random rollRandom;

    std::atomic<int> midiChannel { 0 };        // 0 = every channel
    std::atomic<int> midiOutChannel { 1 };
    std::atomic<bool> midiProgramChange { true };
    std::atomic<bool> midiThru { false };
    juce::MidiBuffer filteredMidi;

    std::atomic<bool> randomRequest { false };
    float lastPosition = -1.0f;

    juce::String missingPaths[5];
    std::vector<orvo::velunor::SamplePtr> keepAlive;
    int takeSlot = -1;
    bool takeFromInput = true;

    orvo::velunor::Map map;
    int auditionIndex = -1;
    int auditionWanted = -1;

private:
    void timerCallback() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvoVelunorProcessor)
};

/** The user's presets folder; its parent holds the takes and the settings files. */
juce::File presetsFolder();

/** The one format manager shared by thread loading and the state restore. */
juce::AudioFormatManager& basicFormats();
