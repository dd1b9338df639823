// Every sounding drop adds its samples into the drop sum of the sub-block. This is the
// engine's hottest loop (up to 192 drops on every sample), so it runs over raw pointers
// with the source and the level row picked once per drop, and plays four or eight
// consecutive samples of a drop side by side in vector lanes wherever it can.
//
// Every way of playing does the same single-precision operations in the same order as
// the one-sample path, so the output is the same to the bit whichever runs: the vector
// lanes only do that arithmetic for several samples at once. Keep it that way (no
// reassociation, no fused multiply-add) when changing anything here.

#include "engine/GrainEngine.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
 #include <emmintrin.h>
#endif

// The lanes' arithmetic is written with the operators that GCC's and Clang's vector
// types take; other compilers play one sample at a time, to the same output.
#if (defined(__GNUC__) || defined(__clang__)) && defined(__SSE2__)
 #define ORVO_DROPS_SSE 1
#else
 #define ORVO_DROPS_SSE 0
#endif

// Eight samples at once where the processor has AVX2, picked when the library loads.
// The wide code is compiled for AVX2 alone, without FMA, so no multiply and add are
// fused and the results stay those of the plain path.
#if ORVO_DROPS_SSE && (defined(__x86_64__) || defined(__i386__))
 #define ORVO_DROPS_AVX2 1
 #define ORVO_AVX2_FUNCTION __attribute__ ((target ("avx2")))
 #include <immintrin.h>
#else
 #define ORVO_DROPS_AVX2 0
#endif

// The templates over the lanes below go inline into their callers, so that each width's
// instance is built for the processor its caller is built for. The eight-lane ones go
// into playWide, built for AVX2, which has the compiler inline every call in it; a build
// without optimisation ignores that, so there they are forced inline. An optimised build
// inlines them of itself: forcing it there gives the four-lane loop a worse register
// allocation (about 1 % more instructions).
#if ORVO_DROPS_AVX2 && ! defined(__OPTIMIZE__)
 #define ORVO_LANES_INLINE __attribute__ ((always_inline)) inline
#else
 #define ORVO_LANES_INLINE inline
#endif

namespace orvo::velunor
{

namespace
{
    /** The channels a drop reads; empty when its slot has lost its sound. A stereo
        sound's frames hold left and right side by side (stride 2, right = left + 1); the
        LIVE ring keeps its channels apart (stride 1). */
    struct Source
    {
        const float* left = nullptr;
        const float* right = nullptr;   // the left channel again for a mono sound
        int stride = 1;                 // floats from one sample of a channel to the next
        int size = 0;

        /** Both channels in one stream, each left sample beside its right one. */
        bool interleaved() const noexcept { return stride == 2; }
    };

    // Four or eight consecutive samples of a drop play side by side in vector lanes,
    // lane n for the nth sample. What the two widths do alike (the curve, the envelope,
    // a drop's step) is written once below, as templates over the width; what differs
    // with it (loads, stores, conversions and the shuffles that gather a read's
    // neighbours) is each width's own: FourLanes, EightLanes.
    //
    // The eight-lane instances hold AVX values in code built without AVX, which the
    // compiler warns would change the ABI of a call; but they only ever run inlined into
    // playWide (see ORVO_LANES_INLINE), so no such value crosses a call. Lane values go
    // into them by reference, which keeps the warning's note on passing them by value
    // quiet too.
   #if ORVO_DROPS_AVX2
    #pragma GCC diagnostic ignored "-Wpsabi"     // to the end of the file, where they are instantiated
   #endif

    /** Cubic Catmull-Rom through four neighbours, at fraction f between y0 and y1: on
        one sample (a float), or on lanes of them. */
    template <typename Lane>
    ORVO_LANES_INLINE Lane catmullRom (const Lane& ym1, const Lane& y0, const Lane& y1, const Lane& y2,
                                       const Lane& f) noexcept
    {
        const Lane c = 0.5f * (y1 - ym1);
        const Lane v = y0 - y1;
        const Lane w = c + v;
        const Lane a = w + v + 0.5f * (y2 - y0);
        const Lane b = w + a;
        return ((a * f - b) * f + c) * f + y0;
    }

   #if ORVO_DROPS_SSE
    /** One channel at the read points k[n] + f[n], a lane each. */
    template <typename Lanes>
    ORVO_LANES_INLINE typename Lanes::Floats readChannel (const float* channel, const int* k,
                                                          const typename Lanes::Floats& f) noexcept
    {
        typename Lanes::Floats y[4];
        Lanes::neighbours (channel, k, y);
        return catmullRom (y[0], y[1], y[2], y[3], f);
    }

