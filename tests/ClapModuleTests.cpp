// The built "ORVO VELUNOR.clap", loaded with dlopen and driven as a CLAP host drives it:
// entry and factory, every extension, parameters against the processor's own, state
// bytes both ways, notes, parameter events, transport, MIDI learn, presets chosen from
// inside, track info and the embedded X11 window, opened beside a playing audio thread.
#include "ClapTestHost.h"
#include "HostExtensions.h"
#include "StarvedThreads.h"
#include "TestKit.h"
#include "common/SafeInput.h"
#include "processor/OrvoVelunorProcessor.h"
#include "processor/ProductFiles.h"

#include "X11TestKit.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>

#include <sys/resource.h>

using namespace claptest;
using orvo::velunor::numParams;
using orvo::velunor::pid::keysOn;

namespace
{
    constexpr double rate = 48000.0;
    constexpr std::uint32_t blockFrames = 512;

    struct ClapModule : ::testing::Test
    {
        Module module;
        Host host;

        void SetUp() override
        {
            ASSERT_NE (module.handle, nullptr) << ::dlerror();
            ASSERT_NE (module.factory, nullptr);
        }
    };

    /** Peak of the output over `blocks` blocks with the given events in the first. */
    float playFor (Plugin& plugin, int blocks, EventList first, const clap_event_transport_t* transport = nullptr)
    {
        StereoBlock block (blockFrames);
        OutputList out;
        EventList none;
        float peak = 0.0f;
        for (int b = 0; b < blocks; ++b)
        {
            EXPECT_EQ (plugin.process (block, b == 0 ? first : none, out, transport), CLAP_PROCESS_CONTINUE);
            peak = std::max (peak, block.peak());
        }
        return peak;
    }
}

//==============================================================================
TEST_F (ClapModule, ExportsOnlyItsEntryAndDescribesOnePlugin)
{
    // Nothing of the framework or the product leaks out of the module.
    EXPECT_EQ (::dlsym (module.handle, "createPluginFilter"), nullptr);
    EXPECT_EQ (::dlsym (module.handle, "GetPluginFactory"), nullptr);

    EXPECT_TRUE (clap_version_is_compatible (module.entry->clap_version));
    EXPECT_EQ (module.entry->get_factory ("no.such.factory"), nullptr);

    const auto& factory = *module.factory;
    ASSERT_EQ (factory.get_plugin_count (&factory), 1u);
    EXPECT_EQ (factory.get_plugin_descriptor (&factory, 1), nullptr);

    const auto* d = factory.get_plugin_descriptor (&factory, 0);
    ASSERT_NE (d, nullptr);
    EXPECT_STREQ (d->id, "com.marvesk.orvo-velunor");
    EXPECT_STREQ (d->name, "ORVO VELUNOR");
    EXPECT_STREQ (d->vendor, "Marvesk");
    EXPECT_STREQ (d->version, "0.2.1");

    std::vector<std::string> features;
    for (auto** f = d->features; *f != nullptr; ++f)
        features.emplace_back (*f);
    EXPECT_EQ (features, (std::vector<std::string> { "instrument", "sampler", "granular", "audio-effect", "stereo" }));

    EXPECT_EQ (factory.create_plugin (&factory, host.clap(), "com.marvesk.other"), nullptr);
    EXPECT_EQ (factory.create_plugin (&factory, nullptr, d->id), nullptr);
}

TEST_F (ClapModule, AnswersEveryExtensionItOffers)
{
    Plugin plugin (module, host);
    ASSERT_TRUE (plugin.initialised);

    for (const auto* id : { CLAP_EXT_PARAMS, CLAP_EXT_STATE, CLAP_EXT_AUDIO_PORTS, CLAP_EXT_NOTE_PORTS, CLAP_EXT_NOTE_NAME,
                            CLAP_EXT_LATENCY, CLAP_EXT_TAIL, CLAP_EXT_RENDER, CLAP_EXT_TRACK_INFO, CLAP_EXT_TRACK_INFO_COMPAT,
                            CLAP_EXT_TIMER_SUPPORT, CLAP_EXT_POSIX_FD_SUPPORT, CLAP_EXT_GUI })
        EXPECT_NE (plugin.ext<void> (id), nullptr) << id;
    EXPECT_EQ (plugin.ext<void> ("clap.no-such-extension"), nullptr);

    // One stereo pair each way, in place.
    const auto& audio = *plugin.ext<clap_plugin_audio_ports_t> (CLAP_EXT_AUDIO_PORTS);
    for (const bool isInput : { true, false })
    {
        ASSERT_EQ (audio.count (plugin.plugin, isInput), 1u);
        clap_audio_port_info_t info {};
        ASSERT_TRUE (audio.get (plugin.plugin, 0, isInput, &info));
        EXPECT_EQ (info.channel_count, 2u);
        EXPECT_STREQ (info.port_type, CLAP_PORT_STEREO);
        EXPECT_NE (info.flags & CLAP_AUDIO_PORT_IS_MAIN, 0u);
        EXPECT_EQ (info.in_place_pair, info.id);
        EXPECT_FALSE (audio.get (plugin.plugin, 1, isInput, &info));
    }

    // One note input, CLAP notes and MIDI; no output.
    const auto& notes = *plugin.ext<clap_plugin_note_ports_t> (CLAP_EXT_NOTE_PORTS);
    EXPECT_EQ (notes.count (plugin.plugin, true), 1u);
    EXPECT_EQ (notes.count (plugin.plugin, false), 0u);
    clap_note_port_info_t noteInfo {};
    ASSERT_TRUE (notes.get (plugin.plugin, 0, true, &noteInfo));
    EXPECT_EQ (noteInfo.supported_dialects & (CLAP_NOTE_DIALECT_CLAP | CLAP_NOTE_DIALECT_MIDI),
               (std::uint32_t) (CLAP_NOTE_DIALECT_CLAP | CLAP_NOTE_DIALECT_MIDI));

    EXPECT_EQ (plugin.ext<clap_plugin_note_name_t> (CLAP_EXT_NOTE_NAME)->count (plugin.plugin), 0u);
    EXPECT_EQ (plugin.ext<clap_plugin_latency_t> (CLAP_EXT_LATENCY)->get (plugin.plugin), 0u);

    const auto& render = *plugin.ext<clap_plugin_render_t> (CLAP_EXT_RENDER);
    EXPECT_FALSE (render.has_hard_realtime_requirement (plugin.plugin));
    EXPECT_TRUE (render.set (plugin.plugin, CLAP_RENDER_OFFLINE));
    EXPECT_TRUE (render.set (plugin.plugin, CLAP_RENDER_REALTIME));
    EXPECT_FALSE (render.set (plugin.plugin, 7));

    // The processor's ten seconds, at the rate it runs at.
    ASSERT_TRUE (plugin.activate (44100.0, 256));
    EXPECT_EQ (plugin.ext<clap_plugin_tail_t> (CLAP_EXT_TAIL)->get (plugin.plugin), 441000u);
}

