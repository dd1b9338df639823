// Every sounding drop adds its samples into the drop sum of the sub-block. This is the
// engine's hottest loop (up to 192 drops on every sample), so it runs over raw pointers
// with the source and the level row picked once per drop.

#include "engine/GrainEngine.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
 #define ORVO_DROPS_SSE 1
 #include <emmintrin.h>
#else
 #define ORVO_DROPS_SSE 0
#endif

namespace orvo::velunor
{

namespace
{
    /** The channels a drop reads; empty when its slot has lost its sound. */
    struct Source
    {
        const float* left = nullptr;
        const float* right = nullptr;   // the left channel again for a mono sound
        int size = 0;
    };

    /** Cubic Catmull-Rom through four neighbours, at fraction f between y0 and y1. */
    inline float catmullRom (float ym1, float y0, float y1, float y2, float f) noexcept
    {
        const float c = 0.5f * (y1 - ym1);
        const float v = y0 - y1;
        const float w = c + v;
        const float a = w + v + 0.5f * (y2 - y0);
        const float b = w + a;
        return ((a * f - b) * f + c) * f + y0;
    }

   #if ORVO_DROPS_SSE
    /** The same curve for both channels at once, lane 0 left and lane 1 right: the
        operations and their order are those of catmullRom, so each lane's result is the
        same to the bit. l and r each hold a channel's four neighbours in order. */
    inline __m128 catmullRomPair (__m128 l, __m128 r, float fraction) noexcept
    {
        const __m128 low = _mm_unpacklo_ps (l, r);    // ym1 L, ym1 R, y0 L, y0 R
        const __m128 high = _mm_unpackhi_ps (l, r);   // y1 L, y1 R, y2 L, y2 R
        const __m128 ym1 = low;
        const __m128 y0 = _mm_movehl_ps (low, low);
        const __m128 y1 = high;
        const __m128 y2 = _mm_movehl_ps (high, high);
        const __m128 half = _mm_set1_ps (0.5f);
        const __m128 f = _mm_set1_ps (fraction);

        const __m128 c = _mm_mul_ps (half, _mm_sub_ps (y1, ym1));
        const __m128 v = _mm_sub_ps (y0, y1);
        const __m128 w = _mm_add_ps (c, v);
        const __m128 a = _mm_add_ps (_mm_add_ps (w, v), _mm_mul_ps (half, _mm_sub_ps (y2, y0)));
        const __m128 b = _mm_add_ps (w, a);
        return _mm_add_ps (_mm_mul_ps (_mm_add_ps (_mm_mul_ps (_mm_sub_ps (_mm_mul_ps (a, f), b), f), c), f), y0);
    }
   #endif

    inline int wrapIndex (int index, int size) noexcept
    {
        const int r = index % size;
        return r < 0 ? r + size : r;
    }

    inline void prefetch (const float* p) noexcept
    {
       #if defined(__GNUC__) || defined(__clang__)
        __builtin_prefetch (p);
        // The compiler counts a prefetch as no effect at all: without this, a helper
        // that only prefetches is judged pure and its calls are dropped.
        asm volatile ("");
       #elif defined(_M_X64) || defined(_M_IX86)
        _mm_prefetch (reinterpret_cast<const char*> (p), _MM_HINT_T0);
       #else
        (void) p;
       #endif
    }

    /** Asks for the stretch a drop is about to read, a cache line per channel at a
        time. Hundreds of drops each read a short run from somewhere in up to five
        two-minute sounds: too many streams for the hardware to guess, so every run
        would start with waits on memory. The lines of the next drop are asked for while
        the current one plays, spread over its samples so they overlap with its work. */
    struct RunAhead
    {
        static constexpr int floatsPerLine = 64 / (int) sizeof (float);
        static constexpr int maxLines = 64;

        const float* left = nullptr;
        const float* right = nullptr;
        int lines = 0;
        int issued = 0;

        void plan (const Source& source, double position, double increment, int count) noexcept
        {
            issued = lines = 0;
            if (source.size <= 0)
                return;

            const double size = source.size;
            const double start = position - std::floor (position / size) * size;
            const double end = start + increment * count;
            const int first = std::max ((int) std::min (start, end) - 1, 0);
            const int last = std::min ((int) std::max (start, end) + 3, source.size - 1);
            left = source.left + first;
            right = source.right + first;
            lines = std::min ((last - first) / floatsPerLine + 1, maxLines);
        }

        void next() noexcept
        {
            if (issued >= lines)
                return;
            prefetch (left + issued * floatsPerLine);
            if (right != left)
                prefetch (right + issued * floatsPerLine);
            ++issued;
        }

