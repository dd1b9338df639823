#pragma once

#include "engine/Color.h"
#include "engine/Echo.h"
#include "engine/Mixer.h"
#include "engine/Sample.h"
#include "engine/Space.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

namespace orvo::velunor
{

/** The sound engine proper: turns the parameter snapshot, the key voices and the input
    into drops, runs them through COLOR, ECHO, SPACE and the mixer, and publishes a
    display block for the user interface.

    One object lives inside the processor for its whole life. The audio thread calls
    render() and reset(); prepare() runs before audio starts. The public members below
    the functions are the hand-over between threads, each with its own rule: the
    thread slots and the audition under `threadLock`, the take recorder's atomics (its
    buffers only while it stands finished), and `display` under `displayLock`. The
    message thread goes through publishedSound(), publishSound(), handAudition() and
    copyDisplay(), which hold those rules, and never takes the locks itself.
    Everything private is the audio thread's alone; the tests reach it through
    TestAccess. The audio thread never allocates, never blocks and takes no lock other
    than a try-lock. */
class GrainEngine
{
public:
    static constexpr int numSlots = 5;
    static constexpr int numGrains = 192;
    static constexpr int numVoices = 8;
    static constexpr int numShapes = 4;
    static constexpr int shapePoints = 1025;      // 1024 steps plus the end point, for the lerp
    static constexpr int maxSubBlock = 256;
    static constexpr int overviewBins = Sample::overviewSize;
    static constexpr int displayGrainCount = 64;
    static constexpr int minSoundSamples = 17;     // anything shorter counts as an empty slot
    static constexpr int minTakeFrames = 65;       // shorter takes are dropped on stop

    // Input beyond this (60 dB over full scale) is a broken signal, not sound: it is held
    // here, so no stage squares its way to an infinity and the guard never has to reset.
    static constexpr float largestInput = 1000.0f;

    /** Commands posted into `recordCommand`. */
    enum RecordCommand
    {
        commandNone = 0,
        commandStartInput = 1,
        commandStartMap = 2,
        commandStop = 3,
        commandCancel = 4
    };

    /** Values of `recordState`. */
    enum RecordState
    {
        recordIdle = 0,
        recordArmed = 1,       // waiting for the input to wake
        recordRunning = 2,
        recordFinished = 3     // waiting for the processor timer to collect it
    };

    /** One drop. */
    struct Grain
    {
        bool active = false;
        bool live = false;            // reads the LIVE ring instead of a thread sound
        int thread = 0;               // slot 0..4 (0 for LIVE drops)
        double position = 0.0;        // source samples, never wrapped: reading wraps it
        double increment = 1.0;       // source samples per output sample; negative when reversed
        int length = 1;               // output samples
        int age = 0;
        float gainL = 0.0f, gainR = 0.0f;
        int shape = 0;                // 0 SOFT, 1 DROP, 2 SWELL, 3 GLASS
        int voice = 0;                // key voice 0..7, or -1 for the free stream
        float pitch = 0.0f;           // the rest is only kept for drawing
        float startPosition = 0.0f;
        float span = 0.0f;
        float pan = 0.5f;
        bool reverse = false;
        int offset = 0;               // first sample of the current sub-block it plays
    };

    /** What the audio path tells every render call about the host. */
    struct Context
    {
        bool plugin = false;          // false in the standalone application
        bool playing = false;
        double bpm = 120.0;
        double ppq = 0.0;             // song position in beats at the slice's first sample
    };

    /** One stream of drops: a key voice, or the free stream when no keys play.
        The default values are the idle row. */
    struct Voice
    {
        int note = -1;
        float velocity = 1.0f;
        bool held = false;
        bool sustained = false;
        int stage = 0;                // 0 idle, 1 attack, 2 hold, 3 release
        float level = 0.0f;
        double timer = 0.0;           // samples to the next free-rhythm drop
        int burstLeft = 0;            // grid drops still due in this step
        double burstInterval = 1.0;   // samples between the drops of a grid step
        std::uint64_t order = 0;      // note counter stamp of the last note-on
    };

    /** One drop as the user interface draws it. */
    struct DisplayGrain
    {
        float position = 0.0f;
        float startPosition = 0.0f;
        float span = 0.0f;
        float loudness = 0.0f;
        float pitch = 0.0f;
        float pan = 0.5f;
        bool reverse = false;
        int thread = 0;
    };

