// The display block: at the end of every render call the audio thread copies what the
// user interface draws into `display`, under a try-lock it never waits for. Readers copy
// the whole block under the same lock, so they always see one complete publication.

#include "engine/GrainEngine.h"
#include "params/ParamTable.h"

#include <algorithm>
#include <cmath>

namespace orvo::velunor
{

namespace
{
    double fraction (double x) noexcept { return x - std::floor (x); }
}

void GrainEngine::publishDisplay (const float* values) noexcept
{
    // The editor holds the lock only for one copy; when it does, this call's state is
    // skipped and the next call publishes.
    const juce::SpinLock::ScopedTryLockType lock (displayLock);
    if (! lock.isLocked())
        return;

    auto& d = display;

    int count = 0;
    for (const auto& g : grains)
    {
        if (count >= displayGrainCount)
            break;
        if (! g.active)
            continue;

        auto& shown = d.grains[(size_t) count++];

        if (g.live)
        {
            // How far behind the write head the drop reads, as a share of the ring:
            // 1 is the head, smaller is older.
            const double ring = (double) liveLength;
            double behind = std::fmod (2.0 * ring + liveWrite - g.position, ring);
            if (behind < 0.0)
                behind += ring;
            shown.position = (float) (1.0 - behind / ring);
        }
        else
        {
            const auto& sound = activeThreads[(size_t) std::clamp (g.thread, 0, numSlots - 1)];
            if (holdsSound (sound))
            {
                const int length = sound->buffer.getNumSamples();
                shown.position = (float) fraction (g.position / (length < 2 ? 1.0 : (double) length));
            }
            else
            {
                shown.position = 0.0f;
            }
        }

        shown.startPosition = g.startPosition;
        shown.span = g.span;
        shown.pitch = g.pitch;
        shown.pan = g.pan;
        shown.reverse = g.reverse;
        shown.thread = g.thread;

        const float t = std::clamp ((float) g.age / (float) std::max (g.length, 1), 0.0f, 1.0f);
        const float level = (g.voice >= 0 && g.voice < numVoices) ? voices[(size_t) g.voice].level : freeGate;
        shown.loudness = (std::abs (g.gainL) + std::abs (g.gainR)) * shapeAt (g.shape, t) * level * 1.25f;
    }

    d.grainCount = count;
    d.liveOverview = liveOverview;
    d.liveFill = (float) liveWrite / (float) std::max (liveLength, 1);

    d.playPosition = (float) fraction ((double) values[pid::position] + scanOffset);
    d.spray = values[pid::spray];

    const double sourceLength = std::max (schedule.sourceLength, 1.0);
    d.sizeFraction = (float) (values[pid::size] * 0.001 * sampleRate / sourceLength);

    d.freezeFade = freezeFade;
    d.outMeter = outMeter;
    d.inMeter = inMeter;

    // TONE runs from 200 Hz to 20 kHz: its knob position on a log scale. COLOR off
    // shows the filter wide open.
    const float tone = values[pid::tone];
    d.toneDisplay = isOn (values[pid::colorOn]) && tone > 0.0f ? std::log (tone / 200.0f) / std::log (100.0f) : 1.0f;

    d.liveSource = schedule.live ? 1 : 0;

    int sounding = 0;
    for (const auto& v : voices)
        if (v.stage != 0)
            ++sounding;
    d.soundingVoices = sounding;
    d.activeGrains = activeGrains;
    d.sounding = isOn (values[pid::keysOn]) ? sounding > 0 : freeGate > 0.0f;

    d.hasSource = schedule.hasSource;
    d.sourceSeconds = schedule.sourceLength / sampleRate;
    d.grainsSpawned = grainsSpawned;
    d.thread = values[pid::thread];

    for (int slot = 0; slot < numSlots; ++slot)
        d.slotHasSound[(size_t) slot] = holdsSound (activeThreads[(size_t) slot]);

    d.recordState = recordState.load (std::memory_order_relaxed);
    d.recordSeconds = (float) (recordedFrames.load (std::memory_order_relaxed) / sampleRate);
    d.takePeak = takePeak;

    d.auditionPresent = auditionNow != nullptr;
}

} // namespace orvo::velunor
