#include "engine/Echo.h"
#include "engine/EffectMath.h"
#include "engine/FastForward.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

namespace orvo::velunor
{

namespace
{
    /** What sets the four types apart. */
    struct Character
    {
        double glideSeconds;      // time constant of the delay glide
        double lowHz;             // feedback low-pass (BUCKET runs it twice)
        double highHz;            // feedback high-pass
        double wowHz;
        float depth;              // wow and flutter depth factor
        float drive;              // soft saturation drive; DIGITAL clips hard instead
    };

    constexpr Character characters[4] {
        { 0.12, 4500.0,  90.0, 0.55, 1.0f,  1.1f },    // TAPE
        { 0.01, 4500.0,  30.0, 0.55, 0.0f,  1.0f },    // DIGITAL
        { 0.12, 3000.0, 140.0, 0.90, 0.35f, 1.8f },    // BUCKET
        { 0.12, 4500.0,  90.0, 0.55, 0.0f,  1.1f }     // REVERSE: its heads take no wow
    };

    constexpr double flutterHz = 6.3;

    // ECHO TIME choices in beats: 1/16, 1/8T, 1/8, 3/16, 1/4T, 1/4, 3/8, 1/2.
    constexpr double timeBeats[8] { 0.25, 1.0 / 3.0, 0.5, 0.75, 2.0 / 3.0, 1.0, 1.5, 2.0 };

    // The largest swing of the modulated delay, per sample of modulation depth.
    constexpr double widestSwing = 0.0035 + 0.0006;

    // REVERSE's window never shrinks below this, in samples.
    constexpr double shortestWindow = 64.0;