//==============================================================================
TEST_F (ClapModule, ParametersAreTheProcessorsWithStableIds)
{
    Plugin plugin (module, host);
    ASSERT_TRUE (plugin.initialised);

    OrvoVelunorProcessor processor;
    const auto& expected = processor.getParameters();
    ASSERT_EQ (expected.size(), numParams + 4);
    ASSERT_EQ (plugin.paramCount(), (std::uint32_t) expected.size());

    const auto& params = *plugin.ext<clap_plugin_params_t> (CLAP_EXT_PARAMS);
    std::set<clap_id> ids;

    for (int i = 0; i < expected.size(); ++i)
    {
        auto& p = *dynamic_cast<juce::RangedAudioParameter*> (expected[i]);
        const auto info = plugin.info ((std::uint32_t) i);
        SCOPED_TRACE (p.getParameterID());

        EXPECT_EQ (juce::String::fromUTF8 (info.name), p.getName (256));
        EXPECT_EQ (juce::String (info.module), i < numParams ? orvo::velunor::moduleOf (i) : juce::String ("WXYZ"));
        EXPECT_NE (info.flags & CLAP_PARAM_IS_AUTOMATABLE, 0u);
        EXPECT_EQ ((info.flags & CLAP_PARAM_IS_STEPPED) != 0, p.isDiscrete());

        // Stepped parameters show their steps, the rest their travel.
        const auto& range = p.getNormalisableRange();
        EXPECT_EQ (info.min_value, p.isDiscrete() ? range.start : 0.0);
        EXPECT_EQ (info.max_value, p.isDiscrete() ? range.end : 1.0);
        const double defaultValue = p.isDiscrete() ? p.convertFrom0to1 (p.getDefaultValue()) : p.getDefaultValue();
        EXPECT_NEAR (info.default_value, defaultValue, 1e-6);
        EXPECT_NEAR (plugin.value (info.id), defaultValue, 1e-6);

        char text[256] {};
        ASSERT_TRUE (params.value_to_text (plugin.plugin, info.id, info.default_value, text, sizeof (text)));
        EXPECT_EQ (juce::String::fromUTF8 (text), p.getText (p.getDefaultValue(), 256));

        EXPECT_NE (info.id, CLAP_INVALID_ID);
        ids.insert (info.id);
    }

    // Every id its own, and each the same in every session: saved projects name them.
    EXPECT_EQ (ids.size(), (size_t) expected.size());
    EXPECT_EQ (plugin.idOf ("SOURCE"), 0x1bcf29d8u);
    EXPECT_EQ (plugin.idOf ("SIZE"), 0x23a0d95cu);
    EXPECT_EQ (plugin.idOf ("KEYS"), 0x066fa6d8u);
    EXPECT_EQ (plugin.idOf ("WXYZ W"), 0x9f606847u);

    clap_param_info_t none {};
    EXPECT_FALSE (params.get_info (plugin.plugin, plugin.paramCount(), &none));
    double v = 0.0;
    EXPECT_FALSE (params.get_value (plugin.plugin, 12345u, &v));
}

TEST_F (ClapModule, EveryValueSurvivesItsTextAndBack)
{
    Plugin plugin (module, host);
    ASSERT_TRUE (plugin.initialised);
    const auto& params = *plugin.ext<clap_plugin_params_t> (CLAP_EXT_PARAMS);

    auto text = [&] (clap_id id, double value) { return plugin.textOf (id, value); };

    for (std::uint32_t i = 0; i < plugin.paramCount(); ++i)
    {
        const auto info = plugin.info (i);
        SCOPED_TRACE (info.name);
        const bool stepped = (info.flags & CLAP_PARAM_IS_STEPPED) != 0;

        std::vector<double> values { info.min_value, info.default_value, info.max_value };
        for (const double f : { 0.1, 0.25, 0.5, 0.77 })
            values.push_back (stepped ? std::floor (info.min_value + f * (info.max_value - info.min_value))
                                      : info.min_value + f * (info.max_value - info.min_value));

        for (const auto v : values)
        {
            const auto shown = text (info.id, v);
            double back = -100.0;
            ASSERT_TRUE (params.text_to_value (plugin.plugin, info.id, shown.c_str(), &back)) << shown;
            EXPECT_EQ (text (info.id, back), shown);
            if (stepped)
            {
                EXPECT_EQ (back, v) << shown;
            }
        }
    }

    // A short buffer gets a cut, terminated text; bad ids and texts are refused.
    const auto tone = plugin.idOf ("TONE");
    char tiny[4] { 'x', 'x', 'x', 'x' };
    ASSERT_TRUE (params.value_to_text (plugin.plugin, tone, 0.5, tiny, sizeof (tiny)));
    EXPECT_LT (std::strlen (tiny), sizeof (tiny));

    double v = 0.0;
    EXPECT_FALSE (params.text_to_value (plugin.plugin, tone, nullptr, &v));
    EXPECT_FALSE (params.text_to_value (plugin.plugin, 7u, "1", &v));
    EXPECT_FALSE (params.value_to_text (plugin.plugin, tone, NAN, tiny, sizeof (tiny)));
}

TEST_F (ClapModule, EveryTextReadsBackToAValueThatShowsItAgain)
{
    Plugin plugin (module, host);
    ASSERT_TRUE (plugin.initialised);
    const auto& params = *plugin.ext<clap_plugin_params_t> (CLAP_EXT_PARAMS);

    auto text = [&] (clap_id id, double value) { return plugin.textOf (id, value); };
    auto valueOf = [&] (clap_id id, const std::string& t) {
        double v = -100.0;
        EXPECT_TRUE (params.text_to_value (plugin.plugin, id, t.c_str(), &v)) << t;
        return v;
    };

    // value -> text -> value -> text across each parameter's whole range, as a host
    // checks its conversions: the second text is the first.
    for (std::uint32_t i = 0; i < plugin.paramCount(); ++i)
    {
        const auto info = plugin.info (i);
        SCOPED_TRACE (info.name);

        int differing = 0;
        for (int k = 0; k <= 10000; ++k)
        {
            const auto shown = text (info.id, info.min_value + (info.max_value - info.min_value) * k / 10000.0);
            const auto again = text (info.id, valueOf (info.id, shown));
            if (again != shown && ++differing <= 3)
                ADD_FAILURE() << "\"" << shown << "\" reads back as \"" << again << "\"";
        }
        EXPECT_EQ (differing, 0);

        // Every step's name reads back to that very step.
        if ((info.flags & CLAP_PARAM_IS_STEPPED) != 0)
        {
            for (double step = info.min_value; step <= info.max_value; step += 1.0)
                EXPECT_EQ (valueOf (info.id, text (info.id, step)), step);
        }
    }
}

TEST_F (ClapModule, TextsThatAreNotUtf8AreNoValues)
{
    Plugin plugin (module, host);
    ASSERT_TRUE (plugin.initialised);
    const auto& params = *plugin.ext<clap_plugin_params_t> (CLAP_EXT_PARAMS);
    const auto size = plugin.idOf ("SIZE");

    const auto refused = [&] (const std::string& text)
    {
        double v = -1.0;
        return ! params.text_to_value (plugin.plugin, size, text.c_str(), &v) && juce::exactlyEqual (v, -1.0);
    };

    for (const auto& c : testkit::malformedUtf8())
    {
        if (c.bytes.find ('\0') != std::string::npos)
            continue;   // a host's text ends at its first zero byte

        // After a number the parameter would take, and before a long tail.
        EXPECT_TRUE (refused ("50" + c.bytes)) << c.what;
        EXPECT_TRUE (refused (c.bytes + std::string (120, '5'))) << c.what;
    }

    // Random texts as long as the one a fuzzing host sent.
    std::mt19937 random (122);
    for (int round = 0; round < 500; ++round)
    {
        std::string text (122, ' ');
        for (auto& b : text)
            b = (char) (1 + random() % 255);
        if (! orvo::isStrictUtf8 (text.data(), text.size()))
        {
            ASSERT_TRUE (refused (text)) << round;
        }
    }

    double v = 0.0;
    EXPECT_TRUE (params.text_to_value (plugin.plugin, size, "50", &v));
}

