// Engine benchmark: drives the processor headless at 48 kHz in blocks of 512 with a
// playing transport and reports, per scenario, the CPU time per second of audio (as a
// share of one core) and the slowest block against its real-time budget.
//
//   OrvoVelunorBench [seconds per scenario, default 20] [part of a scenario name]
//
// A scenario is one row of the table in main(): a name, the keys held, and a lambda that
// sets parameters and sounds on a freshly prepared processor. Add rows to measure more.

#include "TestKit.h"
#include "VirtualDisplay.h"
#include "processor/OrvoVelunorProcessor.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <vector>

using namespace orvo::velunor;
using testkit::PlayingHead;

// The MAP's folder scan, a section of its own (MapBench.cpp); 0 when every file mapped.
int runMapScanBench (int runs);

// The editor's construction and full paints (EditorBench.cpp).
void runEditorBench (int runs);

// The MAP view's paint with 5000 sounds on screen (MapViewBench.cpp).
void runMapViewBench (int runs);

// How long the message thread is held when the MAP is given a large folder
// (MapFolderChoiceBench.cpp).
void runMapFolderChoiceBench (int runs);

// The memory MAP auditions hold while the host is stopped (AuditionBench.cpp); 0 when
// every audition started.
int runAuditionBench();

// How closely a pad axis's target follows a ramp from another thread (PadRampBench.cpp).
void runPadRampBench (int runs);

// An idle instance of the CLAP module as a host drives it (ClapIdleBench.cpp).
void runClapIdleBench (double seconds);

// How reading a state or an XML document grows with what it holds (WideInputBench.cpp).
void runWideInputBench (int turns);

// What long names in a song cost the window and a text field (LongNamesBench.cpp); runs
// the scripts whose rows' names contain `only` (all for an empty one).
void runLongNamesBench (double seconds, const juce::String& only);

// The editor in a real window while the processor plays in real time (EditorWindowBench.cpp);
// runs the rows whose name contains `only` (all for an empty one).
void runEditorWindowBench (double seconds, const juce::String& only);

namespace
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;
    constexpr double warmUpSeconds = 3.0;

    /** What a scenario's set-up may touch. */
    struct Rig
    {
        OrvoVelunorProcessor& processor;
        const std::vector<SamplePtr>& longSounds;
        const std::vector<SamplePtr>& shortSounds;

        void set (int index, float value)
        {
            auto* p = processor.params[index];
            p->setValueNotifyingHost (p->convertTo0to1 (value));
        }

        /** Puts the five two-minute stereo sounds on the five threads. */
        void loadLongSounds()
        {
            for (int slot = 0; slot < GrainEngine::numSlots; ++slot)
                processor.setThread (slot, longSounds[(size_t) slot]);
        }

        /** The same noise cut to a quarter of a second: every read stays in the caches. */
        void loadShortSounds()
        {
            for (int slot = 0; slot < GrainEngine::numSlots; ++slot)
                processor.setThread (slot, shortSounds[(size_t) slot]);
        }
    };

    struct Scenario
    {
        const char* name;
        int heldNotes;                       // keys pressed in the first block and held
        int expectedDrops;                   // drops that must all sound while measuring; 0: no check
        std::function<void (Rig&)> setUp;
    };

    /** Stereo noise at 48 kHz, different for each seed. */
    SamplePtr makeNoise (std::uint32_t seed, double seconds)
    {
        auto s = std::make_shared<Sample>();
        const int length = (int) (seconds * rate);
        s->buffer.setSize (2, length);
        for (int c = 0; c < 2; ++c)
        {
            for (int i = 0; i < length; ++i)
            {
                seed = seed * 1664525u + 1013904223u;
                s->buffer.setSample (c, i, 0.5f * ((float) (seed >> 8) * (1.0f / 16777216.0f) - 0.5f));
            }
        }
        s->sampleRate = rate;
        s->name = "NOISE " + juce::String (seed % 100);
        computeOverview (*s);
        return s;
    }

    double threadSeconds()
    {
        timespec t {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
        return (double) t.tv_sec + (double) t.tv_nsec * 1.0e-9;
    }

    struct Result
    {
        double cpuPercent = 0.0;
        double worstBlockPercent = 0.0;
        int fewestDrops = 0;
        int mostDrops = 0;
        double meanDrops = 0.0;
    };

    Result run (const Scenario& scenario, const std::vector<SamplePtr>& longSounds,
                const std::vector<SamplePtr>& shortSounds, double seconds)
    {
        auto processor = std::make_unique<OrvoVelunorProcessor>();
        PlayingHead head;
        processor->setPlayHead (&head);
        processor->setPlayConfigDetails (2, 2, rate, blockSize);
        processor->prepareToPlay (rate, blockSize);

        Rig rig { *processor, longSounds, shortSounds };
        scenario.setUp (rig);

        juce::AudioBuffer<float> audio (2, blockSize);
        juce::MidiBuffer notes, none;
        for (int k = 0; k < scenario.heldNotes; ++k)
            notes.addEvent (juce::MidiMessage::noteOn (1, 48 + 5 * k, (juce::uint8) 100), 0);

        auto process = [&] (juce::MidiBuffer& midi) {
            audio.clear();
            processor->processBlock (audio, midi);
            head.ppq += blockSize * head.bpm / 60.0 / rate;
        };

        process (notes);
        const int warmUpBlocks = (int) (warmUpSeconds * rate / blockSize);
        for (int b = 1; b < warmUpBlocks; ++b)
            process (none);

        const int blocks = std::max (1, (int) (seconds * rate / blockSize));
        const double budget = blockSize / rate;
        Result result;
        result.fewestDrops = GrainEngine::numGrains;

        double worst = 0.0;
        double dropSum = 0.0;
        const double cpuStart = threadSeconds();
        for (int b = 0; b < blocks; ++b)
        {
            const auto t0 = std::chrono::steady_clock::now();
            process (none);
            const auto t1 = std::chrono::steady_clock::now();
            worst = std::max (worst, std::chrono::duration<double> (t1 - t0).count());

            const int drops = processor->engine.display.activeGrains;
            result.fewestDrops = std::min (result.fewestDrops, drops);
            result.mostDrops = std::max (result.mostDrops, drops);
            dropSum += drops;
        }
        result.meanDrops = dropSum / blocks;
        const double cpu = threadSeconds() - cpuStart;

        result.cpuPercent = 100.0 * cpu / (blocks * budget);
        result.worstBlockPercent = 100.0 * worst / budget;
        processor->setPlayHead (nullptr);
        return result;
    }
}

