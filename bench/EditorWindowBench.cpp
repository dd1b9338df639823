// Editor window benchmark: the editor as a producer meets it. It opens in a real top-level
// window whose peer paints as in a host, the message loop runs, and another thread plays
// the processor in real time, one block every block period, as a host's audio thread
// does. Per row it reports
//   - the message thread's CPU time over the measured seconds, as a share of one core;
//   - the audio thread's mean CPU per block, and its slowest block: wall time against
//     its own CPU time, with the waits (voluntary context switches: the thread slept on
//     something), preemptions (involuntary ones: the machine was busy) and page faults
//     inside that block; and how many blocks waited (slept on something), how many of
//     them for longer than 0.1 ms, and the longest such wait.
// A block whose wall time is far above its CPU time with waits in it waited for something;
// one with preemptions only was pushed aside by other processes.
//
// The floor rows run first, whatever rows are chosen: the same window holding an empty
// component of the editor's size. Every editor row's message thread is also given as a
// multiple of the floor at its size: the goals are set as such ratios, which hold from
// machine to machine better than shares of a core. Beside the floor run two rows whose
// component asks every 33 ms for as little as an editor that shows anything moving
// must: one small area repainted, or the three strips of the view's height that a moving
// play window's sides and needle take. What they cost over the floor, the framework
// spends on any such tick (its paint of the window, the copy to the screen and the
// events after it) whatever is drawn there, so they bound what drawing less can save.
//
// The window needs an X display at least 1750 x 1512 for the 175 % rows:
//   xvfb-run -a -s "-screen 0 1920x1600x24" OrvoVelunorBench 10 "editor window"
// Run it with an empty home folder (HOME=$(mktemp -d)) so that no stored setting counts.

#include "BenchLoop.h"
#include "TestKit.h"
#include "editor/OrvoVelunorEditor.h"
#include "params/ParamTable.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>

using namespace orvo::velunor;
using benchkit::runMessageLoop;
using benchkit::threadCpuSeconds;

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;
constexpr double longWaitMs = 0.1;   // a wait longer than this is more than a few instructions' hold of a lock

rusage threadUsage()
{
    rusage u {};
    getrusage (RUSAGE_THREAD, &u);
    return u;
}

/** A host's audio thread: calls processBlock once every block period, presses the keys it
    was given in the first measured block and holds them, and keeps the figures of the
    blocks it plays while measuring. */
class RealTimePlayer
{
public:
    struct Block
    {
        int index = 0;   // counted from the first measured block, the one the keys go down in
        double wallMs = 0.0, cpuMs = 0.0;
        long waits = 0, preemptions = 0, minorFaults = 0, majorFaults = 0;
        int valuesChanged = 0;   // heard values that differ from the block before
        int drops = 0;           // sounding at the block's end
    };

    /** Moves parameters as a host's automation does, before the block it is given. */
    using Automation = std::function<void (OrvoVelunorProcessor&, int block)>;

    RealTimePlayer (OrvoVelunorProcessor& p, std::vector<int> keys, int controller, Automation hostAutomation)
        : processor (p), heldKeys (std::move (keys)), sweptController (controller), automation (std::move (hostAutomation))
    {
        processor.setPlayHead (&head);
        worker = std::thread ([this] { run(); });
    }

    ~RealTimePlayer()
    {
        stopping = true;
        worker.join();
        processor.setPlayHead (nullptr);
    }

    void measure (bool on) { measuring = on; }

