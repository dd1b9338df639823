#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace orvo::velunor::clap
{

/** One parameter change made outside the host (the editor, a learned controller, a
    preset), on its way to the host as an output event. */
struct ParamChange
{
    enum Kind : std::uint8_t { gestureBegin, value, gestureEnd };

    Kind kind = value;
    int record = 0;              // index into the wrapper's parameter records
    double normalised = 0.0;     // for value changes
};

/** A bounded queue of changes that any thread may add to without a lock or an
    allocation (the editor's message thread, the audio thread through MIDI learn, the
    framework's own message thread), emptied by one consumer at a time: process() or
    flush(), which the host never runs at once. Each cell carries a sequence number
    that tells producers and the consumer whose turn it is. */
class ChangeQueue
{
public:
    /** capacity is rounded up to a power of two. */
    explicit ChangeQueue (std::size_t capacity)
    {
        std::size_t size = 2;
        while (size < capacity)
            size *= 2;

        cells = std::make_unique<Cell[]> (size);
        mask = size - 1;
        for (std::size_t i = 0; i < size; ++i)
            cells[i].sequence.store (i, std::memory_order_relaxed);
    }

    /** False when the queue is full; the change is then not stored. */
    bool push (const ParamChange& change) noexcept
    {
        auto position = tail.load (std::memory_order_relaxed);

        for (;;)
        {
            auto& cell = cells[position & mask];
            const auto sequence = cell.sequence.load (std::memory_order_acquire);
            const auto lag = (std::intptr_t) sequence - (std::intptr_t) position;

            if (lag == 0)
            {
                if (tail.compare_exchange_weak (position, position + 1, std::memory_order_relaxed))
                {
                    cell.change = change;
                    cell.sequence.store (position + 1, std::memory_order_release);
                    return true;
                }
            }
            else if (lag < 0)
            {
                return false;
            }
            else
            {
                position = tail.load (std::memory_order_relaxed);
            }
        }
    }

    /** False when nothing is waiting. */
    bool pop (ParamChange& change) noexcept
    {
        auto position = head.load (std::memory_order_relaxed);

        for (;;)
        {
            auto& cell = cells[position & mask];
            const auto sequence = cell.sequence.load (std::memory_order_acquire);
            const auto lag = (std::intptr_t) sequence - (std::intptr_t) (position + 1);

            if (lag == 0)
            {
                if (head.compare_exchange_weak (position, position + 1, std::memory_order_relaxed))
                {
                    change = cell.change;
                    cell.sequence.store (position + mask + 1, std::memory_order_release);
                    return true;
                }
            }
            else if (lag < 0)
            {
                return false;
            }
            else
            {
                position = head.load (std::memory_order_relaxed);
            }
        }
    }

private:
    struct Cell
    {
        std::atomic<std::size_t> sequence { 0 };
        ParamChange change;
    };

    std::unique_ptr<Cell[]> cells;
    std::size_t mask = 0;
    alignas (64) std::atomic<std::size_t> tail { 0 };
    alignas (64) std::atomic<std::size_t> head { 0 };
};

} // namespace orvo::velunor::clap
