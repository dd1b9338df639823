#pragma once

#include "engine/DelayLine.h"
#include "engine/EffectMath.h"

#include <cstdint>

namespace orvo::velunor
{

/** ECHO: a stereo ping-pong delay of four types (TAPE, DIGITAL, BUCKET, REVERSE) whose
    time follows the tempo. The drops enter the left line in mono and each line feeds
    the other through the type's band-limiting and saturation. */
class Echo
{
public:
    enum Type { tape = 0, digital = 1, bucket = 2, reverse = 3 };

    struct Settings
    {
        int type = tape;              // Type
        int time = 3;                 // ECHO TIME choice 0..7 (1/16 .. 1/2)
        double tempo = 120.0;         // BPM; 1 or below counts as 120
        float feedback = 0.0f;        // 0..1
        float wow = 0.0f;             // 0..1
        float mix = 0.0f;
    };

    // A stage, see engine/EffectMath.h. The lines hold 4 s each; the input pair is the
    // drops.
    void prepare (double rate);
    void clear() noexcept;
    void clearOnSwitch (bool on, int type) noexcept;
    void process (const Settings& settings, const float* dropsL, const float* dropsR,
                  float* wetL, float* wetR, int n) noexcept;

    /** At rest: the delay has come to rest, the feedback filters hold zero and every
        sample a head may read holds zero. */
    bool isAtRest (const Settings& settings) const noexcept;

    /** Steps the lines' heads and the heads' modulators. */
    void skipSilence (const Settings& settings, std::int64_t samples) noexcept;

private:
    friend struct TestAccess;

    struct Block;   // a sub-block's fixed values

    Block blockFor (const Settings& settings) const noexcept;

    template <int type>
    void processType (const Block& b, const float* dropsL, const float* dropsR, float* wetL, float* wetR,
                      int n) noexcept;

    double sampleRate = 44100.0;

    // Pushed together and restarted together, so that a span behind the one's head lies
    // as far behind the other's: both are read over the left one's spans.
    DelayLine lineL, lineR;
    DelayLine::Group lines { lineL, lineR };
    double delay = 0.0;           // smoothed, in samples; 0 = not set yet
    double wowPhase = 0.0, flutterPhase = 0.0;
    float lowL = 0.0f, lowR = 0.0f;
    float highL = 0.0f, highR = 0.0f;
    float low2L = 0.0f, low2R = 0.0f;
    double reversePhase = 0.0;
    fx::StageSwitch switches;

    // Samples since a nonzero value was last written into either line, up to the line
    // length, counted a sub-block at a time (0 after a clear).
    int quietRun = 0;
};

} // namespace orvo::velunor
