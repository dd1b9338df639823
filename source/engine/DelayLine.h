#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace orvo::velunor
{

/** One delay line of the effect stages: a ring written one sample per sample at its
    head, read behind it. Every read measures back from the head: a read at distance d
    finds the value written d samples ago, or, between write() and advance(), the one
    written just now at distance 0.

    Freshness: a stage restarts all its lines at once when it clears, and from there on
    each writes from slot 0, one slot per sample. So the slots below the count of samples
    written since (`fresh`, which the stage keeps once for all its lines) are the only
    ones written since the clear; every read of another slot gives silence. A clear so
    costs nothing, however long the lines are.

    Header-only so that the stages' hot loops inline every step. */
class DelayLine
{
public:
    /** Where a four-point read between two slots falls: the slots it takes (the one
        before, the earlier of the two, and the two after) and the share of the way on
        from the earlier to the next. Worked out once, it serves every line pushed in step
        with this one. */
    struct Span
    {
        int before, index, next, afterNext;
        float fraction;
    };

    /** Sizes the line to `samples` slots (at least one), all zero, the head at slot 0.
        Allocates. */
    void setLength (int samples)
    {
        buffer.assign ((size_t) std::max (1, samples), 0.0f);
        slots = (int) buffer.size();
        head = 0;
    }

    /** The head back to slot 0, the values left as they are: the stage's `fresh` count
        starts again and makes them read as silence. */
    void restart() noexcept { head = 0; }

    /** 0 until setLength(). */
    int length() const noexcept { return slots; }

    /** The value of now into the head's slot, readable at distance 0 until advance(). */
    void write (float x) noexcept { buffer[(size_t) head] = x; }

    /** The head on to the next slot. */
    void advance() noexcept
    {
        if (++head == slots)
            head = 0;
    }

    /** write() and advance() in one. */
    void push (float x) noexcept
    {
        write (x);
        advance();
    }

    /** push() into two lines of one length that move in step (a stereo pair), the
        head's wrap worked out once for both. */
    static void pushPair (DelayLine& first, DelayLine& second, float x, float y) noexcept
    {
        second.buffer[(size_t) first.head] = y;
        first.push (x);
        second.head = first.head;
    }

    /** The value `distance` (0 to length) samples behind the head. */
    float tap (int distance, int fresh) const noexcept
    {
        int index = head - distance;
        if (index < 0)
            index += slots;
        return at (index, fresh);
    }

    /** The value written `length` samples ago, in the slot the next write takes: what
        an all-pass as long as the line lets out. tap (length()) without the wrap. */
    float oldest (int fresh) const noexcept { return at (head, fresh); }

    /** Linear interpolation `distance` samples behind the head. */
    float readLinear (double distance, int fresh) const noexcept
    {
        const auto p = behind (distance);
        const float a = at (p.index, fresh);
        const float b = at (p.index + 1 == slots ? 0 : p.index + 1, fresh);
        return a + p.fraction * (b - a);
    }

    /** The span of a four-point read `distance` samples behind the head (distance
        above 0 and below the length). */
    Span around (double distance) const noexcept
    {
        const auto p = behind (distance);
        const int i = p.index;
        return { i == 0 ? slots - 1 : i - 1, i, i + 1 >= slots ? i + 1 - slots : i + 1,
                 i + 2 >= slots ? i + 2 - slots : i + 2, p.fraction };
    }

    /** The four-point Catmull-Rom interpolation over a span. */
    float readHermite (const Span& s, int fresh) const noexcept
    {
        const float xm1 = at (s.before, fresh);
        const float x0 = at (s.index, fresh);
        const float x1 = at (s.next, fresh);
        const float x2 = at (s.afterNext, fresh);
        const float c1 = 0.5f * (x1 - xm1);
        const float c2 = xm1 - 2.5f * x0 + 2.0f * x1 - 0.5f * x2;
        const float c3 = 0.5f * (x2 - xm1) + 1.5f * (x0 - x1);
        const float f = s.fraction;
        return ((c3 * f + c2) * f + c1) * f + x0;
    }

    /** What `n` samples of silence push: the head moves on n slots, and each slot it
        passes gets +0, but for the newest `silent` slots, which the caller knows hold
        zero already. */
    void pushZeros (std::int64_t n, int silent = 0) noexcept
    {
        head = pushZeros (buffer.data(), slots, head, n, silent);
    }

    /** pushZeros() on a ring kept by hand (the LIVE ring: two channels under one head):
        writes into `ring` of `length` slots whose next write goes to `from`, and
        returns where the head stands after the n samples. */
    static int pushZeros (float* ring, int length, int from, std::int64_t n, int silent) noexcept
    {
        if (n <= 0)
            return from;

        // Past `length` samples every slot has been passed: once is enough.
        const auto zeros = (int) std::min<std::int64_t> (n, length - std::clamp (silent, 0, length));
        for (int done = 0, slot = from; done < zeros; slot = 0)
        {
            const int run = std::min (zeros - done, length - slot);
            std::fill_n (ring + slot, run, 0.0f);
            done += run;
        }
        return (int) ((from + n) % length);
    }

private:
    friend struct TestAccess;

    /** Where a read between two slots falls: the earlier slot and the share of the way
        on to the next. */
    struct Point
    {
        int index;
        float fraction;
    };

    /** Where a read `distance` samples behind the head falls (distance above 0 and
        below the length). */
    Point behind (double distance) const noexcept
    {
        double p = (double) head - distance;
        while (p < 0.0)
            p += (double) slots;

        int i = (int) p;
        const float fraction = (float) (p - (double) i);
        if (i >= slots)     // a position a hair below 0 rounds up to the length
            i -= slots;
        return { i, fraction };
    }

    float at (int index, int fresh) const noexcept
    {
        return index < fresh ? buffer[(size_t) index] : 0.0f;
    }

    std::vector<float> buffer;
    int slots = 0;
    int head = 0;
};

} // namespace orvo::velunor
