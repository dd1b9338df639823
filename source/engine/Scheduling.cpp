// When drops are born and what they are: the source of the call, the per-sample stream
// clocks (ESCARCHA fade, LIVE ring, scan, key envelopes, free gate, tempo grid) and the
// birth of one drop. The order of the random draws is part of the sound: the same
// settings and the same seed give the same drops, so keep it when changing anything here.

#include "engine/GrainEngine.h"
#include "engine/Lcg48.h"
#include "params/ParamTable.h"

#include <algorithm>
#include <cmath>

namespace orvo::velunor
{

namespace
{
    // Beats per grid step, by the GRID choice FREE, 1/32, 1/16T, 1/16, 1/8T, 1/8, 1/4.
    constexpr double gridStepBeats[] { 0.0, 1.0 / 8.0, 1.0 / 6.0, 1.0 / 4.0, 1.0 / 3.0, 1.0 / 2.0, 1.0 };
    constexpr int numGridChoices = (int) std::size (gridStepBeats);

    // The grid's step hash: SplitMix64's golden-ratio increment and its two finaliser
    // multipliers.
    constexpr std::uint64_t hashStepMultiplier = 0x9E3779B97F4A7C15;
    constexpr std::uint64_t hashSaltMultiplier = 0xBF58476D1CE4E5B9;
    constexpr std::uint64_t hashMixMultiplier = 0x94D049BB133111EB;

    // Draws stay below 1 (Lcg48::largestUnit): a draw of 1 would place a drop one full
    // source length away. An interval is the log of its draw, so that draw stays above 0.
    constexpr float smallestIntervalDraw = 0.0001f;

    // Drops never start closer than this to the LIVE write head, and keep this much
    // further back from the oldest recorded sample, so they never read unwritten ring.
    constexpr double liveHeadMargin = 64.0;
    constexpr double liveTailMargin = 256.0;

    constexpr float scatterScales[][8] {
        { 0.0f, 7.0f },                                  // FIFTH
        { 0.0f, 2.0f, 3.0f, 5.0f, 7.0f, 8.0f, 10.0f },  // MINOR
        { 0.0f, 3.0f, 5.0f, 7.0f, 10.0f },              // PENTA
    };
    constexpr int scatterScaleSizes[] { 2, 7, 5 };

    double wrapUnit (double x) noexcept { return x - std::floor (x); }
    float wrapUnit (float x) noexcept { return x - std::floor (x); }

