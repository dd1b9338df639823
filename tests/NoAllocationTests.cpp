// The audio thread must never allocate. This file replaces the global allocation
// functions of the test program with counting ones; they count only on a thread that
// has asked for it, and only while it asks, so every other test runs as usual.
#include "ClapTestHost.h"
#include "EditorTestKit.h"
#include "MessageLoop.h"
#include "Parameters.h"
#include "Renderer.h"
#include "TestAccess.h"
#include "TestKit.h"
#include "editor/OrvoVelunorEditor.h"
#include "processor/OrvoVelunorProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <new>
#include <optional>
#include <thread>
#include <vector>

namespace
{
    thread_local bool countingHere = false;
    std::atomic<long> allocations { 0 };

    inline void noteAllocation() noexcept
    {
        if (countingHere)
            allocations.fetch_add (1, std::memory_order_relaxed);
    }

    void* allocate (std::size_t size)
    {
        noteAllocation();
        if (void* p = std::malloc (size == 0 ? 1 : size))
            return p;
        throw std::bad_alloc();
    }

    void* allocateAligned (std::size_t size, std::align_val_t alignment)
    {
        noteAllocation();
        void* p = nullptr;
        const auto a = std::max ((std::size_t) alignment, sizeof (void*));
        if (::posix_memalign (&p, a, size == 0 ? 1 : size) != 0)
            throw std::bad_alloc();
        return p;
    }
}

// The framework's own blocks (audio buffers, MIDI buffers, arrays, strings) come from
// malloc and realloc rather than operator new, so on glibc those are counted too.
#if defined(__GLIBC__) && ! defined(__SANITIZE_ADDRESS__) && ! defined(__SANITIZE_THREAD__)
extern "C"
{
    void* __libc_malloc (std::size_t);
    void* __libc_calloc (std::size_t, std::size_t);
    void* __libc_realloc (void*, std::size_t);

    void* malloc (std::size_t size)
    {
        noteAllocation();
        return __libc_malloc (size);
    }

    void* calloc (std::size_t count, std::size_t size)
    {
        noteAllocation();
        return __libc_calloc (count, size);
    }

    void* realloc (void* p, std::size_t size)
    {
        noteAllocation();
        return __libc_realloc (p, size);
    }
}
#endif

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }

void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}

void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}

void* operator new (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
    try { return allocateAligned (size, a); } catch (...) { return nullptr; }
}

void* operator new[] (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
    try { return allocateAligned (size, a); } catch (...) { return nullptr; }
}

