#pragma once

// How the editor and the views read parameters: the value a parameter is set to, read
// as a number, a switch or a choice by the table's own rules, and what the engine plays
// of it: its heard value while the audio thread is running, else the value it is set to.

class OrvoVelunorProcessor;

namespace orvo::velunor::ui
{

/** The value a parameter is set to now, in its own units. Message thread. */
float plainNow (const OrvoVelunorProcessor& processor, int index);

/** An on/off parameter read as a switch, with the table's one threshold (isOn). */
bool isOnNow (const OrvoVelunorProcessor& processor, int index);

/** A choice parameter read as the index of its choice (choiceIndex). */
int choiceNow (const OrvoVelunorProcessor& processor, int index);

/** True while the audio thread has finished a block within the last 400 ms, so that its
    heard values describe what plays now. */
bool heardIsFresh (const OrvoVelunorProcessor& processor);

/** The engine's heard value of a parameter while it has finished a block within the last
    400 ms, else the parameter's raw value; plain units. Message thread. */
float heardOrRaw (const OrvoVelunorProcessor& processor, int index);

} // namespace orvo::velunor::ui
