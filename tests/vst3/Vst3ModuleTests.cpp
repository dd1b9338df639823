// Loads the built VST3 module through the framework's VST3 host, so the real entry
// points, bus set-up and state bytes are exercised as a host would.
#include "BuiltModule.h"
#include "MessageLoop.h"

#include <juce_audio_processors/juce_audio_processors.h>

// The SDK's interfaces, for what the framework's host keeps to itself (a parameter's flags).
#define JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY 1
#include <juce_audio_processors/format_types/juce_VST3Headers.h>
#undef JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY

#include <gtest/gtest.h>

#include "X11TestKit.h"

#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <atomic>
#include <map>
#include <thread>

namespace
{
    juce::File vst3Bundle()
    {
        // .../ORVO VELUNOR.vst3/Contents/<arch>/ORVO VELUNOR.so
        return juce::File (builtModulePath (ORVO_VST3_BINARY)).getParentDirectory().getParentDirectory().getParentDirectory();
    }

    /** An instance of the built module as a host makes one; null (with the test failed)
        when the module cannot be found or made. */
    std::unique_ptr<juce::AudioPluginInstance> openModule()
    {
        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, vst3Bundle().getFullPathName());
        if (found.size() != 1)
        {
            ADD_FAILURE() << "modules found: " << found.size();
            return {};
        }

        juce::String error;
        auto instance = format.createInstanceFromDescription (*found[0], 48000.0, 512, error);
        if (instance == nullptr)
            ADD_FAILURE() << error;
        return instance;
    }

    /** The parameter infos as the module's own edit controller gives them, the flags
        among them: the framework's host shows steps and texts but not the flags. A second
        controller is made from the module's factory and given the component the host
        made, as a host connects its controller. Keyed by title. */
    std::map<juce::String, Steinberg::Vst::ParameterInfo> parameterInfos (juce::AudioPluginInstance& instance,
                                                                          std::map<juce::String, juce::StringArray>* listNames)
    {
        using namespace Steinberg;

        struct Finder final : juce::ExtensionsVisitor
        {
            void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
            Vst::IComponent* component = nullptr;
        } finder;
        instance.getExtensions (finder);

        void* module = ::dlopen (builtModulePath (ORVO_VST3_BINARY).toRawUTF8(), RTLD_NOW | RTLD_NOLOAD);
        auto* getFactory = module != nullptr ? reinterpret_cast<IPluginFactory* (*)()> (::dlsym (module, "GetPluginFactory")) : nullptr;
        if (finder.component == nullptr || getFactory == nullptr)
        {
            ADD_FAILURE() << "no component or factory";
            return {};
        }

        TUID controllerId {};
        IPluginFactory* factory = getFactory();
        Vst::IEditController* controller = nullptr;
        Vst::IConnectionPoint* componentPoint = nullptr;
        Vst::IConnectionPoint* controllerPoint = nullptr;
        finder.component->getControllerClassId (controllerId);
        factory->createInstance (controllerId, Vst::IEditController_iid, (void**) &controller);
        finder.component->queryInterface (Vst::IConnectionPoint_iid, (void**) &componentPoint);
        if (controller == nullptr || componentPoint == nullptr
            || controller->queryInterface (Vst::IConnectionPoint_iid, (void**) &controllerPoint) != kResultOk)
        {
            ADD_FAILURE() << "no controller to connect";
            return {};
        }

        controller->initialize (nullptr);
        controllerPoint->connect (componentPoint);

        std::map<juce::String, Vst::ParameterInfo> infos;
        for (int32 i = 0; i < controller->getParameterCount(); ++i)
        {
            Vst::ParameterInfo info {};
            controller->getParameterInfo (i, info);
            const auto title = juce::String (juce::CharPointer_UTF16 ((const juce::CharPointer_UTF16::CharType*) info.title));
            infos[title] = info;

            if (listNames != nullptr && (info.flags & Vst::ParameterInfo::kIsList) != 0)
            {
                for (int32 step = 0; step <= info.stepCount; ++step)
                {
                    Vst::String128 text {};
                    controller->getParamStringByValue (info.id, (double) step / info.stepCount, text);
                    (*listNames)[title].add (juce::String (juce::CharPointer_UTF16 ((const juce::CharPointer_UTF16::CharType*) text)));
                }
            }
        }

        controllerPoint->disconnect (componentPoint);
        controller->terminate();
        controllerPoint->release();
        componentPoint->release();
        controller->release();
        factory->release();
        return infos;
    }

    /** Takes back whatever memory was freed last, filled with bytes no pointer holds, so a
        use of freed memory after it fails at once instead of by chance. */
    void overwriteFreedMemory()
    {
        for (int round = 0; round < 64; ++round)
        {
            for (size_t size = 16; size <= 512; size += 16)
            {
                auto* block = std::malloc (size);
                std::memset (block, 0xa5, size);
                (void) block;   // kept: the process ends right after
            }
        }
    }
}

