// The C face of an instance: the plug-in table and one table per extension, each entry
// a plain function that finds the instance and calls its member. Calls before init()
// succeeded (which a host must not make) answer "no" instead of reaching the processor.
#include "Instance.h"

#include <clap/ext/latency.h>
#include <clap/ext/timer-support.h>

#include <cstring>
#include <utility>

namespace orvo::velunor::clap
{

namespace
{
    // Ready means that init() has built the renderer, which it does after the loop, the processor
    // and the parameters, so an entry that gets an instance here can use all four without testing
    // them again. An init() that found no processor leaves the renderer null, and calls stay
    // refused.
    Instance* ready (const clap_plugin_t* plugin) noexcept
    {
        // Instance::of() dereferences both pointers unchecked, so they are tested before it is
        // called.
        if (plugin == nullptr || plugin->plugin_data == nullptr)
            return nullptr;

        auto& instance = Instance::of (plugin);
        return instance.isReady() ? &instance : nullptr;
    }

    //==============================================================================
    const clap_plugin_params_t paramsTable {
        [] (const clap_plugin_t* p) -> std::uint32_t {
            // The lambdas are matched to the struct's function pointers by position alone, so
            // their order must stay that of clap_plugin_params_t; without captures they convert to
            // plain C pointers. Before init() a host sees a plug-in with no parameters.
            auto* i = ready (p);
            return i != nullptr ? i->params()->count() : 0;
        },
        [] (const clap_plugin_t* p, std::uint32_t index, clap_param_info_t* info) {
            auto* i = ready (p);
            return i != nullptr && info != nullptr && i->params()->getInfo (index, *info);
        },
        [] (const clap_plugin_t* p, clap_id id, double* value) {
            auto* i = ready (p);
            return i != nullptr && value != nullptr && i->params()->getValue (id, *value);
        },
        [] (const clap_plugin_t* p, clap_id id, double value, char* display, std::uint32_t size) {
            auto* i = ready (p);
            return i != nullptr && i->params()->valueToText (id, value, display, size);
        },
        [] (const clap_plugin_t* p, clap_id id, const char* display, double* value) {
            auto* i = ready (p);
            return i != nullptr && value != nullptr && i->params()->textToValue (id, display, *value);
        },
        [] (const clap_plugin_t* p, const clap_input_events_t* in, const clap_output_events_t* out) {
            if (auto* i = ready (p))
                i->params()->flush (in, out);
        }
    };

    // The returned bool is how a host learns of a failure. Saving passes on what the stream writer
    // reports; loading fails when the stream cannot be read, is empty or holds a state the
    // processor refuses.
    const clap_plugin_state_t stateTable {
        [] (const clap_plugin_t* p, const clap_ostream_t* stream) {
            auto* i = ready (p);
            return i != nullptr && stream != nullptr && i->saveState (*stream);
        },
        [] (const clap_plugin_t* p, const clap_istream_t* stream) {
            auto* i = ready (p);
            return i != nullptr && stream != nullptr && i->loadState (*stream);
        }
    };

    // The ports are the same for each instance, so these entries skip ready() and answer before
    // init() too. The count of 1 has to agree with audioPortInfo(), which refuses every index but
    // 0.
    const clap_plugin_audio_ports_t audioPortsTable {
        [] (const clap_plugin_t*, bool) -> std::uint32_t { return 1; },
        [] (const clap_plugin_t*, std::uint32_t index, bool isInput, clap_audio_port_info_t* info) {
            return info != nullptr && Instance::audioPortInfo (index, isInput, *info);
        }
    };

    const clap_plugin_note_ports_t notePortsTable {
        [] (const clap_plugin_t*, bool isInput) -> std::uint32_t { return isInput ? 1 : 0; },
        [] (const clap_plugin_t*, std::uint32_t index, bool isInput, clap_note_port_info_t* info) {
            return info != nullptr && Instance::notePortInfo (index, isInput, *info);
        }
    };

    // The product names no keys of its own: hosts keep their usual note names.
    const clap_plugin_note_name_t noteNameTable {
        [] (const clap_plugin_t*) -> std::uint32_t { return 0; },
        [] (const clap_plugin_t*, std::uint32_t, clap_note_name_t*) { return false; }
    };