    /** Both channels of interleaved frames at the read points k[n] + f[n], a lane each.
        The curve runs on exactly the values readChannel gives. */
    template <typename Lanes>
    ORVO_LANES_INLINE void readFrames (const float* frames, const int* k, const typename Lanes::Floats& f,
                                       typename Lanes::Floats& left, typename Lanes::Floats& right) noexcept
    {
        typename Lanes::Floats l[4], r[4];
        Lanes::frameNeighbours (frames, k, l, r);
        left = catmullRom (l[0], l[1], l[2], l[3], f);
        right = catmullRom (r[0], r[1], r[2], r[3], f);
    }

    /** Four lanes, in SSE2 registers. */
    struct FourLanes
    {
        static constexpr int width = 4;
        using Floats = __m128;
        using Ints = __m128i;

        static Floats load (const float* p) noexcept { return _mm_loadu_ps (p); }
        static void store (float* p, Floats x) noexcept { _mm_storeu_ps (p, x); }
        static void store (int* p, Ints x) noexcept { _mm_store_si128 (reinterpret_cast<__m128i*> (p), x); }
        static Floats broadcast (float x) noexcept { return _mm_set1_ps (x); }
        static Floats lesser (Floats x, float most) noexcept { return _mm_min_ps (x, _mm_set1_ps (most)); }
        static Ints truncated (Floats x) noexcept { return _mm_cvttps_epi32 (x); }
        static Floats toFloats (Ints x) noexcept { return _mm_cvtepi32_ps (x); }

        /** n, n + 1, n + 2 and n + 3. */
        static Floats ramp (int n) noexcept
        {
            return _mm_cvtepi32_ps (_mm_add_epi32 (_mm_set1_epi32 (n), _mm_setr_epi32 (0, 1, 2, 3)));
        }

        /** table[i[n]] in lane n. */
        static Floats gather (const float* table, const int* i) noexcept
        {
            return _mm_setr_ps (table[i[0]], table[i[1]], table[i[2]], table[i[3]]);
        }

        /** The read points p[n] - base: their whole parts into k, their fractions back. */
        static Floats points (const double* p, double base, int* k) noexcept
        {
            float f[(size_t) width];
            for (int n = 0; n < width; ++n)
            {
                const double pos = p[n] - base;
                k[n] = (int) pos;
                f[n] = (float) (pos - k[n]);
            }
            return _mm_loadu_ps (f);
        }

        /** The neighbours k[n] - 1 .. k[n] + 2 of each read point of one channel, as the
            vectors of first, second, third and fourth neighbours. The four of a point
            are one unaligned load; a transpose turns the four loads round. */
        static void neighbours (const float* channel, const int* k, Floats* y) noexcept
        {
            for (int n = 0; n < 4; ++n)
                y[n] = _mm_loadu_ps (channel + k[n] - 1);
            _MM_TRANSPOSE4_PS (y[0], y[1], y[2], y[3]);
        }

        /** As neighbours(), for both channels of interleaved frames: the four
            neighbouring frames of a point are eight floats, two loads; a frame is as wide
            as a double, so the double-wide unpacks gather each neighbour's frames, which
            then split into left and right. */
        static void frameNeighbours (const float* frames, const int* k, Floats* l, Floats* r) noexcept
        {
            __m128d near[4], far[4];
            for (int n = 0; n < 4; ++n)
            {
                const float* p = frames + 2 * (k[n] - 1);
                near[n] = _mm_castps_pd (_mm_loadu_ps (p));       // frames k-1, k
                far[n] = _mm_castps_pd (_mm_loadu_ps (p + 4));    // frames k+1, k+2
            }

            split (_mm_unpacklo_pd (near[0], near[1]), _mm_unpacklo_pd (near[2], near[3]), l[0], r[0]);
            split (_mm_unpackhi_pd (near[0], near[1]), _mm_unpackhi_pd (near[2], near[3]), l[1], r[1]);
            split (_mm_unpacklo_pd (far[0], far[1]), _mm_unpacklo_pd (far[2], far[3]), l[2], r[2]);
            split (_mm_unpackhi_pd (far[0], far[1]), _mm_unpackhi_pd (far[2], far[3]), l[3], r[3]);
        }