TEST_F (ClapModule, TrackNamesThatAreNotUtf8AreTextAllTheSame)
{
    Plugin plugin (module, host);
    ASSERT_TRUE (plugin.initialised);
    const auto& trackInfo = *plugin.ext<clap_plugin_track_info_t> (CLAP_EXT_TRACK_INFO);

    auto named = [] (const std::string& bytes)
    {
        clap_track_info_t track {};
        track.flags = CLAP_TRACK_INFO_HAS_TRACK_NAME;
        std::memcpy (track.name, bytes.data(), std::min (bytes.size(), sizeof (track.name)));
        return track;
    };

    const auto nameOf = [] (const clap_track_info_t& track)
    {
        return std::string (orvo::velunor::clap::trackPropertiesOf (track).name.value_or ("?").toRawUTF8());
    };

    for (const auto& c : testkit::malformedUtf8())
    {
        // What the module reads from the host, and what its processor is told.
        host.track = named (c.bytes);
        const int reads = host.trackInfoReads;
        trackInfo.changed (plugin.plugin);
        EXPECT_EQ (host.trackInfoReads.load(), reads + 1);
        EXPECT_EQ (nameOf (host.track), c.repaired) << c.what;
    }

    // A name that fills the field to its last byte, with no zero byte to end it.
    std::string replacements;
    for (size_t i = 0; i < sizeof (clap_track_info_t::name); ++i)
        replacements += "\xef\xbf\xbd";
    host.track = named (std::string (sizeof (clap_track_info_t::name), '\xe9'));
    trackInfo.changed (plugin.plugin);
    EXPECT_EQ (nameOf (host.track), replacements);
    EXPECT_EQ (nameOf (named ("DEW TRACK")), "DEW TRACK");
}

//==============================================================================
TEST_F (ClapModule, StateIsTheProcessorsOwnBytesBothWays)
{
    Plugin plugin (module, host);
    ASSERT_TRUE (plugin.initialised);

    // CLAP to processor: a state saved through a stream that takes seven bytes at a time.
    plugin.set (plugin.idOf ("SIZE"), 0.8);
    plugin.set (plugin.idOf ("GRID"), 3.0);
    const auto saved = plugin.save (7);
    ASSERT_GT (saved.size(), 8u);

    OrvoVelunorProcessor processor;
    processor.setStateInformation (saved.data(), (int) saved.size());
    EXPECT_EQ (processor.params[orvo::velunor::pid::grid]->getCurrentValueAsText(), "1/16");
    juce::MemoryBlock again;
    processor.getStateInformation (again);
    EXPECT_EQ (std::vector<char> ((const char*) again.getData(), (const char*) again.getData() + again.getSize()), saved);

    // Processor to CLAP, read through a stream that gives five bytes at a time.
    testkit::setPlain (*processor.params[orvo::velunor::pid::tone], 1234.0f);
    juce::MemoryBlock fromProcessor;
    processor.getStateInformation (fromProcessor);
    const std::vector<char> bytes ((const char*) fromProcessor.getData(),
                                   (const char*) fromProcessor.getData() + fromProcessor.getSize());

    ASSERT_TRUE (plugin.load (bytes, 5));
    EXPECT_EQ (plugin.save(), bytes);
}

TEST_F (ClapModule, DamagedStateChangesNothing)
{
    Plugin plugin (module, host);
    ASSERT_TRUE (plugin.initialised);
    plugin.set (plugin.idOf ("SIZE"), 0.3);
    const auto good = plugin.save();

    std::vector<char> garbage (4000);
    std::mt19937 random (11);
    for (auto& c : garbage)
        c = (char) random();

    // Another state of ours, followed by more bytes than any state holds.
    plugin.set (plugin.idOf ("SIZE"), 0.9);
    auto oversized = plugin.save();
    oversized.resize (oversized.size() + 5 * 1024 * 1024, ' ');
    ASSERT_TRUE (plugin.load (good));

    const std::vector<std::vector<char>> damaged {
        std::vector<char> (good.begin(), good.begin() + (long) good.size() / 2),
        std::vector<char> (good.begin(), good.begin() + 9),
        garbage,
        std::vector<char> (3, 'x'),
        oversized,
    };

    for (const auto& bytes : damaged)
    {
        plugin.load (bytes);
        EXPECT_EQ (plugin.save(), good);
    }

    EXPECT_FALSE (plugin.load ({}));

    // A stream without end is given up on before it fills the memory.
    std::uint64_t given = 0;
    clap_istream_t endless { &given, [] (const clap_istream_t* s, void* data, std::uint64_t size) -> std::int64_t {
        std::memset (data, 'x', size);
        *static_cast<std::uint64_t*> (s->ctx) += size;
        return (std::int64_t) size;
    } };
    EXPECT_FALSE (plugin.ext<clap_plugin_state_t> (CLAP_EXT_STATE)->load (plugin.plugin, &endless));
    EXPECT_LT (given, 16u * 1024 * 1024);
    EXPECT_FALSE (plugin.load (good, 64, 2));   // the stream fails on its third read
    EXPECT_EQ (plugin.save(), good);

    // A stream that takes nothing makes the save fail rather than hang.
    clap_ostream_t full { nullptr, [] (const clap_ostream_t*, const void*, std::uint64_t) -> std::int64_t { return 0; } };
    EXPECT_FALSE (plugin.ext<clap_plugin_state_t> (CLAP_EXT_STATE)->save (plugin.plugin, &full));
}

TEST_F (ClapModule, BytesThatAreNoStateAreRefusedAndChangeNothing)
{
    Plugin plugin (module, host);
    ASSERT_TRUE (plugin.initialised);
    const auto size = plugin.idOf ("SIZE");

    // The bytes are made from a real state that differs from the plug-in's.
    plugin.set (size, 0.9);
    plugin.set (plugin.idOf ("GRID"), 3.0);
    const auto theirs = plugin.save();
    plugin.set (size, 0.3);
    plugin.set (plugin.idOf ("GRID"), 1.0);
    const auto ours = plugin.save();
    const auto sizeBefore = plugin.value (size);
    const int rescans = host.valueRescans;

    for (const auto& [what, block] : testkit::blocksThatAreNoState (juce::MemoryBlock (theirs.data(), theirs.size())))
    {
        const auto* bytes = static_cast<const char*> (block.getData());
        EXPECT_FALSE (plugin.load (std::vector<char> (bytes, bytes + block.getSize()), 100)) << what;
        EXPECT_EQ (plugin.save(), ours) << what;
        EXPECT_EQ (plugin.value (size), sizeBefore) << what;
    }

    // Every byte given, then the stream fails where it would have ended.
    EXPECT_FALSE (plugin.load (theirs, 100, (int) (theirs.size() + 99) / 100));
    EXPECT_EQ (plugin.save(), ours);
    EXPECT_EQ (host.valueRescans.load(), rescans);

    // The real one loads, and its values are there for the host to read.
    EXPECT_TRUE (plugin.load (theirs));
    EXPECT_EQ (plugin.save(), theirs);
    EXPECT_NEAR (plugin.value (size), 0.9, 1e-6);
}

