// The built "ORVO VELUNOR.clap" under a host that lets it sleep, against the same host
// calling it every block: the same notes, changes, input and transport must give the
// same output, sample for sample, while the first host skips the blocks the plug-in
// sleeps through. What runs on through silence (the LIVE ring and its scan, the beat
// clock of a stopped host, the lines and modulators of ECHO and SPACE, SPACE SIZE's
// glide) must stand after a wake exactly where processing the silence would have left
// it. The sleeping host calls again only for events, non-silent input or the plug-in's
// own request, never for its transport, and its thread may or may not flush denormals.
#include "ClapTestHost.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <string>

using namespace claptest;

namespace
{
    constexpr double clapRate = 48000.0;
    constexpr double bpm = 120.0;

    struct Scenario
    {
        std::string name;
        std::uint32_t blockFrames = 512;
        int blocks = 0;
        bool expectSleep = true;   // sleeps through over a quarter of the blocks; false: never sleeps
        std::vector<std::pair<const char*, double>> settings;             // before the first block
        std::function<void (int block, Plugin&, EventList&)> events;       // notes and changes of a block
        std::function<bool (int block)> playing = [] (int) { return false; };
        std::function<float (std::int64_t frame)> input;                   // both sides; none: silence
        std::vector<std::pair<int, double>> relocations {};                // song positions (beats) the host jumps to before a block
        bool hostFlushesToZero = false;                                    // the host's audio thread flushes denormals
    };

    struct Run
    {
        std::vector<float> left, right;
        int skipped = 0;
        bool masksWithSleep = true;   // every call that answered SLEEP marked both outputs constant
    };

    Run play (Module& module, const Scenario& s, bool sleepAllowed)
    {
        std::optional<juce::ScopedNoDenormals> flushing;
        if (s.hostFlushesToZero)
            flushing.emplace();

        Host host;
        Plugin plugin (module, host);
        EXPECT_TRUE (plugin.initialised);
        EXPECT_TRUE (plugin.activate (clapRate, s.blockFrames));

        for (const auto& [name, value] : s.settings)
            plugin.set (plugin.idOf (name), value);

        Run run;
        run.left.reserve ((size_t) s.blocks * s.blockFrames);
        run.right.reserve ((size_t) s.blocks * s.blockFrames);
        StereoBlock block (s.blockFrames);
        OutputList out;
        double beats = 0.0;

        for (int b = 0; b < s.blocks; ++b)
        {
            const auto first = (std::int64_t) b * s.blockFrames;
            for (std::uint32_t i = 0; i < s.blockFrames; ++i)
                block.inL[i] = block.inR[i] = s.input != nullptr ? s.input (first + i) : 0.0f;

            EventList events;
            if (s.events != nullptr)
                s.events (b, plugin, events);

            for (const auto& [at, beat] : s.relocations)
                if (at == b)
                    beats = beat;

            const bool playing = s.playing (b);
            const auto transport = playingAt (beats, bpm, playing);
            if (playing)
                beats += s.blockFrames * bpm / 60.0 / clapRate;

            out.events.clear();
            if (sleepAllowed)
            {
                if (! plugin.processUnlessAsleep (block, events, out, &transport, first))
                    ++run.skipped;
            }
            else
            {
                plugin.process (block, events, out, &transport, first);
            }

            if (plugin.asleep && block.output.constant_mask != 3)
                run.masksWithSleep = false;

            run.left.insert (run.left.end(), block.outL.begin(), block.outL.end());
            run.right.insert (run.right.end(), block.outR.begin(), block.outR.end());
        }

        return run;
    }

    /** Where two outputs first differ, or -1. */
    std::int64_t firstDifference (const Run& a, const Run& b)
    {
        for (size_t i = 0; i < a.left.size(); ++i)
            if (! juce::exactlyEqual (a.left[i], b.left[i]) || ! juce::exactlyEqual (a.right[i], b.right[i]))
                return (std::int64_t) i;
        return -1;
    }