    /** Valid once the player has stopped (its destructor) or while it is not measuring. */
    const Block& worst() const { return slowest; }
    const Block& busiest() const { return mostCpu; }
    const Block& busiestWithPreset() const { return mostCpuWithPreset; }
    double meanCpuMs() const { return blocks > 0 ? cpuSum / blocks : 0.0; }
    int blocksThatWaited() const { return blocksWaiting; }
    int blocksThatWaitedLong() const { return blocksWaitingLong; }
    double longestWaitMs() const { return longestWait; }
    int blocksLate() const { return blocksBehindCpu; }
    long pageFaults() const { return faults; }
    bool isRealTime() const { return realTime; }

private:
    void run()
    {
        // As a host's audio thread: real-time priority where the system grants it, so
        // that other processes on the machine do not push it aside.
        sched_param priority {};
        priority.sched_priority = 70;
        realTime = getenv ("NO_RT") == nullptr && pthread_setschedparam (pthread_self(), SCHED_FIFO, &priority) == 0;
        pthread_setname_np (pthread_self(), "bench audio");

        juce::AudioBuffer<float> audio (2, blockSize);
        juce::MidiBuffer midi;
        midi.ensureSize (1024);

        const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration> (
            std::chrono::duration<double> (blockSize / rate));
        auto next = std::chrono::steady_clock::now();

        while (! stopping)
        {
            // The keys go down with the first measured block: the first chord counts.
            const bool counted = measuring.load();
            const bool pressing = counted && blocks == 0;
            const auto usageBefore = threadUsage();
            const double cpuBefore = threadCpuSeconds();
            const auto wallBefore = std::chrono::steady_clock::now();

            midi.clear();
            if (pressing)
                for (const int key : heldKeys)
                    midi.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) 100), 0);
            if (counted && sweptController >= 0)
                midi.addEvent (juce::MidiMessage::controllerEvent (1, sweptController, std::abs (blocks % 254 - 127)), 0);

            if (counted && automation)
                automation (processor, blocks);

            audio.clear();
            processor.processBlock (audio, midi);
            head.ppq += blockSize * head.bpm / 60.0 / rate;

            const auto wallAfter = std::chrono::steady_clock::now();
            const double cpuAfter = threadCpuSeconds();
            const auto usageAfter = threadUsage();

            int valuesChanged = 0;
            for (int k = 0; k < numParams; ++k)
            {
                const float heard = processor.heardValues[k].load (std::memory_order_relaxed);
                valuesChanged += juce::exactlyEqual (heard, lastHeard[(size_t) k]) ? 0 : 1;
                lastHeard[(size_t) k] = heard;
            }

            if (counted)
            {
                Block b;
                b.valuesChanged = valuesChanged;
                b.drops = processor.engine.display.activeGrains;   // this thread's own publication
                b.index = blocks;
                b.wallMs = std::chrono::duration<double, std::milli> (wallAfter - wallBefore).count();
                b.cpuMs = (cpuAfter - cpuBefore) * 1000.0;
                b.waits = usageAfter.ru_nvcsw - usageBefore.ru_nvcsw;
                b.preemptions = usageAfter.ru_nivcsw - usageBefore.ru_nivcsw;
                b.minorFaults = usageAfter.ru_minflt - usageBefore.ru_minflt;
                b.majorFaults = usageAfter.ru_majflt - usageBefore.ru_majflt;
                if (b.wallMs > slowest.wallMs)
                    slowest = b;
                if (b.cpuMs > mostCpu.cpuMs)
                    mostCpu = b;
                // More values than a swept controller and an automation move at once:
                // a preset arrived in this block.
                if (b.valuesChanged > 20 && b.cpuMs > mostCpuWithPreset.cpuMs)
                    mostCpuWithPreset = b;
                cpuSum += b.cpuMs;
                blocksWaiting += b.waits > 0 ? 1 : 0;
                // Off the processor in a block that waited: about the wait itself, as other
                // processes do not push aside a real-time thread.
                if (b.waits > 0)
                {
                    const double off = std::max (0.0, b.wallMs - b.cpuMs);
                    longestWait = std::max (longestWait, off);
                    blocksWaitingLong += off > longWaitMs ? 1 : 0;
                }
                blocksBehindCpu += b.wallMs - b.cpuMs > 1.0 ? 1 : 0;
                faults += b.minorFaults + b.majorFaults;
                ++blocks;
            }

            next += period;
            const auto now = std::chrono::steady_clock::now();
            if (next < now)
                next = now;   // late: the next block follows at once, as a host catches up
            std::this_thread::sleep_until (next);
        }
    }

    OrvoVelunorProcessor& processor;
    const std::vector<int> heldKeys;
    const int sweptController;   // moved every measured block, up and down; -1: none
    const Automation automation;
    testkit::PlayingHead head;
    std::atomic<bool> stopping { false }, measuring { false };
    Block slowest, mostCpu, mostCpuWithPreset;
    std::array<float, numParams> lastHeard {};
    double cpuSum = 0.0;
    int blocks = 0, blocksWaiting = 0, blocksWaitingLong = 0, blocksBehindCpu = 0;
    double longestWait = 0.0;
    long faults = 0;
    std::atomic<bool> realTime { false };
    std::thread worker;
};