//==============================================================================
TEST_F (ClapModule, ARootOfAnotherTypeLoadsAllButTheParameters)
{
    Plugin plugin (module, host);
    ASSERT_TRUE (plugin.initialised);
    const auto size = plugin.idOf ("SIZE");
    plugin.set (size, 0.3);
    const auto sizeBefore = plugin.value (size);

    // Another state under another root: other knobs, other MIDI settings.
    OrvoVelunorProcessor other;
    testkit::setPlain (*other.params[orvo::velunor::pid::size], 900.0f);
    other.midiChannel = 9;
    juce::MemoryBlock theirs;
    other.getStateInformation (theirs);
    const auto foreign = testkit::stateUnderAnotherRoot (theirs);
    const auto* bytes = static_cast<const char*> (foreign.getData());

    EXPECT_TRUE (plugin.load (std::vector<char> (bytes, bytes + foreign.getSize()), 100));
    EXPECT_EQ (plugin.value (size), sizeBefore);

    const auto saved = plugin.save();
    OrvoVelunorProcessor reader;
    ASSERT_TRUE (reader.restoreState (saved.data(), (int) saved.size()));
    EXPECT_EQ (reader.midiChannel.load(), 9);
    EXPECT_NEAR (reader.params[orvo::velunor::pid::size]->getValue(), (float) sizeBefore, 1e-6f);
}

TEST_F (ClapModule, AHostsOwnLoadIsNoChangeToIt)
{
    // A song's saved state: every knob turned away from its default.
    std::vector<char> song;
    std::vector<std::pair<clap_id, double>> expected;
    {
        Host other;
        Plugin saver (module, other);
        ASSERT_TRUE (saver.initialised);
        for (std::uint32_t i = 0; i < saver.paramCount(); ++i)
            if (const auto info = saver.info (i); (info.flags & CLAP_PARAM_IS_STEPPED) == 0)
                saver.set (info.id, info.default_value < 0.5 ? 0.8 : 0.2);

        for (std::uint32_t i = 0; i < saver.paramCount(); ++i)
            expected.emplace_back (saver.info (i).id, saver.value (saver.info (i).id));
        song = saver.save();
    }

    // The host opens the song: the plug-in plays, then gets the state. A host that runs
    // no main-thread callbacks hears nothing of it, at once or later: no rescan of values,
    // no dirty state, no flush asked for, no value sent back.
    host.runsCallbacks = false;
    Plugin plugin (module, host);
    ASSERT_TRUE (plugin.initialised);
    ASSERT_TRUE (plugin.activate (rate, blockFrames));
    StereoBlock block (blockFrames);
    OutputList before;
    plugin.process (block, EventList(), before);
    plugin.pump (100);

    const int flushes = host.flushRequests;
    ASSERT_TRUE (plugin.load (song));
    OutputList out;
    for (int b = 0; b < 20; ++b)
        plugin.process (block, EventList(), out);
    plugin.pump (300);
    plugin.process (block, EventList(), out);

    EXPECT_EQ (host.valueRescans.load(), 0);
    EXPECT_EQ (host.dirty.load(), 0);
    EXPECT_EQ (host.flushRequests.load(), flushes);
    EXPECT_TRUE (out.events.empty()) << out.events.size() << " events after the load";
    for (const auto& [id, value] : expected)
        EXPECT_EQ (plugin.value (id), value) << plugin.textOf (id, value);

    // A host that runs them is offered one rescan of the values the state changed, which
    // read what the saving instance read, and still nothing is dirty.
    host.runsCallbacks = true;
    EXPECT_TRUE (plugin.pumpUntil ([&] { return host.valueRescans > 0; }));
    plugin.pump (100);
    EXPECT_EQ (host.valueRescans.load(), 1);
    EXPECT_EQ (host.dirty.load(), 0);
    for (const auto& [id, value] : expected)
        EXPECT_EQ (plugin.value (id), value) << plugin.textOf (id, value);

    // What changes after the load is a change: a program chosen by MIDI.
    EventList program;
    program.midi (0, 0xC0, 5);
    plugin.process (block, program, out);
    EXPECT_TRUE (plugin.pumpUntil ([&] { return host.dirty > 0; }));
    EXPECT_FALSE (host.seenOffMainThread);
}

TEST_F (ClapModule, WhatAHostReadsComesBackBitForBitAfterASaveAndLoad)
{
    // A host reads every value, saves, and reads them again from a fresh instance that
    // loaded the save: the defaults, a grid of positions over every parameter's travel,
    // and random values. Each reads exactly as before, and the loaded instance saves the
    // same bytes again. The pad's axes stay where they are: the pad moves its targets on
    // from them.
    std::mt19937 random (59);
    std::uniform_real_distribution<double> share (0.0, 1.0);

    constexpr int grid = 8, randomRounds = 4;
    for (int round = -1; round <= grid + randomRounds; ++round)
    {
        SCOPED_TRACE (round < 0 ? juce::String ("defaults") : round <= grid ? "position " + juce::String (round) + "/" + juce::String (grid)
                                                                             : juce::String ("random values"));
        Host saving;
        Plugin saver (module, saving);
        ASSERT_TRUE (saver.initialised);

        if (round >= 0)
        {
            EventList values;
            for (std::uint32_t i = 0; i < (std::uint32_t) numParams; ++i)
            {
                const auto pi = saver.info (i);
                const auto at = round <= grid ? (double) round / grid : share (random);
                const auto v = pi.min_value + at * (pi.max_value - pi.min_value);
                values.param (0, pi.id, (pi.flags & CLAP_PARAM_IS_STEPPED) != 0 ? std::round (v) : v);
            }
            OutputList out;
            saver.ext<clap_plugin_params_t> (CLAP_EXT_PARAMS)->flush (saver.plugin, values.get(), out.get());
        }

        std::vector<double> read;
        for (std::uint32_t i = 0; i < saver.paramCount(); ++i)
            read.push_back (saver.value (saver.info (i).id));
        const auto saved = saver.save();

        Host loading;
        Plugin loader (module, loading);
        ASSERT_TRUE (loader.initialised);
        ASSERT_TRUE (loader.load (saved));
        for (std::uint32_t i = 0; i < loader.paramCount(); ++i)
        {
            const auto pi = loader.info (i);
            EXPECT_EQ (loader.value (pi.id), read[i]) << pi.name << ": " << loader.textOf (pi.id, read[i]);
        }
        EXPECT_EQ (loader.save(), saved);
    }
}

TEST_F (ClapModule, APlainValueAHostSetsReadsBackAsSetAndShowsItsText)
{
    // A host turns a typed number into a value (text_to_value) and sets it: it reads back
    // the very value it set, before and after a save and load, and the text for it is the
    // one the number has, at the edges of the rules that write it too.
    struct Case { const char* name; const char* typed; const char* shown; };
    const Case cases[] {
        { "TONE", "1000", "1.00 kHz" },   { "TONE", "10000", "10.0 kHz" },   { "TONE", "999.6", "1000 Hz" },
        { "TONE", "9999", "10.00 kHz" },  { "DECAY", "10", "10.0 s" },       { "DECAY", "9.999", "10.00 s" },
        { "PITCH", "11.9", "+11.9 st" },  { "PITCH", "11.97", "+12 st" },    { "PITCH", "0.02", "+0 st" },
        { "FINE", "0.3", "+0 ct" },       { "THREAD", "2.9", "2.9" },        { "THREAD", "2.99", "3" },
        { "DENSITY", "10", "10 / s" },    { "DENSITY", "9.96", "10.0 / s" }, { "SIZE", "140", "140 ms" },
        { "TEMPO", "120", "120.0 BPM" },  { "VOLUME", "-6", "-6.0 dB" },     { "ATTACK", "30", "30 ms" },
    };

    Plugin plugin (module, host);
    ASSERT_TRUE (plugin.initialised);
    const auto& params = *plugin.ext<clap_plugin_params_t> (CLAP_EXT_PARAMS);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.name) + " " + c.typed);
        const auto id = plugin.idOf (c.name);
        double value = -1.0;
        ASSERT_TRUE (params.text_to_value (plugin.plugin, id, c.typed, &value));
        plugin.set (id, value);
        EXPECT_EQ (plugin.value (id), value);
        EXPECT_EQ (plugin.textOf (id, plugin.value (id)), c.shown);

        Host other;
        Plugin loaded (module, other);
        ASSERT_TRUE (loaded.load (plugin.save()));
        EXPECT_EQ (loaded.value (id), value);
        EXPECT_EQ (loaded.textOf (id, loaded.value (id)), c.shown);
    }
}

