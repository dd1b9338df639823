#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace orvo::velunor
{

/** One delay line of the effect stages: a ring written one sample per sample at its
    head, read behind it. A read at distance d finds the value pushed d samples ago.

    Freshness: the lines of a stage restart together when it clears (a Group, below),
    and from there on each writes from slot 0, one slot per sample. So the slots below
    the count of samples written since, which the group keeps for all its lines, are the
    only ones written since the restart; every read of another slot gives silence. A
    clear so costs nothing, however long the lines are. The reads go through the group,
    which brings its count.

    Header-only so that the stages' hot loops inline every step. */
class DelayLine
{
public:
    class Group;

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
        Allocates; its group's next restart counts with the new length. */
    void setLength (int samples)
    {
        buffer.assign ((size_t) std::max (1, samples), 0.0f);
        slots = (int) buffer.size();
        head = 0;
    }

    /** 0 until setLength(). */
    int length() const noexcept { return slots; }

    /** The value of now into the head's slot, and the head on to the next slot. */
    void push (float x) noexcept
    {
        buffer[(size_t) head] = x;
        if (++head == slots)
            head = 0;
    }

    /** push() into two lines that move in step (a stereo pair), the head's wrap worked
        out once for both. The second line is written at the first one's head, which it
        takes on: the two must be of one length. */
    static void pushPair (DelayLine& first, DelayLine& second, float x, float y) noexcept
    {
        jassert (second.slots == first.slots);
        second.buffer[(size_t) first.head] = y;
        first.push (x);
        second.head = first.head;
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

    /** What `n` samples of silence push: the head moves on n slots, and each slot it
        passes gets +0, but for the newest `silent` slots, which the caller knows hold
        zero already. The caller counts the n samples on the group (Group::skip). */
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

    // The reads, which only the line's group makes: the slots below `fresh`, its count,
    // are the ones written since the restart.

    /** The value `distance` (1 to length) samples behind the head. */
    float tap (int distance, std::int64_t fresh) const noexcept
    {
        int index = head - distance;
        if (index < 0)
            index += slots;
        return at (index, fresh);
    }

    /** The value written `length` samples ago, in the slot the next push takes. */
    float oldest (std::int64_t fresh) const noexcept { return at (head, fresh); }

    /** Linear interpolation `distance` samples behind the head. */
    float readLinear (double distance, std::int64_t fresh) const noexcept
    {
        const auto p = behind (distance);
        const float a = at (p.index, fresh);
        const float b = at (p.index + 1 == slots ? 0 : p.index + 1, fresh);
        return a + p.fraction * (b - a);
    }

    /** The four-point Catmull-Rom interpolation over a span. */
    float readHermite (const Span& s, std::int64_t fresh) const noexcept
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

    float at (int index, std::int64_t fresh) const noexcept
    {
        return index < fresh ? buffer[(size_t) index] : 0.0f;
    }

    std::vector<float> buffer;
    int slots = 0;
    int head = 0;
};

//==============================================================================
/** Delay lines that restart together: a stage's lines, which it clears at once. The
    group counts the samples written into each of them since the restart, and every
    read of a line goes through it and takes that count.

    A stage steps the count once per sample, after pushing that sample into each line
    it runs. A line it leaves alone for a while (SPACE's shimmer line outside SHIMMER)
    is restarted before it is read again: a change of type clears the stage. The count
    goes on past the longest line's length, where it makes no difference any more, as
    one addition is cheaper than a capped one; at the fastest rate a stage runs at, it
    would take a hundred thousand years to overflow. */
class DelayLine::Group
{
public:
    /** The group of these lines (each a DelayLine or an array of them). Allocates. */
    template <typename... Lines>
    explicit Group (Lines&... lines)
    {
        (join (lines), ...);
    }

    Group (const Group&) = delete;
    Group& operator= (const Group&) = delete;

    /** Every line's head back to slot 0, the values left as they are: the count starts
        again and makes them read as silence. */
    void restart() noexcept
    {
        written = 0;
        longest = 0;
        for (auto* line : members)
        {
            line->head = 0;
            longest = std::max (longest, line->slots);
        }
    }

    /** A sample pushed into every line. */
    void step() noexcept { ++written; }

    /** `n` samples pushed into every line. */
    void skip (std::int64_t n) noexcept { written += std::max<std::int64_t> (n, 0); }

    /** Samples written since the restart, up to the longest line's length: from there
        on every slot of every line is fresh. */
    int count() const noexcept { return (int) std::min<std::int64_t> (written, longest); }

    /** The longest line's length. */
    int full() const noexcept { return longest; }

    // The reads of a line of the group.

    /** The value `distance` (1 to length) samples behind the line's head. */
    float tap (const DelayLine& line, int distance) const noexcept
    {
        jassert (holds (line));
        return line.tap (distance, written);
    }

    /** The value written `length` samples ago into the line, in the slot its next push
        takes: what an all-pass as long as the line lets out. tap (length()) without the
        wrap. */
    float oldest (const DelayLine& line) const noexcept
    {
        jassert (holds (line));
        return line.oldest (written);
    }

    /** Linear interpolation `distance` samples behind the line's head. */
    float readLinear (const DelayLine& line, double distance) const noexcept
    {
        jassert (holds (line));
        return line.readLinear (distance, written);
    }

    /** The four-point Catmull-Rom interpolation of the line over a span. */
    float readHermite (const DelayLine& line, const Span& span) const noexcept
    {
        jassert (holds (line));
        return line.readHermite (span, written);
    }

private:
    friend struct TestAccess;

    bool holds (const DelayLine& line) const noexcept
    {
        return std::find (members.begin(), members.end(), &line) != members.end();
    }

    void join (DelayLine& line) { members.push_back (&line); }

    template <size_t size>
    void join (std::array<DelayLine, size>& lines)
    {
        for (auto& line : lines)
            join (line);
    }

    std::vector<DelayLine*> members;
    std::int64_t written = 0;
    int longest = 0;
};

} // namespace orvo::velunor