        /** Splits the frame pairs of four read points into one vector per channel: `a`
            holds the pair of points 0 and 1, `b` that of points 2 and 3. */
        static void split (__m128d a, __m128d b, Floats& left, Floats& right) noexcept
        {
            left = _mm_shuffle_ps (_mm_castpd_ps (a), _mm_castpd_ps (b), _MM_SHUFFLE (2, 0, 2, 0));
            right = _mm_shuffle_ps (_mm_castpd_ps (a), _mm_castpd_ps (b), _MM_SHUFFLE (3, 1, 3, 1));
        }
    };
   #endif

   #if ORVO_DROPS_AVX2
    /** Eight lanes, in AVX registers; the neighbours of points n and n + 4 go into the
        two halves of one register, as the shuffles work within halves. Only code built
        for AVX2 may call these. */
    struct EightLanes
    {
        static constexpr int width = 8;
        using Floats = __m256;
        using Ints = __m256i;

        ORVO_AVX2_FUNCTION static Floats load (const float* p) noexcept { return _mm256_loadu_ps (p); }
        ORVO_AVX2_FUNCTION static void store (float* p, Floats x) noexcept { _mm256_storeu_ps (p, x); }
        ORVO_AVX2_FUNCTION static void store (int* p, Ints x) noexcept
        {
            _mm256_store_si256 (reinterpret_cast<__m256i*> (p), x);
        }
        ORVO_AVX2_FUNCTION static Floats broadcast (float x) noexcept { return _mm256_set1_ps (x); }
        ORVO_AVX2_FUNCTION static Floats lesser (Floats x, float most) noexcept
        {
            return _mm256_min_ps (x, _mm256_set1_ps (most));
        }
        ORVO_AVX2_FUNCTION static Ints truncated (Floats x) noexcept { return _mm256_cvttps_epi32 (x); }
        ORVO_AVX2_FUNCTION static Floats toFloats (Ints x) noexcept { return _mm256_cvtepi32_ps (x); }

        /** n, n + 1, ... n + 7. */
        ORVO_AVX2_FUNCTION static Floats ramp (int n) noexcept
        {
            return _mm256_cvtepi32_ps (_mm256_add_epi32 (_mm256_set1_epi32 (n), _mm256_setr_epi32 (0, 1, 2, 3, 4, 5, 6, 7)));
        }

        /** table[i[n]] in lane n. */
        ORVO_AVX2_FUNCTION static Floats gather (const float* table, const int* i) noexcept
        {
            return _mm256_setr_ps (table[i[0]], table[i[1]], table[i[2]], table[i[3]],
                                   table[i[4]], table[i[5]], table[i[6]], table[i[7]]);
        }

        /** The read points p[n] - base (p aligned to 32 bytes): their whole parts into k,
            their fractions back, four at a time in double precision. */
        ORVO_AVX2_FUNCTION static Floats points (const double* p, double base, int* k) noexcept
        {
            const __m256d from = _mm256_set1_pd (base);
            const __m256d low = _mm256_sub_pd (_mm256_load_pd (p), from);
            const __m256d high = _mm256_sub_pd (_mm256_load_pd (p + 4), from);
            const __m128i kLow = _mm256_cvttpd_epi32 (low);
            const __m128i kHigh = _mm256_cvttpd_epi32 (high);
            _mm_store_si128 (reinterpret_cast<__m128i*> (k), kLow);
            _mm_store_si128 (reinterpret_cast<__m128i*> (k + 4), kHigh);

            const __m128 fLow = _mm256_cvtpd_ps (_mm256_sub_pd (low, _mm256_cvtepi32_pd (kLow)));
            const __m128 fHigh = _mm256_cvtpd_ps (_mm256_sub_pd (high, _mm256_cvtepi32_pd (kHigh)));
            return _mm256_insertf128_ps (_mm256_castps128_ps256 (fLow), fHigh, 1);
        }