    float peakOf (const Run& r)
    {
        float peak = 0.0f;
        for (size_t i = 0; i < r.left.size(); ++i)
            peak = std::max ({ peak, std::abs (r.left[i]), std::abs (r.right[i]) });
        return peak;
    }

    void note (EventList& e, bool on, int key) { e.note (on ? CLAP_EVENT_NOTE_ON : CLAP_EVENT_NOTE_OFF, 5, key); }

    /** A key held from block `on` to block `off`. */
    std::function<void (int, Plugin&, EventList&)> keyHeld (int on, int off, int key = 60)
    {
        return [=] (int b, Plugin&, EventList& e) {
            if (b == on) note (e, true, key);
            if (b == off) note (e, false, key);
        };
    }

    /** Two keys held in turn, the second long after the first one's tail. */
    std::function<void (int, Plugin&, EventList&)> twoKeys (int on, int off, int on2, int off2)
    {
        return [=] (int b, Plugin& p, EventList& e) {
            keyHeld (on, off, 60) (b, p, e);
            keyHeld (on2, off2, 65) (b, p, e);
        };
    }

    void expectWakesAsIfNeverAsleep (Module& module, const std::vector<Scenario>& scenarios)
    {
        for (const auto& s : scenarios)
        {
            SCOPED_TRACE (s.name);
            const auto awake = play (module, s, false);
            const auto sleepy = play (module, s, true);

            EXPECT_GT (peakOf (awake), 0.01f);
            EXPECT_EQ (firstDifference (awake, sleepy), -1);
            EXPECT_TRUE (sleepy.masksWithSleep);
            if (s.expectSleep)
            {
                EXPECT_GT (sleepy.skipped, s.blocks / 4);
            }
            else
            {
                EXPECT_EQ (sleepy.skipped, 0);
            }
        }
    }
}