void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept { std::free (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free (p); }

namespace
{
    using namespace orvo::velunor;
    using namespace testkit;

    struct CountAllocations
    {
        CountAllocations() { allocations = 0; countingHere = true; }
        ~CountAllocations() { countingHere = false; }
        long count() const { return allocations.load(); }
    };

    /** Counts the calls a parameter's and a processor's listener get, on the thread that
        made it (the message thread) and on any other. */
    struct ListenerCalls final : juce::AudioProcessorParameter::Listener, juce::AudioProcessorListener
    {
        const std::thread::id messageThread = std::this_thread::get_id();
        std::atomic<int> elsewhere { 0 }, onMessageThread { 0 };

        void heard() { ++(std::this_thread::get_id() == messageThread ? onMessageThread : elsewhere); }
        void parameterValueChanged (int, float) override { heard(); }
        void parameterGestureChanged (int, bool) override {}
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { heard(); }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    };

    SamplePtr makeNoise (int length)
    {
        return makeSound (length, 2, [random = juce::Random (7)] (int, int) mutable { return random.nextFloat() - 0.5f; },
                          44100.0);
    }
}

TEST (NoAllocation, CountingSeesAnAllocation)
{
    CountAllocations counter;
    auto* p = new int (3);
    void* q = std::malloc (10);
    delete p;
    std::free (q);
    EXPECT_GE (counter.count(), 1);
}

TEST (NoAllocation, ProcessBlockInSteadyStateAllocatesNothing)
{
    constexpr int blockSize = 512;
    constexpr int numBlocks = 120;

    auto processor = std::make_unique<OrvoVelunorProcessor>();
    PlayingHead head;
    processor->setPlayHead (&head);
    processor->prepareToPlay (48000.0, blockSize);

    auto set = [&] (int index, float value) { setPlain (*processor->params[index], value); };

    // Everything busy at once: every drop sounding, reversed and scattered, COLOR,
    // ECHO, SPACE, the three LFOs, an audition and a take from the input.
    set (pid::size, 2000.0f);
    set (pid::density, 120.0f);
    set (pid::spray, 1.0f);
    set (pid::pitch, 24.0f);
    set (pid::scatter, 24.0f);
    set (pid::reverse, 0.5f);
    set (pid::weave, 1.0f);
    set (pid::colorOn, 1.0f);
    set (pid::echoOn, 1.0f);
    set (pid::spaceOn, 1.0f);
    for (int lfo = 0; lfo < 3; ++lfo)
        set (pid::lfoOn (lfo), 1.0f);
    for (int slot = 0; slot < GrainEngine::numSlots; ++slot)
        processor->setThread (slot, makeNoise (48000));
    processor->engine.handAudition (makeNoise (20 * 48000)).reset();
    processor->engine.recordCommand = GrainEngine::commandStartInput;

    // Every block carries MIDI: notes on and off, the pedal, pitch bend, an unlearned
    // controller and a clock. The buffers are filled before counting starts.
    std::vector<juce::MidiBuffer> midi ((size_t) numBlocks);
    for (int b = 0; b < numBlocks; ++b)
    {
        auto& m = midi[(size_t) b];
        for (int k = 0; k < 8; ++k)
            m.addEvent (juce::MidiMessage::noteOn (1, 48 + (b + k) % 24, (juce::uint8) 100), k * 7);
        m.addEvent (juce::MidiMessage::noteOff (1, 48 + b % 24), 300);
        m.addEvent (juce::MidiMessage::controllerEvent (1, 64, b % 2 == 0 ? 127 : 0), 100);
        m.addEvent (juce::MidiMessage::pitchWheel (1, (b * 700) % 16384), 200);
        m.addEvent (juce::MidiMessage::controllerEvent (2, 21, b % 128), 250);
        m.addEvent (juce::MidiMessage::midiClock(), 400);
    }

    juce::AudioBuffer<float> audio (2, blockSize);
    juce::Random random (3);
    auto process = [&] (int b) {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                audio.setSample (c, i, 0.2f * (random.nextFloat() - 0.5f));
        processor->processBlock (audio, midi[(size_t) b]);
        head.ppq += blockSize * 2.0 / 48000.0;
    };

    // Warm-up: sounds are taken over, the pool fills, the take starts.
    for (int b = 0; b < numBlocks / 2; ++b)
        process (b);
    ASSERT_EQ (TestAccess::of (processor->engine).activeGrains, GrainEngine::numGrains);
    ASSERT_EQ (processor->engine.recordState.load(), GrainEngine::recordRunning);

    long counted = 0;
    {
        CountAllocations counter;
        for (int b = numBlocks / 2; b < numBlocks; ++b)
            process (b);
        counted = counter.count();
    }

    EXPECT_EQ (counted, 0);
    EXPECT_GT (TestAccess::of (processor->engine).grainsSpawned, 0u);
    processor->setPlayHead (nullptr);
}

TEST (NoAllocation, ClapProcessAllocatesNothing)
{
    // The CLAP module's process calls, as a host makes them: notes, MIDI and parameter
    // events that cut the blocks into parts, a transport change inside a block, and
    // changes handed back to the host. The module's allocations go through this
    // program's allocation functions too.
    constexpr std::uint32_t blockSize = 512;
    constexpr int numBlocks = 120;

    claptest::Module module;
    ASSERT_NE (module.factory, nullptr);
    claptest::Host host;
    claptest::Plugin plugin (module, host);
    ASSERT_TRUE (plugin.initialised);
    ASSERT_TRUE (plugin.activate (48000.0, blockSize));

    const clap_id size = plugin.idOf ("SIZE"), tone = plugin.idOf ("TONE"), grid = plugin.idOf ("GRID");
    plugin.set (plugin.idOf ("COLOR"), 1.0);
    plugin.set (plugin.idOf ("ECHO"), 1.0);

    std::vector<claptest::EventList> events ((size_t) numBlocks);
    for (int b = 0; b < numBlocks; ++b)
    {
        auto& e = events[(size_t) b];
        for (int k = 0; k < 6; ++k)
            e.note (CLAP_EVENT_NOTE_ON, (std::uint32_t) (k * 9), 48 + (b + k) % 24);
        e.note (CLAP_EVENT_NOTE_OFF, 300, 48 + b % 24);
        e.midi (100, 0xB0, 64, b % 2 == 0 ? 127 : 0);
        e.midi (200, 0xE0, 0, (std::uint8_t) (b % 128));
        e.param (64, size, (b % 10) / 10.0).param (129, tone, (b % 7) / 7.0).param (333, grid, (double) (b % 7));
        e.transport (256, claptest::playingAt (b * 1.0 + 0.5, 100.0 + b));
    }

    claptest::StereoBlock block (blockSize);
    claptest::OutputList out;
    out.events.reserve (1u << 16);
    const auto transport = claptest::playingAt (0.0, 120.0);

    for (int b = 0; b < numBlocks / 2; ++b)
        plugin.process (block, events[(size_t) b], out, &transport);

    long counted = 0;
    {
        CountAllocations counter;
        for (int b = numBlocks / 2; b < numBlocks; ++b)
            plugin.process (block, events[(size_t) b], out, &transport);
        counted = counter.count();
    }

    EXPECT_EQ (counted, 0);
    EXPECT_GT (block.peak(), 0.0f);
}


TEST (NoAllocation, APadAxisOnALearnedControllerWakesThePadWithoutAllocating)
{
    // A learned controller moves a pad axis on the audio thread while the pad sleeps:
    // asking the message thread to wake the pad may cost the audio thread nothing.
    auto processor = std::make_unique<OrvoVelunorProcessor>();
    processor->prepareToPlay (48000.0, 512);
    const int padX = numParams;   // the learned targets go on after the table with the pad's axes
    processor->midiMap->slots[(size_t) MidiMap::slotIndex (0, 22)] = padX + 1;

    auto& pad = *processor->padEngine;
    auto& position = *processor->params[pid::position];
    juce::AudioBuffer<float> audio (2, 512);

    const auto moveOnTheAudioThread = [&] (int value, bool count)
    {
        juce::MidiBuffer controller;
        controller.addEvent (juce::MidiMessage::controllerEvent (1, 22, value), 0);
        long counted = 0;
        std::thread ([&] {
            std::optional<CountAllocations> counter;
            if (count)
                counter.emplace();
            processor->processBlock (audio, controller);
            counted = count ? counter->count() : 0;
        }).join();
        return counted;
    };

    // Until the target has followed and the pad sleeps again.
    const auto settle = [&] (int value)
    {
        return pumpUntil ([&] { return std::abs (position.getValue() - (float) value / 127.0f) < 1.0e-4f && ! pad.isTimerRunning(); });
    };

    // The framework's listener lists grow on their first call; that is not the pad's.
    moveOnTheAudioThread (40, false);
    ASSERT_TRUE (settle (40));

    EXPECT_EQ (moveOnTheAudioThread (100, true), 0);
    EXPECT_TRUE (settle (100));   // the wake-up was heard
    processor->releaseResources();
}

TEST (NoAllocation, ALearnedControllerMovesItsParameterAndTellsItsListenersOnTheMessageThread)
{
    // Every listener of a parameter is called under the parameter's lock, and an open
    // editor's control posts a message from its call, taking the message queue's lock.
    // A learned controller's move may cost the audio thread neither: the parameter and
    // the sound have the value in the block that moved it, the listeners (the tree, the
    // editor's controls, a host's wrapper) hear of it on the message thread.
    auto processor = std::make_unique<OrvoVelunorProcessor>();
    processor->prepareToPlay (48000.0, 512);
    processor->midiMap->slots[(size_t) MidiMap::slotIndex (0, 74)] = pid::density + 1;
    auto& density = *processor->params[pid::density];

    ListenerCalls ears;
    density.addListener (&ears);
    processor->addListener (&ears);

    // The editor's controls follow a parameter through this attachment.
    float shown = -1.0f;
    juce::ParameterAttachment control (density, [&] (float plain) { shown = plain; });

    juce::AudioBuffer<float> audio (2, 512);
    const auto toldAll = [&] (float plain) { return pumpUntil ([&] { return juce::exactlyEqual (shown, plain); }); };

    // `plain` is the value as the tree and the controls take it from the parameter.
    struct Seen { long allocations = 0; float moved = 0.0f, plain = 0.0f, heardNext = 0.0f; };
    const auto moveOnTheAudioThread = [&] (int value) {
        Seen seen;
        std::thread ([&] {
            juce::MidiBuffer controller, none;
            controller.addEvent (juce::MidiMessage::controllerEvent (1, 74, value), 0);
            controller.ensureSize (1024);
            none.ensureSize (1024);
            CountAllocations counter;
            processor->processBlock (audio, controller);
            seen.moved = density.getValue();
            seen.plain = density.convertFrom0to1 (seen.moved);
            processor->processBlock (audio, none);   // before any listener has heard of the move
            seen.heardNext = processor->heardValues[pid::density].load();
            seen.allocations = counter.count();
        }).join();
        return seen;
    };

    // The framework's listener lists and the doorbell's first answer are not the move's.
    ASSERT_TRUE (toldAll (moveOnTheAudioThread (10).plain));
    ears.elsewhere = 0;
    ears.onMessageThread = 0;

    for (const int value : { 90, 0, 127 })
    {
        SCOPED_TRACE (value);
        const auto seen = moveOnTheAudioThread (value);
        EXPECT_EQ (seen.allocations, 0);
        EXPECT_FLOAT_EQ (seen.moved, (float) value / 127.0f);
        EXPECT_EQ (seen.heardNext, seen.plain);
        EXPECT_EQ (ears.elsewhere.load(), 0);

        EXPECT_TRUE (toldAll (seen.plain));
        EXPECT_EQ (processor->rawValues[pid::density]->load(), seen.plain);
    }
    EXPECT_GE (ears.onMessageThread.load(), 6);   // the parameter's listener and the host's, per move
    EXPECT_EQ (ears.elsewhere.load(), 0);

    processor->removeListener (&ears);
    density.removeListener (&ears);
    processor->releaseResources();
}

TEST (NoAllocation, HostAutomationThroughClapIsHeardOnTheMessageThreadOnly)
{
    // A host automates 20 parameters in every block while the editor is open and paints.
    // The audio thread sets the values and plays them in the same block; it allocates
    // nothing and calls no listener: the tree, the pad, the editor's controls and the
    // processor's own listener hear of the changes on the message thread, and the host
    // is not told back of its own changes.
    OrvoVelunorProcessor processor;
    orvo::velunor::clap::Parameters parameters (processor, [] (const juce::String&) { return juce::String(); });
    orvo::velunor::clap::Renderer renderer (processor, parameters);
    ASSERT_TRUE (renderer.prepare (48000.0, 512));

    std::vector<juce::RangedAudioParameter*> automated;
    for (const int k : { pid::position, pid::scan, pid::spray, pid::size, pid::density, pid::chaos, pid::pitch, pid::fine,
                         pid::scatter, pid::pan, pid::tone, pid::resonance, pid::drive, pid::echoWow, pid::echoFeedback,
                         pid::spaceSize, pid::spaceMix, pid::mix, pid::width, pid::lowCut })
        automated.push_back (processor.params[k]);
    ASSERT_EQ (automated.size(), 20u);

    ListenerCalls ears;
    for (auto* p : automated)
        p->addListener (&ears);
    processor.addListener (&ears);

    // Each block moves every automated parameter, at its own place in the block.
    const auto valueAt = [] (int block, size_t n) { return std::fmod (0.05 * block + 0.037 * (double) n, 1.0); };
    constexpr int numBlocks = 120, warmUp = 20;
    std::vector<claptest::EventList> events ((size_t) numBlocks);
    for (int b = 0; b < numBlocks; ++b)
        for (size_t n = 0; n < automated.size(); ++n)
            events[(size_t) b].param ((std::uint32_t) (n * 25), orvo::velunor::clap::clapIdOf (automated[n]->getParameterID()),
                                      valueAt (b, n));

    openEditor (processor, [&] (juce::AudioProcessorEditor& editor) {
        editor.addToDesktop (0);
        editor.setVisible (true);
        pumpMessages (200);

        std::atomic<bool> done { false };
        long allocations = 0;
        float sizeHeard = 0.0f, sizeMoved = 0.0f;
        std::thread audio ([&] {
            claptest::StereoBlock block (512);
            claptest::OutputList out;
            out.events.reserve (1u << 16);
            const auto transport = claptest::playingAt (0.0, 120.0);
            for (int b = 0; b < numBlocks; ++b)
            {
                // The framework's listener lists and the doorbell's first answer are not
                // the automation's.
                std::optional<CountAllocations> counter;
                if (b >= warmUp)
                    counter.emplace();
                renderer.process (block.call (events[(size_t) b], out, &transport));
                if (counter.has_value())
                    allocations += counter->count();
                if (b == warmUp)
                {
                    ears.elsewhere = 0;
                    sizeMoved = processor.params[pid::size]->convertFrom0to1 ((float) valueAt (b, 3));
                    sizeHeard = processor.heardValues[pid::size].load();
                }
                std::this_thread::sleep_for (std::chrono::milliseconds (2));
            }
            done = true;
        });
        while (! done)
            pumpMessages (5);
        audio.join();

        EXPECT_EQ (allocations, 0);
        EXPECT_EQ (ears.elsewhere.load(), 0);
        EXPECT_EQ (sizeHeard, sizeMoved);   // played in the block that moved it

        // Every listener hears the last values, and the host hears nothing back.
        const auto treeHasAll = [&] {
            for (auto* p : automated)
                if (! juce::exactlyEqual (processor.apvts.getRawParameterValue (p->getParameterID())->load(),
                                          p->convertFrom0to1 (p->getValue())))
                    return false;
            return true;
        };
        EXPECT_TRUE (pumpUntil ([&] { return ears.onMessageThread.load() >= 2 * (int) automated.size() && treeHasAll(); }));
        EXPECT_GE (ears.onMessageThread.load(), 2 * (int) automated.size());
        for (size_t n = 0; n < automated.size(); ++n)
        {
            EXPECT_NEAR (automated[n]->getValue(), valueAt (numBlocks - 1, n), 1.0e-6) << n;
            const auto* tree = processor.apvts.getRawParameterValue (automated[n]->getParameterID());
            EXPECT_FLOAT_EQ (tree->load(), automated[n]->convertFrom0to1 (automated[n]->getValue())) << n;
        }
        claptest::OutputList told;
        parameters.drainTo (told.get());
        EXPECT_TRUE (told.events.empty()) << told.events.size();
        EXPECT_EQ (ears.elsewhere.load(), 0);
    });

    processor.removeListener (&ears);
    for (auto* p : automated)
        p->removeListener (&ears);
    renderer.release();
}

TEST (NoAllocation, AWrapperThatNotifiesOnTheAudioThreadLeavesTheEditorsControlsToItsTimer)
{
    // The framework's VST3 wrapper sets a host's automation through the notifying setter
    // on its audio thread, so every listener of the parameter runs there. The editor's
    // controls only keep the value: no message is posted, nothing is allocated, and the
    // editor's timer shows the values.
    OrvoVelunorProcessor processor;
    processor.prepareToPlay (48000.0, 512);

    const int knobs[] { pid::position, pid::scan, pid::spray, pid::size, pid::density, pid::chaos, pid::pitch, pid::fine,
                        pid::scatter, pid::pan, pid::tone, pid::resonance, pid::drive, pid::echoWow, pid::echoFeedback,
                        pid::spaceSize, pid::spaceMix, pid::mix, pid::width };
    const auto valueAt = [] (int round, int n) { return (float) std::fmod (0.05 * round + 0.037 * n, 1.0); };

    editorkit::withEditor<OrvoVelunorEditor> (processor, [&] (OrvoVelunorEditor& editor) {
        editor.addToDesktop (0);
        editor.setVisible (true);
        pumpMessages (200);

        auto* echoSwitch = editorkit::controlOf<juce::Button> (editor, pid::echoOn);
        auto* spaceType = editorkit::controlOf<juce::ComboBox> (editor, pid::spaceType);
        ASSERT_NE (echoSwitch, nullptr);
        ASSERT_NE (spaceType, nullptr);

        long allocations = -1;
        const auto automate = [&] (int rounds, bool counted) {
            std::thread ([&] {
                std::optional<CountAllocations> counter;
                if (counted)
                    counter.emplace();
                for (int round = 0; round < rounds; ++round)
                {
                    for (int n = 0; n < (int) std::size (knobs); ++n)
                        processor.params[knobs[n]]->setValueNotifyingHost (valueAt (round, n));
                    processor.params[pid::echoOn]->setValueNotifyingHost (round % 2 == 0 ? 1.0f : 0.0f);
                    processor.params[pid::spaceType]->setValueNotifyingHost ((float) (round % 6) / 5.0f);
                }
                if (counted)
                    allocations = counter->count();
            }).join();
        };

        // The framework's listener lists allocate once, the first time a thread calls them.
        automate (1, false);
        automate (41, true);
        EXPECT_EQ (allocations, 0);

        const auto knobShows = [&] (int n) {
            auto* knob = editorkit::controlOf<juce::Slider> (editor, knobs[n]);
            return knob != nullptr
                && std::abs (knob->getValue() - processor.params[knobs[n]]->convertFrom0to1 (valueAt (40, n)))
                       <= 1.0e-4 * (knob->getMaximum() - knob->getMinimum());
        };
        EXPECT_TRUE (pumpUntil ([&] {   // the editor's timer's next ticks
            for (int n = 0; n < (int) std::size (knobs); ++n)
                if (! knobShows (n))
                    return false;
            return echoSwitch->getToggleState() && spaceType->getSelectedItemIndex() == 40 % 6;
        }));

        for (int n = 0; n < (int) std::size (knobs); ++n)
            EXPECT_TRUE (knobShows (n)) << n;
        EXPECT_TRUE (echoSwitch->getToggleState());
        EXPECT_EQ (spaceType->getSelectedItemIndex(), 40 % 6);
    });
    processor.releaseResources();
}

TEST (NoAllocation, AHostAutomatingTheClapModuleWithItsEditorOpenAllocatesNothingOnItsAudioThread)
{
    // The module as a host runs it: its editor embedded in the host's window and painting
    // from the host's main loop, while the host's audio thread moves 20 parameters in
    // every block. The module's allocations go through this program's functions too.
    constexpr std::uint32_t blockSize = 512;
    constexpr int numBlocks = 150, warmUp = 30;

    claptest::Module module;
    ASSERT_NE (module.factory, nullptr);
    claptest::Host host;
    claptest::Plugin plugin (module, host);
    ASSERT_TRUE (plugin.initialised);
    ASSERT_TRUE (plugin.activate (48000.0, blockSize));

    // The host's window: a top-level window of this program's own framework.
    juce::Component hostWindow;
    hostWindow.setSize (1200, 1000);
    hostWindow.addToDesktop (0);
    hostWindow.setVisible (true);
    pumpMessages (100);
    ASSERT_NE (hostWindow.getWindowHandle(), nullptr) << "the tests run under Xvfb";

    const auto& gui = *plugin.ext<clap_plugin_gui_t> (CLAP_EXT_GUI);
    clap_window_t window {};
    window.api = CLAP_WINDOW_API_X11;
    window.x11 = (clap_xwnd) (juce::pointer_sized_uint) hostWindow.getWindowHandle();
    ASSERT_TRUE (gui.create (plugin.plugin, CLAP_WINDOW_API_X11, false));
    ASSERT_TRUE (gui.set_parent (plugin.plugin, &window));
    ASSERT_TRUE (gui.show (plugin.plugin));
    plugin.pump (500);

    const auto& specs = paramSpecs();
    std::vector<claptest::EventList> events ((size_t) numBlocks);
    for (int b = 0; b < numBlocks; ++b)
    {
        auto& e = events[(size_t) b];
        for (int n = 0; n < 4; ++n)
            e.note (CLAP_EVENT_NOTE_ON, 0, 57 + 3 * n);
        int moved = 0;
        for (int k = 0; k < numParams && moved < 20; ++k)
            if (specs[(size_t) k].kind == ParamSpec::continuous && k != pid::tempo)
                e.param ((std::uint32_t) (moved++ * 25), orvo::velunor::clap::clapIdOf (specs[(size_t) k].id),
                         std::fmod (0.05 * b + 0.037 * k, 1.0));
    }

    std::atomic<bool> done { false };
    long allocations = 0;
    std::thread audio ([&] {
        claptest::StereoBlock block (blockSize);
        claptest::OutputList out;
        out.events.reserve (1u << 16);
        const auto transport = claptest::playingAt (0.0, 120.0);
        std::optional<CountAllocations> counter;
        for (int b = 0; b < numBlocks; ++b)
        {
            // The framework's listener lists and the doorbell's first answer are not the
            // automation's.
            if (b == warmUp)
                counter.emplace();
            plugin.process (block, events[(size_t) b], out, &transport);
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }
        allocations = counter->count();
        done = true;
    });
    while (! done)
        plugin.pump (5);
    audio.join();

    EXPECT_EQ (allocations, 0);
    EXPECT_FALSE (host.seenOffMainThread);

    gui.destroy (plugin.plugin);
    plugin.pump (100);
}