/** What a row may touch: the processor before the editor opens, then the editor. */
struct Stage
{
    OrvoVelunorProcessor& processor;
    const juce::File& sounds;   // a folder of WAV files: "thread 1.wav" .. "thread 5.wav" and more
};

struct Row
{
    const char* name;
    float scale;                                                    // 0: the editor stays closed
    std::vector<int> keys;                                          // held from the first measured block
    int controller;                                                 // swept on channel 1 every block; -1: none
    std::function<void (Stage&)> beforeOpening;
    std::function<void (OrvoVelunorEditor&)> afterOpening;
    std::function<std::function<void()> (Stage&)> whileMeasuring;   // work done between events
    RealTimePlayer::Automation automation = {};
    bool floor = false;                                             // the window holds an empty component instead
    std::vector<juce::Rectangle<int>> tickAreas = {};               // areas it repaints every 33 ms (at 100 %); none: never
    bool hostBehindAWrapper = false;                                // a VST3 host hears of the message thread's changes
};

/** The host behind the framework's VST3 wrapper. The wrapper listens to the processor and
    tells the host of every change made on the message thread (a preset's values, an undo,
    a drag: performEdit, beginEdit, endEdit); a host takes a little time to record each,
    here 20 microseconds. Changes made on the audio thread the wrapper only keeps for the
    host's next block. */
struct HostBehindAWrapper final : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { record(); }
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { record(); }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { record(); }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    static void record()
    {
        if (! juce::MessageManager::getInstance()->isThisTheMessageThread())
            return;
        const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds (20);
        while (std::chrono::steady_clock::now() < until) {}
    }
};

/** What the floor's window holds: a component of the editor's size that paints once, when
    its window maps, and never asks to repaint. The message thread then spends only what
    the framework's own loop and window cost, the floor under any editor's figures. */
struct EmptyComponent final : juce::Component
{
    EmptyComponent() { setOpaque (true); }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }
};

/** The floor's component asking every 33 ms, as the editor's timer does, to repaint a few
    areas, moved a pixel along each tick as a play window moves. */
class TickingComponent final : public juce::Component, private juce::Timer
{
public:
    TickingComponent (std::vector<juce::Rectangle<int>> areasAt100, float scale) : areas (std::move (areasAt100))
    {
        setOpaque (true);
        for (auto& r : areas)
            r = (r.toFloat() * scale).getSmallestIntegerContainer();
        startTimer (33);
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }

private:
    void timerCallback() override
    {
        step = (step + 1) % 200;
        for (const auto& r : areas)
            repaint (r.translated (step, 0));
    }

    std::vector<juce::Rectangle<int>> areas;
    int step = 0;
};

