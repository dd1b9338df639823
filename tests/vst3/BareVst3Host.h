#pragma once

// A VST3 host of the tests' own, made of the SDK's interfaces alone. Without a run loop,
// as hosts built on the SDK's hosting classes are, the module runs the framework's
// messages on a thread of its own, and the host calls the plug-in on whatever threads it
// likes; with one (Linux::IRunLoop in its host context), the host's thread that pumps the
// loop is the plug-in's message thread. It loads the built module, makes components and
// their edit controllers, connects them directly, plays blocks with parameter changes and
// keeps the values the plug-in tells it of, as a host's parameter list does.

#include "BuiltModule.h"

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#define JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY 1
#include <juce_audio_processors/format_types/juce_VST3Headers.h>
#undef JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY

#include <dlfcn.h>
#include <poll.h>

#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace bare3
{

using namespace Steinberg;

/** Reference counting for the objects below; each lives as long as its last holder. */
template <typename Interface>
class Counted : public Interface
{
public:
    virtual ~Counted() = default;

    uint32 PLUGIN_API addRef() override { return (uint32) ++count; }

    uint32 PLUGIN_API release() override
    {
        const auto left = --count;
        if (left == 0)
            delete this;
        return (uint32) left;
    }

    tresult PLUGIN_API queryInterface (const TUID wanted, void** obj) override
    {
        if (FUnknownPrivate::iidEqual (wanted, FUnknown::iid) || FUnknownPrivate::iidEqual (wanted, Interface::iid))
        {
            addRef();
            *obj = static_cast<Interface*> (this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }

private:
    std::atomic<int> count { 1 };
};

/** A run loop for the plug-in's descriptors and timers, run by pump() on the host's
    thread. */
class RunLoop final : public Counted<Linux::IRunLoop>
{
public:
    tresult PLUGIN_API registerEventHandler (Linux::IEventHandler* handler, Linux::FileDescriptor fd) override
    {
        const std::scoped_lock lock (mutex);
        handlers.emplace_back (handler, fd);
        return kResultOk;
    }

    tresult PLUGIN_API unregisterEventHandler (Linux::IEventHandler* handler) override
    {
        const std::scoped_lock lock (mutex);
        std::erase_if (handlers, [handler] (const auto& h) { return h.first == handler; });
        return kResultOk;
    }

    tresult PLUGIN_API registerTimer (Linux::ITimerHandler* handler, Linux::TimerInterval ms) override
    {
        const std::scoped_lock lock (mutex);
        timers.push_back ({ handler, ms, juce::Time::getMillisecondCounter() + (juce::uint32) ms });
        return kResultOk;
    }

    tresult PLUGIN_API unregisterTimer (Linux::ITimerHandler* handler) override
    {
        const std::scoped_lock lock (mutex);
        std::erase_if (timers, [handler] (const Timer& t) { return t.handler == handler; });
        return kResultOk;
    }

    /** How many descriptors of the plug-in's the loop watches. */
    size_t watched()
    {
        const std::scoped_lock lock (mutex);
        return handlers.size();
    }

    /** Calls, once, every handler whose descriptor is ready within a millisecond and
        every timer that is due. Host's thread. */
    void pump()
    {
        // Copies: a handler may register or unregister others while it is called.
        const auto [watched, due] = [this]
        {
            const std::scoped_lock lock (mutex);
            return std::pair { handlers, timers };
        }();

        std::vector<pollfd> fds;
        for (const auto& h : watched)
            fds.push_back ({ h.second, POLLIN, 0 });
        if (::poll (fds.data(), (nfds_t) fds.size(), 1) > 0)
            for (size_t i = 0; i < fds.size(); ++i)
                if ((fds[i].revents & POLLIN) != 0)
                    watched[i].first->onFDIsSet (watched[i].second);

        const auto now = juce::Time::getMillisecondCounter();
        for (const auto& t : due)
        {
            if (now < t.next)
                continue;
            t.handler->onTimer();
            const std::scoped_lock lock (mutex);
            for (auto& kept : timers)
                if (kept.handler == t.handler)
                    kept.next = now + (juce::uint32) kept.interval;
        }
    }

private:
    struct Timer
    {
        Linux::ITimerHandler* handler;
        Linux::TimerInterval interval;
        juce::uint32 next;
    };

    std::mutex mutex;
    std::vector<std::pair<Linux::IEventHandler*, Linux::FileDescriptor>> handlers;
    std::vector<Timer> timers;
};

/** The host context: a name and, when the host has one, its run loop. */
class HostApplication final : public Counted<Vst::IHostApplication>
{
public:
    explicit HostApplication (bool withRunLoop) : runLoop (withRunLoop ? new RunLoop() : nullptr) {}

    ~HostApplication() override
    {
        if (runLoop != nullptr)
            runLoop->release();
    }

    tresult PLUGIN_API queryInterface (const TUID wanted, void** obj) override
    {
        if (runLoop != nullptr && FUnknownPrivate::iidEqual (wanted, Linux::IRunLoop::iid))
            return runLoop->queryInterface (wanted, obj);
        return Counted<Vst::IHostApplication>::queryInterface (wanted, obj);
    }

    tresult PLUGIN_API getName (Vst::String128 name) override
    {
        const char16_t text[] = u"bare host";
        std::copy (std::begin (text), std::end (text), name);
        return kResultOk;
    }

    tresult PLUGIN_API createInstance (TUID, TUID, void** obj) override
    {
        *obj = nullptr;
        return kResultFalse;
    }

    RunLoop* const runLoop;
};

/** The host's side of the parameters: the last value the plug-in told of each. The
    plug-in tells from its message thread. */
class ComponentHandler final : public Counted<Vst::IComponentHandler>
{
public:
    tresult PLUGIN_API beginEdit (Vst::ParamID) override { return kResultOk; }
    tresult PLUGIN_API endEdit (Vst::ParamID) override { return kResultOk; }
    tresult PLUGIN_API restartComponent (int32) override { return kResultOk; }

    tresult PLUGIN_API performEdit (Vst::ParamID id, Vst::ParamValue value) override
    {
        const std::scoped_lock lock (mutex);
        told[id] = value;
        return kResultOk;
    }

    std::optional<double> toldValue (Vst::ParamID id) const
    {
        const std::scoped_lock lock (mutex);
        if (const auto found = told.find (id); found != told.end())
            return found->second;
        return std::nullopt;
    }

private:
    mutable std::mutex mutex;
    std::map<Vst::ParamID, double> told;
};

/** A stream over a block of memory, as hosts hand one to getState and setState. */
class MemoryStream final : public Counted<IBStream>
{
public:
    MemoryStream() = default;
    explicit MemoryStream (const juce::MemoryBlock& bytes) : data (bytes) {}

    tresult PLUGIN_API read (void* buffer, int32 numBytes, int32* numBytesRead) override
    {
        const auto n = (int32) juce::jlimit<int64> (0, numBytes, (int64) data.getSize() - position);
        if (n > 0)
            std::memcpy (buffer, static_cast<const char*> (data.getData()) + position, (size_t) n);
        position += n;
        if (numBytesRead != nullptr)
            *numBytesRead = n;
        return kResultOk;
    }

    tresult PLUGIN_API write (void* buffer, int32 numBytes, int32* numBytesWritten) override
    {
        if (position + numBytes > (int64) data.getSize())
            data.setSize ((size_t) (position + numBytes), true);
        data.copyFrom (buffer, (size_t) position, (size_t) numBytes);
        position += numBytes;
        if (numBytesWritten != nullptr)
            *numBytesWritten = numBytes;
        return kResultOk;
    }

    tresult PLUGIN_API seek (int64 pos, int32 mode, int64* result) override
    {
        const auto base = mode == kIBSeekSet ? 0 : mode == kIBSeekCur ? position : (int64) data.getSize();
        position = juce::jlimit<int64> (0, (int64) data.getSize(), base + pos);
        if (result != nullptr)
            *result = position;
        return kResultOk;
    }

    tresult PLUGIN_API tell (int64* pos) override
    {
        if (pos != nullptr)
            *pos = position;
        return kResultOk;
    }

    juce::MemoryBlock data;

private:
    int64 position = 0;
};

/** One parameter's changes in a block. */
class ValueQueue final : public Counted<Vst::IParamValueQueue>
{
public:
    explicit ValueQueue (Vst::ParamID parameter) : id (parameter) {}

    Vst::ParamID PLUGIN_API getParameterId() override { return id; }
    int32 PLUGIN_API getPointCount() override { return (int32) points.size(); }

    tresult PLUGIN_API getPoint (int32 index, int32& sampleOffset, Vst::ParamValue& value) override
    {
        if (! juce::isPositiveAndBelow (index, (int32) points.size()))
            return kResultFalse;
        sampleOffset = points[(size_t) index].first;
        value = points[(size_t) index].second;
        return kResultOk;
    }

    tresult PLUGIN_API addPoint (int32 sampleOffset, Vst::ParamValue value, int32& index) override
    {
        index = (int32) points.size();
        points.emplace_back (sampleOffset, value);
        return kResultOk;
    }

private:
    Vst::ParamID id;
    std::vector<std::pair<int32, Vst::ParamValue>> points;
};

/** The parameter changes of a block. */
class ParameterChanges final : public Counted<Vst::IParameterChanges>
{
public:
    ~ParameterChanges() override
    {
        for (auto* queue : queues)
            queue->release();
    }

    int32 PLUGIN_API getParameterCount() override { return (int32) queues.size(); }

    Vst::IParamValueQueue* PLUGIN_API getParameterData (int32 index) override
    {
        return juce::isPositiveAndBelow (index, (int32) queues.size()) ? queues[(size_t) index] : nullptr;
    }

    Vst::IParamValueQueue* PLUGIN_API addParameterData (const Vst::ParamID& id, int32& index) override
    {
        index = (int32) queues.size();
        queues.push_back (new ValueQueue (id));
        return queues.back();
    }

private:
    std::vector<ValueQueue*> queues;
};

/** The built module, entered as a host enters it; left again on destruction. */
class Module
{
public:
    explicit Module (bool withRunLoop) : host (new HostApplication (withRunLoop))
    {
        handle = ::dlopen (builtModulePath (ORVO_VST3_BINARY).toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr)
            return;

        auto* entry = reinterpret_cast<bool (*) (void*)> (::dlsym (handle, "ModuleEntry"));
        auto* getFactory = reinterpret_cast<IPluginFactory* (*)()> (::dlsym (handle, "GetPluginFactory"));
        if (entry == nullptr || getFactory == nullptr || ! entry (handle))
            return;

        entered = true;
        factory = getFactory();
        if (factory == nullptr)
            return;

        // The host context goes to the factory, as the SDK's hosting classes hand it on.
        IPluginFactory3* factory3 = nullptr;
        if (factory->queryInterface (IPluginFactory3::iid, (void**) &factory3) == kResultOk)
        {
            factory3->setHostContext (host);
            factory3->release();
        }
    }

    ~Module()
    {
        if (factory != nullptr)
            factory->release();
        if (entered)
            if (auto* leave = reinterpret_cast<bool (*)()> (::dlsym (handle, "ModuleExit")))
                leave();
        host->release();
        // The module stays mapped: the process ends soon, and nothing of it may run after.
    }

    void* handle = nullptr;
    bool entered = false;
    IPluginFactory* factory = nullptr;
    HostApplication* const host;

    /** Lets the plug-in's messages run for a moment: the host's loop, when it has one;
        else the module's own thread runs them, and this only waits. Host's thread. */
    void runMessages()
    {
        if (host->runLoop != nullptr)
            host->runLoop->pump();
        else
            juce::Thread::sleep (1);
    }

    JUCE_DECLARE_NON_COPYABLE (Module)
};

/** One instance: component, audio processor and edit controller, connected, with the
    component's state handed to the controller, active and processing stereo blocks. */
class Plugin
{
public:
    explicit Plugin (Module& m) : module (m)
    {
        if (module.factory == nullptr)
            return;

        // The module's one audio class.
        for (int32 i = 0; i < module.factory->countClasses() && component == nullptr; ++i)
        {
            PClassInfo info {};
            if (module.factory->getClassInfo (i, &info) == kResultOk && std::strcmp (info.category, kVstAudioEffectClass) == 0)
                module.factory->createInstance (info.cid, Vst::IComponent::iid, (void**) &component);
        }
        if (component == nullptr)
            return;

        component->initialize (module.host);
        component->queryInterface (Vst::IAudioProcessor::iid, (void**) &processor);

        TUID controllerId {};
        component->getControllerClassId (controllerId);
        if (module.factory->createInstance (controllerId, Vst::IEditController::iid, (void**) &controller) != kResultOk)
            return;
        controller->initialize (module.host);

        component->queryInterface (Vst::IConnectionPoint::iid, (void**) &componentPoint);
        controller->queryInterface (Vst::IConnectionPoint::iid, (void**) &controllerPoint);
        if (componentPoint == nullptr || controllerPoint == nullptr || processor == nullptr)
            return;
        componentPoint->connect (controllerPoint);
        controllerPoint->connect (componentPoint);

        handOverState();
        controller->setComponentHandler (handler);

        for (int32 i = 0; i < controller->getParameterCount(); ++i)
        {
            Vst::ParameterInfo p {};
            controller->getParameterInfo (i, p);
            if ((p.flags & Vst::ParameterInfo::kIsProgramChange) != 0)
            {
                programId = p.id;
                programSteps = p.stepCount;
            }
            ids.push_back (p.id);
        }

        Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, blockLength, 48000.0 };
        processor->setupProcessing (setup);
        component->setActive (true);
        processor->setProcessing (true);
        ready = programSteps > 0;
    }

    ~Plugin()
    {
        if (ready)
        {
            processor->setProcessing (false);
            component->setActive (false);
        }
        if (componentPoint != nullptr && controllerPoint != nullptr)
        {
            componentPoint->disconnect (controllerPoint);
            controllerPoint->disconnect (componentPoint);
        }
        for (FUnknown* object : { (FUnknown*) componentPoint, (FUnknown*) controllerPoint, (FUnknown*) processor })
            if (object != nullptr)
                object->release();
        if (controller != nullptr)
        {
            controller->setComponentHandler (nullptr);
            controller->terminate();
            controller->release();
        }
        if (component != nullptr)
        {
            component->terminate();
            component->release();
        }
        handler->release();
    }

    /** The normalised value the host's program list gives a program. */
    double programValue (int program) const { return (double) program / (double) programSteps; }

    /** A program chosen from the host's list: through the edit controller. */
    void chooseOnController (int program) { controller->setParamNormalized (programId, programValue (program)); }

    /** One block of silence carrying the given parameter changes. */
    void process (const std::vector<std::pair<Vst::ParamID, double>>& changes)
    {
        auto* inputChanges = new ParameterChanges();
        for (const auto& [id, value] : changes)
        {
            int32 index = 0, point = 0;
            inputChanges->addParameterData (id, index)->addPoint (0, value, point);
        }
        auto* outputChanges = new ParameterChanges();

        std::vector<float> in[2], out[2];
        float* inChannels[2] {};
        float* outChannels[2] {};
        for (int c = 0; c < 2; ++c)
        {
            in[c].assign ((size_t) blockLength, 0.0f);
            out[c].assign ((size_t) blockLength, 0.0f);
            inChannels[c] = in[c].data();
            outChannels[c] = out[c].data();
        }
        Vst::AudioBusBuffers input {}, output {};
        input.numChannels = output.numChannels = 2;
        input.channelBuffers32 = inChannels;
        output.channelBuffers32 = outChannels;

        Vst::ProcessData data {};
        data.processMode = Vst::kRealtime;
        data.symbolicSampleSize = Vst::kSample32;
        data.numSamples = blockLength;
        data.numInputs = 1;
        data.numOutputs = 1;
        data.inputs = &input;
        data.outputs = &output;
        data.inputParameterChanges = inputChanges;
        data.outputParameterChanges = outputChanges;
        processor->process (data);

        inputChanges->release();
        outputChanges->release();
    }

    juce::MemoryBlock getState()
    {
        auto* stream = new MemoryStream();
        component->getState (stream);
        auto bytes = stream->data;
        stream->release();
        return bytes;
    }

    /** Restores a state as a host restores a song: the component, then its controller. */
    void setState (const juce::MemoryBlock& bytes)
    {
        auto* stream = new MemoryStream (bytes);
        component->setState (stream);
        stream->release();
        handOverState();
    }

    /** The value of each parameter as the host knows it: the last one the plug-in told
        of, else the controller's. */
    double hostValue (Vst::ParamID id) const
    {
        return handler->toldValue (id).value_or (controller->getParamNormalized (id));
    }

    juce::String programName (int program) const
    {
        Vst::String128 text {};
        controller->getParamStringByValue (programId, programValue (program), text);
        return juce::String (juce::CharPointer_UTF16 ((const juce::CharPointer_UTF16::CharType*) text));
    }

    Module& module;
    Vst::IComponent* component = nullptr;
    Vst::IAudioProcessor* processor = nullptr;
    Vst::IEditController* controller = nullptr;
    Vst::IConnectionPoint* componentPoint = nullptr;
    Vst::IConnectionPoint* controllerPoint = nullptr;
    ComponentHandler* handler = new ComponentHandler();
    std::vector<Vst::ParamID> ids;   // every parameter, in the controller's order
    Vst::ParamID programId = 0;
    int32 programSteps = 0;
    bool ready = false;

    static constexpr int32 blockLength = 256;

private:
    void handOverState()
    {
        auto* stream = new MemoryStream();
        component->getState (stream);
        stream->seek (0, IBStream::kIBSeekSet, nullptr);
        controller->setComponentState (stream);
        stream->release();
    }

    JUCE_DECLARE_NON_COPYABLE (Plugin)
};

//==============================================================================
/** Runs the plug-in's messages until something they make happen has happened, and says
    whether it did. The limit only ends a test whose moment never comes. Host's thread. */
template <typename Condition>
bool eventually (Module& module, Condition&& happened, int limitMs = 60000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) limitMs;
    while (! happened())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        module.runMessages();
    }
    return true;
}