    const clap_plugin_latency_t latencyTable {
        [] (const clap_plugin_t* p) -> std::uint32_t {
            auto* i = ready (p);
            // latency() raises a negative figure to 0 before its cast to unsigned, where -1 would
            // otherwise become 4294967295 frames.
            return i != nullptr ? i->latency() : 0;
        }
    };

    const clap_plugin_tail_t tailTable {
        [] (const clap_plugin_t* p) -> std::uint32_t {
            auto* i = ready (p);
            // Seconds become frames at the active rate, rounded up: 0.5 s at 44100 Hz gives 22050.
            // Until the first activation, 48000 Hz stands in. An endless tail is capped at
            // INT32_MAX, which CLAP reads as infinite.
            return i != nullptr ? i->tail() : 0;
        }
    };

    // The first entry reports no hard realtime requirement, so a host may render offline;
    // setRenderMode() refuses any mode but realtime and offline.
    const clap_plugin_render_t renderTable {
        [] (const clap_plugin_t*) { return false; },
        [] (const clap_plugin_t* p, clap_plugin_render_mode mode) {
            auto* i = ready (p);
            return i != nullptr && i->setRenderMode (mode);
        }
    };

    const clap_plugin_track_info_t trackInfoTable {
        [] (const clap_plugin_t* p) {
            // The call carries no data: it only says that the track changed, and readTrackInfo()
            // fetches the details from the host, as init() did once already.
            if (auto* i = ready (p))
                i->readTrackInfo();
        }
    };

    const clap_plugin_timer_support_t timerTable {
        [] (const clap_plugin_t* p, clap_id timer) {
            // The loop exists from the start of init() but the renderer only near its end, so a
            // tick in between, or after an init() that found no processor, is dropped here.
            if (auto* i = ready (p))
                i->onTimer (timer);
        }
    };

    const clap_plugin_posix_fd_support_t fdTable {
        [] (const clap_plugin_t* p, int fd, clap_posix_fd_flags_t) {
            if (auto* i = ready (p))
                i->onFd (fd);
        }
    };

    //==============================================================================
    /** fn on the instance's open window; false without one. */
    template <typename Fn>
    bool onWindow (const clap_plugin_t* p, Fn&& fn)
    {
        auto* i = ready (p);
        // withWindow() holds the message thread lock while fn runs, so the lambdas in guiTable use
        // the window without taking it themselves.
        return i != nullptr && i->withWindow (std::forward<Fn> (fn));
    }

    bool isX11 (const char* api) noexcept
    {
        return api != nullptr && std::strcmp (api, CLAP_WINDOW_API_X11) == 0;
    }

    // The create entry opens the window that the sizing, parenting and showing entries work on;
    // before it, and after destroy, those return false.
    const clap_plugin_gui_t guiTable {
        [] (const clap_plugin_t*, const char* api, bool isFloating) { return isX11 (api) && ! isFloating; },
        [] (const clap_plugin_t*, const char** api, bool* isFloating) {
            if (api == nullptr || isFloating == nullptr)
                return false;
            *api = CLAP_WINDOW_API_X11;
            *isFloating = false;
            return true;
        },
        [] (const clap_plugin_t* p, const char* api, bool isFloating) {
            auto* i = ready (p);
            return i != nullptr && i->guiCreate (api, isFloating);
        },
        [] (const clap_plugin_t* p) {
            if (auto* i = ready (p))
                i->guiDestroy();
        },
        [] (const clap_plugin_t* p, double scale) {
            return onWindow (p, [scale] (EditorWindow& w) { return w.setScale (scale); });
        },
        [] (const clap_plugin_t* p, std::uint32_t* width, std::uint32_t* height) {
            return width != nullptr && height != nullptr
                && onWindow (p, [=] (EditorWindow& w) { return w.getSize (*width, *height); });
        },
        [] (const clap_plugin_t* p) {
            return onWindow (p, [] (EditorWindow& w) { return w.canResize(); });
        },
        [] (const clap_plugin_t* p, clap_gui_resize_hints_t* hints) {
            return hints != nullptr && onWindow (p, [=] (EditorWindow& w) { return w.getResizeHints (*hints); });
        },
        [] (const clap_plugin_t* p, std::uint32_t* width, std::uint32_t* height) {
            return width != nullptr && height != nullptr
                && onWindow (p, [=] (EditorWindow& w) { return w.adjustSize (*width, *height); });
        },
        [] (const clap_plugin_t* p, std::uint32_t width, std::uint32_t height) {
            return onWindow (p, [=] (EditorWindow& w) { return w.setSize (width, height); });
        },
        [] (const clap_plugin_t* p, const clap_window_t* window) {
            // The handle sits in a union, and x11 is the member to read only when api names X11,
            // so the api test must come before it.
            return window != nullptr && isX11 (window->api)
                && onWindow (p, [=] (EditorWindow& w) { return w.setParent (window->x11); });
        },
        [] (const clap_plugin_t*, const clap_window_t*) { return false; },   // no floating window
        [] (const clap_plugin_t*, const char*) {},
        [] (const clap_plugin_t* p) {
            return onWindow (p, [] (EditorWindow& w) { return w.show(); });
        },
        [] (const clap_plugin_t* p) {
            return onWindow (p, [] (EditorWindow& w) { return w.hide(); });
        }
    };

