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

    /** Linear interpolation of a line `distance` samples behind its write index. */
    inline float readLinear (const float* line, int length, int writeIndex, double distance, int fresh) noexcept
    {
        double p = (double) writeIndex - distance;
        while (p < 0.0)
            p += (double) length;

        int i = (int) p;
        const float f = (float) (p - (double) i);
        if (i >= length)        // a position a hair below 0 rounds up to the length
            i -= length;
        const int i1 = i + 1 == length ? 0 : i + 1;

        const float a = fx::tap (line, i, fresh);
        const float b = fx::tap (line, i1, fresh);
        return a + f * (b - a);
    }

    /** One sample of SPACE SIZE's glide, the same in every loop and in the skip over
        silence, so that the skip lands on the very float the loops would. */
    inline float sizeGlide (float now, float target, float step) noexcept
    {
        return now + (target - now) * step;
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

    /** What the full loop writes into a line whose network is silent: +0 at each of the
        next n indices. */
    inline void writeZeros (std::vector<float>& line, int& index, int n) noexcept
    {
        const int length = (int) line.size();
        for (int left = n; left > 0;)
        {
            const int run = std::min (left, length - index);
            std::fill_n (line.begin() + index, run, 0.0f);
            index += run;
            if (index == length)
                index = 0;
            left -= run;
        }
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

//==============================================================================
void Space::prepare (double rate)
{
    sampleRate = rate;
    settled = 0;

    auto size = [this] (std::vector<float>& line, int length)
    {
        line.assign ((size_t) std::max (1, length), 0.0f);
        settled = std::max (settled, (int) line.size());
    };

    size (predelayLine, (int) (rate * 0.26) + 8);

    for (int d = 0; d < numDiffusers; ++d)
    {
        diffuserLength[(size_t) d] = std::max (1, (int) std::lround (rate * diffuserMs[d] / 1000.0));
        size (diffusers[(size_t) d], diffuserLength[(size_t) d]);
    }

    for (int k = 0; k < numLines; ++k)
        size (lines[(size_t) k], (int) (lineMs[k] * largestScale * rate / 1000.0) + lineMargin);

    size (shimmerLine, (int) (rate * 0.1) + 8);
    clear();
}

void Space::clear() noexcept
{
    // The lines themselves are left as they are: `written` makes them read as silence.
    written = 0;
    quietRun = 0;
    predelayIndex = 0;
    diffuserIndex.fill (0);
    lineWrite.fill (0);
    damp.fill (0.0f);
    modPhase = 0.0;
    springIn.fill (0.0f);
    springOut.fill (0.0f);
    springLow = springHigh = 0.0f;
    shimmerIndex = 0;
    shimmerPhase = 0.0;
    shimmerIn = shimmerHigh = shimmerOut = 0.0f;
}

void Space::clearOnSwitch (bool on, int type) noexcept
{
    if (switches.clearDue (on, type, ! lines[0].empty()))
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
    b.predelay = std::max (0, std::min ((int) (rate * 12.0 / 1000.0), (int) predelayLine.size() - 2));
    b.diffusion = character.diffusion;
    b.damping = 1.0f - 0.85f * std::clamp (0.45f * character.damping, 0.0f, 1.0f);
    b.modStep = (type == cloud ? 0.17 : 0.31) / rate;
    b.shimmerWindow = 0.045 * rate;
    return b;
}

void Space::process (const Settings& settings, const float* inL, const float* inR,
                     float* wetL, float* wetR, int n) noexcept
{
    if (n <= 0 || lines[0].empty())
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

bool Space::holdsSilence() const noexcept
{
    if (quietRun < written)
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
    if (lines[0].empty())
        return true;   // never prepared: process() does nothing

    // SIZE may still glide for a while: it changes nothing a silent network lets out,
    // and the skip over silence steps it on.
    const auto b = blockFor (settings);
    return holdsSilence() && glideLandsSoon (sizeSmoothed, b.size, b.kSize, b.rate);
}

void Space::skipSilence (const Settings& settings, std::int64_t samples) noexcept
{
    if (lines[0].empty() || samples <= 0)
        return;

    const auto b = blockFor (settings);
    const auto count = (std::uint64_t) samples;

    modPhase = fastForward::phase (modPhase, b.modStep, count);

    // SIZE glides on sample by sample, as the loops step it, until a step leaves it
    // where it is: from there on it stands still. Its work ends there, about a second's
    // worth of samples at most, however long the silence.
    for (std::uint64_t i = 0; i < count; ++i)
    {
        const float next = sizeGlide (sizeSmoothed, b.size, b.kSize);
        if (juce::exactlyEqual (next, sizeSmoothed))
            break;
        sizeSmoothed = next;
    }

    // Once every index of every line has been written silent, writing zeros again
    // changes nothing: only the positions move.
    const bool allSilent = written >= settled && quietRun >= settled;
    auto step = [samples, allSilent] (std::vector<float>& line, int& index)
    {
        const int length = (int) line.size();
        const int start = index;
        if (! allSilent)
            writeZeros (line, index, (int) std::min<std::int64_t> (samples, length));
        index = (int) ((start + samples) % length);
    };

    step (predelayLine, predelayIndex);
    for (int d = 0; d < numDiffusers; ++d)
        step (diffusers[(size_t) d], diffuserIndex[(size_t) d]);
    for (int k = 0; k < numLines; ++k)
        step (lines[(size_t) k], lineWrite[(size_t) k]);

    if (b.type == shimmer)
    {
        step (shimmerLine, shimmerIndex);
        shimmerPhase = fastForward::phase (shimmerPhase, 1.0 / b.shimmerWindow, count);
    }

    written = (int) std::min<std::int64_t> (settled, written + samples);
    quietRun = (int) std::min<std::int64_t> (settled, quietRun + samples);
}

template <int type>
void Space::processType (const Block& b, const float* inL, const float* inR, float* wetL, float* wetR,
                         int n) noexcept
{
    const auto& character = *b.character;

    float* line[numLines];
    int lengths[numLines];
    for (int k = 0; k < numLines; ++k)
    {
        line[k] = lines[(size_t) k].data();
        lengths[k] = (int) lines[(size_t) k].size();
    }

    float* const predelayData = predelayLine.data();
    const int predelayLength = (int) predelayLine.size();
    float* const shimmerData = shimmerLine.data();
    const int shimmerLength = (int) shimmerLine.size();

    float sizeNow = sizeSmoothed;
    double phase = modPhase;
    int fresh = written;

    // Once SIZE has come to rest the line delays stand still, and so do the decay
    // gains of the lines the modulator leaves alone: both are worked out again only
    // when their input moves, which gives the same values as every sample would.
    double scaleNow = -1.0;
    double sized[numLines] {};
    double gainDelay[numLines];
    double gain[numLines] {};
    std::fill (gainDelay, gainDelay + numLines, -1.0);

    std::uint32_t loud = 0;     // nonzero once any line has been written a nonzero value

    for (int j = 0; j < n; ++j)
    {
        sizeNow = sizeGlide (sizeNow, b.size, b.kSize);
        const double scale = std::min (largestScale, character.sizeOffset + character.sizeSpan * (double) sizeNow);
        if (! juce::exactlyEqual (scale, scaleNow))
        {
            scaleNow = scale;
            for (int k = 0; k < numLines; ++k)
                sized[k] = lineMs[k] * scale * b.rate / 1000.0;
        }

        float u = (inL[j] + inR[j]) * 0.5f;

        if constexpr (type == spring)
        {
            u = springChain (u);
            shimmerOut = 0.0f;
        }
        else if constexpr (type == shimmer)
        {
            // Octave-up pitch shift inside the loop: two heads close in on the write
            // head at one sample per sample, so each reads at twice the speed, in
            // windows cross-faded by triangle gains that are zero at the seams.
            shimmerData[shimmerIndex] = shimmerIn;
            loud |= fx::magnitudeBits (shimmerIn);
            const double q1 = shimmerPhase;
            double q2 = q1 + 0.5;
            if (q2 >= 1.0)
                q2 -= 1.0;
            const float r1 = readLinear (shimmerData, shimmerLength, shimmerIndex,
                                         (1.0 - q1) * b.shimmerWindow + 2.0, fresh + 1);
            const float r2 = readLinear (shimmerData, shimmerLength, shimmerIndex,
                                         (1.0 - q2) * b.shimmerWindow + 2.0, fresh + 1);
            // A head right at its seam has a vanishing gain; flushing keeps the
            // product of that gain and a faint tail out of the subnormal range.
            const float sh = fx::flush ((float) (1.0 - std::abs (2.0 * q1 - 1.0)) * r1
                                        + (float) (1.0 - std::abs (2.0 * q2 - 1.0)) * r2);
            if (++shimmerIndex == shimmerLength)
                shimmerIndex = 0;
            shimmerPhase += 1.0 / b.shimmerWindow;
            shimmerPhase -= std::floor (shimmerPhase);

            shimmerHigh = fx::flush (shimmerHigh + (sh - shimmerHigh) * b.kShimmer);
            shimmerOut = sh - shimmerHigh;
            u += fx::softClip (2.0f * shimmerOut);
        }
        else
        {
            shimmerOut = 0.0f;
        }

        // Predelay: the value written now is readable at once (fresh + 1).
        predelayData[predelayIndex] = u;
        loud |= fx::magnitudeBits (u);
        int readIndex = predelayIndex - b.predelay;
        if (readIndex < 0)
            readIndex += predelayLength;
        u = fx::tap (predelayData, readIndex, fresh + 1);
        if (++predelayIndex == predelayLength)
            predelayIndex = 0;

        // Diffusion: Schroeder all-passes in series.
        for (int d = 0; d < numDiffusers; ++d)
        {
            float* diffuser = diffusers[(size_t) d].data();
            int& pos = diffuserIndex[(size_t) d];
            const float v = fx::tap (diffuser, pos, fresh);
            const float y = v - b.diffusion * u;
            diffuser[pos] = fx::flush (u + b.diffusion * y);
            loud |= fx::magnitudeBits (diffuser[pos]);
            if (++pos == diffuserLength[(size_t) d])
                pos = 0;
            u = y;
        }
        const float ud = u;

        const float m1 = (float) std::sin (juce::MathConstants<double>::twoPi * phase);
        const float m2 = (float) std::sin (juce::MathConstants<double>::twoPi * 1.53 * phase + 1.1);
        phase += b.modStep;
        phase -= std::floor (phase);

        float o[numLines];
        for (int k = 0; k < numLines; ++k)
        {
            double d = sized[k];
            if constexpr (type == cloud)
                d += (double) (((k & 1) == 0 ? m2 : m1) * character.modulation * (0.6f + 0.08f * (float) k));
            else if (k == 0)
                d += (double) (character.modulation * m1);
            else if (k == 5)
                d += (double) (character.modulation * m2);
            d = std::max (2.0, std::min (d, (double) (lengths[k] - 4)));

            const float tapped = readLinear (line[k], lengths[k], lineWrite[(size_t) k], d, fresh);
            // Flushed as it goes: the taps of a dying tail turn sparse, and each gap
            // would otherwise let the state sink through the subnormal range again.
            float& lineDamp = damp[(size_t) k];
            lineDamp = fx::flush (lineDamp + (tapped - lineDamp) * b.damping);
            // Each pass through a line loses the share of 60 dB that its delay is of T.
            if (! juce::exactlyEqual (d, gainDelay[k]))
            {
                gainDelay[k] = d;
                gain[k] = std::pow (10.0, -3.0 * d / b.decayLength);
            }
            o[k] = (float) (lineDamp * gain[k]);
        }

        // Unitary mix, scaled by 1 / sqrt (8). Each row is summed in column order; the
        // loops run column by column so that the eight rows go side by side.
        float h[numLines] {};
        for (int i = 0; i < numLines; ++i)
            for (int k = 0; k < numLines; ++k)
                h[k] += hadamard.sign[k][i] * o[i];

        for (int k = 0; k < numLines; ++k)
        {
            const float in = ((k & 1) == 0 ? 0.35f : -0.35f) * ud;
            int& w = lineWrite[(size_t) k];
            line[k][w] = fx::flush (h[k] * 0.35355338f + in);
            loud |= fx::magnitudeBits (line[k][w]);
            if (++w == lengths[k])
                w = 0;
        }

        float outL = 0.3f * (o[0] + o[2] + o[4] + o[6]);
        float outR = 0.3f * (o[1] + o[3] + o[5] + o[7]);

        if constexpr (type == spring)
        {
            // Only the mid passes the spring's band (about 180 Hz to 4200 Hz); half
            // the side is kept for width.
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

        wetL[j] += b.mix * outL;
        wetR[j] += b.mix * outR;

        if (fresh < settled)
            ++fresh;
    }

    sizeSmoothed = sizeNow;
    modPhase = phase;
    written = fresh;
    quietRun = loud == 0 ? std::min (settled, quietRun + n) : 0;
}

template <int type>
void Space::processSilence (const Block& b, const float* inL, const float* inR, float* wetL, float* wetR,
                            int n) noexcept
{
    float* const predelayData = predelayLine.data();
    const int predelayLength = (int) predelayLine.size();
    float* const shimmerData = shimmerLine.data();
    const int shimmerLength = (int) shimmerLine.size();

    // Every tap, damping state and line output is +0 here, so the full loop adds
    // mix x +0 to the wet pair; adding the same keeps a -0 there turning into +0.
    const float silentWet = b.mix * 0.0f;

    float sizeNow = sizeSmoothed;
    double phase = modPhase;
    int fresh = written;

    for (int j = 0; j < n; ++j)
    {
        sizeNow = sizeGlide (sizeNow, b.size, b.kSize);

        // The input's zeros reach the predelay with the signs the full loop gives them.
        float u = (inL[j] + inR[j]) * 0.5f;

        if constexpr (type == spring)
        {
            u = springChain (u);
        }
        else if constexpr (type == shimmer)
        {
            shimmerData[shimmerIndex] = shimmerIn;
            shimmerIn = 0.0f;
            if (++shimmerIndex == shimmerLength)
                shimmerIndex = 0;
            shimmerPhase += 1.0 / b.shimmerWindow;
            shimmerPhase -= std::floor (shimmerPhase);
            u += 0.0f;      // the shifter's saturated +0, which turns a -0 into +0
        }

        predelayData[predelayIndex] = u;
        if (++predelayIndex == predelayLength)
            predelayIndex = 0;

        phase += b.modStep;
        phase -= std::floor (phase);

        wetL[j] += silentWet;
        wetR[j] += silentWet;

        if (fresh < settled)
            ++fresh;
    }

    // The diffusers and lines write flushed values, +0 when silent.
    for (int d = 0; d < numDiffusers; ++d)
        writeZeros (diffusers[(size_t) d], diffuserIndex[(size_t) d], n);
    for (int k = 0; k < numLines; ++k)
        writeZeros (lines[(size_t) k], lineWrite[(size_t) k], n);

    sizeSmoothed = sizeNow;
    modPhase = phase;
    written = fresh;
    shimmerIn = shimmerOut = 0.0f;
    quietRun = std::min (settled, quietRun + n);
}

} // namespace orvo::velunor
