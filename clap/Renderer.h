#pragma once

#include "BlockSplitter.h"
#include "MidiInput.h"
#include "Parameters.h"
#include "TransportHead.h"

#include <clap/process.h>

#include <juce_audio_processors/juce_audio_processors.h>

namespace orvo::velunor::clap
{

/** Renders the host's process() calls with the processor: the input copied into the
    output (the processor works in place), each part of the block between the host's
    parameter and transport events rendered with its notes, and the changes made
    outside the host handed back at the end. Everything is sized in prepare(), so a
    process call neither allocates nor takes a lock of ours. */
class Renderer : private BlockSplitter::Target
{
public:
    Renderer (juce::AudioProcessor& processor, Parameters& parameters);
    ~Renderer() override;

    /** Main thread, while inactive. False for a rate or size no processor can take. */
    bool prepare (double sampleRate, std::uint32_t maxFrames);
    void release();

    /** Audio thread. */
    clap_process_status process (const clap_process_t& call) noexcept;

private:
    struct Channels
    {
        const float* in[2] {};
        float* out[2] {};
    };

    static Channels channelsOf (const clap_process_t& call) noexcept;

    void change (const clap_event_header_t& event, std::uint32_t frame) override;
    void note (const clap_event_header_t& event, std::uint32_t offset) override;
    void render (std::uint32_t start, std::uint32_t frames) override;

    juce::AudioProcessor& processor;
    Parameters& parameters;
    TransportHead head;
    MidiInput midi;
    juce::AudioBuffer<float> scratch;     // when the host gives no stereo output
    std::uint32_t longestPart = 0;
    Channels channels;
    bool direct = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Renderer)
};

} // namespace orvo::velunor::clap
