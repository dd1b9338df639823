#pragma once

namespace orvo::velunor
{

/** The MIXER: LOW CUT, WIDTH, MIX against the DRY input, then VOLUME. MIX, VOLUME and
    WIDTH glide a small step every sample, from where the knobs stood at the first call
    after a clear. */
class Mixer
{
public:
    struct Settings
    {
        float mix = 1.0f;             // 0..1
        bool dry = false;             // the input is heard at 1 - MIX
        float lowCut = 30.0f;         // Hz
        float width = 1.0f;           // 0..2
        float volume = 0.0f;          // dB; -100 or below is silence
    };

    /** Takes the rate and clears. */
    void prepare (double rate) noexcept;

    /** A silent low cut; the glides start at the knobs on the next call. */
    void clear() noexcept;

    /** Mixes the drops (with the input) into the output pair. */
    void process (const Settings& settings, const float* dropsL, const float* dropsR,
                  const float* inL, const float* inR, float* outL, float* outR, int n) noexcept;

    /** True when silent drops and input would change nothing: the glides have come to
        rest at the knobs (or start there on the next call) and the low cut holds zero. */
    bool isAtRest (const Settings& settings) const noexcept;

private:
    friend struct TestAccess;

    static float gainOf (const Settings& settings) noexcept;

    double sampleRate = 48000.0;
    float lowCutState[2] {};
    float mixSmoothed = -1.0f;        // negative: unset, the three glides snap next time
    float volumeSmoothed = -1.0f;
    float widthSmoothed = -1.0f;
};

} // namespace orvo::velunor
