// Whether the engine can sound at all, and the silence a host skipped while it could not.
//
// A host may stop calling an engine that can make no sound until something arrives. On
// the next call the engine must stand exactly where rendering the skipped silence would
// have left it, so the first sound after the gap is the one it would have been. Most of
// the engine stands still through silence; what runs on is stepped here with the same
// arithmetic: the LIVE ring with its scan, the beat clock, ECHO's and SPACE's lines and
// modulators, and SPACE SIZE's glide. Everything else that would move (a drop, a voice,
// the other glides, a fade, a take) keeps the engine awake instead, and so does a free
// stream that a transport start alone would open: a host need not call a sleeping
// plug-in when its transport starts.

#include "engine/FastForward.h"
#include "engine/GrainEngine.h"
#include "params/ParamTable.h"

#include <algorithm>
#include <cmath>

namespace orvo::velunor
{

namespace
{
    // A scan that turns through its source in fewer samples than this wraps too often
    // for the fast-forward to save any work.
    constexpr double shortestScanTurn = 4096.0;
}

bool GrainEngine::isIdle (const float* values) const noexcept
{
    if (liveL.empty() || takeL.empty())
        return false;

    if (activeGrains > 0 || auditionNow != nullptr || auditionOld != nullptr)
        return false;

    for (const auto& v : voices)
        if (v.stage != 0)
            return false;

    const auto& s = schedule;

    // The free stream shut and staying shut, whatever the transport does; ESCARCHA's
    // fade at the end it heads for.
    if (freeGate > 0.0f || s.gateStep > 0.0 || s.waitsForTransport)
        return false;

    if (! ((freezeFade <= 0.0f && s.freezeStep < 0.0) || (freezeFade >= 1.0f && s.freezeStep > 0.0)))
        return false;

    const int take = recordState.load (std::memory_order_acquire);
    if ((take != recordIdle && take != recordFinished) || recordCommand.load (std::memory_order_acquire) != commandNone)
        return false;

    // The meters fall to zero about a second after the last sound in or out, so the
    // skipped silence leaves the display as it finds it.
    if (inMeter > 0.0f || outMeter > 0.0f)
        return false;

    if (! isOn (values[pid::freeze]) && std::abs (values[pid::scan] / s.sourceLength) * shortestScanTurn > 1.0)
        return false;

    return mixer.isAtRest (mixerSettings (values)) && color.isAtRest (colorSettings (values), maxSubBlock)
        && (! isOn (values[pid::echoOn]) || echo.isAtRest (echoSettings (values)))
        && (! isOn (values[pid::spaceOn]) || space.isAtRest (spaceSettings (values)));
}

void GrainEngine::skipSilence (const float* values, std::int64_t samples, int blockLength, int callLength,
                               double hostBeat) noexcept
{
    if (samples <= 0 || blockLength <= 0 || callLength <= 0 || liveL.empty())
        return;

    const auto& s = schedule;

    if (! isOn (values[pid::freeze]))
    {
        skipRing (samples);
        scanOffset = fastForward::phase (scanOffset, values[pid::scan] / s.sourceLength, (std::uint64_t) samples);
    }

    // The beat of the gap's last sample: a playing host's song position gives it; the
    // clock runs on through a stopped host's gap. A host that stopped playing during
    // the gap gives none, and the clock stays where the song left it.
    double lastBeat = std::numeric_limits<double>::quiet_NaN();
    if (std::isfinite (hostBeat))
        lastBeat = hostBeat - s.beatsPerSample;
    else if (! s.following)
        lastBeat = skipClock (samples, blockLength, callLength);

    // A key struck in the step the gap ended in finds that step's decision made, as it
    // would have been; a new step decides at its first sample.
    if (s.gridOn && std::isfinite (lastBeat))
        if (const auto step = stepAt (lastBeat); step != lastStep)
            decideStep (step);

    if (isOn (values[pid::echoOn]))
        echo.skipSilence (echoSettings (values), samples);
    if (isOn (values[pid::spaceOn]))
        space.skipSilence (spaceSettings (values), samples);
}

double GrainEngine::skipClock (std::int64_t samples, int blockLength, int callLength) noexcept
{
    // Each render call adds its length in beats; the blocks before the last one go at
    // once, the calls of the last one by hand, and the samples of its last call as the
    // schedule counts them.
    const auto bps = schedule.beatsPerSample;
    const auto full = (double) callLength * bps;
    const auto blocks = samples / blockLength;
    const auto rest = (int) (samples % blockLength);

    const fastForward::Period block { full, blockLength / callLength, (double) (blockLength % callLength) * bps };
    clock = fastForward::advance (clock, block, (std::uint64_t) (rest > 0 ? blocks : blocks - 1), false);

    const int lastLength = rest > 0 ? rest : blockLength;
    double callStart = clock;
    int lastCall = 0;
    for (int start = 0; start < lastLength; start += callLength)
    {
        lastCall = std::min (callLength, lastLength - start);
        callStart = clock;
        clock = clock + lastCall * bps;
    }

    double beat = callStart;
    for (int j = 1; j < lastCall; ++j)
        beat += bps;
    return beat;
}

void GrainEngine::skipRing (std::int64_t samples) noexcept
{
    const auto length = (std::int64_t) liveLength;

    // The newest `liveQuiet` samples hold silence already.
    const auto zeros = (int) std::min (samples, length - liveQuiet);
    for (int done = 0, w = liveWrite; done < zeros;)
    {
        const int run = std::min (zeros - done, liveLength - w);
        std::fill_n (liveL.begin() + w, run, 0.0f);
        std::fill_n (liveR.begin() + w, run, 0.0f);
        done += run;
        w = 0;
    }

    // An overview bin starts afresh when the head enters it, and silence adds nothing
    // to the bins it stays in.
    for (int bin = 0; bin < overviewBins; ++bin)
    {
        const auto first = ((std::int64_t) bin * length + overviewBins - 1) / overviewBins;
        if (samples >= length || (first - liveWrite + length) % length < samples)
            liveOverview[(size_t) bin] = 0.0f;
    }

    liveWrite = (int) ((liveWrite + samples) % length);
    liveWritten += (std::uint64_t) samples;
    liveQuiet = (int) std::min (length, liveQuiet + samples);
}

} // namespace orvo::velunor
