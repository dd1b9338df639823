#pragma once

// How the editor and the views read parameters: the value a parameter is set to, read
// as a number, a switch or a choice by the table's own rules, and what the engine plays
// of it, decided once a tick (HeardValues).

#include "params/ParamTable.h"

#include <array>

class OrvoVelunorProcessor;

namespace orvo::velunor::ui
{

/** The value a parameter is set to now, in its own units. Message thread. */
float plainNow (const OrvoVelunorProcessor& processor, int index);

/** An on/off parameter read as a switch, with the table's one threshold (isOn). */
bool isOnNow (const OrvoVelunorProcessor& processor, int index);

/** A choice parameter read as the index of its choice (choiceIndex). */
int choiceNow (const OrvoVelunorProcessor& processor, int index);

/** Every parameter as one tick of the editor's timer reads it: the value it is set to,
    and what the engine plays of it. The audio thread's heard values describe what plays
    only while it has finished a block within the last 400 ms, which depends on when it is
    asked: so the tick asks once, and everything painted for the tick reads this copy,
    however long after the tick the paint comes. */
class HeardValues
{
public:
    /** Nothing read yet: every parameter at its default, nothing heard. */
    HeardValues();

    /** Reads the parameters, the heard values and the audio thread's heartbeat now.
        Message thread, once a tick. */
    static HeardValues of (const OrvoVelunorProcessor&);

    /** True when the audio thread had finished a block within 400 ms of the reading. */
    bool fresh() const { return isFresh; }

    /** The value a parameter was set to, in its own units. */
    float setting (int index) const { return settings[(size_t) index]; }

    /** The engine's heard value of a parameter while fresh, else its setting; plain units. */
    float heard (int index) const { return heardOrSet[(size_t) index]; }

private:
    std::array<float, numParams> settings {}, heardOrSet {};
    bool isFresh = false;
};

} // namespace orvo::velunor::ui