    /** The snapshot the audio thread publishes under `displayLock`; readers copy it whole. */
    struct Display
    {
        std::array<DisplayGrain, displayGrainCount> grains {};
        int grainCount = 0;
        std::array<float, overviewBins> liveOverview {};
        float liveFill = 0.0f;
        float playPosition = 0.35f;
        float spray = 0.0f;
        float sizeFraction = 0.0f;
        float freezeFade = 0.0f;
        float outMeter = 0.0f, inMeter = 0.0f;
        float toneDisplay = 1.0f;
        int liveSource = 0;
        int soundingVoices = 0;
        int activeGrains = 0;
        bool sounding = false;
        bool hasSource = false;
        double sourceSeconds = 0.0;
        float thread = 0.0f;
        std::array<bool, numSlots> slotHasSound {};
        int recordState = 0;
        float recordSeconds = 0.0f;
        float takePeak = 0.0f;
        bool auditionPresent = false;
        std::uint64_t grainsSpawned = 0;
    };

    using Slots = std::array<SamplePtr, numSlots>;

    GrainEngine();

    /** The rates the engine runs at: every line, ring and count it sizes from the rate
        holds at the highest of them. */
    static constexpr double lowestRate = 1000.0, highestRate = 768000.0;

    /** False for a rate outside the range, and for one that is no number. */
    static bool runsAt (double rate) noexcept { return rate >= lowestRate && rate <= highestRate; }

    /** Sizes every buffer for a rate (48000 Hz for one it does not run at) and resets.
        Allocates: call it before audio runs. */
    void prepare (double newSampleRate, int maximumBlockSize);

    /** Stops every drop and clears the working state; slots, takes, buffer sizes,
        clocks and the generator survive. Audio thread or before audio starts. */
    void reset() noexcept;

    /** Renders one slice in place: the slice holds the input on entry and the output
        on return (channel 0 left, channel 1 right; a single channel serves as both).
        `values` are the 75 parameter values in table order. Audio thread only. */
    void render (const float* values, juce::AudioBuffer<float>& slice, const Context& context) noexcept;

    /** Applies one MIDI message to the key voices: notes, sustain pedal, all-notes-off
        and all-sound-off, pitch bend; everything else (and anything malformed) is
        ignored. Audio thread, before the render call of the slice the message falls in. */
    void handleKeyMessage (const juce::uint8* data, int size) noexcept;

    /** True when a sound is long enough to play; shorter ones count as no sound. */
    static bool holdsSound (const SamplePtr& sound) noexcept
    {
        return sound != nullptr && sound->buffer.getNumSamples() >= minSoundSamples;
    }

    /** The stateless grid decision value 0..1 of a step for a stream (voice 0..7, or
        -1 for the free stream): the same step always gives the same answer. */
    static double stepHash (std::int64_t step, int stream) noexcept;

    /** The rate prepare() settled on. */
    double getSampleRate() const noexcept { return sampleRate; }

    /** The engine's own beat clock, in beats: the standalone's song position. */
    double getClock() const noexcept { return clock; }

    /** Starts the scan over from POSITION (a moved POSITION does). Audio thread. */
    void restartScan() noexcept { scanOffset = 0.0; }

    //==============================================================================
    // Sleep: a host may skip the calls of an engine that cannot sound.

    /** True when, with these values, nothing sounds and nothing will until a note, new
        values, a sound, a take or non-silent input arrives, and whatever runs on through
        silence can be stepped by skipSilence(): no drop, voice, audition or take, no
        free stream nor one a transport start would open, both meters at zero,
        ESCARCHA's fade at its end and every stage at rest. Audio thread, after a render
        call with the same values. */
    bool isIdle (const float* values) const noexcept;

    /** Steps what runs on through silence as `samples` samples of silent input would
        have, rendered in calls of `callLength` samples cut from blocks of `blockLength`:
        the LIVE ring and its scan, the beat clock while no host plays with the grid's
        step, ECHO's and SPACE's lines and modulators and SPACE SIZE's glide.
        `hostBeat` is the song position of a playing host at the first sample after the
        gap (NaN when none plays): the grid's step then comes from there. Only after
        isIdle() said so, with the same values, in the floating-point mode of
        processing. Audio thread. */
    void skipSilence (const float* values, std::int64_t samples, int blockLength, int callLength,
                      double hostBeat) noexcept;

    //==============================================================================
    // The message thread's side of the hand-over. Each holds the lock for one copy or
    // one swap, and no sound is let go inside it; the audio thread only ever tries the
    // locks, so these never make it wait.

    /** The sound published on a slot (0..4), or none. Message thread. */
    SamplePtr publishedSound (int slot) const;

