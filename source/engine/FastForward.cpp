#include "engine/FastForward.h"

#include <juce_core/juce_core.h>

#include <bit>
#include <cmath>

namespace orvo::velunor::fastForward
{

namespace
{
    /** The values that share x's sign and exponent, and their unit. Invalid for zero,
        for subnormal units, for non-finite x and for a phase outside 0..1. */
    struct Binade
    {
        bool valid = false;
        double lowest = 0.0, highest = 0.0;   // the values lie within [lowest, highest]
        double unit = 0.0;

        bool holds (double v) const noexcept { return valid && lowest <= v && v <= highest; }
    };

    Binade binadeOf (double x, bool wrap) noexcept
    {
        constexpr int exponentBits = 0x7ff;
        constexpr int fractionBits = 52;

        const auto bits = std::bit_cast<std::uint64_t> (x);
        const auto exponent = (int) ((bits >> fractionBits) & exponentBits);

        Binade b;
        if (exponent <= fractionBits || exponent == exponentBits || (wrap && (x < 0.0 || x >= 1.0)))
            return b;

        const double low = std::bit_cast<double> ((std::uint64_t) exponent << fractionBits);
        b.unit = std::bit_cast<double> ((std::uint64_t) (exponent - fractionBits) << fractionBits);
        b.valid = true;

        if (x > 0.0)
        {
            b.lowest = low;
            b.highest = 2.0 * low - b.unit;
        }
        else
        {
            b.lowest = -2.0 * low + b.unit;
            b.highest = -low;
        }

        return b;
    }

    inline double add (double x, double a, bool wrap, bool& inside, const Binade& binade) noexcept
    {
        const double sum = x + a;
        const double next = wrap ? sum - std::floor (sum) : sum;
        inside = inside && juce::exactlyEqual (next, sum) && binade.holds (next);
        return next;
    }
}

double advance (double x, const Period& period, std::uint64_t periods, bool wrap) noexcept
{
    const double span = period.count * std::abs (period.step) + std::abs (period.last);
    int settled = 0;   // periods in a row that stayed inside one binade

    while (periods > 0)
    {
        const double start = x;
        const auto binade = binadeOf (start, wrap);
        bool inside = binade.valid;

        for (int i = 0; i < period.count; ++i)
            x = add (x, period.step, wrap, inside, binade);
        if (! juce::exactlyEqual (period.last, 0.0))
            x = add (x, period.last, wrap, inside, binade);
        --periods;

        // A period that leaves the value as it found it (a step too small to move it,
        // no step at all, NaN) leaves it so every time.
        if (std::bit_cast<std::uint64_t> (x) == std::bit_cast<std::uint64_t> (start) || std::isnan (x))
            return x;

        // The first period inside may still have rounded a half to even; the second one
        // adds what every later period inside the binade adds.
        settled = inside ? settled + 1 : 0;
        if (settled < 2 || periods == 0)
            continue;

        const double delta = x - start;

        // Every value the skipped periods pass, and the exact sums before rounding, stay
        // inside by a unit: no rounding at another unit and no wrap.
        const double lowest = binade.lowest + binade.unit + span;
        const double highest = binade.highest - binade.unit - span;
        if (x < lowest || x > highest)
            continue;

        const double room = delta > 0.0 ? highest - x : x - lowest;
        const double most = std::floor (room / std::abs (delta));
        const auto jumps = most >= (double) periods ? periods : (std::uint64_t) most;
        x += (double) jumps * delta;
        periods -= jumps;
    }

    return x;
}

} // namespace orvo::velunor::fastForward