        /** As FourLanes::neighbours(), the transpose within halves. */
        ORVO_AVX2_FUNCTION static void neighbours (const float* channel, const int* k, Floats* y) noexcept
        {
            const __m256 r0 = loadPair (channel, k[0], k[4]);
            const __m256 r1 = loadPair (channel, k[1], k[5]);
            const __m256 r2 = loadPair (channel, k[2], k[6]);
            const __m256 r3 = loadPair (channel, k[3], k[7]);

            const __m256 t0 = _mm256_unpacklo_ps (r0, r1);
            const __m256 t1 = _mm256_unpackhi_ps (r0, r1);
            const __m256 t2 = _mm256_unpacklo_ps (r2, r3);
            const __m256 t3 = _mm256_unpackhi_ps (r2, r3);
            y[0] = _mm256_shuffle_ps (t0, t2, _MM_SHUFFLE (1, 0, 1, 0));
            y[1] = _mm256_shuffle_ps (t0, t2, _MM_SHUFFLE (3, 2, 3, 2));
            y[2] = _mm256_shuffle_ps (t1, t3, _MM_SHUFFLE (1, 0, 1, 0));
            y[3] = _mm256_shuffle_ps (t1, t3, _MM_SHUFFLE (3, 2, 3, 2));
        }

        /** As FourLanes::frameNeighbours(), in both halves at once. */
        ORVO_AVX2_FUNCTION static void frameNeighbours (const float* frames, const int* k, Floats* l, Floats* r) noexcept
        {
            __m256d near[4], far[4];
            for (int n = 0; n < 4; ++n)
            {
                near[n] = _mm256_castps_pd (loadPair (frames, 2 * k[n] - 1, 2 * k[n + 4] - 1));
                far[n] = _mm256_castps_pd (loadPair (frames, 2 * k[n] + 3, 2 * k[n + 4] + 3));
            }

            split (_mm256_unpacklo_pd (near[0], near[1]), _mm256_unpacklo_pd (near[2], near[3]), l[0], r[0]);
            split (_mm256_unpackhi_pd (near[0], near[1]), _mm256_unpackhi_pd (near[2], near[3]), l[1], r[1]);
            split (_mm256_unpacklo_pd (far[0], far[1]), _mm256_unpacklo_pd (far[2], far[3]), l[2], r[2]);
            split (_mm256_unpackhi_pd (far[0], far[1]), _mm256_unpackhi_pd (far[2], far[3]), l[3], r[3]);
        }

        /** The four floats from channel + at - 1 in the low half, from channel + atHigh - 1
            in the high half. */
        ORVO_AVX2_FUNCTION static __m256 loadPair (const float* channel, int at, int atHigh) noexcept
        {
            return _mm256_insertf128_ps (_mm256_castps128_ps256 (_mm_loadu_ps (channel + at - 1)),
                                         _mm_loadu_ps (channel + atHigh - 1), 1);
        }

        /** As FourLanes::split(), in both halves at once. */
        ORVO_AVX2_FUNCTION static void split (__m256d a, __m256d b, Floats& left, Floats& right) noexcept
        {
            left = _mm256_shuffle_ps (_mm256_castpd_ps (a), _mm256_castpd_ps (b), _MM_SHUFFLE (2, 0, 2, 0));
            right = _mm256_shuffle_ps (_mm256_castpd_ps (a), _mm256_castpd_ps (b), _MM_SHUFFLE (3, 1, 3, 1));
        }
    };

    bool processorHasAvx2() noexcept
    {
        __builtin_cpu_init();   // may run before the constructor that would call it
        return __builtin_cpu_supports ("avx2") != 0;
    }

    // Read once as the library loads, so the audio thread only reads a flag.
    const bool wideVectors = processorHasAvx2();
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
        would start with waits on memory. The lines of a drop are asked for while an
        earlier one plays, spread evenly over its samples: they overlap with its work,
        and only so many misses can be on their way at once. */
    struct RunAhead
    {
        static constexpr int floatsPerLine = 64 / (int) sizeof (float);

        // Enough for a whole sub-block of stereo frames read four octaves up, two lines
        // more for the neighbours and a run that does not start on a line.
        static constexpr int maxLines = GrainEngine::maxSubBlock * 16 * 2 / floatsPerLine + 2;

        const float* left = nullptr;
        const float* right = nullptr;   // a second stream, or none
        int lines = 0;
        int issued = 0;
        int played = 0;          // samples of the drop playing now
        int spread = 1;          // over how many of them the lines are asked for
        std::int64_t pace = 0;   // lines per sample played, in 1/65536ths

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
            left = source.left + first * source.stride;
            right = source.right != source.left && ! source.interleaved() ? source.right + first : nullptr;
            lines = std::min (((last - first) * source.stride + source.stride - 1) / floatsPerLine + 1, maxLines);
        }