int main (int argc, char** argv)
{
    testkit::prepareVirtualDisplay();   // the editor window rows open a desktop window
    juce::ScopedJuceInitialiser_GUI juce;

    const double seconds = argc > 1 ? std::max (1.0, std::atof (argv[1])) : 20.0;
    const juce::String only = argc > 2 ? juce::String (argv[2]) : juce::String();

    std::vector<SamplePtr> longSounds, shortSounds;
    for (std::uint32_t seed = 1; seed <= (std::uint32_t) GrainEngine::numSlots; ++seed)
    {
        longSounds.push_back (makeNoise (seed * 7919u, 120.0));
        shortSounds.push_back (makeNoise (seed * 7919u, 0.25));
    }

    // The densest drop setting there is: long, dense, scattered over all five threads,
    // so that the whole pool sounds at once.
    auto allDrops = [] (Rig& rig) {
        rig.loadLongSounds();
        rig.set (pid::size, 2000.0f);
        rig.set (pid::density, 120.0f);
        rig.set (pid::spray, 1.0f);
        rig.set (pid::pitch, 24.0f);
        rig.set (pid::scatter, 24.0f);
        rig.set (pid::weave, 1.0f);
    };

    auto noEffects = [] (Rig& rig) {
        rig.set (pid::colorOn, 0.0f);
        rig.set (pid::echoOn, 0.0f);
        rig.set (pid::spaceOn, 0.0f);
    };

    // The effects at their heaviest over the full pool: full mix, full feedback and wow,
    // the longest decay and the largest room.
    auto echoAt = [] (Rig& rig, int type) {
        rig.set (pid::echoOn, 1.0f);
        rig.set (pid::echoType, (float) type);
        rig.set (pid::echoFeedback, 1.0f);
        rig.set (pid::echoWow, 1.0f);
        rig.set (pid::echoMix, 1.0f);
    };

    auto spaceAt = [] (Rig& rig, int type) {
        rig.set (pid::spaceOn, 1.0f);
        rig.set (pid::spaceType, (float) type);
        rig.set (pid::spaceSize, 1.0f);
        rig.set (pid::spaceDecay, 20.0f);
        rig.set (pid::spaceMix, 1.0f);
    };

    auto colorAt = [] (Rig& rig) {
        rig.set (pid::colorOn, 1.0f);
        rig.set (pid::drive, 1.0f);
        rig.set (pid::bits, 1.0f);
        rig.set (pid::resonance, 1.0f);
    };

    // VAIVÉN crossing all eight shores on a fast sine tide while the three LFOs roll
    // random values: the per-block blend and the per-slice LFOs at their busiest. The
    // shores keep SIZE and DENSITY of the full pool, so the drops cost what they cost
    // without VAIVÉN and the difference is the blend's.
    auto vaivenAndLfos = [] (Rig& rig) {
        auto& p = rig.processor;
        OrvoVelunorProcessor::ShoreArray shores;
        for (int i = 1; i < 8; ++i)
        {
            OrvoVelunorProcessor::Shore shore;
            shore.name = "SHORE " + juce::String (i);
            for (int k = 0; k < numParams; ++k)
                shore.values[(size_t) k] = p.rawValues[k]->load();

            const float t = (float) i / 7.0f;
            shore.values[(size_t) pid::position] = t;
            shore.values[(size_t) pid::pitch] = -24.0f + 48.0f * t;
            shore.values[(size_t) pid::pan] = 1.0f - t;
            shore.values[(size_t) pid::tone] = 400.0f + 15000.0f * t;
            shore.values[(size_t) pid::shape] = (float) (i % 3);
            shore.values[(size_t) pid::thread1Level] = t;
            shores[(size_t) i] = shore;
        }
        p.setShores (shores);

        rig.set (pid::vaivenOn, 1.0f);
        rig.set (pid::vaivenRoute, 6.0f);       // 8 SHORES
        rig.set (pid::vaivenTide, 1.0f);
        rig.set (pid::vaivenTideRate, 0.0f);    // 1/4
        rig.set (pid::vaivenTideShape, 0.0f);   // SINE

        const int waves[] = { 5, 6, 5 };        // RANDOM, DRIFT, RANDOM
        const int targets[] = { 6, 10, 1 };     // PITCH, PAN, SPRAY
        for (int k = 0; k < 3; ++k)
        {
            rig.set (pid::lfoOn (k), 1.0f);
            rig.set (pid::lfoWave (k), (float) waves[k]);
            rig.set (pid::lfoRate (k), 1.0f);   // 1/16
            rig.set (pid::lfoTarget (k), (float) targets[k]);
            rig.set (pid::lfoDepth (k), 0.8f);
        }
    };

    auto dropsWith = [&] (std::function<void (Rig&)> effects) {
        return [&, effects] (Rig& rig) { allDrops (rig); noEffects (rig); effects (rig); };
    };

    const char* const worstCase = "all 192 drops, 8 held notes, no effects";
    const char* const worstCaseInCache = "all 192 drops, in cache (sounds of 0.25 s)";

    const Scenario scenarios[] {
        { "defaults, no notes", 0, 0, [] (Rig&) {} },
        { "defaults, 4 held notes", 4, 0, [] (Rig&) {} },
        { worstCase, 8, GrainEngine::numGrains, [&] (Rig& rig) { allDrops (rig); noEffects (rig); } },
        // The worst case again with every read in the caches: what it costs beyond this
        // row is waiting for memory.
        { worstCaseInCache, 8, GrainEngine::numGrains,
          [&] (Rig& rig) { allDrops (rig); noEffects (rig); rig.loadShortSounds(); } },
        { "all drops, COLOR drive 1, bits 1", 8, GrainEngine::numGrains, dropsWith (colorAt) },
        { "all drops, ECHO TAPE", 8, GrainEngine::numGrains, dropsWith ([&] (Rig& r) { echoAt (r, 0); }) },
        { "all drops, ECHO DIGITAL", 8, GrainEngine::numGrains, dropsWith ([&] (Rig& r) { echoAt (r, 1); }) },
        { "all drops, ECHO BUCKET", 8, GrainEngine::numGrains, dropsWith ([&] (Rig& r) { echoAt (r, 2); }) },
        { "all drops, ECHO REVERSE", 8, GrainEngine::numGrains, dropsWith ([&] (Rig& r) { echoAt (r, 3); }) },
        { "all drops, SPACE HALL", 8, GrainEngine::numGrains, dropsWith ([&] (Rig& r) { spaceAt (r, 0); }) },
        { "all drops, SPACE ROOM", 8, GrainEngine::numGrains, dropsWith ([&] (Rig& r) { spaceAt (r, 1); }) },
        { "all drops, SPACE PLATE", 8, GrainEngine::numGrains, dropsWith ([&] (Rig& r) { spaceAt (r, 2); }) },
        { "all drops, SPACE SPRING", 8, GrainEngine::numGrains, dropsWith ([&] (Rig& r) { spaceAt (r, 3); }) },
        { "all drops, SPACE SHIMMER", 8, GrainEngine::numGrains, dropsWith ([&] (Rig& r) { spaceAt (r, 4); }) },
        { "all drops, SPACE CLOUD", 8, GrainEngine::numGrains, dropsWith ([&] (Rig& r) { spaceAt (r, 5); }) },
        { "all drops, all effects (REVERSE, SHIMMER)", 8, GrainEngine::numGrains,
          dropsWith ([&] (Rig& r) { colorAt (r); echoAt (r, 3); spaceAt (r, 4); }) },
        { "all drops, VAIVEN 8 shores SINE tide, 3 LFOs", 8, GrainEngine::numGrains,
          [&] (Rig& rig) { allDrops (rig); noEffects (rig); vaivenAndLfos (rig); } },
        { "no drops, VAIVEN 8 shores SINE tide, 3 LFOs", 0, 0,
          [&] (Rig& rig) { vaivenAndLfos (rig); } },
        { "no drops, all effects (REVERSE, SHIMMER)", 0, 0,
          [&] (Rig& r) { colorAt (r); echoAt (r, 3); spaceAt (r, 4); } },
    };

    std::printf ("ORVO VELUNOR engine benchmark: %.0f Hz, blocks of %d, %.0f s per scenario\n\n", rate, blockSize, seconds);
    std::printf ("%-44s %12s %14s %18s\n", "scenario", "CPU (% core)", "worst block", "drops min/mean/max");

    // Drops of one length born in a burst also end in a burst, so at the end of a block
    // a few records may stand free for a moment before the keys refill them: the pool
    // counts as full when it is on average and reaches every record.
    bool allSounded = true;
    const Scenario* worstCaseRow = nullptr;
    const Scenario* inCacheRow = nullptr;
    for (const auto& scenario : scenarios)
    {
        if (only.isNotEmpty() && ! juce::String (scenario.name).containsIgnoreCase (only))
            continue;

        const auto r = run (scenario, longSounds, shortSounds, seconds);
        if (scenario.name == worstCase)
            worstCaseRow = &scenario;
        if (scenario.name == worstCaseInCache)
            inCacheRow = &scenario;
        std::printf ("%-44s %11.2f%% %13.1f%% %6d/%5.1f/%-5d\n", scenario.name, r.cpuPercent, r.worstBlockPercent,
                     r.fewestDrops, r.meanDrops, r.mostDrops);

        if (scenario.expectedDrops > 0
            && (r.mostDrops < scenario.expectedDrops || r.meanDrops < 0.95 * scenario.expectedDrops))
        {
            std::printf ("  !! the pool of %d drops was not kept full\n", scenario.expectedDrops);
            allSounded = false;
        }
    }

    // The two rows once more, in turns: on a machine that others share, neighbouring
    // turns see the same load, so the ratio of each pair of turns varies less than that
    // of rows measured far apart.
    if (worstCaseRow != nullptr && inCacheRow != nullptr)
    {
        std::vector<double> ratios;
        for (int turn = 0; turn < 7; ++turn)
        {
            const auto inMemory = run (*worstCaseRow, longSounds, shortSounds, seconds).cpuPercent;
            const auto inCache = run (*inCacheRow, longSounds, shortSounds, seconds).cpuPercent;
            ratios.push_back (inMemory / inCache);
        }
        std::sort (ratios.begin(), ratios.end());
        std::printf ("%-44s %11.2fx  (7 pairs of turns: %.2f..%.2f)\n", "worst case against its in-cache row",
                     ratios[ratios.size() / 2], ratios.front(), ratios.back());
    }

    if (only.isEmpty() || juce::String ("idle CLAP").containsIgnoreCase (only))
        runClapIdleBench (seconds);

    bool mapped = true;
    if (only.isEmpty() || juce::String ("MAP scan").containsIgnoreCase (only))
        mapped = runMapScanBench (3) == 0;

    if (only.isEmpty() || juce::String ("editor").containsIgnoreCase (only))
        runEditorBench (50);

    if (only.isEmpty() || juce::String ("MAP view").containsIgnoreCase (only))
        runMapViewBench (100);

    if (only.isEmpty() || juce::String ("MAP folder choice").containsIgnoreCase (only))
        runMapFolderChoiceBench (3);

    if (only.isEmpty() || juce::String ("pad automation").containsIgnoreCase (only))
        runPadRampBench (3);

    if (only.isEmpty() || juce::String ("wide input").containsIgnoreCase (only))
        runWideInputBench (5);

    bool auditioned = true;
    if (only.isEmpty() || juce::String ("MAP auditions").containsIgnoreCase (only))
        auditioned = runAuditionBench() == 0;

    runLongNamesBench (seconds, only);

    runEditorWindowBench (seconds, only);

    return allSounded && mapped && auditioned ? 0 : 1;
}