TEST_F (ClapModule, NotesAndMidiMakeFiniteSound)
{
    Plugin plugin (module, host);
    ASSERT_TRUE (plugin.initialised);
    ASSERT_TRUE (plugin.activate (rate, blockFrames));

    // Silence in, nothing played: no drops.
    EXPECT_LT (playFor (plugin, 20, {}), 1.0e-6f);

    EventList notes;
    notes.note (CLAP_EVENT_NOTE_ON, 100, 60);
    const auto clapPeak = playFor (plugin, 90, notes);
    EXPECT_GT (clapPeak, 1.0e-3f);
    EXPECT_LE (clapPeak, 1.0f);

    EventList midi;
    midi.midi (10, 0x90, 64, 100);
    const auto midiPeak = playFor (plugin, 90, midi);
    EXPECT_GT (midiPeak, 1.0e-3f);
    EXPECT_LE (midiPeak, 1.0f);
}

TEST_F (ClapModule, ActivatesOnlyAtRatesItCanRun)
{
    // Rates no line can be sized for (or none at all) are refused, and the instance stays
    // as it was: inactive, and ready for a rate it takes.
    Plugin refusing (module, host);
    ASSERT_TRUE (refusing.initialised);
    for (const double refused : { 1.0e9, 1.0e-300, 2.0e8, 1.0e12, 999.0, 768001.0, 0.0, -48000.0,
                                  std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() })
    {
        EXPECT_FALSE (refusing.activate (refused, blockFrames)) << refused;
        EXPECT_FALSE (refusing.active);
    }

    // Both ends of the range and odd rates within it play a note: about a second of it.
    for (const double taken : { 1000.0, 1234.5678, 44100.0, 768000.0 })
    {
        Plugin plugin (module, host);
        ASSERT_TRUE (plugin.activate (taken, blockFrames)) << taken;

        EventList notes;
        notes.note (CLAP_EVENT_NOTE_ON, 0, 60);
        const auto peak = playFor (plugin, (int) (taken / blockFrames) + 1, notes);
        EXPECT_GT (peak, 1.0e-3f) << taken;
        EXPECT_LE (peak, 1.0f) << taken;
    }

    EXPECT_TRUE (refusing.activate (rate, blockFrames));
}

TEST_F (ClapModule, ParameterEventsMoveTheirParameters)
{
    Plugin plugin (module, host);
    ASSERT_TRUE (plugin.initialised);
    ASSERT_TRUE (plugin.activate (rate, blockFrames));

    const auto size = plugin.idOf ("SIZE");
    const auto grid = plugin.idOf ("GRID");

    StereoBlock block (blockFrames);
    EventList events;
    events.param (0, size, 0.25).param (300, grid, 5.0).param (301, size, 0.75)
          .param (302, 999u, 0.5).param (303, grid, NAN);
    OutputList out;
    ASSERT_EQ (plugin.process (block, events, out), CLAP_PROCESS_CONTINUE);

    EXPECT_NEAR (plugin.value (size), 0.75, 1e-6);
    EXPECT_EQ (plugin.value (grid), 5.0);
    EXPECT_TRUE (out.events.empty()) << "the host's own changes come back";

    // A host's zero-frame call still moves them.
    StereoBlock empty (0);
    EventList later;
    later.param (0, grid, 2.9);
    plugin.process (empty, later, out);
    EXPECT_EQ (plugin.value (grid), 2.0);
}

TEST_F (ClapModule, TransportStartsAndStopsTheDrops)
{
    // With KEYS off, sound files stream freely, but only while a plug-in's host plays:
    // the wrapper is no standalone application, and the host's transport reaches the engine.
    Plugin plugin (module, host);
    ASSERT_TRUE (plugin.initialised);
    ASSERT_TRUE (plugin.activate (rate, blockFrames));

    EventList keysOff;
    keysOff.param (0, plugin.idOf ("KEYS"), 0.0);

    const auto stopped = playingAt (0.0, 120.0, false);
    EXPECT_LT (playFor (plugin, 40, keysOff, &stopped), 1.0e-6f);
    EXPECT_LT (playFor (plugin, 40, {}), 1.0e-6f);

    const auto playing = playingAt (8.0, 120.0);
    EXPECT_GT (playFor (plugin, 60, {}, &playing), 1.0e-3f);
}

TEST_F (ClapModule, LearnedControllerIsReportedToTheHost)
{
    {
        // A link from channel 1, controller 21 to SIZE, kept where every instance reads it.
        OrvoVelunorProcessor processor;
        juce::ValueTree map ("MIDI_MAP");
        map.appendChild (juce::ValueTree ("LINK", { { "channel", 1 }, { "cc", 21 }, { "param", "size" } }), nullptr);
        processor.midiMap->fromValueTree (map, true);
    }

    Plugin plugin (module, host);
    ASSERT_TRUE (plugin.initialised);
    ASSERT_TRUE (plugin.activate (rate, blockFrames));
    const auto size = plugin.idOf ("SIZE");

    StereoBlock block (blockFrames);
    EventList events;
    events.midi (40, 0xB0, 21, 127);
    OutputList out;
    ASSERT_EQ (plugin.process (block, events, out), CLAP_PROCESS_CONTINUE);

    EXPECT_NEAR (plugin.value (size), 1.0, 1e-6);
    ASSERT_EQ (out.events.size(), 1u);
    EXPECT_EQ (out.events[0].header.type, CLAP_EVENT_PARAM_VALUE);
    EXPECT_EQ (out.events[0].param.param_id, size);
    EXPECT_NEAR (out.events[0].param.value, 1.0, 1e-6);

    // The processor's listeners hear of the move later, on the main thread: the host,
    // told already, is neither asked for a flush nor told again.
    plugin.pump (300);
    EXPECT_EQ (host.flushRequests.load(), 0);
    OutputList later;
    plugin.process (block, EventList(), later);
    EXPECT_TRUE (later.events.empty());
}