TEST (Vst3Module, LoadsReportsAndRoundTripsItsState)
{
    const auto bundle = vst3Bundle();
    ASSERT_TRUE (bundle.isDirectory()) << bundle.getFullPathName();

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, bundle.getFullPathName());
    ASSERT_EQ (found.size(), 1);

    const auto& description = *found[0];
    EXPECT_EQ (description.name, "ORVO VELUNOR");
    EXPECT_EQ (description.manufacturerName, "Marvesk");
    EXPECT_EQ (description.version, "0.2.1");
    EXPECT_TRUE (description.isInstrument);

    juce::String error;
    auto first = format.createInstanceFromDescription (description, 48000.0, 512, error);
    ASSERT_NE (first, nullptr) << error;

    EXPECT_EQ (first->getName(), "ORVO VELUNOR");
    EXPECT_TRUE (first->acceptsMidi());
    EXPECT_EQ (first->getMainBusNumInputChannels(), 2);
    EXPECT_EQ (first->getMainBusNumOutputChannels(), 2);

    // 79 parameters of ours; the wrapper adds its bypass and MIDI-controller ones.
    EXPECT_GE (first->getParameters().size(), 79);
    auto* size = first->getParameters()[4];
    EXPECT_EQ (size->getName (100), "SIZE");
    size->setValueNotifyingHost (0.8f);

    juce::MemoryBlock state;
    first->getStateInformation (state);
    EXPECT_GT (state.getSize(), 8u);

    auto second = format.createInstanceFromDescription (description, 48000.0, 512, error);
    ASSERT_NE (second, nullptr) << error;
    EXPECT_NE (second->getParameters()[4]->getValue(), size->getValue());
    second->setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_NEAR (second->getParameters()[4]->getValue(), 0.8f, 1e-5f);

    // A block of audio through the module stays finite.
    first->prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    buffer.clear();
    juce::MidiBuffer midi;
    first->processBlock (buffer, midi);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 512; ++i)
            ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i)));
    first->releaseResources();
}

TEST (Vst3Module, ARestorePutsEverySwitchBackWhereTheStateHasIt)
{
    // A host that left a switch at a raw 0.18 (off) or 0.82 (on) reads exactly 0 or 1
    // once a state is restored, whatever the switch was in that state.
    auto instance = openModule();
    ASSERT_NE (instance, nullptr);

    // Our 79 parameters come first; a VST3 host knows a switch as two steps.
    std::vector<juce::AudioProcessorParameter*> switches;
    for (int i = 0; i < 79; ++i)
        if (auto* p = instance->getParameters()[i]; p->getNumSteps() == 2)
            switches.push_back (p);
    ASSERT_GE (switches.size(), 10u);

    juce::MemoryBlock state;
    instance->getStateInformation (state);

    std::vector<float> saved;
    for (auto* p : switches)
    {
        saved.push_back (p->getValue());
        p->setValueNotifyingHost (p->getValue() < 0.5f ? 0.18f : 0.82f);
    }

    instance->setStateInformation (state.getData(), (int) state.getSize());
    testkit::pumpUntil ([&] {
        for (size_t i = 0; i < switches.size(); ++i)
            if (! juce::exactlyEqual (switches[i]->getValue(), saved[i]))
                return false;
        return true;
    });

    for (size_t i = 0; i < switches.size(); ++i)
        EXPECT_EQ (switches[i]->getValue(), saved[i]) << switches[i]->getName (100);
}