/** The product's own block inside a component state: the framing and the XML of the
    parameter tree, before what the framework's wrapper appends. */
inline juce::ValueTree stateTreeOf (const juce::MemoryBlock& bytes)
{
    const auto* text = static_cast<const char*> (bytes.getData());
    if (bytes.getSize() < 9)
        return {};
    const auto length = (size_t) juce::ByteOrder::littleEndianInt (text + 4);
    if (length + 8 > bytes.getSize())
        return {};
    if (const auto xml = juce::parseXML (juce::String::fromUTF8 (text + 8, (int) length)))
        return juce::ValueTree::fromXml (*xml);
    return {};
}

/** A component state with the product's tree replaced, the wrapper's tail kept. */
inline juce::MemoryBlock withStateTree (const juce::MemoryBlock& bytes, const juce::ValueTree& tree)
{
    const auto* text = static_cast<const char*> (bytes.getData());
    const auto oldLength = (size_t) juce::ByteOrder::littleEndianInt (text + 4);
    const auto xml = tree.toXmlString();

    juce::MemoryBlock result;
    juce::MemoryOutputStream out (result, false);
    out.write (text, 4);
    out.writeInt ((int) xml.getNumBytesAsUTF8());
    out.write (xml.toRawUTF8(), xml.getNumBytesAsUTF8());
    out.writeByte (0);
    out.write (text + 8 + oldLength + 1, bytes.getSize() - (8 + oldLength + 1));
    out.flush();
    return result;
}

} // namespace bare3
