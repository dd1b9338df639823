#pragma once

// What the engine plays of a parameter, for the views: its heard value while the audio
// thread is running, else the value the parameter is set to.

class OrvoVelunorProcessor;

namespace orvo::velunor::ui
{

/** True while the audio thread has finished a block within the last 400 ms, so that its
    heard values describe what plays now. */
bool heardIsFresh (const OrvoVelunorProcessor& processor);

/** The engine's heard value of a parameter while it has finished a block within the last
    400 ms, else the parameter's raw value; plain units. Message thread. */
float heardOrRaw (const OrvoVelunorProcessor& processor, int index);

} // namespace orvo::velunor::ui
