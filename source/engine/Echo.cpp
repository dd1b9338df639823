#include "engine/GrainEngine.h"
#include "engine/EffectMath.h"
#include "params/ParamTable.h"

#include <algorithm>
#include <cmath>

namespace orvo::velunor
{

namespace
{
    enum EchoType { tape = 0, digital = 1, bucket = 2, reverse = 3 };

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

    /** The sub-block's fixed values. */
    struct EchoBlock
    {
        double target;            // delay the glide heads for, samples
        double glideStep;         // 1 - glide
        double longestRead;       // farthest any head may read behind the write head
        double wowStep, flutterStep;
        double modSamples;        // depth x rate: seconds of modulation to samples
        float lowStep, highStep;  // (1 - a), (1 - b)
        float feedback, drive, mix;
    };

    /** Both lines read at one position with the four-point Catmull-Rom interpolation. */
    struct StereoRead { float l, r; };

    inline StereoRead readHermite (const float* lineL, const float* lineR, int length, int fresh,
                                   double position) noexcept
    {
        int i = (int) position;
        const float f = (float) (position - (double) i);
        if (i >= length)          // a position a hair below 0 rounds up to the length
            i -= length;

        const int im1 = i == 0 ? length - 1 : i - 1;
        const int i1 = i + 1 >= length ? i + 1 - length : i + 1;
        const int i2 = i + 2 >= length ? i + 2 - length : i + 2;

        auto hermite = [&] (const float* line)
        {
            const float xm1 = fx::tap (line, im1, fresh);
            const float x0 = fx::tap (line, i, fresh);
            const float x1 = fx::tap (line, i1, fresh);
            const float x2 = fx::tap (line, i2, fresh);
            const float c1 = 0.5f * (x1 - xm1);
            const float c2 = xm1 - 2.5f * x0 + 2.0f * x1 - 0.5f * x2;
            const float c3 = 0.5f * (x2 - xm1) + 1.5f * (x0 - x1);
            return ((c3 * f + c2) * f + c1) * f + x0;
        };

        return { hermite (lineL), hermite (lineR) };
    }

    /** A read position `distance` samples behind the write head. */
    inline double behind (int writeIndex, double distance, int length) noexcept
    {
        double p = (double) writeIndex - distance;
        while (p < 0.0)
            p += (double) length;
        return p;
    }

    /** Saturates a feedback value: a rational tanh, divided by the drive so that small
        signals pass at unity and the result never exceeds 1 / drive. */
    inline float softClip (float v, float drive) noexcept
    {
        const float z = std::clamp (v * drive, -3.0f, 3.0f);
        return z * (27.0f + z * z) / (27.0f + 9.0f * z * z) / drive;
    }