    /** Pulls a scattered pitch onto the STEPS grid. */
    float quantiseScatter (float s, int steps) noexcept
    {
        switch (steps)
        {
            case 0:  return s;                                       // FREE
            case 1:  return std::round (s);                          // SEMI
            case 2:  return 12.0f * std::round (s / 12.0f);          // OCTAVE
            default: break;
        }

        const auto& degrees = scatterScales[steps - 3];
        const int numDegrees = scatterScaleSizes[steps - 3];
        const float g = std::floor (s / 12.0f);

        // Candidates come in rising order, so keeping only strictly nearer ones lets the
        // lower of two equally near notes win.
        float best = 0.0f;
        float bestDistance = -1.0f;
        for (int o = -1; o <= 1; ++o)
        {
            for (int d = 0; d < numDegrees; ++d)
            {
                const float candidate = 12.0f * (g + (float) o) + degrees[d];
                const float distance = std::abs (candidate - s);
                if (bestDistance < 0.0f || distance < bestDistance)
                {
                    best = candidate;
                    bestDistance = distance;
                }
            }
        }
        return best;
    }
}

//==============================================================================
float GrainEngine::nextSpawnDraw() noexcept
{
    return Lcg48::unit (Lcg48::step (randomState));
}

float GrainEngine::nextIntervalDraw() noexcept
{
    return std::max (Lcg48::unit (Lcg48::step (randomState)), smallestIntervalDraw);
}

double GrainEngine::stepHash (std::int64_t step, int stream) noexcept
{
    const bool keyStream = stream >= 0 && stream < numVoices;
    const std::uint64_t salt = (std::uint64_t) (keyStream ? 31 + stream : 97) * hashSaltMultiplier;

    std::uint64_t x = ((std::uint64_t) step * hashStepMultiplier) ^ salt;
    x ^= x >> 31;
    x *= hashMixMultiplier;
    return (double) (x >> 40) * 0x1p-24;
}

//==============================================================================
void GrainEngine::beginSchedule (const float* values, const Context& context) noexcept
{
    auto& s = schedule;

    s.live = choiceIndex (values[pid::source], 1) == 1;

    int nearest = -1;
    float nearestDistance = 0.0f;
    for (int slot = 0; slot < numSlots; ++slot)
    {
        if (! holdsSound (activeThreads[(size_t) slot]))
            continue;

        const float distance = std::abs ((float) slot - values[pid::thread]);
        if (nearest < 0 || distance < nearestDistance)
        {
            nearest = slot;
            nearestDistance = distance;
        }
    }

    s.hasSource = s.live || nearest >= 0;

    if (s.live)
        s.sourceLength = liveLength;
    else if (nearest >= 0)
    {
        const auto& sound = *activeThreads[(size_t) nearest];
        const double rate = sound.sampleRate > 0.0 ? sound.sampleRate : sampleRate;
        s.sourceLength = sound.buffer.getNumSamples() * sampleRate / rate;
    }
    else
        s.sourceLength = 1.0;

    s.bpm = context.bpm > 1.0 ? context.bpm : 120.0;
    s.beatsPerSample = s.bpm / 60.0 / sampleRate;

    // A host that plays follows its own song position; otherwise the engine's clock runs.
    s.following = context.plugin && context.playing && std::isfinite (context.ppq);
    s.beat = s.following ? context.ppq : clock;

    const int grid = choiceIndex (values[pid::grid], numGridChoices - 1);
    s.gridOn = grid > 0;
    s.stepBeats = gridStepBeats[grid];
    const double stepSeconds = s.stepBeats * 60.0 / s.bpm;

    const float density = values[pid::density];
    s.ratchets = (int) std::clamp (std::round ((double) density * stepSeconds), 1.0, 8.0);
    dropRate = s.gridOn ? s.ratchets / stepSeconds : (double) density;
    s.stepInterval = s.stepBeats / s.beatsPerSample / s.ratchets;
    s.meanInterval = sampleRate / std::max ((double) density, 0.1);

    s.attackStep = (float) (1.0 / std::max (1.0, values[pid::keysAttack] * 0.001 * sampleRate));
    s.releaseStep = (float) (1.0 / std::max (1.0, values[pid::keysRelease] * 0.001 * sampleRate));

    s.chaos = values[pid::chaos];
    s.skipChance = 0.7 * s.chaos;

    s.freezeStep = (isOn (values[pid::freeze]) ? 1.0 : -1.0) / (0.25 * sampleRate);

    // A SAMPLE free stream in a stopped plug-in host falls silent; LIVE always runs.
    s.keysOn = isOn (values[pid::keysOn]);
    const bool freeRun = ! s.keysOn && s.hasSource && (s.live || ! context.plugin || context.playing);
    s.gateStep = (freeRun ? 1.0 : -1.0) / (0.03 * sampleRate);
    s.waitsForTransport = ! s.keysOn && s.hasSource && ! freeRun;
}

void GrainEngine::advanceClock (const Context& context, int numSamples) noexcept
{
    clock = (schedule.following ? context.ppq : clock) + numSamples * schedule.beatsPerSample;
}

//==============================================================================
std::int64_t GrainEngine::stepAt (double beat) const noexcept
{
    return (std::int64_t) std::floor (beat / schedule.stepBeats + 1e-9);
}

void GrainEngine::decideStep (std::int64_t step) noexcept
{
    const auto& s = schedule;
    lastStep = step;

    // Every stream decides, sounding or not, so a key struck later in the step finds
    // the step's decision already made.
    for (int stream = 0; stream <= numVoices; ++stream)
    {
        auto& row = stream < numVoices ? voices[(size_t) stream] : freeStream;
        if (stepHash (step, stream < numVoices ? stream : -1) < s.skipChance)
        {
            row.burstLeft = 0;
        }
        else
        {
            row.burstLeft = s.ratchets;
            row.timer = 0.0;
            row.burstInterval = s.stepInterval;
        }
    }
}

//==============================================================================
void GrainEngine::scheduleSubBlock (const float* values, int n) noexcept
{
    auto& s = schedule;

    const bool frozen = isOn (values[pid::freeze]);
    const double scanStep = values[pid::scan] / s.sourceLength;
    const float positionValue = values[pid::position];

    float* ringL = liveL.data();
    float* ringR = liveR.data();
    const float* inL = inputL.data();
    const float* inR = inputR.data();

    for (int j = 0; j < n; ++j)
    {
        freezeFade = (float) std::clamp ((double) freezeFade + s.freezeStep, 0.0, 1.0);

        if (! frozen)
        {
            const float l = inL[j];
            const float r = inR[j];
            ringL[liveWrite] = l;
            ringR[liveWrite] = r;

            // Each overview bin holds the peak of its stretch in the current pass through
            // the ring: it starts afresh when the head enters it.
            const int previousWrite = liveWrite > 0 ? liveWrite - 1 : liveLength - 1;
            const auto bin = (int) ((std::int64_t) liveWrite * overviewBins / liveLength);
            const auto previousBin = (int) ((std::int64_t) previousWrite * overviewBins / liveLength);
            const float held = bin == previousBin ? liveOverview[(size_t) bin] : 0.0f;
            liveOverview[(size_t) bin] = std::max (held, std::max (std::abs (l), std::abs (r)));

            if (++liveWrite >= liveLength)
                liveWrite = 0;
            ++liveWritten;
            scanOffset = wrapUnit (scanOffset + scanStep);
        }

        advanceVoiceEnvelopes (s.attackStep, s.releaseStep);
        for (int v = 0; v < numVoices; ++v)
            levelRows[(size_t) v][(size_t) j] = voices[(size_t) v].level;

        freeGate = (float) std::clamp ((double) freeGate + s.gateStep, 0.0, 1.0);
        levelRows[freeRow][(size_t) j] = freeGate;

        if (s.gridOn)
        {
            const auto step = stepAt (s.beat);
            if (step != lastStep)
                decideStep (step);
        }

        if (s.hasSource)
        {
            // Counts one sample off a stream's clock; true when a drop is due. A fresh
            // clock (0) fires on its first sample, and the count for the next drop starts
            // from the -1 it reached there, so the first gap of a stream is one sample
            // shorter than its interval and the later ones keep it.
            auto due = [&s, this] (Voice& row) noexcept
            {
                if (s.gridOn)
                {
                    if (row.burstLeft <= 0)
                        return false;
                    row.timer -= 1.0;
                    if (row.timer > 0.0)
                        return false;
                    row.burstLeft -= 1;
                    row.timer += row.burstInterval;
                    return true;
                }

                row.timer -= 1.0;
                if (row.timer > 0.0)
                    return false;
                const float u = nextIntervalDraw();
                row.timer += s.meanInterval * ((1.0 - s.chaos) - s.chaos * std::log ((double) u));
                return true;
            };

            // All births of one sample share the position of that sample.
            float position = -1.0f;
            auto framePosition = [&]() noexcept
            {
                if (position < 0.0f)
                    position = wrapUnit ((float) scanOffset + positionValue);
                return position;
            };

            if (s.keysOn)
            {
                for (int v = 0; v < numVoices; ++v)
                {
                    auto& row = voices[(size_t) v];
                    if ((row.stage == 1 || row.stage == 2) && due (row))
                        spawnGrain (values, row, v, framePosition(), s.live, j);
                }
            }
            else if (freeGate > 0.0f)
            {
                if (due (freeStream))
                    spawnGrain (values, freeStream, -1, framePosition(), s.live, j);
            }
        }

        s.beat += s.beatsPerSample;
    }
}

//==============================================================================
void GrainEngine::spawnGrain (const float* values, Voice& stream, int voice, float position, bool live,
                              int offset) noexcept
{
    // 1. The sound: LIVE, or a thread picked between the two loaded slots around THREAD,
    //    pulled towards every audible slot by WEAVE.
    int slot = 0;
    int sourceSamples = liveLength;
    const Sample* sound = nullptr;

    if (! live)
    {
        const float c = std::clamp (values[pid::thread], 0.0f, 4.0f);
        bool loaded[numSlots] {};
        int lower = -1, upper = -1;
        for (int i = 0; i < numSlots; ++i)
        {
            loaded[i] = holdsSound (activeThreads[(size_t) i]);
            if (! loaded[i])
                continue;
            if ((float) i <= c)
                lower = i;
            if ((float) i >= c && upper < 0)
                upper = i;
        }

        if (lower < 0 && upper < 0)
            return;

        float base[numSlots] {};
        if (lower >= 0 && upper >= 0 && lower != upper)
        {
            const float f = (c - (float) lower) / (float) (upper - lower);
            base[lower] = 1.0f - f;
            base[upper] = f;
        }
        else
        {
            base[lower >= 0 ? lower : upper] = 1.0f;
        }

        const float weave = std::clamp (values[pid::weave], 0.0f, 1.0f);
        float weights[numSlots] {};
        float sum = 0.0f;
        for (int i = 0; i < numSlots; ++i)
        {
            if (! loaded[i])
                continue;
            const float audible = values[pid::thread1Level + i] > 0.001f ? 1.0f : 0.0f;
            weights[i] = base[i] * (1.0f - weave) + weave * audible;
            sum += weights[i];
        }

        const int fallback = lower >= 0 ? lower : upper;
        slot = fallback;
        if (sum > 0.0f)
        {
            float x = sum * nextSpawnDraw();
            for (int i = 0; i < numSlots; ++i)
            {
                x -= weights[i];
                if (weights[i] > 0.0f && x < 0.0f)
                {
                    slot = i;
                    break;
                }
            }
        }

        sound = activeThreads[(size_t) slot].get();
        sourceSamples = sound->buffer.getNumSamples();
    }

    // 2. A free record; a full pool refuses the drop.
    Grain* record = nullptr;
    for (auto& g : grains)
    {
        if (! g.active)
        {
            record = &g;
            break;
        }
    }
    if (record == nullptr)
        return;

    const bool keyDrop = schedule.keysOn && voice >= 0;
    const bool placeMode = choiceIndex (values[pid::keysMode], 1) == 1;

    // 3. Pitch.
    float pitch = values[pid::fine] * 0.01f + values[pid::pitch] + pitchBend;
    if (keyDrop && ! placeMode)
        pitch += (float) (stream.note - 60);

    // 4. SCATTER, pulled onto STEPS.
    const float scatter = values[pid::scatter];
    if (scatter > 0.001f)
    {
        const float u = nextSpawnDraw();
        const float s = quantiseScatter ((2.0f * u - 1.0f) * scatter, choiceIndex (values[pid::steps], 5));
        pitch = std::clamp (pitch + s, -48.0f, 48.0f);
    }

    // 5. Position: two octaves of keys walk once through the source in PLACE mode.
    float p = position;
    if (keyDrop && placeMode)
        p = wrapUnit ((float) (stream.note - 60) / 24.0f + p);
    p = wrapUnit (p + (2.0f * nextSpawnDraw() - 1.0f) * values[pid::spray] * 0.5f);

    // 6. Length in output samples.
    int length = (int) (values[pid::size] * 0.001 * sampleRate);
    if (length <= 16)
        length = 16;

    // 7. Speed through the source.
    double rateRatio = 1.0;
    if (sound != nullptr && sound->sampleRate > 0.0)
        rateRatio = sound->sampleRate / sampleRate;
    double increment = std::pow (2.0, (double) pitch / 12.0) * rateRatio;
    const double span = increment * length;

    // 8. Direction.
    const bool reversed = values[pid::reverse] > nextSpawnDraw();

    // 9. Start. A LIVE drop keeps clear of the write head by its margin (a faster drop
    //    would otherwise overtake the head) and of the unrecorded past.
    double start = 0.0;
    if (live)
    {
        const double written = (double) std::min ((std::uint64_t) liveLength, liveWritten);
        const double margin = std::max (span - length, 0.0) + liveHeadMargin + (reversed ? span : 0.0);
        const double room = std::max (written - margin - span - liveTailMargin, 0.0);
        start = liveWrite - ((1.0 - p) * room + margin);
    }
    else
    {
        start = p * (double) sourceSamples;
    }

    if (reversed)
    {
        start += span;
        increment = -increment;
    }

    // 10. Pan: PAN is the width of a random spread around the centre.
    const float pan = std::clamp (0.5f + (2.0f * nextSpawnDraw() - 1.0f) * 0.5f * values[pid::pan], 0.0f, 1.0f);

    // 11. Loudness: the more drops overlap, the quieter each, so density does not
    //     change the level much; THREAD n LEVEL 0.8 is unity.
    const double overlap = std::max (1.0, length * dropRate / sampleRate);
    float gain = (float) (0.8 / std::sqrt (overlap));
    if (keyDrop)
        gain *= stream.velocity;
    if (! live)
        gain *= values[pid::thread1Level + slot] / 0.8f;

    const float angle = juce::MathConstants<float>::halfPi * pan;

    // 12. The record.
    auto& g = *record;
    g.active = true;
    g.live = live;
    g.thread = slot;
    g.position = start;
    g.increment = increment;
    g.length = length;
    g.age = 0;
    g.gainL = std::cos (angle) * gain;
    g.gainR = std::sin (angle) * gain;
    g.shape = choiceIndex (values[pid::shape], numShapes - 1);
    g.voice = voice;
    g.pitch = pitch;
    g.startPosition = p;
    g.span = (float) (std::abs (span) / std::max (sourceSamples, 1));
    g.pan = pan;
    g.reverse = reversed;
    g.offset = offset;

    ++activeGrains;
    ++grainsSpawned;
}

} // namespace orvo::velunor