    /** Publishes a sound on a slot (0..4) and returns the one it replaces, which the
        caller lets go after the lock. Whatever is published must also be held elsewhere
        on the message thread (the processor's keepAlive): the audio thread drops its own
        copies whenever it takes over, and the last reference must never go there. */
    [[nodiscard]] SamplePtr publishSound (int slot, SamplePtr sound);

    /** Hands a sound to the audition (none stops it) and returns the pending one it
        replaces; the same rule as publishSound(). Message thread. */
    [[nodiscard]] SamplePtr handAudition (SamplePtr sound);

    /** Copies the whole display block: always one complete publication. Message thread. */
    void copyDisplay (Display& into) const;

    //==============================================================================
    // Shared with the message thread.

    // Thread slots ("threads" are the instrument's five sound slots, not threads of
    // execution): what the processor publishes, under threadLock. The audio thread
    // takes them over into its own copy at the start of a call.
    juce::SpinLock threadLock;
    Slots threads;

    // Audition of a MAP sound, under threadLock.
    SamplePtr audition;               // pending sound, empty to stop
    bool auditionChanged = false;     // set together with `audition`

    // Take recorder. The timer posts commands and reads the frames once the state
    // stands at recordFinished, when the audio thread writes nothing.
    std::vector<float> takeL, takeR;
    std::atomic<int> recordState { recordIdle };
    std::atomic<int> recordCommand { commandNone };
    std::atomic<int> recordedFrames { 0 };
    bool recordFromInput = true;      // of the take in the buffers

    // What the user interface sees: readers copy the whole block under the lock.
    juce::SpinLock displayLock;
    Display display;

private:
    friend struct TestAccess;

    /** One sample of the eight key envelopes; the increments come from ATTACK and
        RELEASE (1 / samples of the stage, at most 1). */
    void advanceVoiceEnvelopes (float attackInc, float releaseInc) noexcept
    {
        for (auto& v : voices)
        {
            if (v.stage == 1)
            {
                v.level += attackInc;
                if (v.level >= 1.0f)
                {
                    v.stage = 2;
                    v.level = 1.0f;
                }
            }
            else if (v.stage == 3)
            {
                v.level -= releaseInc;
                if (v.level <= 0.0f)
                {
                    v.stage = 0;
                    v.level = 0.0f;
                    v.note = -1;
                }
            }
        }
    }

    /** A drop's envelope at x (0..1) for a SHAPE index, from the shape formulas: the
        tables hold it at 1025 points, the display takes it exactly. */
    static float shapeAt (int shape, float x) noexcept;

    double sampleRate = 48000.0;

    // The audio thread's own copy of the thread slots, the only one the stages read.
    Slots activeThreads;

    // The audition playing, and the one fading out.
    SamplePtr auditionNow;
    SamplePtr auditionOld;
    double auditionPos = 0.0;
    double auditionOldPos = 0.0;
    float auditionFade = 1.0f;

    float takePeak = 0.0f;

    // LIVE ring: the last eight seconds of input.
    std::vector<float> liveL, liveR;
    int liveLength = 1;
    int liveWrite = 0;
    std::array<float, overviewBins> liveOverview {};
    std::uint64_t liveWritten = 0;

    // A reset does not zero the ring (megabytes, on the audio thread): writing starts at
    // index 0 again, so the indices below `liveWritten` are fresh, and what lies in
    // [staleBegin, staleEnd) may still hold the time before the reset. Those samples must
    // read as silence, so each sub-block zeroes the stale ones its drops are about to
    // read, and no sample is zeroed twice.
    int staleBegin = 0;
    int staleEnd = 0;

    // Samples of silence written into the ring last, up to its length, counted a
    // sub-block at a time (0 after a reset).
    int liveQuiet = 0;

    // Drops.
    std::array<Grain, numGrains> grains {};
    double dropRate = 14.0;
    int activeGrains = 0;
    std::uint64_t grainsSpawned = 0;

    // Envelope tables SOFT, DROP, SWELL, GLASS (the order of the SHAPE choice).
    std::array<std::array<float, shapePoints>, numShapes> shapes {};

    // Voices.
    std::array<Voice, numVoices> voices {};
    std::uint64_t noteCounter = 0;
    bool sustain = false;
    float pitchBend = 0.0f;           // semitones
    Voice freeStream;                 // the stream that runs without keys
    float freeGate = 0.0f;

    // Time and motion.
    double clock = 0.0;               // beats
    std::int64_t lastStep = std::numeric_limits<std::int64_t>::min();
    double scanOffset = 0.0;
    float freezeFade = 0.0f;
    std::uint64_t randomState = 16801;

