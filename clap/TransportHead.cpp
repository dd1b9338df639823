/*
 * Turns the host's transport into a play head position for one frame of the block. startBlock and
 * update keep a copy of the transport with the frame it holds at, and getPosition runs on from
 * that copy to currentFrame. Tempo, time signature and both timelines are filled in only when the
 * host's flags announce them.
 */
#include "TransportHead.h"

#include <cmath>

namespace orvo::velunor::clap
{

namespace
{
    double beats (clap_beattime t) { return (double) t / (double) CLAP_BEATTIME_FACTOR; }
    double seconds (clap_sectime t) { return (double) t / (double) CLAP_SECTIME_FACTOR; }
}

void TransportHead::setSampleRate (double rate) noexcept
{
    // A rejected rate leaves the previous one in place, so the division in getPosition never meets
    // zero or NaN.
    if (std::isfinite (rate) && rate > 0.0)
        sampleRate = rate;
}

void TransportHead::startBlock (const clap_event_transport_t* transport) noexcept
{
    known = transport != nullptr;
    if (known)
        last = *transport;
    lastFrame = 0;
    currentFrame = 0;
}

void TransportHead::update (const clap_event_transport_t& transport, std::uint32_t frame) noexcept
{
    known = true;
    last = transport;
    lastFrame = frame;
}

juce::Optional<juce::AudioPlayHead::PositionInfo> TransportHead::getPosition() const
{
    if (! known)
        return {};

    const auto flags = last.flags;
    const bool playing = (flags & CLAP_TRANSPORT_IS_PLAYING) != 0;
    const bool hasTempo = (flags & CLAP_TRANSPORT_HAS_TEMPO) != 0;
    // The frames are unsigned: without the comparison, a transport stored ahead of currentFrame
    // would wrap to a huge time. At 48000 Hz, 24000 frames on give 0.5 s, which adds one beat at
    // 120 BPM.
    const double elapsed = playing && currentFrame > lastFrame ? (currentFrame - lastFrame) / sampleRate : 0.0;

    PositionInfo info;
    info.setIsPlaying (playing);
    info.setIsRecording ((flags & CLAP_TRANSPORT_IS_RECORDING) != 0);
    info.setIsLooping ((flags & CLAP_TRANSPORT_IS_LOOP_ACTIVE) != 0);

    if (hasTempo)
        info.setBpm (last.tempo);

    if ((flags & CLAP_TRANSPORT_HAS_TIME_SIGNATURE) != 0 && last.tsig_num > 0 && last.tsig_denom > 0)
        info.setTimeSignature (juce::AudioPlayHead::TimeSignature { last.tsig_num, last.tsig_denom });

    if ((flags & CLAP_TRANSPORT_HAS_BEATS_TIMELINE) != 0)
    {
        info.setPpqPosition (beats (last.song_pos_beats) + (hasTempo ? elapsed * last.tempo / 60.0 : 0.0));
        info.setPpqPositionOfLastBarStart (beats (last.bar_start));
        info.setBarCount (last.bar_number);
        info.setLoopPoints (juce::AudioPlayHead::LoopPoints { beats (last.loop_start_beats), beats (last.loop_end_beats) });
    }

    if ((flags & CLAP_TRANSPORT_HAS_SECONDS_TIMELINE) != 0)
    {
        const auto time = seconds (last.song_pos_seconds) + elapsed;
        info.setTimeInSeconds (time);
        // llround has no defined result beyond the 64-bit range (about 9.22e18), so such a time is
        // given in seconds only.
        if (std::isfinite (time) && std::abs (time * sampleRate) < 9.0e18)
            info.setTimeInSamples ((juce::int64) std::llround (time * sampleRate));
    }

    return info;
}

} // namespace orvo::velunor::clap
