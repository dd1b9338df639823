#pragma once

namespace orvo::velunor
{

/** True when the thread doing the work has been asked to stop: the pool job running on
    it was told to exit (the MAP's jobs, when the folder changes or the MAP goes), or the
    thread itself was (the thread view's file reader, when its view goes). Long reads poll
    it, so that whoever waits for them waits for one step, not for a whole file. False on
    the message thread, which nobody stops. */
bool stopRequested();

} // namespace orvo::velunor
