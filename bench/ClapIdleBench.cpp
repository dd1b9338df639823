// The benchmark's idle CLAP section: what an instance that has nothing to play costs
// the audio thread of a host.
//
// The built module is opened with dlopen and driven as a host drives it: blocks of 512
// frames at 48 kHz, paced in real time, with a playing transport, a steady sample time,
// silent input and no events. After a call that answers CLAP_PROCESS_SLEEP the host
// makes no call until the instance asks for one (request_process), as hosts do. The
// host offers no timer support, so the framework runs its own message thread, whose
// work is not counted here. The figure is the CPU time the audio thread spends in the
// instance's process calls per second of audio, after a few seconds for the instance
// to fall silent (the pacing's own sleeps would cost more than an idle instance).
//
// A second part times the call that wakes an instance: it steps what ran on through the
// silence it slept, SPACE SIZE's glide among it, sample by sample until the glide stands
// still. Fresh instances get silent blocks until they answer CLAP_PROCESS_SLEEP (at once,
// or for SPACE SIZE 0 a second before its glide ends) and are called again after a gap
// of steady time; the figure is the wake call's CPU time, beside a silent block's.
//
// Runs with the engine scenarios, or alone as: OrvoVelunorBench <seconds> clap
#include <clap/entry.h>
#include <clap/ext/params.h>
#include <clap/plugin-factory.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <cstring>
#include <dlfcn.h>
#include <thread>
#include <vector>

namespace
{
    constexpr double rate = 48000.0;
    constexpr std::uint32_t blockFrames = 512;
    constexpr double settleSeconds = 3.0;

    std::atomic<bool> processWanted { false };