        void rest() noexcept
        {
            while (issued < lines)
                next();
        }
    };
}

void GrainEngine::renderDrops (int n) noexcept
{
    float* const outL = dropsL.data();
    float* const outR = dropsR.data();
    juce::FloatVectorOperations::clear (outL, n);
    juce::FloatVectorOperations::clear (outR, n);

    auto sourceOf = [this] (const Grain& g) noexcept
    {
        if (g.live)
            return Source { liveL.data(), liveR.data(), liveLength };

        const auto& sound = activeThreads[(size_t) std::clamp (g.thread, 0, numSlots - 1)];
        if (! holdsSound (sound))
            return Source {};

        const auto& buffer = sound->buffer;
        const float* left = buffer.getReadPointer (0);
        return Source { left, buffer.getNumChannels() > 1 ? buffer.getReadPointer (1) : left, buffer.getNumSamples() };
    };

    auto nextActive = [this] (int from) noexcept
    {
        while (from < numGrains && ! grains[(size_t) from].active)
            ++from;
        return from;
    };

    RunAhead ahead;
    int next = nextActive (0);
    if (next < numGrains)
    {
        const auto& g = grains[(size_t) next];
        ahead.plan (sourceOf (g), g.position, g.increment, n - g.offset);
        ahead.rest();
    }

    while (next < numGrains)
    {
        auto& g = grains[(size_t) next];
        next = nextActive (next + 1);

        // While this drop plays, the next one's lines are on their way.
        if (next < numGrains)
        {
            const auto& h = grains[(size_t) next];
            ahead.plan (sourceOf (h), h.position, h.increment, n - h.offset);
        }
        else
        {
            ahead.lines = 0;
        }

        // A slot emptied under the drop ends it; a replaced sound already ended it at
        // the take-over, so a drop never reads a sound it was not born on.
        const auto source = sourceOf (g);
        if (source.size <= 0)
        {
            g.active = false;
            --activeGrains;
            ahead.rest();
            continue;
        }

        const float* const srcL = source.left;
        const float* const srcR = source.right;
        const int size = source.size;

        const bool keyDrop = g.voice >= 0 && g.voice < numVoices;
        const float* const row = levelRows[(size_t) (keyDrop ? g.voice : freeRow)].data();
        const float* const table = shapes[(size_t) std::clamp (g.shape, 0, numShapes - 1)].data();
        const float tableScale = 1024.0f / (float) g.length;
        const double sizeD = size;
       #if ORVO_DROPS_SSE
        const __m128 gains = _mm_setr_ps (g.gainL, g.gainR, 0.0f, 0.0f);
       #else
        const bool stereo = srcR != srcL;
        const float gainL = g.gainL;
        const float gainR = g.gainR;
       #endif
        const double increment = g.increment;

        double position = g.position;
        int age = g.age;

        // Wrapping the read position needs a division, but the wrap count only changes
        // when the drop crosses an end of its source. While the position stays a whole
        // sample inside the last wrap found, the quotient is known and the result is the
        // same to the bit.
        double wrapBase = 0.0;
        double wrapTop = -1.0;

        // The drop plays up to its length or the end of the sub-block, whichever is first.
        const int end = (int) std::min ((std::int64_t) n, (std::int64_t) g.offset + (g.length - age));

        for (int j = g.offset; j < end; ++j)
        {
            const float t = (float) age * tableScale;
            const int i = std::min ((int) t, 1023);
            const float e = (table[i] + (t - (float) i) * (table[i + 1] - table[i])) * row[j];

            if (! (position >= wrapBase && position < wrapTop))
            {
                wrapBase = std::floor (position / sizeD) * sizeD;
                wrapTop = wrapBase + sizeD - 1.0;
            }
            const double pos = position - wrapBase;
            const int k = (int) pos;
            const float f = (float) (pos - k);

           #if ORVO_DROPS_SSE
            __m128 l, r;
            if (k >= 1 && k + 2 < size)
            {
                l = _mm_loadu_ps (srcL + k - 1);
                r = _mm_loadu_ps (srcR + k - 1);
            }
            else
            {
                // Near the seam the neighbours come from both ends of the source.
                const int im1 = wrapIndex (k - 1, size), i0 = wrapIndex (k, size);
                const int i1 = wrapIndex (k + 1, size), i2 = wrapIndex (k + 2, size);
                l = _mm_setr_ps (srcL[im1], srcL[i0], srcL[i1], srcL[i2]);
                r = _mm_setr_ps (srcR[im1], srcR[i0], srcR[i1], srcR[i2]);
            }

            const __m128 out = _mm_mul_ps (_mm_mul_ps (catmullRomPair (l, r, f), gains), _mm_set1_ps (e));
            outL[j] += _mm_cvtss_f32 (out);
            outR[j] += _mm_cvtss_f32 (_mm_shuffle_ps (out, out, _MM_SHUFFLE (1, 1, 1, 1)));
           #else
            int im1 = k - 1, i0 = k, i1 = k + 1, i2 = k + 2;
            if (! (k >= 1 && k + 2 < size))
            {
                // Near the seam the neighbours come from both ends of the source.
                im1 = wrapIndex (im1, size);
                i0 = wrapIndex (i0, size);
                i1 = wrapIndex (i1, size);
                i2 = wrapIndex (i2, size);
            }

            const float left = catmullRom (srcL[im1], srcL[i0], srcL[i1], srcL[i2], f);
            const float right = stereo ? catmullRom (srcR[im1], srcR[i0], srcR[i1], srcR[i2], f) : left;
            outL[j] += left * gainL * e;
            outR[j] += right * gainR * e;
           #endif

            position += increment;
            ++age;
            ahead.next();
        }
        ahead.rest();

        g.position = position;
        g.age = age;
        g.offset = 0;

        // Stopped when a sample finds it finished: one that ends exactly with the
        // sub-block holds its record until the next sub-block looks at it.
        if (end < n)
        {
            g.active = false;
            --activeGrains;
            continue;
        }

        // A silent stream that is over takes its unfinished drops with it.
        if (row[n - 1] <= 0.0f)
        {
            const bool over = keyDrop ? voices[(size_t) g.voice].stage == 0 : freeGate <= 0.0f;
            if (over)
            {
                g.active = false;
                --activeGrains;
            }
        }
    }
}

} // namespace orvo::velunor
