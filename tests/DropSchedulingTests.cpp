// When drops are born and what they are: timing of the free and grid streams, key
// streams, pitch steps, the thread choice and where LIVE drops may read.

#include "EngineTestKit.h"
#include "processor/OrvoVelunorProcessor.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>

using namespace enginetest;

using DropSchedulingTest = EngineFixture;

namespace
{
    std::vector<int> samplesOf (const std::vector<Birth>& births)
    {
        std::vector<int> s;
        for (const auto& b : births)
            s.push_back (b.sample);
        return s;
    }

    /** The generator as the C library's drand48 family runs it from the engine's seed. */
    struct ReferenceDraws
    {
        ReferenceDraws()
        {
            unsigned short seed[3] { 16801, 0, 0 };
            ::seed48 (seed);
        }

        float next() const { return std::min ((float) (std::uint32_t) ::mrand48() * 0x1p-32f, 0.99999988f); }
    };
}

//==============================================================================
TEST_F (DropSchedulingTest, StepHashUsesTheStreamSalts)
{
    auto finish = [] (std::uint64_t x) {
        x ^= x >> 31;
        x *= 0x94D049BB133111EBull;
        return (double) (x >> 40) / 16777216.0;
    };

    // Step 0 leaves only the salt, whose values for voice 0 and the free stream are known.
    EXPECT_EQ (GrainEngine::stepHash (0, 0), finish (0x2BB0A6367FB7D167ull));
    EXPECT_EQ (GrainEngine::stepHash (0, -1), finish (0x80731057F2BB0B19ull));

    // Negative steps hash their two's-complement bits.
    EXPECT_EQ (GrainEngine::stepHash (-1, 0), finish (0x61C8864680B583EBull ^ 0x2BB0A6367FB7D167ull));

    int below = 0;
    for (std::int64_t step = 0; step < 4000; ++step)
    {
        const double u = GrainEngine::stepHash (step, 3);
        ASSERT_GE (u, 0.0);
        ASSERT_LT (u, 1.0);
        ASSERT_EQ (u, GrainEngine::stepHash (step, 3));
        below += u < 0.7 ? 1 : 0;
    }
    EXPECT_NEAR (below / 4000.0, 0.7, 0.03);
}

TEST_F (DropSchedulingTest, DrawsFollowTheDrand48SequenceInTheirOrder)
{
    // LIVE and no SCATTER: each birth of the free stream draws interval, SPRAY,
    // direction and pan, in that order.
    values[pid::source] = 1.0f;
    values[pid::keysOn] = 0.0f;
    values[pid::chaos] = 1.0f;
    values[pid::spray] = 1.0f;
    values[pid::reverse] = 0.5f;
    values[pid::pan] = 1.0f;
    values[pid::size] = 5.0f;

    const auto births = watchBirths (48000);
    ASSERT_GE (births.size(), 3u);

    ReferenceDraws reference;
    const double mean = 48000.0 / 14.0;
    double expectedSample = 0.0;
    double timer = 0.0;
    for (size_t b = 0; b < 3; ++b)
    {
        const float interval = std::clamp (reference.next(), 0.0001f, 0.99999988f);
        const float spray = reference.next();
        const float direction = reference.next();
        const float pan = reference.next();

        const auto& g = births[b].grain;
        EXPECT_EQ (births[b].sample, (int) expectedSample) << b;
        EXPECT_NEAR (g.startPosition, std::fmod (0.35f + (2.0f * spray - 1.0f) * 0.5f + 1.0f, 1.0f), 1e-6f) << b;
        EXPECT_EQ (g.reverse, 0.5f > direction) << b;
        EXPECT_NEAR (g.pan, pan, 1e-6f) << b;

        // The next birth comes when the timer, less one per sample, reaches zero.
        timer += mean * -std::log ((double) interval);
        expectedSample = std::ceil (timer) - 1.0;
    }
}