    double threadSeconds()
    {
        timespec t {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
        return (double) t.tv_sec + (double) t.tv_nsec * 1.0e-9;
    }

    struct Events
    {
        static std::uint32_t size (const clap_input_events_t*) { return 0; }
        static const clap_event_header_t* get (const clap_input_events_t*, std::uint32_t) { return nullptr; }
        static bool push (const clap_output_events_t*, const clap_event_header_t*) { return true; }
    };

    /** A host's silent stereo call of `blockFrames` frames, no events in, a sink out. */
    struct SilentCall
    {
        std::vector<float> inL, inR, outL, outR;
        float* in[2] {};
        float* out[2] {};
        clap_audio_buffer_t input {}, output {};
        const clap_input_events_t noEvents { nullptr, &Events::size, &Events::get };
        const clap_output_events_t sink { nullptr, &Events::push };
        clap_process_t call {};

        SilentCall() : inL (blockFrames), inR (blockFrames), outL (blockFrames), outR (blockFrames)
        {
            in[0] = inL.data();
            in[1] = inR.data();
            out[0] = outL.data();
            out[1] = outR.data();
            input.data32 = in;
            input.channel_count = 2;
            output.data32 = out;
            output.channel_count = 2;

            call.frames_count = blockFrames;
            call.audio_inputs = &input;
            call.audio_outputs = &output;
            call.audio_inputs_count = 1;
            call.audio_outputs_count = 1;
            call.in_events = &noEvents;
            call.out_events = &sink;
        }

        SilentCall (const SilentCall&) = delete;
        SilentCall& operator= (const SilentCall&) = delete;
    };

    /** One parameter value, for a flush. */
    struct OneValue
    {
        clap_event_param_value_t event {};

        static std::uint32_t size (const clap_input_events_t*) { return 1; }
        static const clap_event_header_t* get (const clap_input_events_t* list, std::uint32_t)
        {
            return &static_cast<const OneValue*> (list->ctx)->event.header;
        }
    };

    /** Sets the parameter named `name` through a flush, as a host does while inactive. */
    bool setByName (const clap_plugin_t* plugin, const char* name, double value)
    {
        const auto* params = static_cast<const clap_plugin_params_t*> (plugin->get_extension (plugin, CLAP_EXT_PARAMS));
        if (params == nullptr)
            return false;

        for (std::uint32_t i = 0; i < params->count (plugin); ++i)
        {
            clap_param_info_t info {};
            if (! params->get_info (plugin, i, &info) || std::strcmp (info.name, name) != 0)
                continue;

            OneValue one;
            one.event.header = { sizeof (clap_event_param_value_t), 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0 };
            one.event.param_id = info.id;
            one.event.note_id = -1;
            one.event.port_index = one.event.channel = one.event.key = -1;
            one.event.value = value;
            const clap_input_events_t in { &one, &OneValue::size, &OneValue::get };
            const clap_output_events_t sink { nullptr, &Events::push };
            params->flush (plugin, &in, &sink);
            return true;
        }
        return false;
    }

    /** The CPU time, in milliseconds, of the call that wakes a fresh instance after it
        slept `gapSeconds`, the fewest and most over a few instances; and of a silent
        block while awake. */
    struct Wake { double fewest = 1.0e9, most = 0.0, block = 1.0e9; bool slept = true; };

    Wake timeWake (const clap_plugin_factory_t* factory, const clap_host_t& host, double sampleRate, double spaceSize,
                   double gapSeconds)
    {
        Wake wake;
        SilentCall silent;
        auto& call = silent.call;

        for (int run = 0; run < 5; ++run)
        {
            const auto* plugin = factory->create_plugin (factory, &host, factory->get_plugin_descriptor (factory, 0)->id);
            if (plugin == nullptr || ! plugin->init (plugin) || ! setByName (plugin, "SPACE SIZE", spaceSize)
                || ! plugin->activate (plugin, sampleRate, 1, blockFrames) || ! plugin->start_processing (plugin))
            {
                wake.slept = false;
                return wake;
            }

            // Silent blocks until the first that answers CLAP_PROCESS_SLEEP.
            const auto most = (std::int64_t) (10.0 * sampleRate / blockFrames);
            bool asleep = false;
            std::int64_t b = 0;
            for (; b < most && ! asleep; ++b)
            {
                call.steady_time = b * blockFrames;
                asleep = plugin->process (plugin, &call) == CLAP_PROCESS_SLEEP;
            }
            wake.slept = wake.slept && asleep;

            call.steady_time = b * blockFrames + (std::int64_t) (gapSeconds * sampleRate);
            const double start = threadSeconds();
            plugin->process (plugin, &call);
            const double ms = 1000.0 * (threadSeconds() - start);
            wake.fewest = std::min (wake.fewest, ms);
            wake.most = std::max (wake.most, ms);

            // Silent blocks awake after it: without a steady time the instance never sleeps.
            call.steady_time = -1;
            for (int k = 0; k < 10; ++k)
            {
                const double blockStart = threadSeconds();
                plugin->process (plugin, &call);
                wake.block = std::min (wake.block, 1000.0 * (threadSeconds() - blockStart));
            }

            plugin->stop_processing (plugin);
            plugin->deactivate (plugin);
            plugin->destroy (plugin);
        }
        return wake;
    }

    void runClapWakeBench (const clap_plugin_factory_t* factory, const clap_host_t& host)
    {
        for (const double sampleRate : { 48000.0, 192000.0 })
            for (const double size : { 0.0, 0.6 })
                for (const double gap : { 1.0, 6.0, 10.0 })
                {
                    const auto w = timeWake (factory, host, sampleRate, size, gap);
                    std::printf ("CLAP wake after %4.1f s asleep, SPACE SIZE %.1f, %3.0f kHz: %7.3f - %7.3f ms "
                                 "(a silent block awake %.3f ms)%s\n",
                                 gap, size, sampleRate / 1000.0, w.fewest, w.most, w.block,
                                 w.slept ? "" : "  !! it did not sleep");
                }
    }
}

void runClapIdleBench (double seconds)
{
    void* module = ::dlopen (ORVO_CLAP_BINARY, RTLD_NOW | RTLD_LOCAL);
    const auto* entry = module != nullptr ? static_cast<const clap_plugin_entry_t*> (::dlsym (module, "clap_entry")) : nullptr;
    if (entry == nullptr || ! entry->init (ORVO_CLAP_BINARY))
    {
        std::printf ("idle CLAP instance: the module did not open (%s)\n", ORVO_CLAP_BINARY);
        return;
    }

    const auto* factory = static_cast<const clap_plugin_factory_t*> (entry->get_factory (CLAP_PLUGIN_FACTORY_ID));

    clap_host_t host {};
    host.clap_version = CLAP_VERSION;
    host.name = "bench";
    host.vendor = "bench";
    host.url = "";
    host.version = "1";
    host.get_extension = [] (const clap_host_t*, const char*) -> const void* { return nullptr; };
    host.request_restart = [] (const clap_host_t*) {};
    host.request_process = [] (const clap_host_t*) { processWanted = true; };
    host.request_callback = [] (const clap_host_t*) {};

    const auto* plugin = factory->create_plugin (factory, &host, factory->get_plugin_descriptor (factory, 0)->id);
    if (plugin == nullptr || ! plugin->init (plugin) || ! plugin->activate (plugin, rate, 1, blockFrames)
        || ! plugin->start_processing (plugin))
    {
        std::printf ("idle CLAP instance: the plug-in did not start\n");
        return;
    }

    SilentCall silent;
    auto& call = silent.call;

    clap_event_transport_t transport {};
    transport.flags = CLAP_TRANSPORT_HAS_TEMPO | CLAP_TRANSPORT_HAS_BEATS_TIMELINE | CLAP_TRANSPORT_HAS_TIME_SIGNATURE
                    | CLAP_TRANSPORT_IS_PLAYING;
    transport.tempo = 120.0;
    transport.tsig_num = 4;
    transport.tsig_denom = 4;

    call.transport = &transport;

    const auto blockTime = std::chrono::duration<double> (blockFrames / rate);
    const auto settleBlocks = (std::int64_t) (settleSeconds * rate / blockFrames);
    const auto blocks = settleBlocks + (std::int64_t) (seconds * rate / blockFrames);

    bool asleep = false;
    std::int64_t processed = 0;
    double cpu = 0.0;
    auto due = std::chrono::steady_clock::now();

    for (std::int64_t b = 0; b < blocks; ++b)
    {
        if (b == settleBlocks)
        {
            cpu = 0.0;
            processed = 0;
        }

        if (! asleep || processWanted.exchange (false))
        {
            call.steady_time = b * blockFrames;
            transport.song_pos_beats = (clap_beattime) ((double) call.steady_time / rate * 2.0 * CLAP_BEATTIME_FACTOR);
            std::fill (silent.inL.begin(), silent.inL.end(), 0.0f);
            std::fill (silent.inR.begin(), silent.inR.end(), 0.0f);

            const double start = threadSeconds();
            asleep = plugin->process (plugin, &call) == CLAP_PROCESS_SLEEP;
            cpu += threadSeconds() - start;
            ++processed;
        }

        due += std::chrono::duration_cast<std::chrono::steady_clock::duration> (blockTime);
        std::this_thread::sleep_until (due);
    }

    const auto measured = blocks - settleBlocks;
    std::printf ("%-44s %11.4f%%   %lld of %lld blocks processed\n", "idle CLAP instance, sleeping when told",
                 100.0 * cpu / ((double) measured * blockFrames / rate), (long long) processed, (long long) measured);

    plugin->stop_processing (plugin);
    plugin->deactivate (plugin);
    plugin->destroy (plugin);

    runClapWakeBench (factory, host);

    entry->deinit();
    ::dlclose (module);
}