        /** Spreads the lines planned over the `samples` samples of the drop about to play. */
        void spreadOver (int samples) noexcept
        {
            played = 0;
            spread = std::max (samples, 1);
            pace = ((std::int64_t) lines << 16) / spread;
        }

        /** The lines due after another `samples` samples played. */
        void next (int samples) noexcept
        {
            played += samples;
            const int stop = played >= spread ? lines : std::min ((int) ((pace * played) >> 16) + 1, lines);
            for (; issued < stop; ++issued)
            {
                prefetch (left + issued * floatsPerLine);
                if (right != nullptr)
                    prefetch (right + issued * floatsPerLine);
            }
        }

        /** Every line not asked for yet. */
        void rest() noexcept
        {
            played = spread;
            next (0);
        }
    };

    /** One drop playing through a sub-block: what it reads and how, fixed for the
        sub-block, and where it stands. */
    struct DropPlayer
    {
        const float* left = nullptr;
        const float* right = nullptr;    // the left channel again for a mono sound
        int stride = 1;                  // 2: interleaved frames, right = left + 1
        int size = 0;
        const float* table = nullptr;    // the envelope shape
        float tableScale = 0.0f;         // table steps per output sample
        const float* row = nullptr;      // the stream's level over the sub-block
        float gainL = 0.0f, gainR = 0.0f;
        double increment = 0.0;

        double position = 0.0;
        int age = 0;

        // Wrapping the read position needs a division, but the wrap count only changes
        // when the drop crosses an end of its source. While the position stays a whole
        // sample inside the last wrap found, the quotient is known and the result is the
        // same to the bit.
        double wrapBase = 0.0;
        double wrapTop = -1.0;

        bool insideWrap (double p) const noexcept { return p >= wrapBase && p < wrapTop; }

        void findWrap() noexcept
        {
            wrapBase = std::floor (position / (double) size) * (double) size;
            wrapTop = wrapBase + (double) size - 1.0;
        }

        /** All four neighbours of read index k inside the source, no seam to cross. */
        bool clearOfSeam (int k) const noexcept { return k >= 1 && k + 2 < size; }

        /** Adds output sample j and moves on by one sample. */
        void playOne (float* outL, float* outR, int j) noexcept
        {
            const float t = (float) age * tableScale;
            const int i = std::min ((int) t, 1023);
            const float e = (table[i] + (t - (float) i) * (table[i + 1] - table[i])) * row[j];

            if (! insideWrap (position))
                findWrap();
            const double pos = position - wrapBase;
            const int k = (int) pos;
            const float f = (float) (pos - k);

            int im1 = k - 1, i0 = k, i1 = k + 1, i2 = k + 2;
            if (! clearOfSeam (k))
            {
                // Near the seam the neighbours come from both ends of the source.
                im1 = wrapIndex (im1, size);
                i0 = wrapIndex (i0, size);
                i1 = wrapIndex (i1, size);
                i2 = wrapIndex (i2, size);
            }

            im1 *= stride;
            i0 *= stride;
            i1 *= stride;
            i2 *= stride;
            const float l = catmullRom (left[im1], left[i0], left[i1], left[i2], f);
            const float r = right != left ? catmullRom (right[im1], right[i0], right[i1], right[i2], f) : l;
            outL[j] += l * gainL * e;
            outR[j] += r * gainR * e;

            position += increment;
            ++age;
        }

        // The vector ways below play a run of samples only when every read in it lies
        // inside the last wrap found and clear of the seam; otherwise they change
        // nothing and return false, and the run is played by a narrower way. The read
        // position steps in double precision one sample after the other, exactly as in
        // playOne. The steps all go one way, so when the first and the last position of
        // a run pass, every one between does, and so do their whole parts.
        //
        // The envelope is that of playOne: the age below the length keeps t in 0..1024,
        // so capping t before truncating gives the index that capping after does.