TEST (Vst3Module, WhatAHostReadsComesBackBitForBitAfterASaveAndLoad)
{
    // A host reads every value of ours, saves, and reads them again from a fresh instance
    // that loaded the save: the defaults, then values it set from texts across each
    // number's travel and at the edges of the rules that write them. Each reads exactly
    // as before and shows the text it was set from.
    constexpr int ours = 79;
    auto readAll = [] (juce::AudioPluginInstance& instance)
    {
        std::vector<float> values;
        for (int i = 0; i < ours; ++i)
            values.push_back (instance.getParameters()[i]->getValue());
        return values;
    };
    auto reloaded = [] (juce::AudioPluginInstance& from)
    {
        juce::MemoryBlock state;
        from.getStateInformation (state);
        auto fresh = openModule();
        if (fresh != nullptr)
            fresh->setStateInformation (state.getData(), (int) state.getSize());
        return fresh;
    };
    auto parameterNamed = [] (juce::AudioPluginInstance& instance, const juce::String& name) -> juce::AudioProcessorParameter*
    {
        for (int i = 0; i < ours; ++i)
            if (instance.getParameters()[i]->getName (100) == name)
                return instance.getParameters()[i];
        ADD_FAILURE() << "no parameter " << name;
        return nullptr;
    };

    auto first = openModule();
    ASSERT_NE (first, nullptr);
    const auto defaults = readAll (*first);
    auto again = reloaded (*first);
    ASSERT_NE (again, nullptr);
    const auto defaultsAgain = readAll (*again);
    for (int i = 0; i < ours; ++i)
        EXPECT_EQ (defaultsAgain[(size_t) i], defaults[(size_t) i]) << first->getParameters()[i]->getName (100);

    struct Typed { const char* name; const char* text; const char* shown; };
    const Typed edges[] {
        { "TONE", "1000", "1.00 kHz" }, { "DECAY", "10", "10.0 s" },  { "PITCH", "11.9", "+11.9 st" },
        { "THREAD", "2.9", "2.9" },     { "DENSITY", "10", "10 / s" }, { "TONE", "10000", "10.0 kHz" },
    };

    constexpr int grid = 8;
    for (int round = 0; round <= grid + 1; ++round)
    {
        SCOPED_TRACE (round <= grid ? "texts at " + juce::String (round) + "/" + juce::String (grid) : juce::String ("edges"));
        auto instance = openModule();
        ASSERT_NE (instance, nullptr);

        std::vector<std::pair<juce::AudioProcessorParameter*, juce::String>> set;
        if (round <= grid)
        {
            for (int i = 0; i < ours; ++i)
                if (auto* p = instance->getParameters()[i]; ! p->isDiscrete())
                    set.emplace_back (p, p->getText ((float) round / grid, 100));
        }
        else
        {
            for (const auto& e : edges)
                if (auto* p = parameterNamed (*instance, e.name))
                    set.emplace_back (p, e.text);
        }

        // The framework's wrapper drops a value within a float step of the one its
        // parameter holds, before it reaches the plug-in: the host would read a value the
        // plug-in never had. Such texts (the default's own, mostly) are left out.
        std::map<int, juce::String> shown;
        for (size_t k = 0; k < set.size(); ++k)
        {
            auto* p = set[k].first;
            const auto value = p->getValueForText (set[k].second);
            if (juce::approximatelyEqual (value, p->getValue()) && ! juce::exactlyEqual (value, p->getValue()))
                continue;
            p->setValueNotifyingHost (value);
            shown[p->getParameterIndex()] = round <= grid ? set[k].second : juce::String (edges[k].shown);
        }

        const auto values = readAll (*instance);
        auto loaded = reloaded (*instance);
        ASSERT_NE (loaded, nullptr);
        const auto valuesAgain = readAll (*loaded);
        for (int i = 0; i < ours; ++i)
        {
            auto* p = loaded->getParameters()[i];
            EXPECT_EQ (valuesAgain[(size_t) i], values[(size_t) i]) << p->getName (100) << " " << p->getText (values[(size_t) i], 100);
            if (shown.count (i) > 0)
            {
                EXPECT_EQ (p->getText (p->getValue(), 100), shown[i]) << p->getName (100);
            }
        }
    }
}