TEST_F (ClapModule, ASaveRightAfterTheHostsChangesHoldsThem)
{
    // A host sets values (a flush while inactive, events in a process call, a learned
    // controller) and saves at once, on its own thread or another, offering timers of its
    // own or not: an instance loading that save has every value. The pad's axes are left
    // alone: the pad moves its targets on from them.
    {
        OrvoVelunorProcessor processor;
        juce::ValueTree map ("MIDI_MAP");
        map.appendChild (juce::ValueTree ("LINK", { { "channel", 1 }, { "cc", 22 }, { "param", "size" } }), nullptr);
        processor.midiMap->fromValueTree (map, true);
    }

    struct Case { bool hostTimers; bool otherThread; };
    for (const auto c : { Case { true, false }, Case { true, true }, Case { false, false }, Case { false, true } })
    {
        SCOPED_TRACE (juce::String (c.hostTimers ? "host timers, " : "no host timers, ") + (c.otherThread ? "another thread" : "the host's thread"));
        Host offering ({ c.hostTimers, c.hostTimers, true });
        Plugin plugin (module, offering);
        ASSERT_TRUE (plugin.initialised);

        // Every parameter away from its default in a flush, a third of them once more in a
        // process call, with the controller.
        EventList flushed, played;
        for (std::uint32_t i = 0; i < (std::uint32_t) numParams; ++i)
        {
            const auto pi = plugin.info (i);
            const auto at = [&] (double share) {
                const auto v = pi.min_value + share * (pi.max_value - pi.min_value);
                return (pi.flags & CLAP_PARAM_IS_STEPPED) != 0 ? std::round (v) : v;
            };
            const bool low = pi.default_value < 0.5 * (pi.min_value + pi.max_value);
            flushed.param (0, pi.id, at (low ? 0.8 : 0.2));
            if (i % 3 == 0)
                played.param (i, pi.id, at (low ? 0.7 : 0.3));
        }
        played.midi (300, 0xB0, 22, 100);

        OutputList out;
        plugin.ext<clap_plugin_params_t> (CLAP_EXT_PARAMS)->flush (plugin.plugin, flushed.get(), out.get());
        ASSERT_TRUE (plugin.activate (rate, blockFrames));
        StereoBlock block (blockFrames);
        plugin.process (block, played, out);

        std::vector<double> wanted;
        for (std::uint32_t i = 0; i < (std::uint32_t) numParams; ++i)
            wanted.push_back (plugin.value (plugin.info (i).id));
        EXPECT_NEAR (wanted[(size_t) orvo::velunor::pid::size], 100.0 / 127.0, 1.0e-6) << "the controller moved SIZE";

        std::vector<char> saved;
        if (c.otherThread)
        {
            // A host with timers is the message thread, and runs its loop meanwhile.
            std::atomic<bool> done { false };
            std::thread saver ([&] { saved = plugin.save(); done = true; });
            if (c.hostTimers)
            {
                EXPECT_TRUE (plugin.pumpUntil ([&] { return done.load(); }, 120000));
            }
            saver.join();
        }
        else
        {
            saved = plugin.save();
        }

        Plugin fresh (module, offering);
        ASSERT_TRUE (fresh.initialised);
        ASSERT_TRUE (fresh.load (saved));
        for (std::uint32_t i = 0; i < (std::uint32_t) numParams; ++i)
            EXPECT_NEAR (fresh.value (fresh.info (i).id), wanted[i], 1.0e-6) << plugin.info (i).name;
    }
}

TEST_F (ClapModule, PresetChosenInsideReachesTheHostAsGestures)
{
    // A program change becomes a preset on the processor's timer, which runs from the
    // host's timer. Its values are set inside change gestures, as the editor sets them;
    // they reach the host through the flush it is asked for, and the host learns that
    // the state changed.
    Plugin plugin (module, host);
    ASSERT_TRUE (plugin.initialised);
    ASSERT_TRUE (plugin.activate (rate, blockFrames));

    StereoBlock block (blockFrames);
    EventList events;
    events.midi (0, 0xC0, 5);
    OutputList out;
    plugin.process (block, events, out);
    plugin.deactivate();

    OutputList flushed;
    EXPECT_TRUE (plugin.pumpUntil ([&] { return host.dirty > 0; }, 60000, &flushed));
    const auto& e = flushed.events;
    ASSERT_FALSE (e.empty());
    ASSERT_EQ (e.size() % 3, 0u);
    for (size_t i = 0; i < e.size(); i += 3)
    {
        EXPECT_EQ (e[i].header.type, CLAP_EVENT_PARAM_GESTURE_BEGIN);
        EXPECT_EQ (e[i + 1].header.type, CLAP_EVENT_PARAM_VALUE);
        EXPECT_EQ (e[i + 2].header.type, CLAP_EVENT_PARAM_GESTURE_END);
        EXPECT_EQ (e[i + 1].param.param_id, e[i].gesture.param_id);
        EXPECT_EQ (e[i + 2].gesture.param_id, e[i].gesture.param_id);
        EXPECT_NEAR (e[i + 1].param.value, plugin.value (e[i].gesture.param_id), 1e-6);
    }
    EXPECT_FALSE (host.seenOffMainThread);
}

TEST_F (ClapModule, TrackInfoIsReadAtStartAndOnChange)
{
    Plugin plugin (module, host);
    ASSERT_TRUE (plugin.initialised);
    EXPECT_EQ (host.trackInfoReads.load(), 1);

    std::strncpy (host.track.name, "ANOTHER", sizeof (host.track.name) - 1);
    plugin.ext<clap_plugin_track_info_t> (CLAP_EXT_TRACK_INFO)->changed (plugin.plugin);
    EXPECT_EQ (host.trackInfoReads.load(), 2);
}

//==============================================================================
TEST_F (ClapModule, WindowEmbedsInTheHostsX11WindowAndGoesCleanly)
{
    Plugin plugin (module, host);
    ASSERT_TRUE (plugin.initialised);
    ASSERT_EQ (host.timers.size(), 1u);   // the framework runs from the host's timer from the start
    EXPECT_TRUE (host.fds.empty());

    const testkit::x11::HostWindow hostWindow;
    auto* display = hostWindow.display;
    ASSERT_NE (display, nullptr) << "the tests run under Xvfb";
    const auto parent = hostWindow.window;

    auto children = [&] {
        ::XSync (display, False);
        Window root = 0, up = 0, *list = nullptr;
        unsigned int count = 0;
        ::XQueryTree (display, parent, &root, &up, &list, &count);
        std::vector<Window> result (list, list + count);
        if (list != nullptr)
            ::XFree (list);
        return result;
    };

    const auto& gui = *plugin.ext<clap_plugin_gui_t> (CLAP_EXT_GUI);
    const auto* p = plugin.plugin;
    EXPECT_TRUE (gui.is_api_supported (p, CLAP_WINDOW_API_X11, false));
    EXPECT_FALSE (gui.is_api_supported (p, CLAP_WINDOW_API_X11, true));
    EXPECT_FALSE (gui.create (p, CLAP_WINDOW_API_WAYLAND, false));

    ASSERT_TRUE (gui.create (p, CLAP_WINDOW_API_X11, false));
    EXPECT_FALSE (host.fds.empty()) << "the framework's descriptors go to the host while a window exists";

    std::uint32_t width = 0, height = 0;
    ASSERT_TRUE (gui.get_size (p, &width, &height));
    EXPECT_GT (width, 0u);
    EXPECT_GT (height, 0u);

    // The host's scale goes to the editor, and sizes follow it.
    ASSERT_TRUE (gui.set_scale (p, 2.0));
    std::uint32_t scaledW = 0, scaledH = 0;
    gui.get_size (p, &scaledW, &scaledH);
    EXPECT_NEAR (scaledW, 2.0 * width, 2.0);
    EXPECT_NEAR (scaledH, 2.0 * height, 2.0);
    ASSERT_TRUE (gui.set_scale (p, 1.0));
    EXPECT_FALSE (gui.set_scale (p, 0.0));

    const bool resizable = gui.can_resize (p);
    clap_gui_resize_hints_t hints {};
    EXPECT_EQ (gui.get_resize_hints (p, &hints), resizable);

    clap_window_t window {};
    window.api = CLAP_WINDOW_API_X11;
    window.x11 = parent;
    ASSERT_TRUE (gui.set_parent (p, &window));
    ASSERT_TRUE (gui.show (p));
    ASSERT_TRUE (plugin.pumpUntil ([&] { return children().size() == 1; }));
    const auto embedded = children();

    if (resizable)
    {
        // A size the editor allows is taken, and the embedded window follows it.
        std::uint32_t w = width + 40, h = height + 30;
        ASSERT_TRUE (gui.adjust_size (p, &w, &h));
        ASSERT_TRUE (gui.set_size (p, w, h));

        XWindowAttributes attributes {};
        EXPECT_TRUE (plugin.pumpUntil ([&] {
            ::XGetWindowAttributes (display, embedded[0], &attributes);
            return (std::uint32_t) attributes.width == w && (std::uint32_t) attributes.height == h;
        })) << attributes.width << " x " << attributes.height << " for " << w << " x " << h;
    }

    EXPECT_TRUE (gui.hide (p));
    gui.destroy (p);
    EXPECT_TRUE (plugin.pumpUntil ([&] { return children().empty(); }));
    EXPECT_TRUE (host.fds.empty());
    EXPECT_FALSE (host.seenOffMainThread);
}