/** Ten seconds of stereo at 44.1 kHz, each file its own mix of a decaying tone and noise. */
bool writeSounds (const juce::File& folder)
{
    constexpr double fileRate = 44100.0;
    for (int i = 0; i < 12; ++i)
    {
        const double hz = 110.0 * (1.0 + 0.37 * i);
        const auto name = i < 5 ? juce::String ("thread ") + juce::String (i + 1) : juce::String ("sound ") + juce::String (i);
        auto fill = [hz, i] (int channel, int n)
        {
            auto x = ((std::uint32_t) n + (std::uint32_t) i * 7919u) * 2654435761u;
            x ^= x >> 15;
            const double t = n / fileRate;
            const auto v = (float) (0.5 * std::exp (-std::fmod (t, 2.0)) * std::sin (2.0 * juce::MathConstants<double>::pi * hz * t)
                                    + 0.05 * ((double) (x & 0xffffff) / 16777216.0 - 0.5));
            return channel == 0 ? v : -v;
        };
        if (! testkit::writeWav (folder.getChildFile (name + ".wav"), fileRate, 2, (int) (10.0 * fileRate), fill, 16).existsAsFile())
            return false;
    }
    return true;
}

void loadFiveThreads (Stage& stage)
{
    for (int slot = 0; slot < GrainEngine::numSlots; ++slot)
        stage.processor.loadThread (stage.sounds.getChildFile ("thread " + juce::String (slot + 1) + ".wav"), slot);
}

struct RowResult
{
    double messagePercent = 0.0;
    RealTimePlayer::Block worst, busiest, busiestWithPreset;
    double meanBlockCpuMs = 0.0;
    int blocksThatWaited = 0, blocksThatWaitedLong = 0, blocksLate = 0;
    double longestWaitMs = 0.0;
    long pageFaults = 0;
    bool realTime = false;
};

RowResult runRow (const Row& row, const juce::File& sounds, double seconds)
{
    OrvoVelunorProcessor processor;
    processor.setPlayConfigDetails (2, 2, rate, blockSize);
    processor.prepareToPlay (rate, blockSize);

    HostBehindAWrapper host;
    if (row.hostBehindAWrapper)
        processor.addListener (&host);

    Stage stage { processor, sounds };
    if (row.beforeOpening)
        row.beforeOpening (stage);

    RowResult result;
    {
        RealTimePlayer player (processor, row.keys, row.controller, row.automation);

        std::unique_ptr<juce::AudioProcessorEditor> window;
        std::unique_ptr<juce::Component> floorContent;
        if (row.floor)
        {
            if (row.tickAreas.empty())
                floorContent = std::make_unique<EmptyComponent>();
            else
                floorContent = std::make_unique<TickingComponent> (row.tickAreas, row.scale);
            floorContent->setSize (juce::roundToInt (1000.0f * row.scale), juce::roundToInt (864.0f * row.scale));
            floorContent->addToDesktop (0);
            floorContent->setVisible (true);
        }
        else if (row.scale > 0.0f)
        {
            window.reset (processor.createEditorIfNeeded());
            auto& editor = dynamic_cast<OrvoVelunorEditor&> (*window);
            editor.setSize (juce::roundToInt (1000.0f * row.scale), juce::roundToInt (864.0f * row.scale));
            editor.addToDesktop (0);
            editor.setVisible (true);
            if (row.afterOpening)
                row.afterOpening (editor);
        }

        // Settle: the window maps, paints whole once, the drops of a chord come up.
        runMessageLoop (2000);

        std::function<void()> work;
        if (row.whileMeasuring)
            work = row.whileMeasuring (stage);

        player.measure (true);
        const double start = threadCpuSeconds();
        runMessageLoop ((int) (seconds * 1000.0), work);
        result.messagePercent = 100.0 * (threadCpuSeconds() - start) / seconds;
        player.measure (false);

        // The audio thread finishes its block before the figures are read.
        runMessageLoop (50);
        result.worst = player.worst();
        result.busiest = player.busiest();
        result.busiestWithPreset = player.busiestWithPreset();
        result.meanBlockCpuMs = player.meanCpuMs();
        result.blocksThatWaited = player.blocksThatWaited();
        result.blocksThatWaitedLong = player.blocksThatWaitedLong();
        result.longestWaitMs = player.longestWaitMs();
        result.blocksLate = player.blocksLate();
        result.pageFaults = player.pageFaults();
        result.realTime = player.isRealTime();

        if (window != nullptr)
            processor.editorBeingDeleted (window.get());
        window.reset();
        floorContent.reset();
    }
    processor.releaseResources();
    processor.removeListener (&host);
    return result;
}
} // namespace

