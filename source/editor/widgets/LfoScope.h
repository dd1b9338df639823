#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

class OrvoVelunorProcessor;

namespace orvo::velunor::ui
{

/** The recent output of one LFO, oldest on the left. The editor's timer feeds it one
    reading per tick; clicks pass through to what lies behind it. */
class LfoScope : public juce::Component
{
public:
    static constexpr int length = 60;

    /** `lfo` is 0..2 for LFO 1..3. */
    LfoScope (const OrvoVelunorProcessor& processor, int lfo);
    ~LfoScope() override;

    /** Adds the newest reading (-1..1) and repaints, unless the trace would look the same:
        once every reading in the ring is the same, one more alike changes nothing. */
    void push (float output);

    void paint (juce::Graphics&) override;

private:
    const OrvoVelunorProcessor& processor;
    const int lfo;
    std::array<float, length> ring {};
    int head = 0;     // where the next reading goes: the oldest one sits here
    int steady = 0;   // readings in a row equal to the one before them
    bool drawnOn = false;   // the LFO's switch as the last painting showed it
};

} // namespace orvo::velunor::ui