TEST_F (ClapModule, WindowTakesOnlyScalesAndSizesAScreenCanHave)
{
    Plugin plugin (module, host);
    ASSERT_TRUE (plugin.initialised);
    const testkit::x11::HostWindow hostWindow;
    auto* display = hostWindow.display;
    ASSERT_NE (display, nullptr) << "the tests run under Xvfb";
    const auto embedded = [&] { return testkit::x11::windowsBelow (display, hostWindow.window).size(); };

    const auto& gui = *plugin.ext<clap_plugin_gui_t> (CLAP_EXT_GUI);
    const auto* p = plugin.plugin;
    ASSERT_TRUE (gui.create (p, CLAP_WINDOW_API_X11, false));
    ASSERT_TRUE (gui.can_resize (p));
    clap_window_t window {};
    window.api = CLAP_WINDOW_API_X11;
    window.x11 = hostWindow.window;
    ASSERT_TRUE (gui.set_parent (p, &window));
    ASSERT_TRUE (gui.show (p));
    ASSERT_TRUE (plugin.pumpUntil ([&] { return embedded() > 0; }));

    using Size = std::pair<std::uint32_t, std::uint32_t>;
    const auto sizeNow = [&] { Size s; gui.get_size (p, &s.first, &s.second); return s; };
    const auto first = sizeNow();
    ASSERT_EQ (first, Size (1000, 864));

    // A scale no screen has is refused, and the window stays as it was, painted as it was.
    for (const double scale : { 40.0, 1.0e6, 1.0e30, 1.0e-30, 4.01, 0.49, 0.0, -1.0,
                                std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() })
    {
        EXPECT_FALSE (gui.set_scale (p, scale)) << scale;
        plugin.pump (20);
        EXPECT_EQ (sizeNow(), first) << scale;
    }

    // What a screen may have, from a half to four times, is taken.
    for (const double scale : { 0.5, 4.0, 1.0 })
    {
        EXPECT_TRUE (gui.set_scale (p, scale)) << scale;
        plugin.pump (20);
        EXPECT_EQ (sizeNow(), Size (juce::roundToInt (1000 * scale), juce::roundToInt (864 * scale))) << scale;
    }

    // A size outside the editor's limits (700 x 604 to 1750 x 1512, times the host's
    // scale) is refused, the window unchanged; adjust_size gives the nearest one within
    // them, which set_size then takes.
    struct SizeCase { double scale; std::uint32_t width, height; Size adjusted; };
    const SizeCase outside[] {
        { 1.0, 1, 1, { 700, 605 } },
        { 1.0, 0, 0, { 700, 605 } },
        { 1.0, 1000, 1, { 700, 605 } },
        { 1.0, 1, 864, { 700, 605 } },
        { 1.0, 690, 596, { 700, 605 } },
        { 1.0, 1760, 1520, { 1750, 1512 } },
        { 1.0, 100000, 86400, { 1750, 1512 } },
        { 1.0, 0xFFFFFFFFu, 0xFFFFFFFFu, { 1750, 1512 } },
        { 2.0, 1000, 864, { 1400, 1210 } },
        { 2.0, 0xFFFFFFFFu, 0xFFFFFFFFu, { 3500, 3024 } },
    };
    for (const auto& c : outside)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height) + " at " + juce::String (c.scale));
        ASSERT_TRUE (gui.set_scale (p, c.scale));
        const auto before = sizeNow();

        EXPECT_FALSE (gui.set_size (p, c.width, c.height));
        plugin.pump (20);
        EXPECT_EQ (sizeNow(), before);

        auto w = c.width, h = c.height;
        ASSERT_TRUE (gui.adjust_size (p, &w, &h));
        EXPECT_EQ (Size (w, h), c.adjusted);
        if (juce::exactlyEqual (c.scale, 1.0))
        {
            EXPECT_TRUE (gui.set_size (p, w, h));
            EXPECT_EQ (sizeNow(), c.adjusted);
        }
    }

    ASSERT_TRUE (gui.set_scale (p, 1.0));
    EXPECT_TRUE (gui.set_size (p, 1300, 1123));
    EXPECT_EQ (sizeNow(), Size (1300, 1123));

    EXPECT_TRUE (gui.hide (p));
    gui.destroy (p);
    EXPECT_TRUE (plugin.pumpUntil ([&] { return embedded() == 0; }));
}

TEST_F (ClapModule, OpeningTheFirstWindowNeverHoldsUpTheAudioThread)
{
    // The first window sets up the framework's desktop, which reads the theme and scale
    // through child processes when no XSETTINGS manager answers (as under Xvfb). While
    // it opens, a host's audio thread goes on playing: none of its calls waits for
    // anything, nor takes a page fault (a forked child makes every page written next
    // fault, dozens in one call and an xrun in a real host).
    Plugin plugin (module, host);
    ASSERT_TRUE (plugin.initialised);
    ASSERT_TRUE (plugin.activate (rate, blockFrames));
    const testkit::x11::HostWindow hostWindow;
    ASSERT_NE (hostWindow.display, nullptr) << "the tests run under Xvfb";

    struct Counts
    {
        long waits = 0, faults = 0, calls = 0, machineCalls = 0;
    };
    std::atomic<bool> warm { false }, opening { false }, done { false };
    Counts counts;
    std::thread audio ([&] {
        StereoBlock block (blockFrames);
        EventList none;
        OutputList out;
        auto play = [&] {
            plugin.process (block, none, out);
            out.events.clear();
        };

        // Every path and page of a call is met once before anything is counted.
        for (int b = 0; b < 400; ++b)
            play();
        warm = true;

        while (! done)
        {
            rusage before {}, after {};
            const bool counted = opening;
            ::getrusage (RUSAGE_THREAD, &before);
            play();
            ::getrusage (RUSAGE_THREAD, &after);
            if (counted && opening)
            {
                // A major fault reads a page back from storage: the machine, short of
                // memory, took it away, and the call waited for it. A forked child's
                // copies, which this looks for, are minor faults of pages the thread
                // wrote before (it met all of them while warming up); a call the machine
                // held up tells nothing of the product and is left out.
                if (after.ru_majflt != before.ru_majflt)
                {
                    ++counts.machineCalls;
                    continue;
                }
                counts.waits += after.ru_nvcsw - before.ru_nvcsw;
                counts.faults += after.ru_minflt - before.ru_minflt;
                ++counts.calls;
            }
        }
    });

    while (! warm)
        std::this_thread::yield();

    const auto& gui = *plugin.ext<clap_plugin_gui_t> (CLAP_EXT_GUI);
    const auto* p = plugin.plugin;
    clap_window_t window {};
    window.api = CLAP_WINDOW_API_X11;
    window.x11 = hostWindow.window;

    opening = true;
    const bool created = gui.create (p, CLAP_WINDOW_API_X11, false) && gui.set_parent (p, &window) && gui.show (p);
    if (created)
        plugin.pumpUntil ([&] { return testkit::x11::windowsBelow (hostWindow.display, hostWindow.window).size() > 0; });
    plugin.pump (300);   // its first paints
    opening = false;
    done = true;
    audio.join();
    gui.destroy (p);

    ASSERT_TRUE (created);
    if (counts.calls == 0)
        GTEST_SKIP() << "the audio thread made no call while the window opened that the machine did not hold up ("
                     << counts.machineCalls << " calls read pages back from storage)";
    EXPECT_EQ (counts.waits, 0) << "in " << counts.calls << " calls (and " << counts.machineCalls << " left out)";
    EXPECT_LT (counts.faults, 16) << "in " << counts.calls << " calls (and " << counts.machineCalls << " left out)";
}

