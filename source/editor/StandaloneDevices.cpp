#include "editor/StandaloneDevices.h"

// The holder is declared by the framework's standalone wrapper header, which expects
// the plug-in client's and the device selector's modules before it.
#include <juce_audio_plugin_client/juce_audio_plugin_client.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

namespace orvo::velunor
{

bool hasStandaloneDevices (const juce::AudioProcessor& processor)
{
    return processor.wrapperType == juce::AudioProcessor::wrapperType_Standalone
        && juce::StandalonePluginHolder::getInstance() != nullptr;
}

void showStandaloneDevices()
{
    if (auto* holder = juce::StandalonePluginHolder::getInstance())
        holder->showAudioSettingsDialog();
}

} // namespace orvo::velunor