TEST (ClapSleep, WakingGivesTheOutputOfAPlugInThatNeverSlept)
{
    Module module;
    ASSERT_NE (module.factory, nullptr) << ::dlerror();

    const auto glidingToZero = [] (const char* name, bool hostFlushes) {
        return Scenario { name, 512, 1300, true,
                          { { "SPACE SIZE", 0.0 }, { "SPACE TYPE", 1.0 }, { "DECAY", 0.0 } },
                          twoKeys (520, 528, 1000, 1008),
                          [] (int) { return false; },
                          nullptr, {}, hostFlushes };
    };

    const std::vector<std::pair<const char*, double>> gridAndEcho {
        { "GRID", 3.0 }, { "ECHO", 1.0 }, { "ECHO TYPE", 1.0 }, { "ECHO TIME", 0.0 }, { "FEEDBACK", 0.1 },
        { "ECHO MIX", 0.5 }, { "SPACE", 0.0 }
    };

    const std::vector<Scenario> scenarios {
        // The defaults with a short SPACE tail; the host stands still.
        { "defaults, a short room, stopped host", 512, 1200, true,
          { { "SPACE TYPE", 1.0 }, { "DECAY", 0.0 } },
          [] (int b, Plugin&, EventList& e) {
              if (b == 2 || b == 900) note (e, true, 60);
              if (b == 60 || b == 1000) note (e, false, 60);
          },
          [] (int) { return false; },
          nullptr },

        // ECHO's wow and flutter, SHIMMER's shifter and the grid on the free beat clock,
        // in blocks that end in a shorter render call; a VOLUME change in the sleep must
        // wake it, as the glide that follows starts at once.
        { "ECHO, SHIMMER, a grid on the free clock, a change while asleep", 441, 1500, true,
          { { "GRID", 3.0 }, { "ECHO", 1.0 }, { "ECHO TIME", 0.0 }, { "FEEDBACK", 0.1 }, { "WOW", 1.0 },
            { "ECHO MIX", 0.5 }, { "SPACE TYPE", 4.0 }, { "DECAY", 0.0 }, { "SPACE MIX", 0.6 } },
          [] (int b, Plugin& p, EventList& e) {
              if (b == 3 || b == 1200) note (e, true, 62);
              if (b == 40 || b == 1300) note (e, false, 62);
              if (b == 900)
                  p.set (p.idOf ("VOLUME"), 0.4);
          },
          [] (int) { return false; },
          nullptr },

        // LIVE drops read back input that ended before the sleep, moved along by SCAN, in
        // a playing host; ESCARCHA freezes the ring in a second sleep.
        { "LIVE, SCAN and ESCARCHA in a playing host", 512, 1400, true,
          { { "SOURCE", 1.0 }, { "SCAN", 0.9 }, { "SPACE", 0.0 } },
          [] (int b, Plugin& p, EventList& e) {
              if (b == 20 || b == 600 || b == 1300) note (e, true, 60);
              if (b == 60 || b == 640 || b == 1340) note (e, false, 60);
              if (b == 900)
                  p.set (p.idOf ("ESCARCHA"), 1.0);
          },
          [] (int) { return true; },
          [] (std::int64_t frame) { return frame < 100000 ? 0.5f * (float) std::sin (0.01 * (double) frame) : 0.0f; } },

        // Without keys a SAMPLE stream waits for the transport, and a host need not call
        // a sleeping plug-in when its transport starts: the plug-in stays awake.
        { "the free stream starts with the transport", 512, 700, false,
          { { "KEYS", 0.0 }, { "SPACE", 0.0 } },
          nullptr,
          [] (int b) { return b >= 500; },
          nullptr },

        // An LFO in a playing host moves WIDTH, whose glide runs on with nothing to hear.
        { "an LFO moving WIDTH in a playing host", 512, 500, false,
          { { "SPACE", 0.0 }, { "LFO 1", 1.0 }, { "LFO 1 TARGET", 20.0 }, { "LFO 1 RATE", 5.0 }, { "LFO 1 DEPTH", 1.0 } },
          [] (int b, Plugin&, EventList& e) {
              if (b == 2 || b == 400) note (e, true, 60);
              if (b == 30 || b == 430) note (e, false, 60);
          },
          [] (int) { return true; },
          nullptr },

        // A stopped host holds the LFO still, but its start moves it, and WIDTH's glide
        // with it, without calling the plug-in.
        { "an LFO moving WIDTH in a host that starts later", 512, 500, false,
          { { "SPACE", 0.0 }, { "LFO 1", 1.0 }, { "LFO 1 TARGET", 20.0 }, { "LFO 1 RATE", 5.0 }, { "LFO 1 DEPTH", 1.0 } },
          keyHeld (400, 430),
          [] (int b) { return b >= 200; },
          nullptr },

        // SPACE SIZE glides from where a fresh instance starts to 0 for about six
        // seconds, and sleeps through its last second: a key in that second and one
        // after it find the glide where it would have been, on a host thread that
        // flushes denormals and on one that does not.
        glidingToZero ("SPACE SIZE 0 gliding through sleeps", false),
        glidingToZero ("SPACE SIZE 0 gliding through sleeps, a host thread that flushes denormals", true),

        // The defaults' own first glide, to SPACE SIZE 0.6, is half a second long.
        { "a key in the first glide of the defaults", 512, 400, true,
          { { "DECAY", 0.0 } },
          keyHeld (20, 24),
          [] (int) { return false; },
          nullptr },

        // The grid and ECHO in a playing host whose song position jumps while the
        // plug-in sleeps.
        { "GRID and ECHO, the song position jumps while asleep", 512, 1000, true,
          gridAndEcho,
          twoKeys (2, 40, 800, 840),
          [] (int) { return true; },
          nullptr, { { 500, 1234.3 } } },

        // The host stops while the plug-in sleeps, then plays from another place.
        { "GRID and ECHO, a stop while asleep, then play from elsewhere", 512, 1000, true,
          gridAndEcho,
          twoKeys (2, 40, 800, 840),
          [] (int b) { return b < 450 || b >= 600; },
          nullptr, { { 600, 77.7 } } },
    };

    expectWakesAsIfNeverAsleep (module, scenarios);
}

