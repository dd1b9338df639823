// The engine's frame: construction, prepare and reset, the order of the stages in one
// render call, and the take-over of new sounds and recorder commands at its start.

#include "engine/GrainEngine.h"
#include "params/ParamTable.h"

#include <algorithm>
#include <cmath>

namespace orvo::velunor
{

namespace
{
    constexpr double fallbackRate = 48000.0;

    void resizeZeroed (std::vector<float>& v, int size)
    {
        v.assign ((size_t) std::max (0, size), 0.0f);
    }

    float dropCurve (float x) noexcept
    {
        return std::min (x / 0.04f, 1.0f) * std::exp (-4.5f * x) * (1.0f - x * x * x);
    }
}

//==============================================================================
GrainEngine::GrainEngine()
{
    fillShapes();
}

float GrainEngine::shapeAt (int shape, float x) noexcept
{
    // Single precision throughout, so the tables match what the display redraws.
    const float pi = juce::MathConstants<float>::pi;

    if (shape <= 0)
        return 0.5f - 0.5f * std::cos (2.0f * pi * x);     // SOFT
    if (shape == 1)
        return dropCurve (x);                              // DROP
    if (shape == 2)
        return dropCurve (1.0f - x);                       // SWELL

    if (x < 0.03f)                                         // GLASS
        return 0.5f - 0.5f * std::cos (pi * x / 0.03f);
    if (x > 0.97f)
        return 0.5f - 0.5f * std::cos (pi * (1.0f - x) / 0.03f);
    return 1.0f;
}

void GrainEngine::fillShapes() noexcept
{
    constexpr float step = 1.0f / 1024.0f;

    for (int i = 0; i < shapePoints; ++i)
    {
        const float x = std::min (1.0f, (float) i * step);
        for (int shape = 0; shape < numShapes; ++shape)
            shapes[(size_t) shape][(size_t) i] = shapeAt (shape, x);
    }
}

//==============================================================================
void GrainEngine::prepare (double newSampleRate, int maximumBlockSize)
{
    // The engine cuts every call into sub-blocks of its own size, so the host's block
    // size does not size anything here.
    juce::ignoreUnused (maximumBlockSize);

    // Nothing is ever sized from a rate outside the range: at a gigahertz the lines would
    // not fit an int, at next to nothing every count would overflow.
    sampleRate = runsAt (newSampleRate) ? newSampleRate : fallbackRate;

    liveLength = std::max (1024, (int) (sampleRate * 8.0));
    resizeZeroed (liveL, liveLength);
    resizeZeroed (liveR, liveLength);
    liveWritten = 0;
    staleBegin = staleEnd = 0;

    // The take buffers hold frames the processor timer may still have to collect, and
    // only the recorded frames are ever read. So they are left alone while their size
    // holds; a new size throws away whatever take was running or waiting.
    const int takeSize = (int) (std::min (sampleRate, 96000.0) * 60.0);
    if ((int) takeL.size() != takeSize || (int) takeR.size() != takeSize)
    {
        recordState.store (recordIdle);
        recordedFrames.store (0);
        resizeZeroed (takeL, takeSize);
        resizeZeroed (takeR, takeSize);
    }

    for (auto* scratch : { &dropsL, &dropsR, &wetL, &wetR, &inputL, &inputR, &spaceInL, &spaceInR,
                           &auditionL, &auditionR, &mixL, &mixR })
        resizeZeroed (*scratch, maxSubBlock);

    color.prepare (sampleRate);
    echo.prepare (sampleRate);
    space.prepare (sampleRate);
    mixer.prepare (sampleRate);

    reset();
    liveQuiet = liveLength;   // the ring was just filled with zeros
}

void GrainEngine::reset() noexcept
{
    for (auto& g : grains)
        g.active = false;
    activeGrains = 0;
    grainsSpawned = 0;

    // The ring itself is left as it is: see staleBegin.
    const int written = (int) std::min ((std::uint64_t) liveLength, liveWritten);
    staleEnd = std::max (staleBegin < staleEnd ? staleEnd : 0, written);
    staleBegin = 0;
    liveWrite = 0;
    liveOverview.fill (0.0f);
    liveWritten = 0;
    liveQuiet = 0;

    for (auto& v : voices)
        v = Voice {};
    freeStream = Voice {};
    freeGate = 0.0f;

    color.clear();
    mixer.clear();
    echo.clear();
    space.clear();

    lastStep = std::numeric_limits<std::int64_t>::min();
    scanOffset = 0.0;

    // Only the playing pair goes; a pending audition still arrives at the next take-over.
    auditionNow.reset();
    auditionOld.reset();

    outMeter = inMeter = 0.0f;
}

//==============================================================================
void GrainEngine::render (const float* values, juce::AudioBuffer<float>& slice, const Context& context) noexcept
{
    const int numChannels = slice.getNumChannels();
    const int numSamples = slice.getNumSamples();
    if (numChannels <= 0 || numSamples <= 0)
        return;

    // Without prepare() there is nowhere to put the input; answer with silence rather
    // than write into empty buffers.
    if (inputL.size() < (size_t) maxSubBlock || liveL.empty() || takeL.empty())
    {
        writeSilence (slice);
        return;
    }

    takeOverSounds();
    takeRecordCommand();
    beginSchedule (values, context);

    for (int start = 0; start < numSamples; start += maxSubBlock)
    {
        const int n = std::min (maxSubBlock, numSamples - start);

        const float inPeak = readInput (slice, start, n);
        scheduleSubBlock (values, n);
        inMeter = std::max (0.9f * inMeter, inPeak);
        if (! isOn (values[pid::freeze]))
            liveQuiet = inPeak > 0.0f ? 0 : std::min (liveLength, liveQuiet + n);

        renderDrops (n);
        runColor (values, n);
        runEffects (values, n);

        const float outPeak = writeOutput (values, slice, start, n);
        outMeter = std::max (0.9f * outMeter, outPeak);
    }

    advanceClock (context, numSamples);

    // The display publication follows the clock update.
    publishDisplay (values);
}

void GrainEngine::takeOverSounds() noexcept
{
    // Never wait for the message thread: when it holds the lock, the previous copies
    // simply play one call longer.
    const juce::SpinLock::ScopedTryLockType lock (threadLock);
    if (! lock.isLocked())
        return;

    for (int slot = 0; slot < numSlots; ++slot)
    {
        auto& published = threads[(size_t) slot];
        auto& active = activeThreads[(size_t) slot];
        if (published == active)
            continue;

        active = published;

        // A drop must never read a sound other than the one it was born on, so the
        // old sound's drops end here, without a fade.
        for (auto& g : grains)
        {
            if (g.active && ! g.live && g.thread == slot)
            {
                g.active = false;
                --activeGrains;
            }
        }
    }

    if (auditionChanged)
    {
        auditionOld = std::move (auditionNow);
        auditionOldPos = auditionPos;
        auditionNow = audition;
        auditionPos = 0.0;
        auditionFade = 0.0f;
        auditionChanged = false;
    }
}

void GrainEngine::takeRecordCommand() noexcept
{
    int command = recordCommand.load (std::memory_order_acquire);
    if (command == commandNone)
        return;

    const int state = recordState.load (std::memory_order_acquire);
    const bool start = command == commandStartInput || command == commandStartMap;

    // A finished take is only the timer's to clear. A start would overwrite its frames
    // before they were saved, so it waits in the mailbox until the take is collected.
    if (start && state == recordFinished)
        return;

    // Claim the command; when the message thread posted a newer one meanwhile, that one
    // is read on the next call.
    if (! recordCommand.compare_exchange_strong (command, commandNone, std::memory_order_acq_rel))
        return;

    const bool recording = state == recordArmed || state == recordRunning;

    if (start)
    {
        recordFromInput = command == commandStartInput;
        recordedFrames.store (0, std::memory_order_relaxed);
        takePeak = 0.0f;
        recordState.store (command == commandStartInput ? recordArmed : recordRunning, std::memory_order_release);
    }
    else if (command == commandStop && recording)
    {
        recordState.store (recordedFrames.load (std::memory_order_relaxed) >= minTakeFrames ? recordFinished
                                                                                             : recordIdle,
                           std::memory_order_release);
    }
    else if (command == commandCancel && recording)
    {
        recordedFrames.store (0, std::memory_order_relaxed);
        recordState.store (recordIdle, std::memory_order_release);
    }
}

float GrainEngine::readInput (const juce::AudioBuffer<float>& slice, int start, int n) noexcept
{
    const float* inL = slice.getReadPointer (0, start);
    const float* inR = slice.getNumChannels() > 1 ? slice.getReadPointer (1, start) : inL;
    float* outL = inputL.data();
    float* outR = inputR.data();
    float peak = 0.0f;

    for (int j = 0; j < n; ++j)
    {
        // A broken input sample must not reach the ring, the drops or the take.
        const float l = std::isfinite (inL[j]) ? std::clamp (inL[j], -largestInput, largestInput) : 0.0f;
        const float r = std::isfinite (inR[j]) ? std::clamp (inR[j], -largestInput, largestInput) : 0.0f;
        outL[j] = l;
        outR[j] = r;
        peak = std::max (peak, std::max (std::abs (l), std::abs (r)));
    }

    return peak;
}

void GrainEngine::writeSilence (juce::AudioBuffer<float>& slice) noexcept
{
    const int channels = std::min (2, slice.getNumChannels());
    for (int c = 0; c < channels; ++c)
        juce::FloatVectorOperations::clear (slice.getWritePointer (c), slice.getNumSamples());
}

} // namespace orvo::velunor
