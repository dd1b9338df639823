#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace orvo::velunor::ui
{

/** The recent output of one LFO, oldest on the left, lit while the LFO is on. The
    editor's timer feeds it one reading and the LFO's switch per tick, all it paints;
    clicks pass through to what lies behind it. */
class LfoScope : public juce::Component
{
public:
    static constexpr int length = 60;

    LfoScope();
    ~LfoScope() override;

    /** Adds the newest reading (-1..1) and the LFO's switch, and repaints unless the trace
        would look the same: once every reading in the ring is the same, one more alike
        changes nothing. */
    void push (float output, bool on);

    void paint (juce::Graphics&) override;

private:
    std::array<float, length> ring {};
    int head = 0;     // where the next reading goes: the oldest one sits here
    int steady = 0;   // readings in a row equal to the one before them
    bool lit = false;   // the LFO's switch at the last reading
};

} // namespace orvo::velunor::ui