TEST (ClapSleep, EchoAndSpaceTailsWakeAsIfTheyNeverSlept)
{
    Module module;
    ASSERT_NE (module.factory, nullptr) << ::dlerror();

    // Each pair of types plays a key, falls silent and sleeps, and plays again; every
    // other one in a playing host. REVERSE rests only once its whole line is silent,
    // four seconds after its tail: a head at its seam reaches round to the oldest
    // samples.
    struct Type { const char* name; double value; int secondKey; };   // the second key comes after a sleep
    const Type echoes[] { { "DIGITAL", 1.0, 650 }, { "BUCKET", 2.0, 650 }, { "REVERSE", 3.0, 1300 } };
    const Type spaces[] { { "HALL", 0.0, 0 }, { "PLATE", 2.0, 0 }, { "SPRING", 3.0, 0 }, { "CLOUD", 5.0, 0 } };

    std::vector<Scenario> scenarios;
    for (const auto& echo : echoes)
        for (const auto& space : spaces)
        {
            const bool playing = scenarios.size() % 2 == 1;
            const int second = echo.secondKey;
            scenarios.push_back ({ std::string ("ECHO ") + echo.name + ", SPACE " + space.name + (playing ? ", playing" : ", stopped"),
                                   512, second + 350, true,
                                   { { "ECHO", 1.0 }, { "ECHO TYPE", echo.value }, { "ECHO TIME", 0.0 }, { "FEEDBACK", 0.1 },
                                     { "WOW", 0.6 }, { "ECHO MIX", 0.5 }, { "SPACE TYPE", space.value }, { "DECAY", 0.0 },
                                     { "SPACE MIX", 0.5 } },
                                   twoKeys (2, 30, second, second + 30),
                                   [playing] (int) { return playing; },
                                   nullptr });
        }

    expectWakesAsIfNeverAsleep (module, scenarios);
}

TEST (ClapSleep, AnInstanceWithNothingToPlayRestsAtOnce)
{
    Module module;
    ASSERT_NE (module.factory, nullptr) << ::dlerror();

    // Silent 512-frame blocks with a steady time and nothing played: a host's check of
    // sleep gives a plug-in about ten such blocks. Two glides end in values a host
    // thread without flush-to-zero would see still moving: SPACE SIZE's to 0, which a
    // fresh instance sleeps through once it is a second from its end (its whole glide
    // takes about six), and WIDTH's to 0, started in the second block, which keeps the
    // plug-in awake until it stands still, a little under a second.
    struct Case
    {
        const char* name;
        double rate;
        std::vector<std::pair<const char*, double>> settings;
        bool hostFlushesToZero = false;
        std::pair<const char*, double> secondBlockChange { nullptr, 0.0 };
        int allowedBlocks = 10;
    };

    const Case cases[] {
        { "defaults, 44.1 kHz", 44100.0, {} },
        { "defaults, 48 kHz", 48000.0, {} },
        { "SPACE off", 48000.0, { { "SPACE", 0.0 } } },
        { "SPACE SIZE 0.5", 48000.0, { { "SPACE SIZE", 0.5 } } },
        { "SPACE SIZE 1.0", 48000.0, { { "SPACE SIZE", 1.0 } } },
        { "SPACE SIZE 0.01", 48000.0, { { "SPACE SIZE", 0.01 } } },
        { "SPACE SIZE 0, a host thread without flush-to-zero", 48000.0, { { "SPACE SIZE", 0.0 } }, false, {}, 600 },
        { "SPACE SIZE 0, a host thread with flush-to-zero", 48000.0, { { "SPACE SIZE", 0.0 } }, true, {}, 600 },
        { "WIDTH to 0, a host thread without flush-to-zero", 48000.0, {}, false, { "WIDTH", 0.0 }, 150 },
        { "WIDTH to 0, a host thread with flush-to-zero", 48000.0, {}, true, { "WIDTH", 0.0 }, 150 },
    };

    constexpr std::uint32_t frames = 512;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        std::optional<juce::ScopedNoDenormals> flushing;
        if (c.hostFlushesToZero)
            flushing.emplace();

        Host host;
        Plugin plugin (module, host);
        ASSERT_TRUE (plugin.activate (c.rate, frames));
        for (const auto& [name, value] : c.settings)
            plugin.set (plugin.idOf (name), value);

        StereoBlock block (frames);
        OutputList out;
        const bool changes = c.secondBlockChange.first != nullptr;
        int firstSleep = -1;
        for (int b = 0; b < c.allowedBlocks && firstSleep < 0; ++b)
        {
            EventList events;
            if (b == 1 && changes)
                events.param (0, plugin.idOf (c.secondBlockChange.first), c.secondBlockChange.second);
            if (plugin.process (block, events, out, nullptr, (std::int64_t) b * frames) == CLAP_PROCESS_SLEEP
                && (b > 0 || ! changes))
                firstSleep = b;
        }

        EXPECT_GE (firstSleep, 0);
        EXPECT_EQ (block.peak(), 0.0f);
    }
}