//==============================================================================
TEST_F (DropSchedulingTest, GridStreamsBurstOnTheirSteps)
{
    struct Case
    {
        const char* name;
        int grid;
        double bpm;
        float density;
        float chaos;
        int stepSamples;
        int ratchets;
        double dropRate;
    };

    const Case cases[] {
        { "1/16 at 120 BPM", 3, 120.0, 14.0f, 0.0f, 6000, 2, 16.0 },
        { "1/16 at 120 BPM, CHAOS 1", 3, 120.0, 14.0f, 1.0f, 6000, 2, 16.0 },
        { "1/4 at 60 BPM, DENSITY 120 held to 8", 6, 60.0, 120.0f, 0.0f, 48000, 8, 8.0 },
        { "1/8T at 90 BPM", 4, 90.0, 20.0f, 0.0f, 10667, 4, 18.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        engine.reset();
        inside.clock = 0.0;
        values[pid::keysOn] = 0.0f;
        values[pid::size] = 5.0f;
        values[pid::grid] = (float) c.grid;
        values[pid::density] = c.density;
        values[pid::chaos] = c.chaos;
        context.bpm = c.bpm;
        setSlot (0, makeSine (48000, 220.0));

        const int numSteps = 4;
        const double stepBeats = c.grid == 3 ? 0.25 : c.grid == 6 ? 1.0 : 1.0 / 3.0;
        const double stepLength = stepBeats * 60.0 / c.bpm * 48000.0;
        const auto births = watchBirths ((int) (numSteps * stepLength) - 1);
        EXPECT_DOUBLE_EQ (inside.dropRate, c.dropRate);

        // The first drop of a step falls on its first sample; the others follow the
        // step's interval counted from one sample before it.
        std::vector<int> expected;
        const double interval = stepLength / c.ratchets;
        for (int k = 0; k < numSteps; ++k)
        {
            if (GrainEngine::stepHash (k, -1) < 0.7 * c.chaos)
                continue;
            const auto first = (int) std::ceil (k * stepLength - 1e-6);
            expected.push_back (first);
            double timer = -1.0;
            int sample = first;
            for (int m = 1; m < c.ratchets; ++m)
            {
                timer += interval;
                const double wait = std::ceil (timer);
                sample += (int) wait;
                timer -= wait;
                expected.push_back (sample);
            }
        }

        EXPECT_EQ (samplesOf (births), expected);
    }
}

TEST_F (DropSchedulingTest, FreeStreamStartsAtOnceThenKeepsItsMeanInterval)
{
    values[pid::keysOn] = 0.0f;
    values[pid::chaos] = 0.0f;
    values[pid::size] = 5.0f;
    setSlot (0, makeSine (48000, 220.0));

    const auto births = watchBirths (40000);

    // Births at ceil(m x interval) - 1: the first gap is one sample shorter than the
    // mean interval, the later ones keep it exactly.
    const double interval = 48000.0 / 14.0;
    std::vector<int> expected { 0 };
    for (int m = 1; m * interval - 1.0 < 40000.0; ++m)
        expected.push_back ((int) std::ceil (m * interval) - 1);

    EXPECT_EQ (samplesOf (births), expected);
    EXPECT_EQ (births[1].sample, 3428);
    EXPECT_DOUBLE_EQ (inside.dropRate, 14.0);
}

TEST_F (DropSchedulingTest, StoppedPluginHostSilencesTheSampleFreeStreamButNotLive)
{
    values[pid::keysOn] = 0.0f;
    setSlot (0, makeSine (48000, 220.0));
    context.plugin = true;
    context.playing = false;

    EXPECT_TRUE (watchBirths (4800).empty());
    EXPECT_EQ (inside.freeGate, 0.0f);

    values[pid::source] = 1.0f;
    EXPECT_FALSE (watchBirths (4800).empty());
}

//==============================================================================
TEST_F (DropSchedulingTest, KeyStreamsCarryNoteVelocityAndPlace)
{
    setSlot (0, makeSine (48000, 220.0));
    values[pid::pan] = 0.0f;
    values[pid::spray] = 0.0f;
    values[pid::chaos] = 0.0f;

    const juce::uint8 noteOn[] { 0x90, 72, 64 };
    auto births = watchBirths (4000, [&] (int s) { if (s == 0) engine.handleKeyMessage (noteOn, 3); });

    // A key with GRID FREE gets its first drop at once.
    ASSERT_FALSE (births.empty());
    const auto& first = births.front().grain;
    EXPECT_EQ (births.front().sample, 0);
    EXPECT_EQ (first.voice, 0);
    EXPECT_FLOAT_EQ (first.pitch, 12.0f);
    EXPECT_DOUBLE_EQ (first.increment, 2.0);

    // SIZE 140 ms at 14 drops per second overlaps 1.96 drops: gain 0.8 / 1.4, then the
    // velocity; a centred pan splits it by cos and sin of a quarter turn.
    const float gain = 0.8f / 1.4f * (64.0f / 127.0f);
    EXPECT_NEAR (first.gainL, gain * std::cos (juce::MathConstants<float>::pi / 4.0f), 1e-6f);
    EXPECT_NEAR (first.gainR, gain * std::sin (juce::MathConstants<float>::pi / 4.0f), 1e-6f);

    // PLACE: the note moves the position by (note - 60) / 24 instead of the pitch.
    engine.reset();
    values[pid::keysMode] = 1.0f;
    births = watchBirths (10, [&] (int s) { if (s == 0) engine.handleKeyMessage (noteOn, 3); });
    ASSERT_FALSE (births.empty());
    EXPECT_FLOAT_EQ (births.front().grain.pitch, 0.0f);
    EXPECT_NEAR (births.front().grain.startPosition, 0.85f, 1e-6f);
    EXPECT_NEAR (births.front().grain.position, 0.85 * 48000.0 + 1.0, 1e-2);
}

TEST_F (DropSchedulingTest, KeyStruckInsideAGridStepWaitsForTheNextStep)
{
    setSlot (0, makeSine (48000, 220.0));
    values[pid::grid] = 3.0f;     // 1/16 at 120 BPM: 6000 samples a step
    values[pid::chaos] = 0.0f;

    const juce::uint8 noteOn[] { 0x90, 60, 100 };
    const auto births = watchBirths (9000, [&] (int s) { if (s == 3000) engine.handleKeyMessage (noteOn, 3); });

    EXPECT_EQ (samplesOf (births), (std::vector<int> { 6000, 8999 }));
}

TEST_F (DropSchedulingTest, ReleasedKeyTakesItsDropsWhenItsEnvelopeEnds)
{
    setSlot (0, makeSine (48000, 220.0));
    values[pid::keysRelease] = 10.0f;     // 480 samples

    const juce::uint8 noteOn[] { 0x90, 60, 100 };
    const juce::uint8 noteOff[] { 0x80, 60, 0 };
    engine.handleKeyMessage (noteOn, 3);
    for (int i = 0; i < 40; ++i)
        renderSlice (64);
    ASSERT_GT (inside.activeGrains, 0);

    engine.handleKeyMessage (noteOff, 3);
    int slices = 0;
    while (inside.voices[0].stage != 0 && slices < 100)
    {
        ASSERT_GT (inside.activeGrains, 0);
        renderSlice (64);
        ++slices;
    }

    // The slice in which the level reached zero ended the unfinished drops with it.
    EXPECT_EQ (slices, 8);
    EXPECT_EQ (inside.activeGrains, 0);
}

//==============================================================================
TEST_F (DropSchedulingTest, ScatterLandsOnItsSteps)
{
    struct Case
    {
        const char* name;
        int steps;
        std::set<int> degrees;   // pitch classes allowed; empty: any value
    };

    const Case cases[] {
        { "SEMI", 1, { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 } },
        { "OCTAVE", 2, { 0 } },
        { "FIFTH", 3, { 0, 7 } },
        { "MINOR", 4, { 0, 2, 3, 5, 7, 8, 10 } },
        { "PENTA", 5, { 0, 3, 5, 7, 10 } },
    };

    setSlot (0, makeSine (48000, 220.0));
    values[pid::keysOn] = 0.0f;
    values[pid::density] = 120.0f;
    values[pid::size] = 5.0f;
    values[pid::scatter] = 24.0f;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        values[pid::steps] = (float) c.steps;
        const auto births = watchBirths (48000);
        ASSERT_GT (births.size(), 100u);

        std::set<int> seen;
        for (const auto& b : births)
        {
            const float pitch = b.grain.pitch;
            ASSERT_EQ (pitch, std::round (pitch));
            ASSERT_LE (std::abs (pitch), 36.0f);
            const int degree = ((int) pitch % 12 + 12) % 12;
            ASSERT_TRUE (c.degrees.count (degree)) << pitch;
            seen.insert (degree);
        }
        EXPECT_EQ (seen, c.degrees);
    }

    values[pid::steps] = 0.0f;
    const auto free = watchBirths (4800);
    ASSERT_FALSE (free.empty());
    EXPECT_NE (free.front().grain.pitch, std::round (free.front().grain.pitch));
}

