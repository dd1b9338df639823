#include "processor/RandomRoll.h"

namespace orvo::velunor
{

namespace
{
    /** One roll in progress: the snapshot, the clamped amount and the generator. */
    struct Roll
    {
        std::array<float, numParams>& v;
        const float b;
        juce::Random& random;

        float& at (int index) { return v[(size_t) index]; }

        float draw() { return random.nextFloat(); }

        int pick (int bound) { return random.nextInt (bound); }

        int choicesOf (int index) const { return paramSpecs()[(size_t) index].choices.size(); }

        /** A new choice for index, drawn with chance `chance` (a draw is made either way). */
        void maybePickChoice (int index, float chance)
        {
            if (draw() <= chance)
                at (index) = (float) pick (choicesOf (index));
        }

        float nudge (int index, float amount) { return nudgeParameter (at (index), index, amount, random); }

        void flip (int index) { at (index) = at (index) > 0.5f ? 0.0f : 1.0f; }

        void maybeFlip (int index, float chance)
        {
            if (chance > draw())
                flip (index);
        }

        //==============================================================================
        void thread()
        {
            at (pid::position) = nudge (pid::position, b);

            if (0.55f - 0.3f * b > draw())
                at (pid::scan) = 0.0f;
            else
                at (pid::scan) = juce::jlimit (-1.0f, 1.0f, nudge (pid::scan, 0.5f * b));

            at (pid::spray) = nudge (pid::spray, b);
            at (pid::size) = nudge (pid::size, b);
            at (pid::density) = std::min (nudge (pid::density, b), b > 0.7f ? 120.0f : 60.0f);
            at (pid::chaos) = nudge (pid::chaos, b);

            if (0.3f * b > draw())
            {
                const float r = draw();
                at (pid::thread) = juce::jlimit (0.0f, 4.0f, at (pid::thread) + (2.0f * r - 1.0f) * 2.0f * b);
            }

            if (0.5f * b + 0.25f > draw())
            {
                // Half the time a grid of 1/32 .. 1/4, else FREE.
                const float r = draw();
                at (pid::grid) = r >= 0.5f ? (float) (1 + pick (6)) : 0.0f;
            }
        }

        void drops()
        {
            // Unisons three times as likely as each octave; fifths and two octaves only
            // when the amount is high.
            static constexpr float pitches[] { 0.0f, 0.0f, 0.0f, 12.0f, -12.0f, 7.0f, -5.0f, 24.0f, -24.0f, 5.0f };
            if (0.5f * b + 0.3f > draw())
                at (pid::pitch) = pitches[pick (b > 0.6f ? 10 : 5)];

            if (draw() >= 0.7f)
                at (pid::fine) = nudge (pid::fine, 0.3f * b);

            at (pid::scatter) = draw() >= 0.4f ? nudge (pid::scatter, b) : 0.0f;

            // Below 0.6 the steps stay musical: FREE becomes OCTAVE.
            maybePickChoice (pid::steps, 0.7f * b + 0.3f);
            if (b < 0.6f && juce::roundToInt (at (pid::steps)) == 0)
                at (pid::steps) = 2.0f;

            at (pid::reverse) = draw() >= 0.5f ? nudge (pid::reverse, b) : 0.0f;
            maybePickChoice (pid::shape, 0.7f * b + 0.3f);
            at (pid::pan) = nudge (pid::pan, b);
        }

        void keys()
        {
            // KEYS itself stays as it is: turning it on would silence a sound that plays
            // without notes.
            maybePickChoice (pid::keysMode, 0.35f * b + 0.3f);
            at (pid::keysAttack) = nudge (pid::keysAttack, b);
            at (pid::keysRelease) = nudge (pid::keysRelease, b);
        }

        void color()
        {
            maybeFlip (pid::colorOn, 0.35f * b + 0.2f);
            at (pid::tone) = std::max (nudge (pid::tone, b), 500.0f);
            at (pid::resonance) = std::min (nudge (pid::resonance, b), 0.8f);
            at (pid::drive) = nudge (pid::drive, b);
            at (pid::bits) = draw() >= 0.5f ? std::min (nudge (pid::bits, b), 0.6f * b + 0.2f) : 0.0f;
        }

        void echo()
        {
            maybeFlip (pid::echoOn, 0.35f * b + 0.2f);
            maybePickChoice (pid::echoType, 0.7f * b + 0.3f);
            maybePickChoice (pid::echoTime, 0.7f * b + 0.3f);
            at (pid::echoFeedback) = std::min (nudge (pid::echoFeedback, b), 0.85f);
            at (pid::echoWow) = nudge (pid::echoWow, b);
            at (pid::echoMix) = std::min (nudge (pid::echoMix, b), 0.6f);
        }

        void space()
        {
            maybeFlip (pid::spaceOn, 0.3f * b + 0.15f);
            maybePickChoice (pid::spaceType, 0.7f * b + 0.3f);
            at (pid::spaceSize) = nudge (pid::spaceSize, b);
            at (pid::spaceDecay) = std::min (nudge (pid::spaceDecay, b), 12.0f);
            at (pid::spaceMix) = std::min (nudge (pid::spaceMix, b), 0.6f);
        }

        void mixer()
        {
            // MIX, DRY and VOLUME are the user's level: never rolled.
            at (pid::lowCut) = std::min (nudge (pid::lowCut, 0.6f * b), 300.0f);
            at (pid::width) = nudge (pid::width, 0.6f * b);
        }

        void lfos()
        {
            // Targets up to SPACE MIX: moving LOW CUT, WIDTH, THREAD or WEAVE at random
            // would thin the sound out or jump between threads.
            static const int targets = lfoTargetNames().indexOf ("LOW CUT");
            const float pChange = 0.7f * b + 0.3f;
            const float pBars = 0.7f - 0.4f * b;

            for (int lfo = 0; lfo < 3; ++lfo)
            {
                maybeFlip (pid::lfoOn (lfo), 0.35f * b + 0.2f);
                maybePickChoice (pid::lfoWave (lfo), pChange);

                if (pChange > draw())
                {
                    // Mostly whole bars (1/4 .. 4 BARS) at low amounts, any rate at high ones.
                    const float r = draw();
                    at (pid::lfoRate (lfo)) = (float) (pBars > r ? 5 + pick (5) : pick (12));
                }

                if (0.6f * b + 0.3f > draw())
                    at (pid::lfoTarget (lfo)) = (float) pick (targets);

                const int depth = pid::lfoDepth (lfo);
                at (depth) = juce::jlimit (-1.0f, 1.0f, nudge (depth, b) * (0.5f * b + 0.5f));
            }
        }
    };
}

void rollGroups (std::array<float, numParams>& values, const juce::StringArray& groups, float amount, juce::Random& random)
{
    Roll roll { values, juce::jlimit (0.0f, 1.0f, amount), random };

    // A fixed order whatever the order of the list, so that a seed means one roll.
    const std::pair<const char*, void (Roll::*)()> rules[] {
        { "THREAD", &Roll::thread }, { "DROPS", &Roll::drops }, { "KEYS", &Roll::keys }, { "COLOR", &Roll::color },
        { "ECHO", &Roll::echo }, { "SPACE", &Roll::space }, { "MIXER", &Roll::mixer }, { "LFO", &Roll::lfos },
    };

    for (const auto& [group, rule] : rules)
        if (groups.contains (group))
            (roll.*rule)();
}

} // namespace orvo::velunor
