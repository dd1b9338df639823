#include "engine/Space.h"
#include "engine/EffectMath.h"
#include "engine/FastForward.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace orvo::velunor
{

namespace
{
    // Diffusion all-passes and network lines, in milliseconds. The lines are mutually
    // prime enough in length that their echoes do not pile up on one another.
    constexpr double diffuserMs[Space::numDiffusers] { 4.77, 3.59, 12.73, 9.31 };
    constexpr double lineMs[Space::numLines] { 29.7, 37.1, 41.1, 43.7, 53.3, 59.1, 67.9, 73.1 };

    // Lines are sized for the largest room, with room for the delay modulation to swing
    // past it.
    constexpr double largestScale = 2.2;
    constexpr int lineMargin = 64;

    constexpr int springStages = 12;

    /** What sets the six types apart. */
    struct Character
    {
        double sizeOffset, sizeSpan;    // room scale at SPACE SIZE 0, and its growth to 1
        float diffusion;
        float modulation;               // delay modulation depth, samples
        float damping;
        float longestDecay;             // seconds
    };

    constexpr Character characters[6] {
        { 0.4,  1.8,  0.65f, 6.0f,  1.0f,  30.0f },    // HALL
        { 0.22, 0.55, 0.6f,  2.0f,  1.15f, 2.5f },     // ROOM
        { 0.35, 0.75, 0.78f, 3.0f,  0.35f, 30.0f },    // PLATE
        { 0.18, 0.3,  0.55f, 1.0f,  0.6f,  6.0f },     // SPRING
        { 0.6,  1.55, 0.7f,  8.0f,  0.7f,  30.0f },    // SHIMMER
        { 0.8,  1.4,  0.8f,  28.0f, 0.9f,  30.0f }     // CLOUD
    };

    /** The mixing matrix: the 8 x 8 Hadamard matrix in Sylvester order, whose entry is +1
        where row and column share an even number of set bits, else -1. */
    struct Hadamard
    {
        float sign[Space::numLines][Space::numLines] {};

        constexpr Hadamard()
        {
            for (int k = 0; k < Space::numLines; ++k)
                for (int i = 0; i < Space::numLines; ++i)
                {
                    int bits = k & i, parity = 0;
                    for (; bits != 0; bits &= bits - 1)
                        parity ^= 1;
                    sign[k][i] = parity == 0 ? 1.0f : -1.0f;
                }
        }
    };

    constexpr Hadamard hadamard;

    /** One sample of SPACE SIZE's glide, the same in every loop and in the skip over
        silence, so that the skip lands on the very float the loops would. */
    inline float sizeGlide (float now, float target, float step) noexcept
    {
        return now + (target - now) * step;
    }

    /** One sample of a phase in turns (the modulator's, the shifter's): the step that
        fastForward::phase takes many at a time over silence. */
    inline void stepPhase (double& phase, double step) noexcept
    {
        phase += step;
        phase -= std::floor (phase);
    }

    // A sleep may begin while SIZE still glides only this close to where the glide
    // stands still: a wake steps the rest of it sample by sample.
    constexpr double landingSeconds = 1.0;

    /** Whether SIZE's glide from `now` to `target` stands still within about
        `landingSeconds`. Each step takes the share `step` of the distance left, until
        it no longer moves the float: about where it falls below half a unit in the last
        place of the target, or below the smallest normal float, as processing flushes
        anything smaller. */
    inline bool glideLandsSoon (float now, float target, float step, double rate) noexcept
    {
        const double unit = std::max (std::abs ((double) target) * 0x1p-24, (double) std::numeric_limits<float>::min());
        const double still = unit / step;   // the distance at which a step stops moving it
        return std::abs ((double) target - (double) now) <= still * std::exp ((double) step * rate * landingSeconds);
    }
}

/** The sub-block's fixed values. */
struct Space::Block
{
    int type;                       // Type, held to the six
    const Character* character;
    float size, mix;
    float kSize, kLow, kBand, kShimmer;
    float diffusion;
    float damping;                  // the damping low-pass step c
    double decayLength;             // T x rate: the samples over which a tail falls 60 dB
    int predelay;
    double modStep;                 // modulator phase step
    double shimmerWindow;
    double rate;
};

/** What a sub-block's loop carries from one sample to the next, in locals rather than
    members so that the loop may keep them in registers; stored back once at its end. */
struct Space::Run
{
    float sizeNow;
    double phase;                   // the modulator's
    std::uint32_t loud = 0;         // nonzero once any line has been written a nonzero value

    // Once SIZE has come to rest the line delays stand still, and so do the decay gains
    // of the lines the modulator leaves alone: both are worked out again only when their
    // input moves, which gives the same values as every sample would.
    double scaleNow = -1.0;
    double sized[numLines] {};
    double gainDelay[numLines] { -1.0, -1.0, -1.0, -1.0, -1.0, -1.0, -1.0, -1.0 };
    double gain[numLines] {};

    /** SIZE one sample on, and the line delays it sets. */
    void glideSize (const Block& b) noexcept
    {
        sizeNow = sizeGlide (sizeNow, b.size, b.kSize);
        const double scale = std::min (largestScale, b.character->sizeOffset + b.character->sizeSpan * (double) sizeNow);
        if (! juce::exactlyEqual (scale, scaleNow))
        {
            scaleNow = scale;
            for (int k = 0; k < numLines; ++k)
                sized[k] = lineMs[k] * scale * b.rate / 1000.0;
        }
    }

    /** The gain of one pass through line k at delay d: the share of 60 dB that d is of
        the decay time. */
    double gainAt (int k, double d, const Block& b) noexcept
    {
        if (! juce::exactlyEqual (d, gainDelay[k]))
        {
            gainDelay[k] = d;
            gain[k] = std::pow (10.0, -3.0 * d / b.decayLength);
        }
        return gain[k];
    }
};

//==============================================================================
void Space::prepare (double rate)
{
    sampleRate = rate;
    predelayLine.setLength ((int) (rate * 0.26) + 8);

    for (int d = 0; d < numDiffusers; ++d)
        diffusers[(size_t) d].setLength ((int) std::lround (rate * diffuserMs[d] / 1000.0));

    for (int k = 0; k < numLines; ++k)
        lines[(size_t) k].setLength ((int) (lineMs[k] * largestScale * rate / 1000.0) + lineMargin);

    shimmerLine.setLength ((int) (rate * 0.1) + 8);
    clear();
}

void Space::clear() noexcept
{
    // The lines themselves are left as they are: the restart makes them read as silence.
    allLines.restart();
    quietRun = 0;
    damp.fill (0.0f);
    modPhase = 0.0;
    springIn.fill (0.0f);
    springOut.fill (0.0f);
    springLow = springHigh = 0.0f;
    shimmerPhase = 0.0;
    shimmerIn = shimmerHigh = shimmerOut = 0.0f;
}

void Space::clearOnSwitch (bool on, int type) noexcept
{
    if (switches.clearDue (on, type, lines[0].length() > 0))
        clear();
}

//==============================================================================
Space::Block Space::blockFor (const Settings& settings) const noexcept
{
    const int type = std::clamp (settings.type, 0, 5);
    const auto& character = characters[type];
    const double rate = sampleRate;

    Block b;
    b.type = type;
    b.character = &character;

    const float decay = std::max (0.2f, std::min (settings.decay, character.longestDecay));
    b.decayLength = (double) decay * rate;
    b.rate = rate;

    b.size = std::clamp (settings.size, 0.0f, 1.0f);
    b.mix = settings.mix;
    b.kSize = fx::onePoleStep (2.0, rate);
    b.kLow = fx::onePoleStep (4200.0, rate);
    b.kBand = fx::onePoleStep (180.0, rate);
    b.kShimmer = fx::onePoleStep (300.0, rate);
    b.predelay = std::max (1, std::min ((int) (rate * 12.0 / 1000.0), predelayLine.length() - 2));
    b.diffusion = character.diffusion;
    b.damping = 1.0f - 0.85f * std::clamp (0.45f * character.damping, 0.0f, 1.0f);
    b.modStep = (type == cloud ? 0.17 : 0.31) / rate;
    b.shimmerWindow = 0.045 * rate;
    return b;
}

void Space::process (const Settings& settings, const float* inL, const float* inR,
                     float* wetL, float* wetR, int n) noexcept
{
    if (n <= 0 || lines[0].length() == 0)
        return;

    const auto b = blockFor (settings);

    // An idle instance would otherwise pay for every line's modulated read and decay
    // gain only to scale zeros.
    const bool silent = skipsSilence && silentThrough (inL, inR, n);
    auto run = [&] (auto typeConstant)
    {
        constexpr int t = decltype (typeConstant)::value;
        if (silent)
            processSilence<t> (b, inL, inR, wetL, wetR, n);
        else
            processType<t> (b, inL, inR, wetL, wetR, n);
    };

    switch (b.type)
    {
        case hall:    run (std::integral_constant<int, hall>()); break;
        case room:    run (std::integral_constant<int, room>()); break;
        case plate:   run (std::integral_constant<int, plate>()); break;
        case spring:  run (std::integral_constant<int, spring>()); break;
        case shimmer: run (std::integral_constant<int, shimmer>()); break;
        default:      run (std::integral_constant<int, cloud>()); break;
    }

    // The spring chain only hears the input, so silence lets it sink once, never
    // again and again; flushing it once per sub-block is enough.
    for (int st = 0; st < springStages; ++st)
    {
        springIn[(size_t) st] = fx::flush (springIn[(size_t) st]);
        springOut[(size_t) st] = fx::flush (springOut[(size_t) st]);
    }
}

bool Space::holdsSilence() const noexcept
{
    if (quietRun < allLines.count())
        return false;

    std::uint32_t any = fx::magnitudeBits (springLow) | fx::magnitudeBits (springHigh)
                      | fx::magnitudeBits (shimmerHigh) | fx::magnitudeBits (shimmerIn);
    for (const float d : damp)
        any |= fx::magnitudeBits (d);
    for (int st = 0; st < springStages; ++st)
        any |= fx::magnitudeBits (springIn[(size_t) st]) | fx::magnitudeBits (springOut[(size_t) st]);
    return any == 0;
}

bool Space::silentThrough (const float* inL, const float* inR, int n) const noexcept
{
    if (! holdsSilence())
        return false;

    std::uint32_t any = 0;
    for (int j = 0; j < n; ++j)
        any |= fx::magnitudeBits (inL[j]) | fx::magnitudeBits (inR[j]);
    return any == 0;
}

bool Space::isAtRest (const Settings& settings) const noexcept
{
    if (lines[0].length() == 0)
        return true;   // never prepared: process() does nothing

    // SIZE may still glide for a while: it changes nothing a silent network lets out,
    // and the skip over silence steps it on.
    const auto b = blockFor (settings);
    return holdsSilence() && glideLandsSoon (sizeSmoothed, b.size, b.kSize, b.rate);
}

void Space::skipSilence (const Settings& settings, std::int64_t samples) noexcept
{
    if (lines[0].length() == 0 || samples <= 0)
        return;

    const auto b = blockFor (settings);

    // Once every slot of every line has been written silent, writing zeros again
    // changes nothing: only the heads move.
    const int full = allLines.full();
    const int silent = allLines.count() >= full && quietRun >= full ? full : 0;
    predelayLine.pushZeros (samples, silent);
    if (b.type == shimmer)
        shimmerLine.pushZeros (samples, silent);

    passSilence (b, samples, silent);
}

void Space::passSilence (const Block& b, std::int64_t n, int silent) noexcept
{
    const auto count = (std::uint64_t) n;
    modPhase = fastForward::phase (modPhase, b.modStep, count);
    if (b.type == shimmer)
        shimmerPhase = fastForward::phase (shimmerPhase, 1.0 / b.shimmerWindow, count);

    // SIZE glides on sample by sample, as the full loop steps it, until a step leaves
    // it where it is: from there on it stands still. Its work ends there, about a
    // second's worth of samples at most, however long the silence.
    float size = sizeSmoothed;
    for (std::uint64_t i = 0; i < count; ++i)
    {
        const float next = sizeGlide (size, b.size, b.kSize);
        if (juce::exactlyEqual (next, size))
            break;
        size = next;
    }
    sizeSmoothed = size;

    // The diffusers and the lines write flushed values, +0 in silence.
    for (auto& diffuser : diffusers)
        diffuser.pushZeros (n, silent);
    for (auto& line : lines)
        line.pushZeros (n, silent);

    allLines.skip (n);
    quietRun = (int) std::min<std::int64_t> (allLines.full(), quietRun + n);
}

//==============================================================================
template <int type>
void Space::processType (const Block& b, const float* inL, const float* inR, float* wetL, float* wetR,
                         int n) noexcept
{
    Run run { sizeSmoothed, modPhase };

    // Only SHIMMER's shifter sounds in the loop.
    if constexpr (type != shimmer)
        shimmerOut = 0.0f;

    for (int j = 0; j < n; ++j)
    {
        run.glideSize (b);

        float u = (inL[j] + inR[j]) * 0.5f;
        if constexpr (type == spring)
            u = springChain (u);
        else if constexpr (type == shimmer)
            u += shiftOctave (b, run);

        u = diffused (b, run, predelayed (b, run, u));

        float taps[numLines];
        tapLines<type> (b, run, taps);
        feedLines (run, taps, u);
        addOutput<type> (b, taps, wetL[j], wetR[j]);
        allLines.step();
    }

    sizeSmoothed = run.sizeNow;
    modPhase = run.phase;
    quietRun = run.loud == 0 ? std::min (allLines.full(), quietRun + n) : 0;
}

float Space::springChain (float u) noexcept
{
    // A chain of all-passes smears the input into the dispersive chirp of a spring.
    for (int st = 0; st < springStages; ++st)
    {
        const float y = -0.62f * u + springIn[(size_t) st] + 0.62f * springOut[(size_t) st];
        springIn[(size_t) st] = u;
        springOut[(size_t) st] = y;
        u = y;
    }
    return u;
}

float Space::shiftOctave (const Block& b, Run& run) noexcept
{
    // Octave-up pitch shift inside the loop: two heads close in on the write head at one
    // sample per sample, so each reads at twice the speed, in windows cross-faded by
    // triangle gains that are zero at the seams. The heads stay two samples or more
    // behind the write head, so the last output, which goes in now, is not read yet.
    const double q1 = shimmerPhase;
    double q2 = q1 + 0.5;
    if (q2 >= 1.0)
        q2 -= 1.0;
    const float r1 = allLines.readLinear (shimmerLine, (1.0 - q1) * b.shimmerWindow + 2.0);
    const float r2 = allLines.readLinear (shimmerLine, (1.0 - q2) * b.shimmerWindow + 2.0);
    shimmerLine.push (shimmerIn);
    run.loud |= fx::magnitudeBits (shimmerIn);
    // A head right at its seam has a vanishing gain; flushing keeps the product of that
    // gain and a faint tail out of the subnormal range.
    const float sh = fx::flush ((float) (1.0 - std::abs (2.0 * q1 - 1.0)) * r1
                                + (float) (1.0 - std::abs (2.0 * q2 - 1.0)) * r2);
    stepPhase (shimmerPhase, 1.0 / b.shimmerWindow);

    shimmerHigh = fx::flush (shimmerHigh + (sh - shimmerHigh) * b.kShimmer);
    shimmerOut = sh - shimmerHigh;
    return fx::softClip (2.0f * shimmerOut);
}

float Space::predelayed (const Block& b, Run& run, float u) noexcept
{
    // Read before the push: the predelay is a sample or more, so what it lets out went
    // in before now.
    const float out = allLines.tap (predelayLine, b.predelay);
    predelayLine.push (u);
    run.loud |= fx::magnitudeBits (u);
    return out;
}

float Space::diffused (const Block& b, Run& run, float u) noexcept
{
    // Schroeder all-passes in series, each as long as its line: the oldest value out,
    // the new one into its slot.
    for (auto& diffuser : diffusers)
    {
        const float v = allLines.oldest (diffuser);
        const float y = v - b.diffusion * u;
        const float x = fx::flush (u + b.diffusion * y);
        diffuser.push (x);
        run.loud |= fx::magnitudeBits (x);
        u = y;
    }
    return u;
}

template <int type>
void Space::tapLines (const Block& b, Run& run, float* taps) noexcept
{
    const auto& character = *b.character;

    const float m1 = (float) std::sin (juce::MathConstants<double>::twoPi * run.phase);
    const float m2 = (float) std::sin (juce::MathConstants<double>::twoPi * 1.53 * run.phase + 1.1);
    stepPhase (run.phase, b.modStep);

    for (int k = 0; k < numLines; ++k)
    {
        const auto& line = lines[(size_t) k];
        double d = run.sized[k];
        if constexpr (type == cloud)
            d += (double) (((k & 1) == 0 ? m2 : m1) * character.modulation * (0.6f + 0.08f * (float) k));
        else if (k == 0)
            d += (double) (character.modulation * m1);
        else if (k == 5)
            d += (double) (character.modulation * m2);
        d = std::max (2.0, std::min (d, (double) (line.length() - 4)));

        const float tapped = allLines.readLinear (line, d);
        // Flushed as it goes: the taps of a dying tail turn sparse, and each gap would
        // otherwise let the state sink through the subnormal range again.
        float& lineDamp = damp[(size_t) k];
        lineDamp = fx::flush (lineDamp + (tapped - lineDamp) * b.damping);
        taps[k] = (float) (lineDamp * run.gainAt (k, d, b));
    }
}

void Space::feedLines (Run& run, const float* taps, float u) noexcept
{
    // Unitary mix, scaled by 1 / sqrt (8). Each row is summed in column order; the loops
    // run column by column so that the eight rows go side by side.
    float h[numLines] {};
    for (int i = 0; i < numLines; ++i)
        for (int k = 0; k < numLines; ++k)
            h[k] += hadamard.sign[k][i] * taps[i];

    for (int k = 0; k < numLines; ++k)
    {
        const float in = ((k & 1) == 0 ? 0.35f : -0.35f) * u;
        const float x = fx::flush (h[k] * 0.35355338f + in);
        lines[(size_t) k].push (x);
        run.loud |= fx::magnitudeBits (x);
    }
}

template <int type>
void Space::addOutput (const Block& b, const float* taps, float& wetL, float& wetR) noexcept
{
    float outL = 0.3f * (taps[0] + taps[2] + taps[4] + taps[6]);
    float outR = 0.3f * (taps[1] + taps[3] + taps[5] + taps[7]);

    if constexpr (type == spring)
    {
        // Only the mid passes the spring's band (about 180 Hz to 4200 Hz); half the side
        // is kept for width.
        const float mid = (outL + outR) * 0.5f;
        const float side = (outL - outR) * 0.5f;
        springLow = fx::flush (springLow + (mid - springLow) * b.kLow);
        springHigh = fx::flush (springHigh + (springLow - springHigh) * b.kBand);
        const float band = (springLow - springHigh) * 1.4f;
        outL = band + side * 0.5f;
        outR = band - side * 0.5f;
        shimmerIn = band;
    }
    else
    {
        shimmerIn = (outL + outR) * 0.5f;
        if constexpr (type == shimmer)
        {
            outL += 0.7f * shimmerOut;
            outR += 0.7f * shimmerOut;
        }
    }

    wetL += b.mix * outL;
    wetR += b.mix * outR;
}

template <int type>
void Space::processSilence (const Block& b, const float* inL, const float* inR, float* wetL, float* wetR,
                            int n) noexcept
{
    // Every tap, damping state and line output is +0 here, so the full loop adds
    // mix x +0 to the wet pair; adding the same keeps a -0 there turning into +0.
    const float silentWet = b.mix * 0.0f;

    for (int j = 0; j < n; ++j)
    {
        // The input's zeros reach the predelay with the signs the full loop gives them.
        float u = (inL[j] + inR[j]) * 0.5f;
        if constexpr (type == spring)
            u = springChain (u);
        else if constexpr (type == shimmer)
            u += 0.0f;      // the shifter's saturated +0, which turns a -0 into +0

        predelayLine.push (u);
        wetL[j] += silentWet;
        wetR[j] += silentWet;
    }

    // The shifter's last output goes in first, as in the full loop; its zeros follow.
    if constexpr (type == shimmer)
    {
        shimmerLine.push (shimmerIn);
        shimmerLine.pushZeros (n - 1);
    }
    shimmerIn = shimmerOut = 0.0f;

    passSilence (b, n, 0);
}

} // namespace orvo::velunor