TEST_F (DropSchedulingTest, ThreadChoiceFollowsThreadAndWeave)
{
    struct Case
    {
        const char* name;
        std::vector<int> loaded;
        float thread;
        float weave;
        int silentSlot;              // its level set to 0, or -1
        std::map<int, double> share; // expected share of births per slot
    };

    const Case cases[] {
        { "between two loaded slots", { 1, 2 }, 1.5f, 0.0f, -1, { { 1, 0.5 }, { 2, 0.5 } } },
        { "only the lower one loaded", { 1 }, 1.5f, 0.0f, -1, { { 1, 1.0 } } },
        { "a quarter of the way", { 0, 4 }, 3.0f, 0.0f, -1, { { 0, 0.25 }, { 4, 0.75 } } },
        { "WEAVE 1 spreads over every loaded slot", { 0, 2, 4 }, 0.0f, 1.0f, -1, { { 0, 1 / 3.0 }, { 2, 1 / 3.0 }, { 4, 1 / 3.0 } } },
        { "WEAVE 1 passes over a silent slot", { 0, 2, 4 }, 0.0f, 1.0f, 4, { { 0, 0.5 }, { 2, 0.5 } } },
    };

    values[pid::keysOn] = 0.0f;
    values[pid::density] = 120.0f;
    values[pid::size] = 5.0f;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        engine.reset();
        for (int slot = 0; slot < GrainEngine::numSlots; ++slot)
        {
            setSlot (slot, nullptr);
            values[(size_t) pid::threadLevel (slot)] = slot == c.silentSlot ? 0.0f : 0.8f;
        }
        for (int slot : c.loaded)
            setSlot (slot, makeSine (4800, 220.0 * (slot + 1)));
        values[pid::thread] = c.thread;
        values[pid::weave] = c.weave;

        std::map<int, int> counts;
        const auto births = watchBirths (4 * 48000);
        for (const auto& b : births)
            ++counts[b.grain.thread];

        for (const auto& [slot, count] : counts)
            EXPECT_TRUE (c.share.count (slot)) << "slot " << slot << " was chosen " << count << " times";
        for (const auto& [slot, share] : c.share)
            EXPECT_NEAR (counts[slot] / (double) births.size(), share, 0.08) << "slot " << slot;
    }
}

