#pragma once

// The standalone application's own audio and MIDI devices. Only that program has a
// device holder; in a plug-in the host owns the devices and both calls find nothing.

#include <juce_audio_processors/juce_audio_processors.h>

namespace orvo::velunor
{

/** True when `processor` runs in the standalone application and its device holder exists. */
bool hasStandaloneDevices (const juce::AudioProcessor& processor);

/** Opens the standalone application's audio and MIDI device settings; nothing when
    there is no device holder. */
void showStandaloneDevices();

} // namespace orvo::velunor