       #if ORVO_DROPS_SSE
        /** Adds output samples j..j+width-1 and moves on by `width`, Lanes' width. */
        template <typename Lanes>
        ORVO_LANES_INLINE bool playLanes (float* outL, float* outR, int j) noexcept
        {
            using Floats = typename Lanes::Floats;
            constexpr int width = Lanes::width;

            alignas (32) double p[(size_t) width];
            p[0] = position;
            for (int n = 1; n < width; ++n)
                p[n] = p[n - 1] + increment;
            if (! (insideWrap (p[0]) && insideWrap (p[width - 1])))
                return false;

            alignas (32) int k[(size_t) width];
            const Floats fraction = Lanes::points (p, wrapBase, k);
            if (! (clearOfSeam (k[0]) && clearOfSeam (k[width - 1])))
                return false;

            const Floats e = envelope<Lanes> (j);
            Floats l, r;
            if (stride == 2)
            {
                readFrames<Lanes> (left, k, fraction, l, r);
            }
            else
            {
                l = readChannel<Lanes> (left, k, fraction);
                r = right != left ? readChannel<Lanes> (right, k, fraction) : l;
            }
            Lanes::store (outL + j, Lanes::load (outL + j) + l * gainL * e);
            Lanes::store (outR + j, Lanes::load (outR + j) + r * gainR * e);

            position = p[width - 1] + increment;
            age += width;
            return true;
        }

        /** The envelope of output samples j..j+width-1. */
        template <typename Lanes>
        ORVO_LANES_INLINE typename Lanes::Floats envelope (int j) const noexcept
        {
            const typename Lanes::Floats t = Lanes::ramp (age) * tableScale;
            const auto index = Lanes::truncated (Lanes::lesser (t, 1023.0f));
            alignas (32) int i[(size_t) Lanes::width];
            Lanes::store (i, index);

            typename Lanes::Floats below, above;
            if (i[0] == i[Lanes::width - 1])
            {
                // Long drops stay on one step of the table for many samples.
                below = Lanes::broadcast (table[i[0]]);
                above = Lanes::broadcast (table[i[0] + 1]);
            }
            else
            {
                below = Lanes::gather (table, i);
                above = Lanes::gather (table + 1, i);
            }
            const typename Lanes::Floats step = t - Lanes::toFloats (index);
            return (below + step * (above - below)) * Lanes::load (row + j);
        }
       #endif
    };

    /** Plays samples j..end-1 of a drop: four at a time where it can, one at a time
        across a seam or a wrap and for the last few. Out of line, in playWide too:
        inlined into its callers, its loop gets a worse register allocation (4 to 5 %
        more instructions). */
    [[gnu::noinline]] void play (DropPlayer& drop, RunAhead& ahead, float* outL, float* outR, int j, int end) noexcept
    {
       #if ORVO_DROPS_SSE
        for (; j + 4 <= end; j += 4)
        {
            if (! drop.playLanes<FourLanes> (outL, outR, j))
                for (int m = 0; m < 4; ++m)
                    drop.playOne (outL, outR, j + m);
            ahead.next (4);
        }
       #endif
        for (; j < end; ++j)
        {
            drop.playOne (outL, outR, j);
            ahead.next (1);
        }
    }

   #if ORVO_DROPS_AVX2
    /** As play, eight at a time first. Every call in it but play's is inlined, the
        eight-lane instances of the lane templates and their calls of EightLanes with
        them. */
    ORVO_AVX2_FUNCTION __attribute__ ((flatten))
    void playWide (DropPlayer& drop, RunAhead& ahead, float* outL, float* outR, int j, int end) noexcept
    {
        for (; j + 8 <= end; j += 8)
        {
            if (drop.playLanes<EightLanes> (outL, outR, j))
                ahead.next (8);
            else
                play (drop, ahead, outL, outR, j, j + 8);
        }
        play (drop, ahead, outL, outR, j, end);
    }
   #endif

    /** Plays samples j..end-1 of a drop the widest way this processor has. */
    inline void playDrop (DropPlayer& drop, RunAhead& ahead, float* outL, float* outR, int j, int end) noexcept
    {
       #if ORVO_DROPS_AVX2
        if (wideVectors)
        {
            playWide (drop, ahead, outL, outR, j, end);
            return;
        }
       #endif
        play (drop, ahead, outL, outR, j, end);
    }
}

void GrainEngine::zeroStaleReads (int n) noexcept
{
    // This sub-block's input is in the ring already: it is fresh, whatever was there.
    staleBegin = std::max (staleBegin, (int) std::min ((std::uint64_t) liveLength, liveWritten));

    for (const auto& g : grains)
    {
        if (staleBegin >= staleEnd)
            return;
        if (! g.active || ! g.live)
            continue;

        const auto count = std::min ((std::int64_t) n - g.offset, (std::int64_t) g.length - g.age);
        if (count <= 0)
            continue;

        // Every index the drop reads, with its interpolation neighbours and a sample to
        // spare for the rounding of the stepped position: zeroing more stale samples
        // than needed is harmless, missing one is not.
        const double end = g.position + g.increment * (double) (count - 1);
        const double low = std::floor (std::min (g.position, end)) - 2.0;
        const double high = std::floor (std::max (g.position, end)) + 3.0;
        if (high - low + 1.0 >= (double) liveLength)
        {
            zeroStale (0, liveLength - 1);
            continue;
        }

        const auto first = (int) (low - std::floor (low / liveLength) * liveLength);
        const int last = first + (int) (high - low);
        zeroStale (first, std::min (last, liveLength - 1));
        if (last >= liveLength)
            zeroStale (0, last - liveLength);
    }
}

