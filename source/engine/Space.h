#pragma once

#include "engine/EffectMath.h"

#include <array>
#include <cstdint>
#include <vector>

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

    /** Sizes every line for a rate and clears everything. Allocates. */
    void prepare (double rate);

    /** Silent lines and a fresh state; size glide, type, on-flag, rate and lengths
        stay. Constant time. */
    void clear() noexcept;

    /** Once per sub-block, whether SPACE runs or not: switching on, and a new type while
        on, restart the tail from silence. */
    void clearOnSwitch (bool on, int type) noexcept;

    /** Reads the input pair and adds the reverberation into the wet pair. */
    void process (const Settings& settings, const float* inL, const float* inR,
                  float* wetL, float* wetR, int n) noexcept;

    /** True when silent input would leave the reverberation silent and change nothing
        but what skipSilence() steps: every line holds silence, every filter rests at
        zero and SIZE's glide stands still within about a second. */
    bool isAtRest (const Settings& settings) const noexcept;

    /** Steps the write positions, the modulator, the shimmer and SIZE's glide as
        `samples` samples of silence would, and writes the zeros they would write. Only
        after isAtRest(), in the floating-point mode of processing. */
    void skipSilence (const Settings& settings, std::int64_t samples) noexcept;

private:
    friend struct TestAccess;

    struct Block;   // a sub-block's fixed values

    Block blockFor (const Settings& settings) const noexcept;

    /** One type's per-sample loop; the type is a template argument so that each loop
        carries only its own stages. */
    template <int type>
    void processType (const Block& b, const float* inL, const float* inR, float* wetL, float* wetR,
                      int n) noexcept;

    /** True when every line holds silence and every filter rests at zero. */
    bool holdsSilence() const noexcept;

    /** True when the state holds silence and the sub-block's input is all zeros, so the
        reverberation it would add is known to be zero. */
    bool silentThrough (const float* inL, const float* inR, int n) const noexcept;

    /** The silent form of processType: steps what carries over (size glide, modulator
        and shimmer phases, write positions, `written`) with the same arithmetic and
        writes the zeros the full loop would, without the reads and gains that only
        scale zeros. */
    template <int type>
    void processSilence (const Block& b, const float* inL, const float* inR, float* wetL, float* wetR,
                         int n) noexcept;

    /** SPRING's chain of all-passes, one sample. */
    float springChain (float u) noexcept;

    double sampleRate = 44100.0;
    std::vector<float> predelayLine;
    int predelayIndex = 0;
    std::array<std::vector<float>, numDiffusers> diffusers;
    std::array<int, numDiffusers> diffuserIndex {};
    std::array<int, numDiffusers> diffuserLength {};
    std::array<std::vector<float>, numLines> lines;
    std::array<int, numLines> lineWrite {};
    std::array<float, numLines> damp {};
    double modPhase = 0.0;
    float sizeSmoothed = 0.5f;
    std::array<float, 12> springIn {}, springOut {};
    float springLow = 0.0f, springHigh = 0.0f;
    std::vector<float> shimmerLine;
    int shimmerIndex = 0;
    double shimmerPhase = 0.0;
    float shimmerIn = 0.0f;
    float shimmerHigh = 0.0f;
    float shimmerOut = 0.0f;
    fx::StageSwitch switches;

    // Every line starts writing at index 0 after a clear and moves one sample per
    // sample, so a line's indices below `written` are the only ones written since;
    // the rest reads as silence. `settled` is the longest line: from there on every
    // index is fresh. This keeps a clear constant-time.
    int written = 0;
    int settled = 0;

    // Samples (up to `settled`) since the last clear or the last nonzero value written
    // into any line, counted a sub-block at a time. Once it reaches `written`, every
    // index a line may read holds zero.
    int quietRun = 0;

    // Whether a silent sub-block takes the lean loop; off only where a test compares the
    // two loops.
    bool skipsSilence = true;
};

} // namespace orvo::velunor
