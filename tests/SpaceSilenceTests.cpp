// SPACE's silent loop: once the network holds nothing but zeros and the input is silent,
// SPACE steps only what carries over. Its output and state must be those of the full
// loop, bit for bit, signed zeros included.
#include "TestAccess.h"
#include "engine/Space.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

using orvo::velunor::Space;
using orvo::velunor::TestAccess;

namespace
{
    /** Two SPACE stages fed alike, as the engine feeds its own: the first may take the
        silent loop, the second always runs the full one. */
    struct Pair
    {
        Space lean, full;

        explicit Pair (double rate)
        {
            lean.prepare (rate);
            full.prepare (rate);
            TestAccess::of (full).skipsSilence = false;
        }

        void clearOnSwitch (bool on, int type)
        {
            lean.clearOnSwitch (on, type);
            full.clearOnSwitch (on, type);
        }

        /** One sub-block; false when the wet outputs differ in any bit. */
        bool process (const Space::Settings& settings, const std::vector<float>& inL,
                      const std::vector<float>& inR, std::vector<float>& wetL, std::vector<float>& wetR)
        {
            const int n = (int) inL.size();
            auto wetL2 = wetL, wetR2 = wetR;
            lean.process (settings, inL.data(), inR.data(), wetL.data(), wetR.data(), n);
            full.process (settings, inL.data(), inR.data(), wetL2.data(), wetR2.data(), n);

            const size_t bytes = (size_t) n * sizeof (float);
            return std::memcmp (wetL.data(), wetL2.data(), bytes) == 0
                && std::memcmp (wetR.data(), wetR2.data(), bytes) == 0;
        }
    };

    enum class Spell { silence, noise, faint, impulse };
}

// Random settings and random spells of silence (zeros of either sign), noise, faint
// values that feed the network without being heard, and single clicks whose tails die
// away, with SPACE's type, size, decay, mix and on-switch changing between and within
// spells. The silent loop must run both straight after a clear and after a tail has
// died, and never be told apart from the full loop.
TEST (SpaceSilenceTest, SilentLoopMatchesTheFullLoopBitForBit)
{
    for (const double rate : { 48000.0, 44100.0 })
    {
        SCOPED_TRACE (rate);
        std::mt19937 random (rate > 45000.0 ? 7u : 11u);
        auto uniform = [&] (float low, float high) { return std::uniform_real_distribution<float> (low, high) (random); };
        auto below = [&] (int count) { return std::uniform_int_distribution<int> (0, count - 1) (random); };
        const float decays[] { 0.2f, 0.2f, 0.35f, 1.0f, 4.0f, 30.0f };

        Pair pair (rate);
        Space::Settings settings;
        bool on = true;
        auto changeSomething = [&]
        {
            switch (below (5))
            {
                case 0:  settings.type = below (6); break;
                case 1:  settings.size = below (4) == 0 ? 0.5f : uniform (0.0f, 1.0f); break;
                case 2:  settings.decay = decays[below (6)]; break;
                case 3:  settings.mix = below (4) == 0 ? 0.0f : uniform (0.0f, 1.0f); break;
                default: on = below (3) != 0; break;
            }
        };

        int leanBlocks = 0, leanAfterTail = 0, blocks = 0;
        bool heardSinceClear = false;

        for (int spell = 0; spell < 120; ++spell)
        {
            const auto kind = (Spell) below (4);
            const int length = kind == Spell::silence ? 1 + below (120000)
                             : kind == Spell::impulse ? 1 + below (60000)
                             : kind == Spell::noise   ? 1 + below (20000)
                                                      : 1 + below (5000);
            if (below (2) == 0)
                changeSomething();

            for (int done = 0; done < length;)
            {
                const int n = std::min (length - done, 1 + below (600));
                std::vector<float> inL ((size_t) n), inR ((size_t) n), wetL ((size_t) n), wetR ((size_t) n);
                for (int j = 0; j < n; ++j)
                {
                    auto sample = [&]
                    {
                        switch (kind)
                        {
                            case Spell::noise:   return uniform (-1.0f, 1.0f);
                            case Spell::faint:   return below (4) == 0 ? (below (2) == 0 ? 1.0e-30f : -1.0e-41f) : 0.0f;
                            case Spell::impulse: return done + j == 0 ? 1.0f : (below (2) == 0 ? -0.0f : 0.0f);
                            case Spell::silence: break;
                        }
                        return below (2) == 0 ? -0.0f : 0.0f;
                    };
                    inL[(size_t) j] = sample();
                    inR[(size_t) j] = sample();
                    // The wet pair may already hold ECHO's output, zeros of either sign among it.
                    wetL[(size_t) j] = below (3) == 0 ? uniform (-1.0f, 1.0f) : (below (2) == 0 ? -0.0f : 0.0f);
                    wetR[(size_t) j] = below (3) == 0 ? uniform (-1.0f, 1.0f) : (below (2) == 0 ? -0.0f : 0.0f);
                }

                if (below (50) == 0)
                    changeSomething();

                // As the engine does: the switch every sub-block, SPACE only while on.
                pair.clearOnSwitch (on, settings.type);
                if (on)
                {
                    if (TestAccess::of (pair.lean).written == 0)
                        heardSinceClear = false;        // a clear makes the network silent at once
                    if (TestAccess::spaceSilentThrough (pair.lean, inL.data(), inR.data(), n))
                    {
                        ASSERT_TRUE (TestAccess::spaceHoldsSilence (pair.full)) << "spell " << spell << ", sample " << done;
                        ++leanBlocks;
                        leanAfterTail += heardSinceClear ? 1 : 0;
                    }
                    heardSinceClear = heardSinceClear || kind != Spell::silence;

                    ASSERT_TRUE (pair.process (settings, inL, inR, wetL, wetR))
                        << "spell " << spell << ", sample " << done << ", type " << settings.type;
                }
                done += n;
                ++blocks;
            }

            ASSERT_TRUE (TestAccess::sameSpaceState (pair.lean, pair.full)) << "after spell " << spell;
        }

        EXPECT_GT (leanBlocks, blocks / 10);
        EXPECT_GT (leanAfterTail, 100);
    }
}
