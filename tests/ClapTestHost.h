#pragma once

// A small CLAP host for the tests: it opens the built "ORVO VELUNOR.clap" with dlopen as
// a host does, offers the host extensions the plug-in may ask for (each can be left
// out), records what the plug-in asks of it, runs a main loop of timers and file
// descriptors on the test's thread, and builds event lists and audio blocks.

#include "BuiltModule.h"
#include "ClapExtensions.h"

#include <clap/entry.h>
#include <clap/ext/audio-ports.h>
#include <clap/ext/gui.h>
#include <clap/ext/latency.h>
#include <clap/ext/note-ports.h>
#include <clap/ext/params.h>
#include <clap/ext/state.h>
#include <clap/ext/timer-support.h>
#include <clap/plugin-factory.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <dlfcn.h>
#include <map>
#include <mutex>
#include <poll.h>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace claptest
{

//==============================================================================
/** The built module, opened, initialised and closed again as a host does. */
class Module
{
public:
    Module()
    {
        handle = ::dlopen (path.toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr)
            return;

        entry = static_cast<const clap_plugin_entry_t*> (::dlsym (handle, "clap_entry"));
        if (entry != nullptr && entry->init (path.toRawUTF8()))
        {
            initialised = true;
            factory = static_cast<const clap_plugin_factory_t*> (entry->get_factory (CLAP_PLUGIN_FACTORY_ID));
        }
    }

    ~Module()
    {
        if (initialised)
            entry->deinit();
        if (handle != nullptr)
            ::dlclose (handle);
    }

    const juce::String path = builtModulePath (ORVO_CLAP_BINARY);
    void* handle = nullptr;
    const clap_plugin_entry_t* entry = nullptr;
    const clap_plugin_factory_t* factory = nullptr;
    bool initialised = false;
};

//==============================================================================
/** Any core event, big enough for each kind the tests send or receive. */
union AnyEvent
{
    clap_event_header_t header;
    clap_event_note_t note;
    clap_event_midi_t midi;
    clap_event_param_value_t param;
    clap_event_param_gesture_t gesture;
    clap_event_transport_t transport;
};

inline clap_event_header_t headerOf (std::uint16_t type, std::uint32_t size, std::uint32_t time)
{
    clap_event_header_t h {};
    h.size = size;
    h.time = time;
    h.space_id = CLAP_CORE_EVENT_SPACE_ID;
    h.type = type;
    return h;
}

/** A host's input event list, kept in time order (events of one time in the order
    they were added). */
class EventList
{
public:
    EventList()
    {
        list.ctx = this;
        list.size = [] (const clap_input_events_t* l) { return (std::uint32_t) self (l).events.size(); };
        list.get = [] (const clap_input_events_t* l, std::uint32_t i) -> const clap_event_header_t* {
            auto& e = self (l).events;
            return i < e.size() ? &e[i].header : nullptr;
        };
    }

    EventList& note (std::uint16_t type, std::uint32_t time, int key, int channel = 0, double velocity = 0.8, int port = 0)
    {
        AnyEvent e {};
        e.note.header = headerOf (type, sizeof (clap_event_note_t), time);
        e.note.note_id = -1;
        e.note.port_index = (std::int16_t) port;
        e.note.channel = (std::int16_t) channel;
        e.note.key = (std::int16_t) key;
        e.note.velocity = velocity;
        return add (e);
    }

    EventList& midi (std::uint32_t time, std::uint8_t status, std::uint8_t first, std::uint8_t second = 0)
    {
        AnyEvent e {};
        e.midi.header = headerOf (CLAP_EVENT_MIDI, sizeof (clap_event_midi_t), time);
        e.midi.data[0] = status;
        e.midi.data[1] = first;
        e.midi.data[2] = second;
        return add (e);
    }

    EventList& param (std::uint32_t time, clap_id id, double value)
    {
        AnyEvent e {};
        e.param.header = headerOf (CLAP_EVENT_PARAM_VALUE, sizeof (clap_event_param_value_t), time);
        e.param.param_id = id;
        e.param.note_id = -1;
        e.param.port_index = -1;
        e.param.channel = -1;
        e.param.key = -1;
        e.param.value = value;
        return add (e);
    }

    EventList& transport (std::uint32_t time, const clap_event_transport_t& t)
    {
        AnyEvent e {};
        e.transport = t;
        e.transport.header = headerOf (CLAP_EVENT_TRANSPORT, sizeof (clap_event_transport_t), time);
        return add (e);
    }

    EventList& add (const AnyEvent& e)
    {
        const auto at = std::upper_bound (events.begin(), events.end(), e.header.time,
                                          [] (std::uint32_t t, const AnyEvent& x) { return t < x.header.time; });
        events.insert (at, e);
        return *this;
    }

    void clear() { events.clear(); }
    const clap_input_events_t* get() const { return &list; }

private:
    static EventList& self (const clap_input_events_t* l) { return *static_cast<EventList*> (l->ctx); }

    std::vector<AnyEvent> events;
    clap_input_events_t list {};
};

/** A host's output event list; it can be made to refuse events after a number, and to
    refuse gestures, as some hosts do. */
class OutputList
{
public:
    OutputList()
    {
        list.ctx = this;
        list.try_push = [] (const clap_output_events_t* l, const clap_event_header_t* e) {
            auto& o = *static_cast<OutputList*> (l->ctx);
            if (e == nullptr || o.events.size() >= o.capacity)
                return false;
            if (o.refusesGestures && (e->type == CLAP_EVENT_PARAM_GESTURE_BEGIN || e->type == CLAP_EVENT_PARAM_GESTURE_END))
                return false;
            AnyEvent copy {};
            std::memcpy (&copy, e, std::min<std::size_t> (e->size, sizeof (copy)));
            o.events.push_back (copy);
            return true;
        };
    }

    std::vector<AnyEvent> events;
    std::size_t capacity = 1u << 20;
    bool refusesGestures = false;
    const clap_output_events_t* get() const { return &list; }

private:
    clap_output_events_t list {};
};

inline clap_event_transport_t playingAt (double beats, double bpm, bool playing = true)
{
    clap_event_transport_t t {};
    t.flags = CLAP_TRANSPORT_HAS_TEMPO | CLAP_TRANSPORT_HAS_BEATS_TIMELINE | CLAP_TRANSPORT_HAS_TIME_SIGNATURE
            | (playing ? (std::uint32_t) CLAP_TRANSPORT_IS_PLAYING : 0u);
    t.song_pos_beats = (clap_beattime) std::llround (beats * (double) CLAP_BEATTIME_FACTOR);
    t.tempo = bpm;
    t.tsig_num = 4;
    t.tsig_denom = 4;
    return t;
}

//==============================================================================
/** What a host offers. */
struct Offer
{
    bool timers = true;
    bool fds = true;
    bool trackInfo = true;
};

/** The host: its extensions answer from here, and record what the plug-in asked. */
class Host
{
public:
    explicit Host (Offer o = {}) : offer (o)
    {
        host.clap_version = CLAP_VERSION;
        host.host_data = this;
        host.name = "test host";
        host.vendor = "tests";
        host.url = "";
        host.version = "1";
        host.get_extension = [] (const clap_host_t* h, const char* id) { return of (h).extension (id); };
        host.request_restart = [] (const clap_host_t*) {};
        host.request_process = [] (const clap_host_t* h) { ++of (h).processRequests; };
        host.request_callback = [] (const clap_host_t* h) { ++of (h).callbackRequests; };

        track.flags = CLAP_TRACK_INFO_HAS_TRACK_NAME | CLAP_TRACK_INFO_HAS_TRACK_COLOR;
        std::strncpy (track.name, "DEW TRACK", sizeof (track.name) - 1);
        track.color = { 255, 40, 120, 200 };
    }

    const clap_host_t* clap() const { return &host; }

    /** Whether the main loop runs the callbacks the plug-in asks for; a host that never
        does only counts them. */
    bool runsCallbacks = true;

    // What the plug-in did.
    std::map<clap_id, std::uint32_t> timers;
    std::set<int> fds;
    std::atomic<int> callbackRequests { 0 }, flushRequests { 0 }, valueRescans { 0 }, dirty { 0 };
    std::atomic<int> processRequests { 0 };
    std::atomic<int> trackInfoReads { 0 }, resizeRequests { 0 };
    std::atomic<bool> seenOffMainThread { false };   // a main-thread-only call from elsewhere
    clap_track_info_t track {};

    std::vector<std::string> log()
    {
        const std::lock_guard<std::mutex> lock (logLock);
        return lines;
    }

private:
    static Host& of (const clap_host_t* h) { return *static_cast<Host*> (h->host_data); }

    Offer offer;
    clap_host_t host {};
    clap_id nextTimer = 7;
    std::thread::id mainThread = std::this_thread::get_id();
    std::mutex logLock;
    std::vector<std::string> lines;

    void mainThreadOnly()
    {
        if (std::this_thread::get_id() != mainThread)
            seenOffMainThread = true;
    }

    const void* extension (const char* id)
    {
        if (std::strcmp (id, CLAP_EXT_PARAMS) == 0)                         return &paramsTable;
        if (std::strcmp (id, CLAP_EXT_STATE) == 0)                          return &stateTable;
        if (std::strcmp (id, CLAP_EXT_GUI) == 0)                            return &guiTable;
        if (std::strcmp (id, CLAP_EXT_LOG) == 0)                            return &logTable;
        if (offer.timers && std::strcmp (id, CLAP_EXT_TIMER_SUPPORT) == 0)  return &timerTable;
        if (offer.fds && std::strcmp (id, CLAP_EXT_POSIX_FD_SUPPORT) == 0)  return &fdTable;
        if (offer.trackInfo && std::strcmp (id, CLAP_EXT_TRACK_INFO) == 0)  return &trackTable;
        return nullptr;
    }

    static inline const clap_host_params_t paramsTable {
        [] (const clap_host_t* h, clap_param_rescan_flags flags) {
            of (h).mainThreadOnly();
            if ((flags & CLAP_PARAM_RESCAN_VALUES) != 0)
                ++of (h).valueRescans;
        },
        [] (const clap_host_t*, clap_id, clap_param_clear_flags) {},
        [] (const clap_host_t* h) { ++of (h).flushRequests; }
    };

    static inline const clap_host_state_t stateTable {
        [] (const clap_host_t* h) { of (h).mainThreadOnly(); ++of (h).dirty; }
    };

    static inline const clap_host_gui_t guiTable {
        [] (const clap_host_t*) {},
        [] (const clap_host_t* h, std::uint32_t, std::uint32_t) { ++of (h).resizeRequests; return true; },
        [] (const clap_host_t*) { return false; },
        [] (const clap_host_t*) { return false; },
        [] (const clap_host_t*, bool) {}
    };

    static inline const clap_host_log_t logTable {
        [] (const clap_host_t* h, clap_log_severity, const char* message) {
            const std::lock_guard<std::mutex> lock (of (h).logLock);
            of (h).lines.emplace_back (message);
        }
    };

    static inline const clap_host_timer_support_t timerTable {
        [] (const clap_host_t* h, std::uint32_t period, clap_id* id) {
            auto& self = of (h);
            self.mainThreadOnly();
            *id = self.nextTimer++;
            self.timers[*id] = period;
            return true;
        },
        [] (const clap_host_t* h, clap_id id) {
            of (h).mainThreadOnly();
            return of (h).timers.erase (id) == 1;
        }
    };

    static inline const clap_host_posix_fd_support_t fdTable {
        [] (const clap_host_t* h, int fd, clap_posix_fd_flags_t) {
            of (h).mainThreadOnly();
            return of (h).fds.insert (fd).second;
        },
        [] (const clap_host_t*, int, clap_posix_fd_flags_t) { return true; },
        [] (const clap_host_t* h, int fd) {
            of (h).mainThreadOnly();
            return of (h).fds.erase (fd) == 1;
        }
    };

    static inline const clap_host_track_info_t trackTable {
        [] (const clap_host_t* h, clap_track_info_t* info) {
            of (h).mainThreadOnly();
            ++of (h).trackInfoReads;
            *info = of (h).track;
            return true;
        }
    };

};

//==============================================================================
/** A stereo block of audio for one process call, input and output apart. */
struct StereoBlock
{
    explicit StereoBlock (std::uint32_t frames)
        : inL (frames), inR (frames), outL (frames), outR (frames)
    {
        in[0] = inL.data(); in[1] = inR.data();
        out[0] = outL.data(); out[1] = outR.data();
        input.data32 = in;
        input.channel_count = 2;
        output.data32 = out;
        output.channel_count = 2;
    }

    /** steadyTime: the host's sample counter at the block's first frame, -1 for none. */
    clap_process_t call (const EventList& events, const OutputList& outEvents, const clap_event_transport_t* transport = nullptr,
                         std::int64_t steadyTime = -1)
    {
        clap_process_t p {};
        p.steady_time = steadyTime;
        p.frames_count = (std::uint32_t) outL.size();
        p.transport = transport;
        p.audio_inputs = &input;
        p.audio_outputs = &output;
        p.audio_inputs_count = 1;
        p.audio_outputs_count = 1;
        p.in_events = events.get();
        p.out_events = outEvents.get();
        return p;
    }

    /** Largest magnitude of the output; infinity when any sample is not finite. */
    float peak() const
    {
        float m = 0.0f;
        for (const auto* side : { &outL, &outR })
            for (const auto s : *side)
                m = std::isfinite (s) ? std::max (m, std::abs (s)) : INFINITY;
        return m;
    }

    std::vector<float> inL, inR, outL, outR;
    float* in[2] {};
    float* out[2] {};
    clap_audio_buffer_t input {};
    clap_audio_buffer_t output {};
};

//==============================================================================
/** One plug-in instance as the host holds it: created and initialised at once,
    stopped, deactivated and destroyed at the end. */
class Plugin
{
public:
    Plugin (Module& module, Host& h) : host (h)
    {
        plugin = module.factory != nullptr ? module.factory->create_plugin (module.factory, host.clap(), "com.marvesk.orvo-velunor")
                                           : nullptr;
        initialised = plugin != nullptr && plugin->init (plugin);
    }

    ~Plugin()
    {
        if (plugin == nullptr)
            return;
        deactivate();
        plugin->destroy (plugin);
    }

    template <typename Extension>
    const Extension* ext (const char* id) const
    {
        return static_cast<const Extension*> (plugin->get_extension (plugin, id));
    }

    bool activate (double rate, std::uint32_t maxFrames)
    {
        active = plugin->activate (plugin, rate, 1, maxFrames);
        processing = active && plugin->start_processing (plugin);
        return processing;
    }

    void deactivate()
    {
        if (processing)
            plugin->stop_processing (plugin);
        if (active)
            plugin->deactivate (plugin);
        processing = active = false;
    }

    clap_process_status process (StereoBlock& block, const EventList& events, const OutputList& out,
                                 const clap_event_transport_t* transport = nullptr, std::int64_t steadyTime = -1)
    {
        const auto call = block.call (events, out, transport, steadyTime);
        const auto status = plugin->process (plugin, &call);
        asleep = status == CLAP_PROCESS_SLEEP;
        return status;
    }

    /** A block as a host that lets plug-ins sleep handles it: after a call that answered
        CLAP_PROCESS_SLEEP it makes no call (and takes the output as silence) until a
        block brings events or non-silent input, or the plug-in asks for a call. Like the
        strictest hosts it does not call for a transport that starts, stops or jumps.
        Says whether it called. */
    bool processUnlessAsleep (StereoBlock& block, const EventList& events, const OutputList& out,
                              const clap_event_transport_t* transport, std::int64_t steadyTime)
    {
        auto silent = [] (const std::vector<float>& side) {
            return std::all_of (side.begin(), side.end(), [] (float x) { return std::fpclassify (x) == FP_ZERO; });
        };
        const bool asked = host.processRequests.exchange (0) > 0;
        const bool wakes = events.get()->size (events.get()) > 0 || ! silent (block.inL) || ! silent (block.inR) || asked;

        if (asleep && ! wakes)
        {
            std::fill (block.outL.begin(), block.outL.end(), 0.0f);
            std::fill (block.outR.begin(), block.outR.end(), 0.0f);
            return false;
        }

        process (block, events, out, transport, steadyTime);
        return true;
    }

    /** Whether the last call answered CLAP_PROCESS_SLEEP. */
    bool asleep = false;

    /** The host's main loop for a while: due timers, ready descriptors, callbacks the
        plug-in asked for, and flushes it asked for while inactive. */
    void pump (int milliseconds, OutputList* flushed = nullptr)
    {
        const auto* timerExt = ext<clap_plugin_timer_support_t> (CLAP_EXT_TIMER_SUPPORT);
        const auto* fdExt = ext<clap_plugin_posix_fd_support_t> (CLAP_EXT_POSIX_FD_SUPPORT);
        const auto* params = ext<clap_plugin_params_t> (CLAP_EXT_PARAMS);
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (milliseconds);

        while (std::chrono::steady_clock::now() < end)
        {
            std::vector<pollfd> watched;
            for (const auto fd : host.fds)
                watched.push_back ({ fd, POLLIN, 0 });
            ::poll (watched.data(), watched.size(), 2);

            for (const auto& w : watched)
                if ((w.revents & POLLIN) != 0)
                    fdExt->on_fd (plugin, w.fd, CLAP_POSIX_FD_READ);

            const auto now = std::chrono::steady_clock::now();
            for (const auto& [id, period] : std::map<clap_id, std::uint32_t> (host.timers))
            {
                auto& due = nextTick[id];
                if (now >= due)
                {
                    due = now + std::chrono::milliseconds (period);
                    timerExt->on_timer (plugin, id);
                }
            }

            if (host.runsCallbacks)
                for (int n = host.callbackRequests.exchange (0); n > 0; --n)
                    plugin->on_main_thread (plugin);

            if (! active && host.flushRequests.exchange (0) > 0)
            {
                EventList none;
                OutputList sink;
                params->flush (plugin, none.get(), flushed != nullptr ? flushed->get() : sink.get());
            }
        }
    }

    /** Runs the main loop until `done` holds, for at most `limitMs`; says whether it held.
        The limit only ends a test whose `done` never comes: far past what a busy machine
        takes. */
    template <typename Done>
    bool pumpUntil (Done&& done, int limitMs = 60000, OutputList* flushed = nullptr)
    {
        for (int waited = 0; ! done(); waited += 20)
        {
            if (waited >= limitMs)
                return false;
            pump (20, flushed);
        }
        return true;
    }

    //==============================================================================
    // Parameters.
    std::uint32_t paramCount() const { return ext<clap_plugin_params_t> (CLAP_EXT_PARAMS)->count (plugin); }

    clap_param_info_t info (std::uint32_t index) const
    {
        clap_param_info_t i {};
        EXPECT_TRUE (ext<clap_plugin_params_t> (CLAP_EXT_PARAMS)->get_info (plugin, index, &i));
        return i;
    }

    /** The id of the parameter with this name. */
    clap_id idOf (const std::string& name) const
    {
        for (std::uint32_t i = 0; i < paramCount(); ++i)
            if (const auto pi = info (i); name == pi.name)
                return pi.id;
        ADD_FAILURE() << "no parameter " << name;
        return CLAP_INVALID_ID;
    }

    /** The module's text for `value` of parameter `id`. */
    std::string textOf (clap_id id, double value) const
    {
        char t[256] {};
        EXPECT_TRUE (ext<clap_plugin_params_t> (CLAP_EXT_PARAMS)->value_to_text (plugin, id, value, t, sizeof (t)));
        return std::string (t);
    }

    double value (clap_id id) const
    {
        double v = -1.0;
        EXPECT_TRUE (ext<clap_plugin_params_t> (CLAP_EXT_PARAMS)->get_value (plugin, id, &v));
        return v;
    }

    /** Sets values through a flush, as a host does while the plug-in is inactive. */
    void set (clap_id id, double v)
    {
        EventList events;
        events.param (0, id, v);
        OutputList out;
        ext<clap_plugin_params_t> (CLAP_EXT_PARAMS)->flush (plugin, events.get(), out.get());
    }

    //==============================================================================
    // State, through streams that move at most `chunk` bytes per call.
    std::vector<char> save (std::size_t chunk = 1u << 20) const
    {
        struct Sink { std::vector<char> bytes; std::size_t chunk; } sink { {}, chunk };
        clap_ostream_t stream { &sink, [] (const clap_ostream_t* s, const void* data, std::uint64_t size) -> std::int64_t {
            auto& k = *static_cast<Sink*> (s->ctx);
            const auto n = std::min<std::uint64_t> (size, k.chunk);
            k.bytes.insert (k.bytes.end(), static_cast<const char*> (data), static_cast<const char*> (data) + n);
            return (std::int64_t) n;
        } };
        EXPECT_TRUE (ext<clap_plugin_state_t> (CLAP_EXT_STATE)->save (plugin, &stream));
        return sink.bytes;
    }

    /** failAt: the read at which the stream reports an error (-1), or never. */
    bool load (const std::vector<char>& bytes, std::size_t chunk = 1u << 20, int failAt = -1) const
    {
        struct Source { const std::vector<char>& bytes; std::size_t at; std::size_t chunk; int reads; int failAt; }
            source { bytes, 0, chunk, 0, failAt };
        clap_istream_t stream { &source, [] (const clap_istream_t* s, void* data, std::uint64_t size) -> std::int64_t {
            auto& k = *static_cast<Source*> (s->ctx);
            if (k.reads++ == k.failAt)
                return -1;
            const auto n = std::min<std::uint64_t> ({ size, k.chunk, k.bytes.size() - k.at });
            if (n > 0)   // an empty vector's data() may be null, which memcpy never takes
                std::memcpy (data, k.bytes.data() + k.at, n);
            k.at += n;
            return (std::int64_t) n;
        } };
        return ext<clap_plugin_state_t> (CLAP_EXT_STATE)->load (plugin, &stream);
    }

    Host& host;
    const clap_plugin_t* plugin = nullptr;
    bool initialised = false;
    bool active = false;
    bool processing = false;

private:
    std::map<clap_id, std::chrono::steady_clock::time_point> nextTick;
};

} // namespace claptest