TEST (Vst3Module, ASaveRightAfterTheHostsChangesHoldsThem)
{
    // The host moves every parameter of ours and a learned controller in one block and
    // saves at once, on its own thread or another: an instance loading either save has
    // every value. The pad's axes are left alone: the pad moves its targets on from them.
    const auto links = juce::File::getSpecialLocation (juce::File::userMusicDirectory)
                           .getChildFile ("Marvesk/ORVO VELUNOR/MIDI Map.xml");
    ASSERT_TRUE (links.getParentDirectory().createDirectory());
    ASSERT_TRUE (links.replaceWithText (R"(<MIDI_MAP><LINK channel="1" cc="22" param="size"/></MIDI_MAP>)"));

    auto instance = openModule();
    ASSERT_NE (instance, nullptr);
    instance->prepareToPlay (48000.0, 512);
    const auto& parameters = instance->getParameters();
    constexpr int ours = 75;

    for (int i = 0; i < ours; ++i)
    {
        auto* p = parameters[i];
        p->setValueNotifyingHost (p->getDefaultValue() < 0.5f ? 0.8f : 0.2f);
    }

    juce::AudioBuffer<float> buffer (2, 512);
    buffer.clear();
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 22, 100), 10);
    instance->processBlock (buffer, midi);

    // The host hears of the controller's move later, on the message thread.
    std::vector<float> wanted;
    for (int i = 0; i < ours; ++i)
    {
        // A stepped value as the plug-in holds it: on its nearest step.
        const auto* p = parameters[i];
        const auto steps = (float) (p->getNumSteps() - 1);
        wanted.push_back (p->isDiscrete() ? std::round (p->getValue() * steps) / steps : p->getValue());
    }
    wanted[4] = 100.0f / 127.0f;

    // The framework's host takes the message thread's lock for a save on another thread:
    // the message loop runs meanwhile.
    juce::MemoryBlock elsewhere;
    std::atomic<bool> saved { false };
    std::thread saver ([&] { instance->getStateInformation (elsewhere); saved = true; });
    juce::Thread::sleep (100);   // the save waits for the lock before the loop hears of anything
    EXPECT_TRUE (testkit::pumpUntil ([&] { return saved.load(); }));
    saver.join();
    juce::MemoryBlock here;
    instance->getStateInformation (here);

    for (const auto* block : { &elsewhere, &here })
    {
        SCOPED_TRACE (block == &here ? "the host's thread" : "another thread");
        auto fresh = openModule();
        ASSERT_NE (fresh, nullptr);
        fresh->setStateInformation (block->getData(), (int) block->getSize());
        for (int i = 0; i < ours; ++i)
            EXPECT_NEAR (fresh->getParameters()[i]->getValue(), wanted[(size_t) i], 1.0e-5f) << parameters[i]->getName (100);
    }

    instance->releaseResources();
    links.deleteFile();
}

