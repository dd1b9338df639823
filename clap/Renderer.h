#pragma once

#include "BlockSplitter.h"
#include "MidiInput.h"
#include "Parameters.h"
#include "TransportHead.h"

#include <clap/process.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

class OrvoVelunorProcessor;

namespace orvo::velunor::clap
{

/** Renders the host's process() calls with the processor: the input copied into the
    output (the processor works in place), each part of the block between the host's
    parameter and transport events rendered with its notes, and the changes made
    outside the host handed back at the end. Everything is sized in prepare(), so a
    process call neither allocates nor takes a lock of ours.

    When the product's processor says nothing can sound and the host counts its samples
    (steady time), a call answers CLAP_PROCESS_SLEEP with silent, constant outputs, and
    the host may stop calling until an event or input arrives. The next call tells from
    the steady time how many samples went by, and the processor steps its silence over
    them before it renders, so what follows is what it would have been without the
    sleep. */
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

    /** True from a call that answered CLAP_PROCESS_SLEEP to the next call. Any thread. */
    bool isAsleep() const noexcept { return asleep.load(); }

    /** Milliseconds (of juce::Time::getMillisecondCounter) when the sleep began. */
    juce::uint32 sleepStart() const noexcept { return asleepSince.load(); }

private:
    struct Channels
    {
        const float* in[2] {};
        float* out[2] {};
    };

    static Channels channelsOf (const clap_process_t& call) noexcept;

    /** Steps the silence the host skipped since the call that went to sleep. */
    void wake (const clap_process_t& call) noexcept;

    /** True when this call may answer CLAP_PROCESS_SLEEP, which it then records. */
    bool mayRest (const clap_process_t& call, juce::uint32 changesBefore) noexcept;

    bool outputSilent (std::uint32_t frames) const noexcept;

    void change (const clap_event_header_t& event, std::uint32_t frame) override;
    void note (const clap_event_header_t& event, std::uint32_t offset) override;
    void render (std::uint32_t start, std::uint32_t frames) override;

    juce::AudioProcessor& processor;
    OrvoVelunorProcessor* const product;   // null for any other processor: it never sleeps
    Parameters& parameters;
    TransportHead head;
    MidiInput midi;
    juce::AudioBuffer<float> scratch;     // when the host gives no stereo output
    std::uint32_t longestPart = 0;
    Channels channels;
    bool direct = false;

    std::atomic<bool> asleep { false };
    std::atomic<juce::uint32> asleepSince { 0 };
    std::int64_t wakeTime = -1;          // steady time at which the host would have called next
    std::int64_t longestSleep = 0;       // samples: a longer sleep counts as no steady time
    std::uint32_t sleepFrames = 0;       // the block length the host used before the sleep

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Renderer)
};

} // namespace orvo::velunor::clap
