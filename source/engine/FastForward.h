#pragma once

#include <cstdint>

/** Steps a double that grows by repeated additions (a clock, a phase in turns) over a
    long stretch at once, to the very double the additions one by one would leave.

    Within one binade every value is a whole number of the binade's unit, so an addition
    that stays inside it adds the same whole number of units every time (an addition
    that lands halfway rounds to even, and from an even value on that too repeats).
    Two periods stepped by hand inside a binade show what every further period there
    adds; the periods up to the binade's edge then go in one multiplication, and the
    crossing is stepped by hand again. The work grows with the binades passed, not with
    the additions. */
namespace orvo::velunor::fastForward
{

/** One period of additions: `count` additions of `step`, then one of `last` unless it
    is 0 (a block cut into calls of one length and a shorter rest). */
struct Period
{
    double step = 0.0;
    int count = 1;
    double last = 0.0;
};

/** x after `periods` periods of `x = x + a`, each followed by `x = x - floor (x)` when
    `wrap` is set (a phase in turns). Steps of half a turn or more wrap too often to
    find a shortcut: they are stepped one by one. */
double advance (double x, const Period& period, std::uint64_t periods, bool wrap) noexcept;

/** A phase in turns after `count` steps of `x = x + step; x = x - floor (x)`. */
inline double phase (double x, double step, std::uint64_t count) noexcept
{
    return advance (x, { step, 1, 0.0 }, count, true);
}

} // namespace orvo::velunor::fastForward
