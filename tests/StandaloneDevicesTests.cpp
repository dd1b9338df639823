// The standalone application's audio devices: JACK is offered beside ALSA, and a machine
// with no JACK server opens on ALSA as before.

#include "TestKit.h"
#include "editor/StandaloneDevices.h"

#include <juce_audio_plugin_client/juce_audio_plugin_client.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include <gtest/gtest.h>

TEST (StandaloneDevices, JackIsOfferedAndNoServerLeavesTheApplicationOnAlsa)
{
    // An ALSA output that any machine has, sound card or not: the default device made a
    // sink, in the test's own home folder (each test process has its own).
    ASSERT_TRUE (juce::File ("~/.asoundrc").replaceWithText ("pcm.!default { type null }\n"));

    // The application's own device holder, as its window makes it, with no stored settings.
    juce::StandalonePluginHolder holder (nullptr);
    ASSERT_NE (holder.processor, nullptr);
    EXPECT_TRUE (orvo::velunor::hasStandaloneDevices (*holder.processor));

    auto& devices = holder.deviceManager;
    juce::StringArray types;
    for (auto* type : devices.getAvailableDeviceTypes())
        types.add (type->getTypeName());
    EXPECT_EQ (types, juce::StringArray ({ "ALSA", "JACK" }));

    // JACK lists devices only while a JACK server runs. Without one (or without the JACK
    // library) the application opens ALSA's default output, as it did before JACK.
    const auto* jack = devices.getAvailableDeviceTypes()[types.indexOf ("JACK")];
    ASSERT_NE (jack, nullptr);
    if (jack->getDeviceNames (false).isEmpty())
    {
        EXPECT_EQ (devices.getCurrentAudioDeviceType(), "ALSA");
        auto* device = devices.getCurrentAudioDevice();
        ASSERT_NE (device, nullptr);
        EXPECT_TRUE (device->isOpen());
        EXPECT_EQ (device->getName(), "default");
    }
}