TEST (Vst3Module, ChoicesAreListsOfTheirNamesAndNumbersAreNot)
{
    auto instance = openModule();
    ASSERT_NE (instance, nullptr);

    std::map<juce::String, juce::StringArray> listNames;
    const auto infos = parameterInfos (*instance, &listNames);

    // Our 79 parameters as the framework's host sees them: steps and their texts.
    std::map<juce::String, juce::StringArray> hostTexts;
    for (int i = 0; i < 79; ++i)
    {
        auto* p = instance->getParameters()[i];
        const auto name = p->getName (100);
        ASSERT_EQ (infos.count (name), 1u) << name;

        const auto& info = infos.at (name);
        const bool list = (info.flags & Steinberg::Vst::ParameterInfo::kIsList) != 0;
        EXPECT_NE (info.flags & Steinberg::Vst::ParameterInfo::kCanAutomate, 0) << name;
        if (! list)
            continue;

        // A list's steps are the host's steps, each with its name, in both views.
        ASSERT_GT (info.stepCount, 0) << name;
        EXPECT_EQ (p->getNumSteps(), info.stepCount + 1) << name;
        for (int step = 0; step <= info.stepCount; ++step)
            hostTexts[name].add (p->getText ((float) step / (float) info.stepCount, 100));
        EXPECT_EQ (hostTexts[name], listNames[name]) << name;
    }

    const std::map<juce::String, juce::StringArray> expected {
        { "SOURCE", { "SAMPLE", "LIVE" } },
        { "GRID", { "FREE", "1/32", "1/16T", "1/16", "1/8T", "1/8", "1/4" } },
        { "STEPS", { "FREE", "SEMI", "OCTAVE", "FIFTH", "MINOR", "PENTA" } },
        { "SHAPE", { "SOFT", "DROP", "SWELL", "GLASS" } },
        { "KEYS MODE", { "PITCH", "PLACE" } },
        { "ECHO TYPE", { "TAPE", "DIGITAL", "BUCKET", "REVERSE" } },
        { "SPACE TYPE", { "HALL", "ROOM", "PLATE", "SPRING", "SHIMMER", "CLOUD" } },
        { "TIDE SHAPE", { "SINE", "RAMP", "STEP", "HOLD" } },
        { "LFO 2 WAVE", { "SINE", "TRIANGLE", "SQUARE", "SAW", "RAMP", "RANDOM", "DRIFT" } },
    };
    for (const auto& [name, names] : expected)
        EXPECT_EQ (listNames[name], names) << name;

    // The times, routes, rates and targets are lists too; switches and numbers are not.
    for (const auto* name : { "ECHO TIME", "ROUTE", "TIDE RATE", "CROSSING", "LFO 1 RATE", "LFO 3 TARGET" })
        EXPECT_EQ (listNames.count (name), 1u) << name;
    EXPECT_EQ (listNames["LFO 3 TARGET"].size(), 23);
    EXPECT_EQ (hostTexts.size(), 21u);
    for (const auto* name : { "ESCARCHA", "KEYS", "SIZE", "VOLUME", "THREAD", "WXYZ X" })
        EXPECT_EQ (listNames.count (name), 0u) << name;
}

TEST (Vst3Module, TheHostsProgramFollowsTheLabelThroughUndoAndRedo)
{
    // A MIDI program change loads its preset and the host's program list follows; UNDO
    // and REDO in the plug-in's window take the preset back and bring it again, and the
    // host's program goes with the label each time, as for a program change.
    auto instance = openModule();
    ASSERT_NE (instance, nullptr);
    ASSERT_GT (instance->getNumPrograms(), 5);
    ASSERT_EQ (instance->getCurrentProgram(), 0);

    auto programBecomes = [&instance] (int program)
    {
        return testkit::pumpUntil ([&] { return instance->getCurrentProgram() == program; });
    };

    std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    editor->addToDesktop (0);
    editor->setVisible (true);
    testkit::pumpMessages (300);

    instance->prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    buffer.clear();
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::programChange (1, 5), 0);
    instance->processBlock (buffer, midi);
    ASSERT_TRUE (programBecomes (5)) << instance->getCurrentProgram();

    ::XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
    auto* display = ::XOpenDisplay (nullptr);
    ASSERT_NE (display, nullptr) << "the tests run under Xvfb";
    const auto window = (Window) (juce::pointer_sized_uint) editor->getPeer()->getNativeHandle();

    struct Step { KeySym key; int program; };
    for (const auto& step : { Step { XK_z, 0 }, Step { XK_y, 5 }, Step { XK_z, 0 } })
    {
        EXPECT_TRUE (testkit::x11::pressWithCtrlUntil (display, window, step.key, [] (int ms) { testkit::pumpMessages (ms); },
                                                        [&] { return instance->getCurrentProgram() == step.program; }))
            << instance->getCurrentProgram() << " for " << step.program;
    }

    ::XCloseDisplay (display);
    editor.reset();
    instance->releaseResources();
}

