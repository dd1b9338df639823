#pragma once

#include "ClapExtensions.h"
#include "EditorWindow.h"
#include "HostLoop.h"
#include "MessageThreadLock.h"
#include "Parameters.h"
#include "Renderer.h"

#include <clap/ext/audio-ports.h>
#include <clap/ext/gui.h>
#include <clap/ext/note-ports.h>
#include <clap/ext/params.h>
#include <clap/ext/state.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>

namespace orvo::velunor::clap
{

/** One instance of the plug-in in a CLAP host: the processor that createPluginFilter
    makes, and everything that connects it to the host. The host's calls arrive through
    the C tables of InstanceTables.cpp; each member below is one call, on the thread
    CLAP names for it. */
class Instance
{
public:
    explicit Instance (const clap_host_t& host);
    ~Instance();

    const clap_plugin_t* plugin() const noexcept { return &clapPlugin; }
    bool isReady() const noexcept { return renderer != nullptr; }   // init() has succeeded
    static Instance& of (const clap_plugin_t* plugin) noexcept;

    //==============================================================================
    // The plug-in. [main-thread] unless marked.
    bool init();
    bool activate (double sampleRate, std::uint32_t maxFrames);
    void deactivate();
    void reset() noexcept;                                                   // [audio-thread]
    clap_process_status process (const clap_process_t& call) noexcept;      // [audio-thread]
    void onMainThread();

    //==============================================================================
    // Extensions.
    Parameters* params() noexcept { return parameters.get(); }

    bool saveState (const clap_ostream_t& stream);
    bool loadState (const clap_istream_t& stream);

    static bool audioPortInfo (std::uint32_t index, bool isInput, clap_audio_port_info_t& info);
    static bool notePortInfo (std::uint32_t index, bool isInput, clap_note_port_info_t& info);

    std::uint32_t latency() const;
    std::uint32_t tail() const noexcept;                                     // [main-thread, audio-thread]
    bool setRenderMode (clap_plugin_render_mode mode);

    /** Hands the host's track name and colour to the processor. */
    void readTrackInfo();

    void onTimer (clap_id timer);
    void onFd (int fd);

    bool guiCreate (const char* api, bool isFloating);
    void guiDestroy();

    /** Runs fn on the open window, under the framework's lock when the framework runs
        its own message thread; false when no window is open. */
    template <typename Fn>
    bool withWindow (Fn&& fn)
    {
        if (window == nullptr)
            return false;

        const MessageThreadLock lock;
        return fn (*window);
    }

private:
    void processorChanged (const juce::AudioProcessorListener::ChangeDetails& details);

    /** Asks the host for a process call when the plug-in sleeps and either something
        changed or the sleep has lasted long enough. */
    void askToProcess (bool onlyAfterLongSleep);

    const clap_host_t& host;
    clap_plugin_t clapPlugin {};

    // Declaration order is set-up order: the framework first, the window last.
    std::unique_ptr<HostLoop> loop;
    std::unique_ptr<juce::AudioProcessor> processor;
    std::unique_ptr<Parameters> parameters;
    std::unique_ptr<Renderer> renderer;
    std::unique_ptr<juce::TimedCallback> sleepWatch;   // asks a host to end a long sleep
    std::unique_ptr<EditorWindow> window;

    const clap_host_params_t* hostParams = nullptr;
    const clap_host_state_t* hostState = nullptr;
    const clap_host_gui_t* hostGui = nullptr;

    bool active = false;
    std::atomic<double> activeRate { 0.0 };
    std::atomic<bool> stateChanged { false };   // news for the main thread
    std::atomic<bool> valuesChanged { false };  // a state the host loaded changed values

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Instance)
};

/** Points a plug-in table at an instance's members (InstanceTables.cpp). */
void fillPluginTable (clap_plugin_t& plugin);

} // namespace orvo::velunor::clap