//==============================================================================
TEST_F (DropSchedulingTest, LiveDropsReadOnlyTheWrittenPast)
{
    values[pid::source] = 1.0f;
    values[pid::keysOn] = 0.0f;
    values[pid::size] = 5.0f;      // 240 samples
    values[pid::spray] = 0.0f;

    // Right after a reset nothing is written: a forward drop at unity pitch starts 64
    // samples behind the head, which has moved one sample for the birth's own input.
    auto births = watchBirths (1);
    ASSERT_EQ (births.size(), 1u);
    EXPECT_TRUE (births[0].grain.live);
    EXPECT_EQ (births[0].grain.thread, 0);
    EXPECT_DOUBLE_EQ (births[0].grain.position - births[0].grain.increment, 1.0 - 64.0);

    // Fast, slow, forward and reversed drops anywhere in the past, once the ring holds
    // a few seconds: each one's whole stretch lies between the oldest written sample
    // and the head as it moves on.
    engine.reset();
    values[pid::spray] = 1.0f;
    values[pid::reverse] = 0.5f;
    values[pid::scatter] = 12.0f;
    values[pid::steps] = 0.0f;
    values[pid::size] = 200.0f;
    values[pid::density] = 60.0f;

    std::vector<std::pair<Birth, std::uint64_t>> checked;
    juce::AudioBuffer<float> one (2, 1);
    for (int s = 0; s < 150000; ++s)
    {
        const auto spawned = inside.grainsSpawned;
        one.setSample (0, 0, 0.1f);
        one.setSample (1, 0, -0.1f);
        engine.render (values.data(), one, context);
        // Until the ring holds more than the longest drop and its margins, the oldest
        // drops may reach into the unwritten ring (which reads silence).
        if (inside.grainsSpawned == spawned || s < 60000)
            continue;

        for (int i = 0; i < GrainEngine::numGrains; ++i)
        {
            const auto& g = inside.grains[(size_t) i];
            if (! g.active || g.age != 1)
                continue;

            const double head = inside.liveWrite;                // already past this sample's input
            const double oldest = head - (double) inside.liveWritten;
            const double start = g.position - g.increment;
            const double end = start + g.increment * g.length;   // where the last read lands
            const double low = std::min (start, end);
            const double high = std::max (start, end);
            ASSERT_GE (low, oldest) << "drop " << i << " at sample " << s;
            // The head moves one sample for every sample the drop plays; a reversed
            // drop starts 64 samples behind it.
            ASSERT_LE (high, head + g.length - 64.0 + 1e-6) << "drop " << i << " at sample " << s;
            if (g.increment < 0.0)
            {
                ASSERT_LE (high, head - 64.0 + 1e-6) << "drop " << i << " at sample " << s;
            }
            checked.push_back ({ { s, i, g }, inside.liveWritten });
        }
    }

    EXPECT_GT (checked.size(), 50u);
}