    /** One type's per-sample loop; the type is a template argument so that each loop
        carries only its own branches. */
    template <int Type>
    void runEchoSamples (GrainEngine::EchoState& e, const EchoBlock& b,
                         const float* dropsL, const float* dropsR, float* wetL, float* wetR, int n) noexcept
    {
        float* lineL = e.lineL.data();
        float* lineR = e.lineR.data();
        const int length = (int) e.lineL.size();

        double delay = e.delay;
        double wowPhase = e.wowPhase, flutterPhase = e.flutterPhase;
        double reversePhase = e.reversePhase;
        int w = e.writeIndex;
        int fresh = e.written;
        float lowL = e.lowL, lowR = e.lowR, low2L = e.low2L, low2R = e.low2R, highL = e.highL, highR = e.highR;

        const bool modulated = Type != reverse && b.modSamples > 0.0;

        for (int j = 0; j < n; ++j)
        {
            delay += (b.target - delay) * b.glideStep;

            // The modulators run free in every type; their sines are only worth taking
            // when they are heard.
            double mod = 0.0;
            if (modulated)
                mod = b.modSamples * (0.0035 * std::sin (juce::MathConstants<double>::twoPi * wowPhase)
                                      + 0.0006 * std::sin (juce::MathConstants<double>::twoPi * flutterPhase));
            wowPhase += b.wowStep;
            if (wowPhase >= 1.0)
                wowPhase -= 1.0;
            flutterPhase += b.flutterStep;
            if (flutterPhase >= 1.0)
                flutterPhase -= 1.0;

            float yL, yR;
            if constexpr (Type == reverse)
            {
                // Two heads move away from the write head at twice its speed, so each
                // plays the last window backwards at normal speed; their triangle gains
                // are zero at the seams, where the heads jump back.
                const double window = std::max (delay, 64.0);
                const double q1 = reversePhase;
                double q2 = reversePhase + 0.5;
                if (q2 >= 1.0)
                    q2 -= 1.0;

                const double d1 = std::clamp (1.0 + 2.0 * q1 * window, 1.0, b.longestRead);
                const double d2 = std::clamp (1.0 + 2.0 * q2 * window, 1.0, b.longestRead);
                const auto h1 = readHermite (lineL, lineR, length, fresh, behind (w, d1, length));
                const auto h2 = readHermite (lineL, lineR, length, fresh, behind (w, d2, length));
                const float g1 = (float) (1.0 - std::abs (2.0 * q1 - 1.0));
                const float g2 = (float) (1.0 - std::abs (2.0 * q2 - 1.0));
                yL = g1 * h1.l + g2 * h2.l;
                yR = g1 * h1.r + g2 * h2.r;

                reversePhase += 1.0 / window;
                reversePhase -= std::floor (reversePhase);
            }
            else
            {
                const double d = std::clamp (delay + mod, 1.0, b.longestRead);
                const auto y = readHermite (lineL, lineR, length, fresh, behind (w, d, length));
                yL = y.l;
                yR = y.r;
            }

            // A cubic through a sparse dying tail can land in the subnormal range at a
            // tiny fraction; nothing below the flush level is worth carrying on.
            yL = fx::flush (yL);
            yR = fx::flush (yR);

            // Feedback path: band-limit each side, then saturate. The filter states are
            // flushed as they go: at the end of a tail the reads turn sparse, and each
            // gap would otherwise let them sink through the subnormal range again.
            lowL = fx::flush (lowL + (yL - lowL) * b.lowStep);
            lowR = fx::flush (lowR + (yR - lowR) * b.lowStep);
            float sL = lowL, sR = lowR;
            if constexpr (Type == bucket)
            {
                low2L = fx::flush (low2L + (sL - low2L) * b.lowStep);
                low2R = fx::flush (low2R + (sR - low2R) * b.lowStep);
                sL = low2L;
                sR = low2R;
            }
            highL = fx::flush (highL + (sL - highL) * b.highStep);
            highR = fx::flush (highR + (sR - highR) * b.highStep);
            const float hL = sL - highL;
            const float hR = sR - highR;

            float fbL, fbR;
            if constexpr (Type == digital)
            {
                fbL = std::clamp (b.feedback * hL, -2.0f, 2.0f);
                fbR = std::clamp (b.feedback * hR, -2.0f, 2.0f);
            }
            else
            {
                fbL = softClip (b.feedback * hL, b.drive);
                fbR = softClip (b.feedback * hR, b.drive);
            }

            // Ping-pong: the drops enter the left line in mono, each line feeds the other.
            lineL[w] = fx::flush ((dropsL[j] + dropsR[j]) * 0.5f + fbR);
            lineR[w] = fx::flush (fbL);
            if (++w == length)
                w = 0;
            if (fresh < length)
                ++fresh;

            if constexpr (Type == bucket)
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

        e.delay = delay;
        e.wowPhase = wowPhase;
        e.flutterPhase = flutterPhase;
        e.reversePhase = reversePhase;
        e.writeIndex = w;
        e.written = fresh;
        e.lowL = lowL;
        e.lowR = lowR;
        e.low2L = low2L;
        e.low2R = low2R;
        e.highL = highL;
        e.highR = highR;
    }
}

//==============================================================================
void GrainEngine::EchoState::prepare (double rate)
{
    sampleRate = rate;
    const auto size = (size_t) ((int) (rate * 4.0) + 16);
    lineL.assign (size, 0.0f);
    lineR.assign (size, 0.0f);
    clear();
}

void GrainEngine::EchoState::clear() noexcept
{
    // The lines themselves are left as they are: `written` makes them read as silence.
    written = 0;
    writeIndex = 0;
    delay = 0.0;
    wowPhase = flutterPhase = 0.0;
    lowL = lowR = highL = highR = low2L = low2R = 0.0f;
    reversePhase = 0.0;
}

//==============================================================================
void GrainEngine::switchEcho (const float* values) noexcept
{
    const bool on = values[pid::echoOn] >= 0.5f;

    if (on && ! echo.wasOn)
        echo.clear();
    echo.wasOn = on;

    // A new type must not inherit the old one's tail.
    const int type = fx::choice (values[pid::echoType], 3);
    if (on && ! echo.lineL.empty() && type != echo.lastType)
    {
        echo.lastType = type;
        echo.clear();
    }
}

void GrainEngine::runEcho (const float* values, double tempo, int n) noexcept
{
    auto& e = echo;
    const int length = (int) e.lineL.size();
    if (length == 0 || (int) e.lineR.size() != length || n <= 0)
        return;

    n = std::min (n, maxSubBlock);
    const int type = fx::choice (values[pid::echoType], 3);
    const auto& character = characters[type];
    const double rate = e.sampleRate;

    if (! (tempo > 1.0))
        tempo = 120.0;

    // REVERSE's heads reach back twice the delay, so its delay may only be half as long.
    EchoBlock b;
    b.longestRead = std::max (1.0, (double) (length - 8));
    const double longestDelay = type == reverse ? (double) (length / 2 - 8) : b.longestRead;
    b.target = timeBeats[fx::choice (values[pid::echoTime], 7)] * 60.0 / tempo * sampleRate;
    b.target = std::max (1.0, std::min (b.target, longestDelay));

    if (! (e.delay > 0.0))
        e.delay = b.target;     // just cleared: start at the target, no glide

    b.glideStep = 1.0 - std::exp (-1.0 / (rate * character.glideSeconds));
    b.lowStep = (float) (1.0 - std::exp (-juce::MathConstants<double>::twoPi * character.lowHz / rate));
    b.highStep = (float) (1.0 - std::exp (-juce::MathConstants<double>::twoPi * character.highHz / rate));
    b.wowStep = character.wowHz / rate;
    b.flutterStep = flutterHz / rate;
    b.modSamples = (double) (character.depth * std::clamp (values[pid::echoWow], 0.0f, 1.0f)) * rate;
    b.feedback = std::clamp (values[pid::echoFeedback], 0.0f, 1.0f);
    b.drive = character.drive;
    b.mix = values[pid::echoMix];

    const float* dl = dropsL.data();
    const float* dr = dropsR.data();
    float* wl = wetL.data();
    float* wr = wetR.data();

    switch (type)
    {
        case tape:    runEchoSamples<tape>    (e, b, dl, dr, wl, wr, n); break;
        case digital: runEchoSamples<digital> (e, b, dl, dr, wl, wr, n); break;
        case bucket:  runEchoSamples<bucket>  (e, b, dl, dr, wl, wr, n); break;
        default:      runEchoSamples<reverse> (e, b, dl, dr, wl, wr, n); break;
    }
}

} // namespace orvo::velunor