TEST (Vst3Module, AHostsAutomationGoesOnWhileTheHostHearsOfAPreset)
{
    // A preset loaded in the plug-in reaches the host from the message thread, one
    // performEdit per value. Meanwhile the host's audio thread may automate one of those
    // parameters, which the framework's wrapper sets through the notifying setter, taking
    // the parameter's listener lock. The host hears of the preset outside that lock: a
    // block the host plays while it is still busy hearing of a value ends all the same.
    auto instance = openModule();
    ASSERT_NE (instance, nullptr);
    instance->prepareToPlay (48000.0, 512);

    std::thread audio;
    juce::WaitableEvent blockEnded (true);
    bool heard = false, waited = false;

    // The host's side of the parameters: the first value it hears on the message thread
    // holds it there until a block that automates the same parameter ends, or for ten
    // seconds, far longer than a block takes however busy the machine.
    struct HostEar final : juce::AudioProcessorParameter::Listener
    {
        std::function<void (int)> onValue;
        void parameterValueChanged (int index, float) override
        {
            if (juce::MessageManager::getInstance()->isThisTheMessageThread())
                onValue (index);
        }
        void parameterGestureChanged (int, bool) override {}
    } ear;
    ear.onValue = [&] (int index)
    {
        if (heard)
            return;
        heard = true;

        audio = std::thread ([&instance, &blockEnded, index]
        {
            auto* automated = instance->getParameters()[index];
            automated->setValue (automated->getValue() < 0.5f ? 0.9f : 0.1f);   // handed to the next block
            juce::AudioBuffer<float> buffer (2, 512);
            buffer.clear();
            juce::MidiBuffer none;
            instance->processBlock (buffer, none);
            blockEnded.signal();
        });
        waited = ! blockEnded.wait (10000);
    };
    // The plug-in's own 79 parameters come first; the wrapper's bypass, program and MIDI
    // controller ones follow, and it tells the host of its program outside any parameter.
    constexpr int ours = 79;
    ASSERT_GE (instance->getParameters().size(), ours);
    for (int i = 0; i < ours; ++i)
        instance->getParameters()[i]->addListener (&ear);

    juce::AudioBuffer<float> buffer (2, 512);
    buffer.clear();
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::programChange (1, 5), 0);
    instance->processBlock (buffer, midi);
    testkit::pumpUntil ([&] { return heard; });

    if (audio.joinable())
        audio.join();
    for (int i = 0; i < ours; ++i)
        instance->getParameters()[i]->removeListener (&ear);

    ASSERT_TRUE (heard);
    EXPECT_FALSE (waited) << "the host's block waited while the host heard of the preset";
    instance->releaseResources();
}

TEST (Vst3Module, OpensItsEditorInAHost)
{
    auto instance = openModule();
    ASSERT_NE (instance, nullptr);
    ASSERT_TRUE (instance->hasEditor());

    for (int round = 0; round < 2; ++round)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);

        // The host's window takes the editor's own size: 1000 x 864 with no stored scale.
        editor->addToDesktop (0);
        editor->setVisible (true);
        testkit::pumpUntil ([&] { return editor->getWidth() == 1000 && editor->getHeight() == 864; });
        EXPECT_EQ (editor->getWidth(), 1000);
        EXPECT_EQ (editor->getHeight(), 864);
        EXPECT_EQ (instance->getActiveEditor(), editor.get());
    }
    EXPECT_EQ (instance->getActiveEditor(), nullptr);
}

TEST (Vst3Module, IsUnloadedSafelyWhileItsMessagesWait)
{
    // The framework's VST3 host calls, in each round of its loop, every descriptor that
    // was ready when the round began, its own message queue first; its run loop dies with
    // the last host context, i.e. when the module is unloaded. A round that deletes the
    // last instance while the plug-in's queue holds a message (a timer tick posted while
    // the host was busy) must not call into a freed loop afterwards.
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_EXIT (
        {
            auto instance = openModule();
            if (instance == nullptr)
                std::_Exit (2);

            // Nothing is dispatched for a while: the plug-in's timers post into its queue.
            juce::Thread::sleep (400);

            // Deleting the only instance unloads the module; then freed memory is reused.
            juce::MessageManager::callAsync ([&instance] { instance.reset(); });
            juce::MessageManager::callAsync ([] { overwriteFreedMemory(); });
            juce::detail::dispatchNextMessageOnSystemQueue (true);
            testkit::pumpMessages (50);
            std::_Exit (instance == nullptr ? 0 : 3);
        },
        testing::ExitedWithCode (0), "");
}
