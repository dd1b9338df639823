#pragma once

namespace orvo::velunor
{

/** COLOR: drive, a resonant low-pass (TONE, RESONANCE) and bit reduction, in place on
    a stereo pair. Its four knobs glide over 20 ms, stepped once per call, and keep
    gliding while COLOR is off, so switching it on starts from the knobs as they are. */
class Color
{
public:
    struct Settings
    {
        bool on = false;
        float tone = 9000.0f;         // Hz
        float resonance = 0.0f;       // 0..1
        float drive = 0.0f;           // 0..1
        float bits = 0.0f;            // 0..1
    };

    /** Takes the rate and clears. */
    void prepare (double rate) noexcept;

    /** Silent filter, nothing held; the glides snap to the knobs on the next call. */
    void clear() noexcept;

    /** One call of at most a sub-block: glides, then (when on) processes left and right
        in place. */
    void process (const Settings& settings, float* left, float* right, int n) noexcept;

    /** True when calls of up to `n` silent samples would change nothing: the glides have
        come to rest (or start at the knobs on the next call) and, when on, the filter
        holds zero and the bit reduction holds no sample and keeps no clock. */
    bool isAtRest (const Settings& settings, int n) const noexcept;

private:
    friend struct TestAccess;

    /** The step of the 20 ms glide over a call of n samples. */
    float glideOver (int n) const noexcept;

    /** The length of a held sample for a BITS setting. */
    static float holdOf (float bits) noexcept;

    double sampleRate = 48000.0;
    float filterL[2] {};
    float filterR[2] {};
    float heldL = 0.0f;
    float heldR = 0.0f;
    float holdCounter = 0.0f;
    float toneSmoothed = -1.0f;       // negative: the glides snap on the next call
    float resonanceSmoothed = 0.0f;
    float driveSmoothed = 0.0f;
    float bitsSmoothed = 0.0f;
};

} // namespace orvo::velunor