void GrainEngine::zeroStale (int first, int last) noexcept
{
    const int from = std::max (first, staleBegin);
    const int to = std::min (last + 1, staleEnd);
    if (from >= to)
        return;

    // The stale part stays one stretch: it gives up the side nearer the read.
    const bool lowerSide = to - staleBegin <= staleEnd - from;
    const int zeroFrom = lowerSide ? staleBegin : from;
    const int zeroTo = lowerSide ? to : staleEnd;
    juce::FloatVectorOperations::clear (liveL.data() + zeroFrom, zeroTo - zeroFrom);
    juce::FloatVectorOperations::clear (liveR.data() + zeroFrom, zeroTo - zeroFrom);
    if (lowerSide)
        staleBegin = to;
    else
        staleEnd = from;
}

void GrainEngine::renderDrops (int n) noexcept
{
    float* const outL = dropsL.data();
    float* const outR = dropsR.data();
    juce::FloatVectorOperations::clear (outL, n);
    juce::FloatVectorOperations::clear (outR, n);
    zeroStaleReads (n);

    auto sourceOf = [this] (const Grain& g) noexcept
    {
        if (g.live)
            return Source { liveL.data(), liveR.data(), 1, liveLength };

        const auto& sound = activeThreads[(size_t) std::clamp (g.thread, 0, numSlots - 1)];
        if (! holdsSound (sound))
            return Source {};

        const auto& frames = sound->buffer;
        const float* left = frames.frames();
        if (frames.getNumChannels() > 1)
            return Source { left, left + 1, 2, frames.getNumSamples() };
        return Source { left, left, 1, frames.getNumSamples() };
    };

    auto nextActive = [this] (int from) noexcept
    {
        while (from < numGrains && ! grains[(size_t) from].active)
            ++from;
        return from;
    };

    RunAhead ahead;
    auto planFor = [&] (int index) noexcept
    {
        if (index < numGrains)
        {
            const auto& h = grains[(size_t) index];
            ahead.plan (sourceOf (h), h.position, h.increment, n - h.offset);
        }
        else
        {
            ahead.lines = 0;
        }
    };

    // The lines of a drop are asked for two drops ahead, while the one before it plays:
    // they then have a whole drop's work to arrive in.
    int next = nextActive (0);
    int after = next < numGrains ? nextActive (next + 1) : numGrains;
    planFor (next);
    ahead.rest();
    planFor (after);
    ahead.rest();

    while (next < numGrains)
    {
        auto& g = grains[(size_t) next];
        next = after;
        after = after < numGrains ? nextActive (after + 1) : numGrains;
        planFor (after);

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

        const bool keyDrop = g.voice >= 0 && g.voice < numVoices;

        DropPlayer drop;
        drop.left = source.left;
        drop.right = source.right;
        drop.stride = source.stride;
        drop.size = source.size;
        drop.table = shapes[(size_t) std::clamp (g.shape, 0, numShapes - 1)].data();
        drop.tableScale = 1024.0f / (float) g.length;
        drop.row = levelRows[(size_t) (keyDrop ? g.voice : freeRow)].data();
        drop.gainL = g.gainL;
        drop.gainR = g.gainR;
        drop.increment = g.increment;
        drop.position = g.position;
        drop.age = g.age;

        // Found up front, the wrap lets the very first samples play side by side too.
        drop.findWrap();

        // The drop plays up to its length or the end of the sub-block, whichever is first.
        const int end = (int) std::min ((std::int64_t) n, (std::int64_t) g.offset + (g.length - g.age));

        ahead.spreadOver (end - g.offset);
        playDrop (drop, ahead, outL, outR, g.offset, end);
        ahead.rest();

        g.position = drop.position;
        g.age = drop.age;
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
        if (drop.row[n - 1] <= 0.0f)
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
