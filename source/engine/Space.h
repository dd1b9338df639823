#pragma once

#include "engine/DelayLine.h"
#include "engine/EffectMath.h"

#include <array>
#include <cstdint>

namespace orvo::velunor
{

/** SPACE: a reverberator of six types (HALL, ROOM, PLATE, SPRING, SHIMMER, CLOUD): a
    predelay and four diffusing all-passes feed a network of eight delay lines mixed
    by a Hadamard matrix. SPRING adds a dispersive chain and a band-pass, SHIMMER an
    octave shifter inside the loop. */
class Space
{
public:
    enum Type { hall = 0, room = 1, plate = 2, spring = 3, shimmer = 4, cloud = 5 };

    static constexpr int numDiffusers = 4;
    static constexpr int numLines = 8;

    struct Settings
    {
        int type = cloud;             // Type
        float size = 0.5f;            // 0..1
        float decay = 4.0f;           // seconds, held to the type's range
        float mix = 0.0f;
    };

    // A stage, see engine/EffectMath.h. A clear keeps SIZE's glide.
    void prepare (double rate);
    void clear() noexcept;
    void clearOnSwitch (bool on, int type) noexcept;
    void process (const Settings& settings, const float* inL, const float* inR,
                  float* wetL, float* wetR, int n) noexcept;

    /** At rest: every line holds silence, every filter rests at zero and SIZE's glide
        stands still within about a second. */
    bool isAtRest (const Settings& settings) const noexcept;

    /** Steps the lines' heads, the modulator, the shimmer and SIZE's glide. */
    void skipSilence (const Settings& settings, std::int64_t samples) noexcept;

private:
    friend struct TestAccess;

    struct Block;   // a sub-block's fixed values
    struct Run;     // what a sub-block's loop carries from one sample to the next

    Block blockFor (const Settings& settings) const noexcept;

    template <int type>
    void processType (const Block& b, const float* inL, const float* inR, float* wetL, float* wetR,
                      int n) noexcept;

    // The steps of one sample of processType, in their order; inlined into it, so that
    // the loop keeps its state in registers.
    forcedinline float springChain (float u) noexcept;
    forcedinline float shiftOctave (const Block& b, Run& run) noexcept;
    forcedinline float predelayed (const Block& b, Run& run, float u) noexcept;
    forcedinline float diffused (const Block& b, Run& run, float u) noexcept;
    template <int type>
    forcedinline void tapLines (const Block& b, Run& run, float* taps) noexcept;
    forcedinline void feedLines (Run& run, const float* taps, float u) noexcept;
    template <int type>
    forcedinline void addOutput (const Block& b, const float* taps, float& wetL, float& wetR) noexcept;

    /** True when every line holds silence and every filter rests at zero. */
    bool holdsSilence() const noexcept;

    /** True when the state holds silence and the sub-block's input is all zeros, so the
        reverberation it would add is known to be zero. */
    bool silentThrough (const float* inL, const float* inR, int n) const noexcept;

    /** The silent form of processType: steps what carries over (size glide, modulator
        and shimmer phases, heads, the lines' count) to where the full loop would and
        writes the zeros it would, without the reads and gains that only scale zeros. */
    template <int type>
    void processSilence (const Block& b, const float* inL, const float* inR, float* wetL, float* wetR,
                         int n) noexcept;

    /** What n silent samples step alike in the silent loop and the skip: SIZE's glide,
        the modulator and shifter phases, the zeros into the diffusers and the eight
        lines (but for the newest `silent` samples of each, which hold zero already), the
        lines' count and the quiet run. The predelay and the shimmer line are the
        caller's: the silent loop writes them the full loop's signed zeros. */
    void passSilence (const Block& b, std::int64_t n, int silent) noexcept;

    double sampleRate = 44100.0;
    DelayLine predelayLine;
    std::array<DelayLine, numDiffusers> diffusers;
    std::array<DelayLine, numLines> lines;
    std::array<float, numLines> damp {};
    double modPhase = 0.0;
    float sizeSmoothed = 0.5f;
    std::array<float, 12> springIn {}, springOut {};
    float springLow = 0.0f, springHigh = 0.0f;
    DelayLine shimmerLine;
    double shimmerPhase = 0.0;
    float shimmerIn = 0.0f;
    float shimmerHigh = 0.0f;
    float shimmerOut = 0.0f;
    fx::StageSwitch switches;

    // A clear restarts every line at once; the group counts the samples written since,
    // for their reads.
    DelayLine::Group allLines { predelayLine, diffusers, lines, shimmerLine };

    // Samples (up to the longest line's length) since the last clear or the last
    // nonzero value written into any line, counted a sub-block at a time. Once it
    // reaches the group's count, every index a line may read holds zero.
    int quietRun = 0;

    // Whether a silent sub-block takes the lean loop; off only where a test compares the
    // two loops.
    bool skipsSilence = true;
};

} // namespace orvo::velunor