    /** Saturates a feedback value: the soft clip, divided by the drive so that small
        signals pass at unity and the result never exceeds 1 / drive. */
    inline float feedbackClip (float v, float drive) noexcept
    {
        return fx::softClip (v * drive) / drive;
    }
}

/** The sub-block's fixed values. */
struct Echo::Block
{
    int type;                 // Type, held to the four
    double target;            // delay the glide heads for, samples
    double glideStep;         // 1 - glide
    double longestRead;       // farthest any head may read behind the write head
    double wowStep, flutterStep;
    double modSamples;        // depth x rate: seconds of modulation to samples
    float lowStep, highStep;  // (1 - a), (1 - b)
    float feedback, drive, mix;
};

//==============================================================================
void Echo::prepare (double rate)
{
    sampleRate = rate;
    const int length = (int) (rate * 4.0) + 16;
    lineL.setLength (length);
    lineR.setLength (length);
    clear();
}

void Echo::clear() noexcept
{
    // The lines themselves are left as they are: the restart makes them read as silence.
    lines.restart();
    delay = 0.0;
    wowPhase = flutterPhase = 0.0;
    lowL = lowR = highL = highR = low2L = low2R = 0.0f;
    reversePhase = 0.0;
    quietRun = 0;
}

void Echo::clearOnSwitch (bool on, int type) noexcept
{
    if (switches.clearDue (on, type, lineL.length() > 0))
        clear();
}

//==============================================================================
Echo::Block Echo::blockFor (const Settings& settings) const noexcept
{
    const int length = lineL.length();
    const int type = std::clamp (settings.type, 0, 3);
    const auto& character = characters[type];
    const double rate = sampleRate;
    const double tempo = settings.tempo > 1.0 ? settings.tempo : 120.0;

    // REVERSE's heads reach back twice the delay, so its delay may only be half as long.
    Block b;
    b.type = type;
    b.longestRead = std::max (1.0, (double) (length - 8));
    const double longestDelay = type == reverse ? (double) (length / 2 - 8) : b.longestRead;
    b.target = timeBeats[std::clamp (settings.time, 0, 7)] * 60.0 / tempo * rate;
    b.target = std::max (1.0, std::min (b.target, longestDelay));

    b.glideStep = fx::glideStep (1.0, character.glideSeconds, rate);
    b.lowStep = fx::onePoleStep (character.lowHz, rate);
    b.highStep = fx::onePoleStep (character.highHz, rate);
    b.wowStep = character.wowHz / rate;
    b.flutterStep = flutterHz / rate;
    b.modSamples = (double) (character.depth * std::clamp (settings.wow, 0.0f, 1.0f)) * rate;
    b.feedback = std::clamp (settings.feedback, 0.0f, 1.0f);
    b.drive = character.drive;
    b.mix = settings.mix;
    return b;
}

void Echo::process (const Settings& settings, const float* dropsL, const float* dropsR,
                    float* wetL, float* wetR, int n) noexcept
{
    const int length = lineL.length();
    if (length == 0 || lineR.length() != length || n <= 0)
        return;

    const auto b = blockFor (settings);

    if (! (delay > 0.0))
        delay = b.target;     // just cleared: start at the target, no glide

    switch (b.type)
    {
        case tape:    processType<tape>    (b, dropsL, dropsR, wetL, wetR, n); break;
        case digital: processType<digital> (b, dropsL, dropsR, wetL, wetR, n); break;
        case bucket:  processType<bucket>  (b, dropsL, dropsR, wetL, wetR, n); break;
        default:      processType<reverse> (b, dropsL, dropsR, wetL, wetR, n); break;
    }
}

template <int type>
void Echo::processType (const Block& b, const float* dropsL, const float* dropsR, float* wetL, float* wetR,
                        int n) noexcept
{
    const int length = lineL.length();

    double delayNow = delay;
    double wow = wowPhase, flutter = flutterPhase;
    double headPhase = reversePhase;
    float lpL = lowL, lpR = lowR, lp2L = low2L, lp2R = low2R;   // the feedback filters' states
    float hpL = highL, hpR = highR;

    const bool modulated = type != reverse && b.modSamples > 0.0;
    std::uint32_t loud = 0;     // nonzero once either line has been written a nonzero value

    for (int j = 0; j < n; ++j)
    {
        delayNow += (b.target - delayNow) * b.glideStep;

        // The modulators run free in every type; their sines are only worth taking
        // when they are heard.
        double mod = 0.0;
        if (modulated)
            mod = b.modSamples * (0.0035 * std::sin (juce::MathConstants<double>::twoPi * wow)
                                  + 0.0006 * std::sin (juce::MathConstants<double>::twoPi * flutter));
        wow += b.wowStep;
        if (wow >= 1.0)
            wow -= 1.0;
        flutter += b.flutterStep;
        if (flutter >= 1.0)
            flutter -= 1.0;

        float yL, yR;
        if constexpr (type == reverse)
        {
            // Two heads move away from the write head at twice its speed, so each
            // plays the last window headPhase at normal speed; their triangle gains
            // are zero at the seams, where the heads jump back.
            const double window = std::max (delayNow, 64.0);
            const double q1 = headPhase;
            double q2 = headPhase + 0.5;
            if (q2 >= 1.0)
                q2 -= 1.0;

            const auto s1 = lineL.around (std::clamp (1.0 + 2.0 * q1 * window, 1.0, b.longestRead));
            const auto s2 = lineL.around (std::clamp (1.0 + 2.0 * q2 * window, 1.0, b.longestRead));
            const float g1 = (float) (1.0 - std::abs (2.0 * q1 - 1.0));
            const float g2 = (float) (1.0 - std::abs (2.0 * q2 - 1.0));
            yL = g1 * lines.readHermite (lineL, s1) + g2 * lines.readHermite (lineL, s2);
            yR = g1 * lines.readHermite (lineR, s1) + g2 * lines.readHermite (lineR, s2);

            headPhase += 1.0 / window;
            headPhase -= std::floor (headPhase);
        }
        else
        {
            const auto s = lineL.around (std::clamp (delayNow + mod, 1.0, b.longestRead));
            yL = lines.readHermite (lineL, s);
            yR = lines.readHermite (lineR, s);
        }

        // A cubic through a sparse dying tail can land in the subnormal range at a
        // tiny fraction; nothing below the flush level is worth carrying on.
        yL = fx::flush (yL);
        yR = fx::flush (yR);

        // Feedback path: band-limit each side, then saturate. The filter states are
        // flushed as they go: at the end of a tail the reads turn sparse, and each
        // gap would otherwise let them sink through the subnormal range again.
        lpL = fx::flush (lpL + (yL - lpL) * b.lowStep);
        lpR = fx::flush (lpR + (yR - lpR) * b.lowStep);
        float sL = lpL, sR = lpR;
        if constexpr (type == bucket)
        {
            lp2L = fx::flush (lp2L + (sL - lp2L) * b.lowStep);
            lp2R = fx::flush (lp2R + (sR - lp2R) * b.lowStep);
            sL = lp2L;
            sR = lp2R;
        }
        hpL = fx::flush (hpL + (sL - hpL) * b.highStep);
        hpR = fx::flush (hpR + (sR - hpR) * b.highStep);
        const float hL = sL - hpL;
        const float hR = sR - hpR;

        float fbL, fbR;
        if constexpr (type == digital)
        {
            fbL = std::clamp (b.feedback * hL, -2.0f, 2.0f);
            fbR = std::clamp (b.feedback * hR, -2.0f, 2.0f);
        }
        else
        {
            fbL = feedbackClip (b.feedback * hL, b.drive);
            fbR = feedbackClip (b.feedback * hR, b.drive);
        }

        // Ping-pong: the drops enter the left line in mono, each line feeds the other.
        const float intoL = fx::flush ((dropsL[j] + dropsR[j]) * 0.5f + fbR);
        const float intoR = fx::flush (fbL);
        DelayLine::pushPair (lineL, lineR, intoL, intoR);
        loud |= fx::magnitudeBits (intoL) | fx::magnitudeBits (intoR);
        lines.step();

        if constexpr (type == bucket)
        {
            wetL[j] += b.mix * hL;
            wetR[j] += b.mix * hR;
        }
        else
        {
            wetL[j] += b.mix * yL;
            wetR[j] += b.mix * yR;
        }
    }

    delay = delayNow;
    wowPhase = wow;
    flutterPhase = flutter;
    reversePhase = headPhase;
    lowL = lpL;
    lowR = lpR;
    low2L = lp2L;
    low2R = lp2R;
    highL = hpL;
    highR = hpR;
    quietRun = loud == 0 ? std::min (length, quietRun + n) : 0;
}

//==============================================================================
bool Echo::isAtRest (const Settings& settings) const noexcept
{
    const int length = lineL.length();
    if (length == 0)
        return true;   // never prepared: process() does nothing

    const auto b = blockFor (settings);
    if (! (delay > 0.0) || ! juce::exactlyEqual (delay + (b.target - delay) * b.glideStep, delay))
        return false;

    for (const float state : { lowL, lowR, highL, highR, low2L, low2R })
        if (fx::magnitudeBits (state) != 0)
            return false;

    // The span behind the write head that the heads read, with the neighbours of the
    // interpolation. A head closer than three samples reaches round to the oldest
    // samples of the line, so then all of it must be silent.
    double nearest = 1.0, farthest = 0.0;
    if (b.type == reverse)
    {
        farthest = std::min (b.longestRead, 1.0 + 2.0 * std::max (delay, shortestWindow));
    }
    else
    {
        const double swing = b.modSamples > 0.0 ? b.modSamples * widestSwing : 0.0;
        nearest = std::clamp (delay - swing, 1.0, b.longestRead);
        farthest = std::clamp (delay + swing, 1.0, b.longestRead);
    }

    const double reach = nearest < 3.0 ? (double) length : farthest + 3.0;
    return (double) quietRun >= reach;
}

void Echo::skipSilence (const Settings& settings, std::int64_t samples) noexcept
{
    const int length = lineL.length();
    if (length == 0 || samples <= 0)
        return;

    const auto b = blockFor (settings);
    const auto count = (std::uint64_t) samples;

    // The modulators run free in every type; REVERSE's heads turn once per window.
    wowPhase = fastForward::phase (wowPhase, b.wowStep, count);
    flutterPhase = fastForward::phase (flutterPhase, b.flutterStep, count);
    if (b.type == reverse)
        reversePhase = fastForward::phase (reversePhase, 1.0 / std::max (delay, shortestWindow), count);

    // Silence writes zeros; the newest `quietRun` samples hold them already.
    lineL.pushZeros (samples, quietRun);
    lineR.pushZeros (samples, quietRun);
    lines.skip (samples);

    quietRun = (int) std::min<std::int64_t> (length, quietRun + samples);
}

} // namespace orvo::velunor