    /** What the scheduling stage fixes once per render call. The display block reads
        the source's presence and length from here too. */
    struct Schedule
    {
        bool live = false;            // SOURCE is LIVE
        bool hasSource = false;       // LIVE, or some slot holds a sound
        bool following = false;       // the beats follow a playing host, not the clock
        double sourceLength = 1.0;    // in engine samples
        double bpm = 120.0;           // the call's tempo, never 1 or below
        double beatsPerSample = 0.0;
        double beat = 0.0;            // beat position of the next sample
        bool keysOn = false;
        bool gridOn = false;
        double stepBeats = 0.0;
        int ratchets = 1;             // drops per grid step
        double stepInterval = 1.0;    // samples between the drops of a grid step
        double meanInterval = 1.0;    // samples between free drops, before CHAOS
        float chaos = 0.0f;
        double skipChance = 0.0;
        float attackStep = 1.0f, releaseStep = 1.0f;
        double freezeStep = 0.0;      // signed: ESCARCHA fading in or out
        double gateStep = 0.0;        // signed: the free stream opening or closing
        bool waitsForTransport = false;   // the free stream shut until the host plays
    };
    Schedule schedule;

    // The level of every stream at every sample of the current sub-block: key voices
    // 0..7, then the free stream. The drops of a stream follow its row.
    static constexpr int freeRow = numVoices;
    std::array<std::array<float, maxSubBlock>, numVoices + 1> levelRows {};

    // The stages after the drops, in the order they run.
    Color color;
    Echo echo;
    Space space;
    Mixer mixer;

    // Scratch for one sub-block.
    std::vector<float> dropsL, dropsR;          // the drop sum; COLOR works on it in place
    std::vector<float> wetL, wetR;              // what ECHO and SPACE add
    std::vector<float> inputL, inputR;          // the cleaned input
    std::vector<float> spaceInL, spaceInR;      // what SPACE hears
    std::vector<float> auditionL, auditionR;    // the auditioned MAP sound, before its level
    std::vector<float> mixL, mixR;              // the MIXER's output

    // The meters the display block carries.
    float outMeter = 0.0f;
    float inMeter = 0.0f;

    void fillShapes() noexcept;

    // The settings each stage takes from the values.
    static Color::Settings colorSettings (const float* values) noexcept;
    Echo::Settings echoSettings (const float* values) const noexcept;
    static Space::Settings spaceSettings (const float* values) noexcept;
    static Mixer::Settings mixerSettings (const float* values) noexcept;

    /** Writes the silence of skipSilence() into the LIVE ring. */
    void skipRing (std::int64_t samples) noexcept;

    /** Steps the beat clock of skipSilence(); returns the beat of the gap's last sample. */
    double skipClock (std::int64_t samples, int blockLength, int callLength) noexcept;

    // Steps of render(), in the order it calls them.
    void takeOverSounds() noexcept;
    void takeRecordCommand() noexcept;
    float readInput (const juce::AudioBuffer<float>& slice, int start, int n) noexcept;
    void beginSchedule (const float* values, const Context& context) noexcept;
    void scheduleSubBlock (const float* values, int n) noexcept;
    std::int64_t stepAt (double beat) const noexcept;                  // the grid step a beat falls in
    void decideStep (std::int64_t step) noexcept;                      // every stream's burst for a new step
    void spawnGrain (const float* values, Voice& stream, int voice, float position, bool live, int offset) noexcept;
    void renderDrops (int n) noexcept;
    void zeroStaleReads (int n) noexcept;
    void zeroStale (int first, int last) noexcept;
    void runColor (const float* values, int n) noexcept;
    void runEffects (const float* values, int n) noexcept;
    float writeOutput (const float* values, juce::AudioBuffer<float>& slice, int start, int n) noexcept;
    void advanceClock (const Context& context, int numSamples) noexcept;
    void publishDisplay (const float* values) noexcept;

    // Steps of writeOutput().
    void playAudition (int n) noexcept;
    int limitAndGuard (juce::AudioBuffer<float>& slice, int start, int n, float& peak) noexcept;
    void recordTake (int n) noexcept;

    // The engine's one generator: spawn draws stay below 1, interval draws also above 0.
    float nextSpawnDraw() noexcept;
    float nextIntervalDraw() noexcept;

    static void writeSilence (juce::AudioBuffer<float>& slice) noexcept;

    JUCE_DECLARE_NON_COPYABLE (GrainEngine)
};

} // namespace orvo::velunor
