// Loads the built VST3 module through the framework's VST3 host, so the real entry
// points, bus set-up and state bytes are exercised as a host would.
#include "MessageLoop.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace
{
    juce::File vst3Bundle()
    {
        // .../ORVO VELUNOR.vst3/Contents/<arch>/ORVO VELUNOR.so
        return juce::File (ORVO_VST3_BINARY).getParentDirectory().getParentDirectory().getParentDirectory();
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
    testkit::pumpMessages (50);

    for (size_t i = 0; i < switches.size(); ++i)
        EXPECT_EQ (switches[i]->getValue(), saved[i]) << switches[i]->getName (100);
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
        testkit::pumpMessages (150);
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
