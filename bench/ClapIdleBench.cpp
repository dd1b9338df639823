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
// Runs with the engine scenarios, or alone as: OrvoVelunorBench <seconds> clap
#include <clap/entry.h>
#include <clap/plugin-factory.h>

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

    std::vector<float> inL (blockFrames), inR (blockFrames), outL (blockFrames), outR (blockFrames);
    float* in[2] { inL.data(), inR.data() };
    float* out[2] { outL.data(), outR.data() };
    clap_audio_buffer_t input {}, output {};
    input.data32 = in;
    input.channel_count = 2;
    output.data32 = out;
    output.channel_count = 2;

    const clap_input_events_t noEvents { nullptr, &Events::size, &Events::get };
    const clap_output_events_t sink { nullptr, &Events::push };

    clap_event_transport_t transport {};
    transport.flags = CLAP_TRANSPORT_HAS_TEMPO | CLAP_TRANSPORT_HAS_BEATS_TIMELINE | CLAP_TRANSPORT_HAS_TIME_SIGNATURE
                    | CLAP_TRANSPORT_IS_PLAYING;
    transport.tempo = 120.0;
    transport.tsig_num = 4;
    transport.tsig_denom = 4;

    clap_process_t call {};
    call.frames_count = blockFrames;
    call.transport = &transport;
    call.audio_inputs = &input;
    call.audio_outputs = &output;
    call.audio_inputs_count = 1;
    call.audio_outputs_count = 1;
    call.in_events = &noEvents;
    call.out_events = &sink;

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
            std::fill (inL.begin(), inL.end(), 0.0f);
            std::fill (inR.begin(), inR.end(), 0.0f);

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
    entry->deinit();
    ::dlclose (module);
}
