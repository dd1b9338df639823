#pragma once

#include "ClapExtensions.h"

#include "common/SafeInput.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstring>

namespace orvo::velunor::clap
{

/** One of the host's extensions, or nothing when the host does not offer it. */
template <typename Extension>
const Extension* hostExtension (const clap_host_t& host, const char* id)
{
    return host.get_extension != nullptr ? static_cast<const Extension*> (host.get_extension (&host, id)) : nullptr;
}

/** A line in the host's log, when the host keeps one. [thread-safe] */
inline void logToHost (const clap_host_t& host, clap_log_severity severity, const char* message)
{
    if (const auto* log = hostExtension<clap_host_log_t> (host, CLAP_EXT_LOG); log != nullptr && log->log != nullptr)
        log->log (&host, severity, message);
}

/** What the processor is told of its track: the name, when the host gives one (its
    bytes need not be UTF-8: each malformed sequence becomes U+FFFD), and the colour. */
inline juce::AudioProcessor::TrackProperties trackPropertiesOf (const clap_track_info_t& track)
{
    juce::AudioProcessor::TrackProperties properties;

    if ((track.flags & CLAP_TRACK_INFO_HAS_TRACK_NAME) != 0)
        properties.name = orvo::repairedUtf8 (track.name, ::strnlen (track.name, sizeof (track.name)));

    if ((track.flags & CLAP_TRACK_INFO_HAS_TRACK_COLOR) != 0)
        properties.colour = juce::Colour (track.color.red, track.color.green, track.color.blue, track.color.alpha);

    return properties;
}

} // namespace orvo::velunor::clap