    //==============================================================================
    const void* extension (const char* id) noexcept
    {
        if (id == nullptr)
            return nullptr;

        // The tables are constants shared by the instances, so a pointer handed out stays valid
        // after this local array is gone. Both track-info ids lead to one table, just as
        // readTrackInfo() tries both on the host's side.
        const std::pair<const char*, const void*> tables[] {
            { CLAP_EXT_PARAMS, &paramsTable },
            { CLAP_EXT_STATE, &stateTable },
            { CLAP_EXT_AUDIO_PORTS, &audioPortsTable },
            { CLAP_EXT_NOTE_PORTS, &notePortsTable },
            { CLAP_EXT_NOTE_NAME, &noteNameTable },
            { CLAP_EXT_LATENCY, &latencyTable },
            { CLAP_EXT_TAIL, &tailTable },
            { CLAP_EXT_RENDER, &renderTable },
            { CLAP_EXT_TRACK_INFO, &trackInfoTable },
            { CLAP_EXT_TRACK_INFO_COMPAT, &trackInfoTable },
            { CLAP_EXT_TIMER_SUPPORT, &timerTable },
            { CLAP_EXT_POSIX_FD_SUPPORT, &fdTable },
            { CLAP_EXT_GUI, &guiTable },
        };

        for (const auto& [name, table] : tables)
            if (std::strcmp (id, name) == 0)
                return table;

        return nullptr;
    }
}

// Fills in the function pointers alone. The constructor that calls this sets desc and plugin_data
// afterwards, and the entries cannot find their instance until plugin_data is set.
void fillPluginTable (clap_plugin_t& plugin)
{
    plugin.init = [] (const clap_plugin_t* p) {
        // Building the processor can throw, and an exception must not pass through a C function
        // pointer into the host, so it becomes a failed init.
        try
        {
            return Instance::of (p).init();
        }
        catch (...)
        {
            return false;
        }
    };
    // There is no ready() here, because an instance whose init() failed or never ran must be
    // deleted as well. The table p points to is a member of the instance, so p dangles once this
    // returns.
    plugin.destroy = [] (const clap_plugin_t* p) { delete &Instance::of (p); };
    plugin.activate = [] (const clap_plugin_t* p, double sampleRate, std::uint32_t, std::uint32_t maxFrames) {
        auto* i = ready (p);
        return i != nullptr && i->activate (sampleRate, maxFrames);
    };
    plugin.deactivate = [] (const clap_plugin_t* p) {
        if (auto* i = ready (p))
            i->deactivate();
    };
    plugin.start_processing = [] (const clap_plugin_t* p) { return ready (p) != nullptr; };
    plugin.stop_processing = [] (const clap_plugin_t*) {};
    plugin.reset = [] (const clap_plugin_t* p) {
        if (auto* i = ready (p))
            i->reset();
    };
    plugin.process = [] (const clap_plugin_t* p, const clap_process_t* call) -> clap_process_status {
        auto* i = ready (p);
        return i != nullptr && call != nullptr ? i->process (*call) : CLAP_PROCESS_ERROR;
    };
    plugin.get_extension = [] (const clap_plugin_t*, const char* id) { return extension (id); };
    // This is the host's answer to request_callback. onMainThread() takes and clears each flag
    // with exchange, so three preset changes before this call lead to one mark_dirty.
    plugin.on_main_thread = [] (const clap_plugin_t* p) {
        if (auto* i = ready (p))
            i->onMainThread();
    };
}

} // namespace orvo::velunor::clap
