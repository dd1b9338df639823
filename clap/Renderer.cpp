#include "Renderer.h"

#include <cstring>

namespace orvo::velunor::clap
{

namespace
{
    // Parts never exceed this, whatever largest block a host announces, so that the
    // buffers stay of a sane size.
    constexpr std::uint32_t partLimit = 1u << 16;

    // MIDI bytes one part may carry: thousands of notes.
    constexpr std::size_t midiCapacity = 1u << 15;

    void copyOrClear (float* destination, const float* source, std::uint32_t frames)
    {
        if (destination == nullptr || destination == source)
            return;

        if (source != nullptr)
            std::memcpy (destination, source, frames * sizeof (float));
        else
            std::memset (destination, 0, frames * sizeof (float));
    }
}

Renderer::Renderer (juce::AudioProcessor& p, Parameters& params)
    : processor (p), parameters (params)
{
    processor.setPlayHead (&head);
}

Renderer::~Renderer()
{
    processor.setPlayHead (nullptr);
}

bool Renderer::prepare (double sampleRate, std::uint32_t maxFrames)
{
    if (! std::isfinite (sampleRate) || sampleRate <= 0.0 || maxFrames == 0)
        return false;

    longestPart = std::min (maxFrames, partLimit);
    head.setSampleRate (sampleRate);
    scratch.setSize (2, (int) longestPart);
    midi.reserve (midiCapacity);

    processor.setRateAndBufferSizeDetails (sampleRate, (int) longestPart);
    processor.prepareToPlay (sampleRate, (int) longestPart);
    return true;
}

void Renderer::release()
{
    processor.releaseResources();
}

Renderer::Channels Renderer::channelsOf (const clap_process_t& call) noexcept
{
    Channels c;

    if (call.audio_inputs_count > 0 && call.audio_inputs != nullptr)
    {
        const auto& input = call.audio_inputs[0];
        if (input.data32 != nullptr && input.channel_count > 0)
        {
            // A mono input feeds both sides.
            c.in[0] = input.data32[0];
            c.in[1] = input.channel_count > 1 ? input.data32[1] : input.data32[0];
        }
    }

    if (call.audio_outputs_count > 0 && call.audio_outputs != nullptr)
    {
        const auto& output = call.audio_outputs[0];
        if (output.data32 != nullptr && output.channel_count > 0)
        {
            c.out[0] = output.data32[0];
            c.out[1] = output.channel_count > 1 ? output.data32[1] : nullptr;
        }
    }

    return c;
}

clap_process_status Renderer::process (const clap_process_t& call) noexcept
{
    if (longestPart == 0)
        return CLAP_PROCESS_ERROR;

    const Parameters::ScopedAudioCall audioCall;

    channels = channelsOf (call);
    direct = channels.out[0] != nullptr && channels.out[1] != nullptr;

    // The processor works in place on the output; a host may already have put the
    // input there (in-place processing).
    if (direct)
        for (int ch = 0; ch < 2; ++ch)
            copyOrClear (channels.out[ch], channels.in[ch], call.frames_count);

    head.startBlock (call.transport);
    midi.clear();
    BlockSplitter::run (call.in_events, call.frames_count, longestPart, *this);

    if (call.audio_outputs_count > 0 && call.audio_outputs != nullptr)
        call.audio_outputs[0].constant_mask = 0;

    parameters.drainTo (call.out_events);
    return CLAP_PROCESS_CONTINUE;
}

void Renderer::change (const clap_event_header_t& event, std::uint32_t frame)
{
    if (event.space_id == CLAP_CORE_EVENT_SPACE_ID && event.type == CLAP_EVENT_TRANSPORT
        && event.size >= sizeof (clap_event_transport_t))
        head.update (reinterpret_cast<const clap_event_transport_t&> (event), frame);
    else
        parameters.apply (event);
}

void Renderer::note (const clap_event_header_t& event, std::uint32_t offset)
{
    midi.add (event, (int) offset);
}

void Renderer::render (std::uint32_t start, std::uint32_t frames)
{
    head.moveTo (start);

    if (direct)
    {
        float* parts[2] { channels.out[0] + start, channels.out[1] + start };
        juce::AudioBuffer<float> view (parts, 2, (int) frames);
        processor.processBlock (view, midi.buffer());
    }
    else
    {
        // No stereo output from the host: the part goes through the scratch buffer,
        // and out to whatever output there is.
        for (int ch = 0; ch < 2; ++ch)
            copyOrClear (scratch.getWritePointer (ch), channels.in[ch] != nullptr ? channels.in[ch] + start : nullptr, frames);

        juce::AudioBuffer<float> view (scratch.getArrayOfWritePointers(), 2, (int) frames);
        processor.processBlock (view, midi.buffer());

        if (channels.out[0] != nullptr)
            std::memcpy (channels.out[0] + start, scratch.getReadPointer (0), frames * sizeof (float));
    }

    midi.clear();
}

} // namespace orvo::velunor::clap
