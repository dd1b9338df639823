#include "Instance.h"

#include "HostExtensions.h"
#include "Product.h"
#include "StateStreams.h"

#include "processor/OrvoVelunorProcessor.h"

#include <juce_audio_plugin_client/detail/juce_CreatePluginFilter.h>

#include <cstring>
#include <limits>

namespace orvo::velunor::clap
{

Instance::Instance (const clap_host_t& h) : host (h)
{
    // The host may not be called yet: that waits for init().
    fillPluginTable (clapPlugin);
    clapPlugin.desc = &Product::descriptor();
    clapPlugin.plugin_data = this;
}

Instance::~Instance()
{
    if (loop == nullptr)
        return;   // never initialised: nothing of the framework's to undo

    guiDestroy();

    {
        // The framework's own message thread (a host without timers) must not run the
        // processor's timers while it goes.
        const MessageThreadLock lock;
        sleepWatch.reset();
        renderer.reset();
        parameters.reset();
        processor.reset();
    }

    loop.reset();
}

Instance& Instance::of (const clap_plugin_t* plugin) noexcept
{
    return *static_cast<Instance*> (plugin->plugin_data);
}

//==============================================================================
bool Instance::init()
{
    if (loop != nullptr)
        return false;   // a second init: CLAP allows one

    loop = std::make_unique<HostLoop> (host);

    hostParams = hostExtension<clap_host_params_t> (host, CLAP_EXT_PARAMS);
    hostState = hostExtension<clap_host_state_t> (host, CLAP_EXT_STATE);
    hostGui = hostExtension<clap_host_gui_t> (host, CLAP_EXT_GUI);

    {
        // Everything is in place before the framework's own message thread (a host
        // without timers) may run the processor's timers.
        const MessageThreadLock lock;

        // Not the standalone type: the product decides its standalone behaviour from it.
        // The framework has no type for this format, so it stays undefined.
        processor = juce::createPluginFilterOfType (juce::AudioProcessor::wrapperType_Undefined);
        if (processor == nullptr)
            return false;

        parameters = std::make_unique<Parameters> (*processor, [p = processor.get()] (const juce::String& id) {
            return Product::moduleOf (*p, id);
        });
        parameters->onChangesWaiting = [this] {
            if (hostParams != nullptr && hostParams->request_flush != nullptr)
                hostParams->request_flush (&host);
        };
        parameters->onProcessorChanged = [this] (const auto& details) { processorChanged (details); };

        renderer = std::make_unique<Renderer> (*processor, *parameters);

        // A sleeping plug-in must hear of every change that may make it sound: the host
        // calls it again only when asked, or for an event or input of its own.
        if (auto* product = dynamic_cast<OrvoVelunorProcessor*> (processor.get()))
        {
            product->onChange = [this] { askToProcess (false); };

            // A learned controller's move reaches the host in the call that made it.
            product->midiMap->moves.onMove = [p = parameters.get()] (int index, float normalised) {
                p->changedInProcess (index, normalised);
            };
        }
        sleepWatch = std::make_unique<juce::TimedCallback> ([this] { askToProcess (true); });
    }

    readTrackInfo();
    return true;
}

bool Instance::activate (double sampleRate, std::uint32_t maxFrames)
{
    if (active)
        return false;

    {
        const MessageThreadLock lock;
        if (! renderer->prepare (sampleRate, maxFrames))
            return false;
        sleepWatch->startTimer (1000);
    }

    active = true;
    activeRate = sampleRate;
    return true;
}

void Instance::deactivate()
{
    if (! active)
        return;

    const MessageThreadLock lock;
    sleepWatch->stopTimer();
    renderer->release();
    active = false;
}

void Instance::reset() noexcept
{
    processor->reset();
}

clap_process_status Instance::process (const clap_process_t& call) noexcept
{
    return renderer->process (call);
}

void Instance::onMainThread()
{
    if (stateChanged.exchange (false) && hostState != nullptr && hostState->mark_dirty != nullptr)
        hostState->mark_dirty (&host);

    if (valuesChanged.exchange (false) && hostParams != nullptr && hostParams->rescan != nullptr)
        hostParams->rescan (&host, CLAP_PARAM_RESCAN_VALUES);
}

void Instance::askToProcess (bool onlyAfterLongSleep)
{
    // Any thread. The renderer is there for as long as the processor can change.
    if (renderer == nullptr || ! renderer->isAsleep() || host.request_process == nullptr)
        return;

    if (onlyAfterLongSleep && juce::Time::getMillisecondCounter() - renderer->sleepStart() < OrvoVelunorProcessor::longestSleepMs)
        return;

    host.request_process (&host);
}

void Instance::processorChanged (const juce::AudioProcessorListener::ChangeDetails& details)
{
    // A preset chosen inside the plug-in changes more than the parameters: the host must
    // save the state again. This may come on any thread.
    if (details.programChanged || details.nonParameterStateChanged)
    {
        stateChanged = true;
        if (host.request_callback != nullptr)
            host.request_callback (&host);
    }
}

//==============================================================================
bool Instance::saveState (const clap_ostream_t& stream)
{
    juce::MemoryBlock bytes;
    {
        const MessageThreadLock lock;
        processor->getStateInformation (bytes);
    }

    return StateStreams::writeAll (stream, bytes);
}

bool Instance::loadState (const clap_istream_t& stream)
{
    // The bytes go to the processor as they are: it keeps its state, and the host hears
    // of a failure and of no change, when they are not a state of its own.
    const auto bytes = StateStreams::readAll (stream);
    if (! bytes.has_value() || bytes->isEmpty())
        return false;

    const auto before = parameters->readings();
    {
        const MessageThreadLock lock;
        const Parameters::ScopedHostChange hostChange;
        if (! Product::restoreState (*processor, *bytes))
            return false;
    }

    // Values the state changed are offered to the host for a rescan (clap/ext/params.h
    // asks for one when a load changes values), and only from its main-thread callback,
    // once the load has returned: nothing reaches the host during the load, where a rescan
    // finds the values changed from those the host holds before it sets its own, and a
    // host that compares them marks the song it opens as modified. A host that runs no
    // callbacks hears nothing at all. Each value read then is the one the saving instance
    // read, bit for bit.
    if (parameters->readings() != before)
    {
        valuesChanged = true;
        if (host.request_callback != nullptr)
            host.request_callback (&host);
    }

    return true;
}

//==============================================================================
bool Instance::audioPortInfo (std::uint32_t index, bool isInput, clap_audio_port_info_t& info)
{
    if (index != 0)
        return false;

    // One stereo pair each way; the input is the LIVE source. The same id pairs them for
    // in-place processing.
    info = {};
    info.id = 0;
    std::strncpy (info.name, isInput ? "Input" : "Output", sizeof (info.name) - 1);
    info.flags = CLAP_AUDIO_PORT_IS_MAIN;
    info.channel_count = 2;
    info.port_type = CLAP_PORT_STEREO;
    info.in_place_pair = 0;
    return true;
}

bool Instance::notePortInfo (std::uint32_t index, bool isInput, clap_note_port_info_t& info)
{
    if (index != 0 || ! isInput)
        return false;

    // MIDI is preferred: learned controllers and program changes come as MIDI.
    info = {};
    info.id = 0;
    info.supported_dialects = CLAP_NOTE_DIALECT_CLAP | CLAP_NOTE_DIALECT_MIDI;
    info.preferred_dialect = CLAP_NOTE_DIALECT_MIDI;
    std::strncpy (info.name, "Notes", sizeof (info.name) - 1);
    return true;
}

std::uint32_t Instance::latency() const
{
    return (std::uint32_t) juce::jmax (0, processor->getLatencySamples());
}

std::uint32_t Instance::tail() const noexcept
{
    const double rate = activeRate.load() > 0.0 ? activeRate.load() : 48000.0;
    const double frames = processor->getTailLengthSeconds() * rate;
    if (! (frames > 0.0))
        return 0;

    return frames >= (double) std::numeric_limits<std::int32_t>::max() ? (std::uint32_t) std::numeric_limits<std::int32_t>::max()
                                                                        : (std::uint32_t) std::ceil (frames);
}

bool Instance::setRenderMode (clap_plugin_render_mode mode)
{
    if (mode != CLAP_RENDER_REALTIME && mode != CLAP_RENDER_OFFLINE)
        return false;

    processor->setNonRealtime (mode == CLAP_RENDER_OFFLINE);
    return true;
}

void Instance::readTrackInfo()
{
    const auto* info = hostExtension<clap_host_track_info_t> (host, CLAP_EXT_TRACK_INFO);
    if (info == nullptr)
        info = hostExtension<clap_host_track_info_t> (host, CLAP_EXT_TRACK_INFO_COMPAT);

    clap_track_info_t track {};
    if (info == nullptr || info->get == nullptr || ! info->get (&host, &track))
        return;

    const auto properties = trackPropertiesOf (track);
    const MessageThreadLock lock;
    processor->updateTrackProperties (properties);
}

//==============================================================================
void Instance::onTimer (clap_id timer)
{
    loop->onTimer (timer);
}

void Instance::onFd (int fd)
{
    loop->onFd (fd);
}

bool Instance::guiCreate (const char* api, bool isFloating)
{
    if (window != nullptr || isFloating || api == nullptr || std::strcmp (api, CLAP_WINDOW_API_X11) != 0)
        return false;

    const MessageThreadLock lock;
    window = EditorWindow::open (*processor, [this] (std::uint32_t width, std::uint32_t height) {
        return hostGui != nullptr && hostGui->request_resize != nullptr && hostGui->request_resize (&host, width, height);
    });

    if (window == nullptr)
        return false;

    loop->windowOpened();
    return true;
}

void Instance::guiDestroy()
{
    if (window == nullptr)
        return;

    {
        const MessageThreadLock lock;
        window.reset();
    }

    loop->windowClosed();
}

} // namespace orvo::velunor::clap