//==============================================================================
TEST_F (DropSchedulingTest, PluginFollowsTheHostsPlayHead)
{
    struct Case
    {
        const char* name;
        int grid;
        float chaos;
        int samples;
        int expected;   // -1: two per step that the hash keeps
    };

    const Case cases[] {
        { "1/16, CHAOS 0", 3, 0.0f, 93 * 512, 16 },
        { "1/16, CHAOS 1", 3, 1.0f, 93 * 512, -1 },
        { "free stream, CHAOS 0", 0, 0.0f, 84 * 512, 13 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto processor = std::make_unique<OrvoVelunorProcessor>();
        PlayingHead head;
        processor->setPlayHead (&head);
        processor->prepareToPlay (48000.0, 512);

        auto set = [&] (int index, float value) { setPlain (*processor->params[index], value); };
        set (pid::keysOn, 0.0f);
        set (pid::grid, (float) c.grid);
        set (pid::chaos, c.chaos);
        set (pid::size, 5.0f);

        juce::AudioBuffer<float> audio (2, 512);
        juce::MidiBuffer midi;
        for (int done = 0; done < c.samples; done += 512)
        {
            audio.clear();
            processor->processBlock (audio, midi);
            head.ppq += 512 * 2.0 / 48000.0;
        }

        int expected = c.expected;
        if (expected < 0)
        {
            expected = 0;
            for (int step = 0; step < 8; ++step)
                expected += GrainEngine::stepHash (step, -1) < 0.7 ? 0 : 2;
        }
        EXPECT_EQ (TestAccess::of (processor->engine).grainsSpawned, (std::uint64_t) expected);
        processor->setPlayHead (nullptr);
    }
}

//==============================================================================
TEST_F (DropSchedulingTest, FreeLiveStreamIsExactToTheBit)
{
    // A LIVE free stream with a partial CHAOS: when each drop comes and where it starts
    // in the ring are worked out here from the drand48 draws alone, and must match to
    // the bit. The interval mixes its two parts in double precision, and so does the
    // start: only the position itself is single precision.
    values[pid::source] = 1.0f;
    values[pid::keysOn] = 0.0f;
    values[pid::grid] = 0.0f;
    values[pid::density] = 40.0f;
    values[pid::chaos] = 0.35f;
    values[pid::scatter] = 0.0f;
    values[pid::reverse] = 0.0f;
    values[pid::pitch] = 0.0f;
    values[pid::fine] = 0.0f;
    values[pid::spray] = 0.6f;
    values[pid::size] = 50.0f;      // 2400 samples

    std::uint64_t state = 16801;
    auto draw = [&state] {
        state = (state * 0x5DEECE66Dull + 11) & ((1ull << 48) - 1);
        return (float) (std::uint32_t) (state >> 16) * 0x1p-32f;
    };

    const int samples = 30000;
    const auto births = watchBirths (samples);

    const float chaos = values[pid::chaos];
    const double mean = 48000.0 / (double) values[pid::density];
    double timer = 0.0;
    size_t b = 0;
    for (int s = 0; s < samples; ++s)
    {
        timer -= 1.0;
        if (timer > 0.0)
            continue;

        const float u = std::clamp (draw(), 0.0001f, 0.99999988f);
        timer += mean * ((1.0 - chaos) - chaos * std::log ((double) u));
        draw();   // SPRAY
        draw();   // direction
        draw();   // pan

        ASSERT_LT (b, births.size());
        EXPECT_EQ (births[b].sample, s) << b;

        // The ring holds s + 1 samples at this birth, and the head stands just past them.
        const auto& g = births[b].grain;
        const double written = (double) std::min (s + 1, inside.liveLength);
        const double room = std::max (written - 64.0 - 2400.0 - 256.0, 0.0);
        const double start = (double) ((s + 1) % inside.liveLength) - ((1.0 - g.startPosition) * room + 64.0);
        EXPECT_EQ (g.position, start + 1.0) << b;    // one sample played
        ++b;
    }

    EXPECT_EQ (b, births.size());
    EXPECT_GT (b, 15u);
    EXPECT_EQ (inside.freeStream.timer, timer);
}