// Declared in the benchmark's main file, which calls it after the editor's own figures.
void runEditorWindowBench (double seconds, const juce::String& only)
{
    std::printf ("\nEditor in a window, the processor playing in real time: %.0f s per row\n", seconds);

    auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    if (display == nullptr)
    {
        std::printf ("  no display: run under xvfb-run (see bench/EditorWindowBench.cpp)\n");
        return;
    }
    if (display->totalArea.getWidth() < 1750 || display->totalArea.getHeight() < 1512)
        std::printf ("  !! the display is %d x %d, smaller than the 175 %% window\n",
                     display->totalArea.getWidth(), display->totalArea.getHeight());

    testkit::TemporaryFolder folder ("OrvoVelunorWindowBench");
    if (! writeSounds (folder.file))
    {
        std::printf ("  could not write the sounds\n");
        return;
    }

    const std::vector<int> chord { 57, 60, 64, 67 };
    const auto vaivenOn = [] (Stage& s)
    {
        loadFiveThreads (s);
        auto* p = s.processor.params[pid::vaivenOn];
        p->setValueNotifyingHost (1.0f);
    };
    const auto mapOf = [] (Stage& s)
    {
        s.processor.map.setFolder (s.sounds);
        testkit::eventually ([&] { return s.processor.map.ready.load() && s.processor.map.getNumEntries() > 0; });
    };

    // A controller linked to DENSITY, as MIDI learn leaves it, moves it every block.
    constexpr int learnedController = 74;
    const auto learnDensity = [] (Stage& s)
    {
        loadFiveThreads (s);
        s.processor.midiMap->slots[(size_t) MidiMap::slotIndex (0, learnedController)].store (pid::density + 1);
    };

    // Every half second the message thread reads a sound file onto a thread, as a
    // double-click on the MAP does, or loads the next factory preset, while the editor
    // paints what follows from it.
    const auto loadWhilePlaying = [] (Stage& s) -> std::function<void()>
    {
        auto next = std::make_shared<juce::uint32> (juce::Time::getMillisecondCounter());
        auto count = std::make_shared<int> (0);
        return [&s, next, count]
        {
            const auto now = juce::Time::getMillisecondCounter();
            if (now < *next)
                return;
            *next = now + 250;
            const int n = (*count)++;
            if (n % 2 == 0)
                s.processor.loadThread (s.sounds.getChildFile ("sound " + juce::String (5 + n / 2 % 7) + ".wav"), n / 2 % 5);
            else
                s.processor.loadFactoryPreset (1 + n / 2 % 20);
        };
    };

    // A host automating 20 continuous parameters in every block, as the CLAP wrapper takes
    // it (the value at once, the listeners on the message thread) and as the framework's
    // VST3 wrapper does (its notifying setter, every listener on the audio thread, under
    // the parameter's listener lock), with a host behind that wrapper. Then the same while
    // the message thread loads sounds and presets: a preset tells the listeners of the same
    // parameters there, and the wrapper tells the host.
    const std::vector<int> automated { pid::position, pid::scan, pid::spray, pid::size, pid::density, pid::chaos,
                                       pid::pitch, pid::fine, pid::scatter, pid::pan, pid::tone, pid::resonance,
                                       pid::drive, pid::echoWow, pid::echoFeedback, pid::spaceSize, pid::spaceMix,
                                       pid::mix, pid::width, pid::lowCut };
    auto automationValue = [] (int block, size_t n) { return (float) std::fmod (0.01 * block + 0.037 * (double) n, 1.0); };
    const RealTimePlayer::Automation asClapTakesIt = [automated, automationValue] (OrvoVelunorProcessor& p, int block)
    {
        for (size_t n = 0; n < automated.size(); ++n)
            p.moveFromHost (p.params[automated[n]]->getParameterIndex(), automationValue (block, n));
    };
    const RealTimePlayer::Automation asVst3TakesIt = [automated, automationValue] (OrvoVelunorProcessor& p, int block)
    {
        for (size_t n = 0; n < automated.size(); ++n)
            p.params[automated[n]]->setValueNotifyingHost (automationValue (block, n));
    };

    // A song playing: the play window moves with SCAN, as most songs play; then two LFOs
    // move the window and the grain size too, to the host's tempo.
    const auto scanning = [vaivenOn] (Stage& s)
    {
        vaivenOn (s);
        testkit::setPlain (*s.processor.params[pid::scan], 0.15f);
    };
    const auto scanningWithLfos = [scanning] (Stage& s)
    {
        scanning (s);
        const auto choose = [&s] (int index, const char* choice)
        {
            auto& p = *s.processor.params[index];
            p.setValueNotifyingHost (p.convertTo0to1 ((float) paramSpecs()[(size_t) index].choices.indexOf (choice)));
        };
        testkit::setPlain (*s.processor.params[pid::lfoOn (0)], 1.0f);
        choose (pid::lfoWave (0), "SINE");
        choose (pid::lfoTarget (0), "POSITION");
        testkit::setPlain (*s.processor.params[pid::lfoOn (1)], 1.0f);
        choose (pid::lfoWave (1), "TRIANGLE");
        choose (pid::lfoTarget (1), "SIZE");
    };

    // A speck's few pixels; and the thread view's height (258 px inside its frame) in
    // three columns 4 px wide, as the sides and needle of a play window take.
    const std::vector<juce::Rectangle<int>> oneArea { { 300, 200, 8, 8 } };
    const std::vector<juce::Rectangle<int>> threeStrips { { 300, 100, 4, 258 }, { 420, 100, 4, 258 }, { 540, 100, 4, 258 } };

    const Row rows[] {
        { "the floor: an empty window, 100 %", 1.0f, {}, -1, {}, {}, {}, {}, true },
        { "the floor: an empty window, 175 %", 1.75f, {}, -1, {}, {}, {}, {}, true },
        { "the floor, one 8 x 8 area repainted a tick, 100 %", 1.0f, {}, -1, {}, {}, {}, {}, true, oneArea },
        { "the floor, one 8 x 8 area repainted a tick, 175 %", 1.75f, {}, -1, {}, {}, {}, {}, true, oneArea },
        { "the floor, three strips repainted a tick, 100 %", 1.0f, {}, -1, {}, {}, {}, {}, true, threeStrips },
        { "the floor, three strips repainted a tick, 175 %", 1.75f, {}, -1, {}, {}, {}, {}, true, threeStrips },
        { "INIT, the editor closed", 0.0f, {}, -1, {}, {}, {} },
        { "INIT, idle, 100 %", 1.0f, {}, -1, {}, {}, {} },
        { "INIT, idle, 175 %", 1.75f, {}, -1, {}, {}, {} },
        { "five threads, VAIVEN on, idle, 100 %", 1.0f, {}, -1, vaivenOn, {}, {} },
        { "MAP shown, idle, 100 %", 1.0f, {}, -1, mapOf, [] (OrvoVelunorEditor& e) { e.showMap (true); }, {} },
        { "INIT, a chord sounding, 100 %", 1.0f, chord, -1, {}, {}, {} },
        { "INIT, a chord sounding, 175 %", 1.75f, chord, -1, {}, {}, {} },
        { "a chord, five threads, no loads, 100 %", 1.0f, chord, learnedController, learnDensity, {}, {} },
        { "a chord while sounds and presets load, 100 %", 1.0f, chord, learnedController, learnDensity, {}, loadWhilePlaying },
        { "five threads, VAIVEN on, SCAN x 0.15, idle, 100 %", 1.0f, {}, -1, scanning, {}, {} },
        { "five threads, VAIVEN on, SCAN x 0.15, idle, 175 %", 1.75f, {}, -1, scanning, {}, {} },
        { "five threads, VAIVEN on, SCAN x 0.15, a chord, 100 %", 1.0f, chord, -1, scanning, {}, {} },
        { "five threads, VAIVEN on, SCAN x 0.15, a chord, 175 %", 1.75f, chord, -1, scanning, {}, {} },
        { "the same, LFOs on POSITION and SIZE, idle, 100 %", 1.0f, {}, -1, scanningWithLfos, {}, {} },
        { "the same, LFOs on POSITION and SIZE, idle, 175 %", 1.75f, {}, -1, scanningWithLfos, {}, {} },
        { "the same, LFOs on POSITION and SIZE, a chord, 100 %", 1.0f, chord, -1, scanningWithLfos, {}, {} },
        { "the same, LFOs on POSITION and SIZE, a chord, 175 %", 1.75f, chord, -1, scanningWithLfos, {}, {} },
        { "host automation, 20 parameters, CLAP", 1.0f, chord, -1, loadFiveThreads, {}, {}, asClapTakesIt },
        { "host automation, 20 parameters, VST3", 1.0f, chord, -1, loadFiveThreads, {}, {}, asVst3TakesIt, false, {}, true },
        { "host automation while sounds and presets load, CLAP", 1.0f, chord, -1, loadFiveThreads, {}, loadWhilePlaying, asClapTakesIt },
        { "host automation while sounds and presets load, VST3", 1.0f, chord, -1, loadFiveThreads, {}, loadWhilePlaying, asVst3TakesIt, false, {}, true },
    };

    // Every row's message thread is also given as a multiple of the floor at its size in
    // this run: the floor runs whatever rows are chosen, and shares of a core differ from
    // machine to machine and with the machine's load while ratios hold better.
    std::map<float, double> floors;

    std::printf ("%-52s %9s %8s %11s  %s\n", "row", "message", "x floor", "audio mean",
                 "audio: slowest block (its index), busiest block, blocks that waited, page faults");
    for (const auto& row : rows)
    {
        if (! row.floor && only.isNotEmpty() && ! juce::String ("editor window " + juce::String (row.name)).containsIgnoreCase (only))
            continue;

        const auto r = runRow (row, folder.file, seconds);
        const bool emptyFloor = row.floor && row.tickAreas.empty();
        if (emptyFloor)
            floors[row.scale] = r.messagePercent;
        const auto floor = floors.find (row.scale);
        const auto ratio = floor != floors.end() && floor->second > 0.0 && ! emptyFloor && row.scale > 0.0f
                             ? juce::String (r.messagePercent / floor->second, 2) + "x"
                             : juce::String();
        const auto& w = r.worst;
        const auto& b = r.busiest;
        std::printf ("%-52s %8.2f%% %8s %8.3f ms  %.2f ms wall / %.2f ms CPU (#%d: %ld waits, %ld preempted, %ld faults); "
                     "busiest %.2f ms CPU (#%d, %ld faults, %d values changed, %d drops); %d waited (%d over %.1f ms, longest %.2f ms), "
                     "%d over their CPU by 1 ms; %ld faults%s\n",
                     row.name, r.messagePercent, ratio.toRawUTF8(), r.meanBlockCpuMs, w.wallMs, w.cpuMs, w.index, w.waits,
                     w.preemptions, w.minorFaults + w.majorFaults, b.cpuMs, b.index, b.minorFaults + b.majorFaults,
                     b.valuesChanged, b.drops, r.blocksThatWaited, r.blocksThatWaitedLong, longWaitMs, r.longestWaitMs, r.blocksLate, r.pageFaults, r.realTime ? "" : "; not real-time");

        if (const auto& p = r.busiestWithPreset; p.valuesChanged > 0)
            std::printf ("%-52s busiest block a preset arrived in: %.2f ms CPU (#%d, %d values changed, %d drops)\n", "",
                         p.cpuMs, p.index, p.valuesChanged, p.drops);
    }
}
