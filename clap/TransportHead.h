#pragma once

#include <clap/events.h>

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <optional>

namespace orvo::velunor::clap
{

/** The host's transport as the processor's play head. A process call brings the
    transport at its first frame, and a transport event may bring a new one inside the
    block; every part of the block asks for the position at its own first frame, which
    runs on from the last transport at the tempo it gave while the host plays. No
    transport at all reads as no position. Audio thread only. */
class TransportHead : public juce::AudioPlayHead
{
public:
    void setSampleRate (double rate) noexcept;

    /** The transport at the start of a block (may be null). */
    void startBlock (const clap_event_transport_t* transport) noexcept;

    /** A transport event at `frame` of the block. */
    void update (const clap_event_transport_t& transport, std::uint32_t frame) noexcept;

    /** The next part of the block starts at `frame`. */
    void moveTo (std::uint32_t frame) noexcept { currentFrame = frame; }

    juce::Optional<PositionInfo> getPosition() const override;

private:
    bool known = false;
    clap_event_transport_t last {};
    std::uint32_t lastFrame = 0;      // frame of the block where `last` holds
    std::uint32_t currentFrame = 0;
    double sampleRate = 48000.0;
};

} // namespace orvo::velunor::clap