TEST (ClapSleep, ACountNoHostCanReachIsNoSteadyTime)
{
    Module module;
    ASSERT_NE (module.factory, nullptr) << ::dlerror();
    constexpr std::uint32_t frames = 512;
    constexpr auto largest = std::numeric_limits<std::int64_t>::max();
    const OutputList out;

    // Silent blocks, counted from 0, until the plug-in sleeps: how many it took, or -1.
    const auto settle = [&] (Plugin& plugin, StereoBlock& block)
    {
        for (int b = 0; b < 1000; ++b)
            if (plugin.process (block, {}, out, nullptr, (std::int64_t) b * frames) == CLAP_PROCESS_SLEEP)
                return b + 1;
        return -1;
    };

    // Asleep, then a silent block at the largest count, a block short of it, or centuries
    // of samples along: the plug-in stays awake, as without a count.
    {
        Host host;
        Plugin plugin (module, host);
        ASSERT_TRUE (plugin.activate (clapRate, frames));
        StereoBlock block (frames);
        ASSERT_GT (settle (plugin, block), 0);

        for (const std::int64_t steady : { largest, largest - frames + 1, largest - frames, std::int64_t (1) << 62 })
            EXPECT_EQ (plugin.process (block, {}, out, nullptr, steady), CLAP_PROCESS_CONTINUE) << steady;
        EXPECT_EQ (plugin.process (block, {}, out, nullptr, 0), CLAP_PROCESS_SLEEP);
    }

    // Asleep, the count jumps past any count, further on than the longest sleep stepped
    // (an hour), or back: nothing counts as gone by, and the note that wakes it sounds as
    // in a plug-in called without a count at all.
    const auto twoHours = (std::int64_t) clapRate * 7200;
    for (const std::int64_t wake : { largest, std::int64_t (1) << 62, twoHours, std::int64_t (0) })
    {
        SCOPED_TRACE (wake);
        Host sleepyHost, plainHost;
        Plugin sleepy (module, sleepyHost), plain (module, plainHost);
        ASSERT_TRUE (sleepy.activate (clapRate, frames) && plain.activate (clapRate, frames));
        StereoBlock a (frames), b (frames);

        const int settled = settle (sleepy, a);
        ASSERT_GT (settled, 0);
        for (int i = 0; i < settled; ++i)
            plain.process (b, {}, out);

        float peak = 0.0f;
        for (int i = 0; i < 90; ++i)
        {
            EventList notes;
            if (i == 0)
                note (notes, true, 60);
            sleepy.process (a, notes, out, nullptr, i == 0 ? wake : -1);
            plain.process (b, notes, out);
            ASSERT_EQ (a.outL, b.outL) << "block " << i;
            ASSERT_EQ (a.outR, b.outR) << "block " << i;
            peak = std::max (peak, b.peak());
        }
        EXPECT_GT (peak, 1.0e-3f);
    }
}
