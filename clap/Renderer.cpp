#include "Renderer.h"

#include "processor/OrvoVelunorProcessor.h"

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

    // A steady time at or past this would have counted for centuries at any rate: it
    // counts nothing (and a block added to it could overflow).
    constexpr std::int64_t countLimit = std::int64_t (1) << 62;

    // The longest sleep whose silence is stepped on waking. Stepping costs the waking
    // call time that grows with the sleep (ECHO's and SPACE's modulators pass every
    // turn); a steady time further on counts as none.
    constexpr double longestSleepSeconds = 3600.0;

    bool counts (std::int64_t steadyTime) noexcept { return steadyTime >= 0 && steadyTime < countLimit; }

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
    : processor (p), product (dynamic_cast<OrvoVelunorProcessor*> (&p)), parameters (params)
{
    processor.setPlayHead (&head);

    // The host's automation reaches the product's listeners on the message thread.
    if (product != nullptr)
        parameters.onHostChange = [q = product] (int index, float normalised) { return q->moveFromHost (index, normalised); };
}

Renderer::~Renderer()
{
    parameters.onHostChange = nullptr;
    processor.setPlayHead (nullptr);
}

bool Renderer::prepare (double sampleRate, std::uint32_t maxFrames)
{
    if (! GrainEngine::runsAt (sampleRate) || maxFrames == 0)
        return false;

    longestPart = std::min (maxFrames, partLimit);
    longestSleep = (std::int64_t) (sampleRate * longestSleepSeconds);
    head.setSampleRate (sampleRate);
    scratch.setSize (2, (int) longestPart);
    midi.reserve (midiCapacity);

    processor.setRateAndBufferSizeDetails (sampleRate, (int) longestPart);
    processor.prepareToPlay (sampleRate, (int) longestPart);
    asleep = false;   // a fresh start: no silence of before to step
    return true;
}

void Renderer::release()
{
    processor.releaseResources();
    asleep = false;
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

    // Read before anything of this call: a change made from here on keeps it awake.
    const auto changesBefore = product != nullptr ? product->changeCount() : 0u;

    channels = channelsOf (call);
    direct = channels.out[0] != nullptr && channels.out[1] != nullptr;

    // The processor works in place on the output; a host may already have put the
    // input there (in-place processing).
    if (direct)
        for (int ch = 0; ch < 2; ++ch)
            copyOrClear (channels.out[ch], channels.in[ch], call.frames_count);

    head.startBlock (call.transport);
    wake (call);   // after the transport: a playing host's position places the grid
    midi.clear();
    BlockSplitter::run (call.in_events, call.frames_count, longestPart, *this);

    const bool allSent = parameters.drainTo (call.out_events);
    const bool rest = allSent && mayRest (call, changesBefore);

    if (call.audio_outputs_count > 0 && call.audio_outputs != nullptr)
    {
        // Asleep, every channel holds zeros from here on.
        const auto count = call.audio_outputs[0].channel_count;
        call.audio_outputs[0].constant_mask = ! rest ? 0 : count >= 64 ? ~(std::uint64_t) 0 : ((std::uint64_t) 1 << count) - 1;
    }

    return rest ? CLAP_PROCESS_SLEEP : CLAP_PROCESS_CONTINUE;
}

void Renderer::wake (const clap_process_t& call) noexcept
{
    if (! asleep.exchange (false))
        return;

    // Without a steady time, or with one that went back or further on than any sleep,
    // nothing is known to have gone by.
    if (! counts (call.steady_time) || wakeTime < 0)
        return;

    if (const auto gone = call.steady_time - wakeTime; gone > 0 && gone <= longestSleep)
        product->skipSilence (gone, (int) std::min (sleepFrames, longestPart));
}

bool Renderer::mayRest (const clap_process_t& call, juce::uint32 changesBefore) noexcept
{
    // Only a host that counts its samples tells how long a sleep lasted.
    if (product == nullptr || ! counts (call.steady_time) || call.frames_count == 0 || ! product->isIdle()
        || ! outputSilent (call.frames_count))
        return false;

    wakeTime = call.steady_time + call.frames_count;
    sleepFrames = call.frames_count;
    asleepSince = juce::Time::getMillisecondCounter();
    asleep = true;

    // A change made during this call may have seen no sleep to end, so it would never
    // ask the host to call again: it keeps the plug-in awake instead.
    if (product->changeCount() != changesBefore)
    {
        asleep = false;
        return false;
    }

    return true;
}

bool Renderer::outputSilent (std::uint32_t frames) const noexcept
{
    for (const auto* side : channels.out)
        if (side != nullptr)
            for (std::uint32_t i = 0; i < frames; ++i)
                if (! juce::exactlyEqual (side[i], 0.0f))
                    return false;

    return true;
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