TEST_F (ClapModule, OpenWindowsShareTheFrameworksDescriptors)
{
    // The descriptors are the framework's, one set for every instance: they go to the
    // first instance with a window, and move on when that window closes.
    Host second;
    Plugin first (module, host);
    Plugin other (module, second);
    ASSERT_TRUE (first.initialised && other.initialised);

    const auto& gui = *first.ext<clap_plugin_gui_t> (CLAP_EXT_GUI);
    ASSERT_TRUE (gui.create (first.plugin, CLAP_WINDOW_API_X11, false));
    ASSERT_TRUE (gui.create (other.plugin, CLAP_WINDOW_API_X11, false));
    EXPECT_FALSE (gui.create (other.plugin, CLAP_WINDOW_API_X11, false)) << "one window per instance";

    const auto descriptors = host.fds;
    EXPECT_FALSE (descriptors.empty());
    EXPECT_TRUE (second.fds.empty());

    gui.destroy (first.plugin);
    EXPECT_TRUE (host.fds.empty());
    EXPECT_EQ (second.fds, descriptors);

    gui.destroy (other.plugin);
    EXPECT_TRUE (second.fds.empty());
}

TEST_F (ClapModule, UndoAndRedoOfAPresetTellTheHostOfTheStateWithItsProgram)
{
    // The module reports no program of its own: what changes with the label is its
    // state, and the host hears of that when UNDO or REDO takes a preset back or brings
    // it again, as when the preset came.
    Plugin plugin (module, host);
    ASSERT_TRUE (plugin.initialised);
    ASSERT_TRUE (plugin.activate (rate, blockFrames));

    auto savedProgram = [&plugin] {
        const auto bytes = plugin.save();
        const auto xml = juce::parseXML (juce::String::fromUTF8 (bytes.data() + 8, (int) bytes.size() - 9));
        return xml != nullptr ? xml->getIntAttribute ("factory", -1) : -1;
    };

    const testkit::x11::HostWindow hostWindow;
    auto* display = hostWindow.display;
    ASSERT_NE (display, nullptr) << "the tests run under Xvfb";
    const auto parent = hostWindow.window;

    const auto& gui = *plugin.ext<clap_plugin_gui_t> (CLAP_EXT_GUI);
    clap_window_t window {};
    window.api = CLAP_WINDOW_API_X11;
    window.x11 = parent;
    ASSERT_TRUE (gui.create (plugin.plugin, CLAP_WINDOW_API_X11, false));
    ASSERT_TRUE (gui.set_parent (plugin.plugin, &window));
    ASSERT_TRUE (gui.show (plugin.plugin));
    ASSERT_TRUE (plugin.pumpUntil ([&] { return ! testkit::x11::windowsBelow (display, parent).empty(); }));
    plugin.pump (300);

    StereoBlock block (blockFrames);
    EventList change;
    change.midi (0, 0xC0, 5);
    OutputList out;
    plugin.process (block, change, out);
    ASSERT_TRUE (plugin.pumpUntil ([&] { return host.dirty > 0; }));
    ASSERT_EQ (savedProgram(), 5);

    const auto atFive = plugin.save();
    struct Step { KeySym key; int program; };
    for (const auto& step : { Step { XK_z, 0 }, Step { XK_y, 5 }, Step { XK_z, 0 } })
    {
        host.dirty = 0;
        EXPECT_TRUE (testkit::x11::pressWithCtrlUntil (display, parent, step.key, [&plugin] (int ms) { plugin.pump (ms); },
                                                        [&] { return host.dirty > 0; })) << step.program;
        EXPECT_EQ (savedProgram(), step.program);
    }
    EXPECT_FALSE (host.seenOffMainThread);

    // A state the host loads itself is no news to it, whatever program it brings.
    host.dirty = 0;
    ASSERT_TRUE (plugin.load (atFive));
    EXPECT_EQ (savedProgram(), 5);
    plugin.pump (300);
    EXPECT_EQ (host.dirty.load(), 0);

    gui.destroy (plugin.plugin);
}

TEST_F (ClapModule, WithoutHostTimersItPlaysKeepsStateAndRunsItsOwnMessages)
{
    // A host with no timers and no descriptors: the framework keeps its own message
    // thread, and sound, state and presets chosen inside all still work.
    Host bare ({ false, false, false });
    Plugin plugin (module, bare);
    ASSERT_TRUE (plugin.initialised);
    EXPECT_FALSE (bare.log().empty());
    ASSERT_TRUE (plugin.activate (rate, blockFrames));

    EventList notes;
    notes.note (CLAP_EVENT_NOTE_ON, 0, 62).midi (0, 0xC0, 3);
    const auto peak = playFor (plugin, 60, notes);
    EXPECT_GT (peak, 1.0e-3f);
    EXPECT_LE (peak, 1.0f);

    // The preset comes on the plug-in's own thread, which asks for a flush.
    EXPECT_TRUE (testkit::eventually ([&] { return bare.flushRequests > 0; }));

    const auto saved = plugin.save();
    EXPECT_TRUE (plugin.load (saved));
    EXPECT_EQ (plugin.save(), saved);
}

// A machine so busy that it gives the plug-in's threads no time while the host closes
// it: the MAP's workers idle or in the middle of a scan, the framework's timer thread,
// and its message thread when the host offers no timers. Closing the last instance
// (which also shuts the framework down inside the module) waits for all of them,
// however long; a thread killed instead takes the host with it.
TEST_F (ClapModule, ClosingWaitsForThreadsTheMachineStarves)
{
    const testkit::TemporaryFolder sounds ("orvo-clap-map-");
    for (int n = 0; n < 1500; ++n)
        testkit::writeWav (sounds.file.getChildFile (juce::String::formatted ("s%05d.wav", n)), 8000.0, 1, 64,
                           [n] (int, int i) { return 0.5f * std::sin (0.01f * (float) ((n + 1) * i)); }, 16);

    struct Case { bool timers, scanning; };
    for (const auto c : { Case { true, false }, Case { true, true }, Case { false, false }, Case { false, true } })
    {
        SCOPED_TRACE (juce::String (c.timers ? "host timers, " : "no host timers, ") + (c.scanning ? "scanning" : "idle"));
        const auto remembered = orvo::velunor::mapFolderFile();
        remembered.getParentDirectory().createDirectory();
        ASSERT_TRUE (remembered.replaceWithText (c.scanning ? sounds.file.getFullPathName() : juce::String()));

        Host owner ({ c.timers, c.timers, true });
        const auto before = testkit::threadsOfThisProcess();
        auto plugin = std::make_unique<Plugin> (module, owner);
        ASSERT_TRUE (plugin->initialised);
        ASSERT_TRUE (plugin->activate (rate, blockFrames));

        const auto made = testkit::threadsMadeSince (before);
        ASSERT_GE (made.size(), 2u);   // the MAP's two workers at least
        EXPECT_TRUE (testkit::closeWaitsForStarved (made, std::chrono::milliseconds (2000), [&] { plugin.reset(); }));
    }
}
