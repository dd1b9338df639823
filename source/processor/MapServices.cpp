// The audition of MAP sounds: joins the map's cache to the grain engine's audition slot.
#include "processor/OrvoVelunorProcessor.h"

// The engine hands the sound over under its lock and gives back the one that goes out,
// which is released here, after the lock. The audio thread drops its copies of an
// auditioned sound when the audition ends, fades out or the engine resets, and the map
// may have let go of it by then: `keepAlive` holds it until the timer's sweep finds
// nothing else does, so the last reference always goes here. A sound that goes out
// wakes the timer for that sweep: while the host is stopped it would not run, and every
// sound auditioned meanwhile would stay in memory.
void OrvoVelunorProcessor::handAuditionToEngine (orvo::velunor::SamplePtr sound)
{
    if (sound != nullptr)
        keepAlive.push_back (sound);

    if (auto old = engine.handAudition (std::move (sound)); old != nullptr)
    {
        old.reset();
        wakeTimer();
    }
    noteChange();
}

void OrvoVelunorProcessor::auditionMapSound (int index)
{
    // Hovering keeps asking for the entry under the pointer: the same one changes nothing,
    // not even while it is still loading.
    if (index >= 0 && index == auditionIndex)
        return;

    auditionIndex = index;

    if (index < 0)
    {
        handAuditionToEngine ({});
        auditionWanted = -1;
        return;
    }

    // Copied under the map's lock and handed over under the engine's, never both at once.
    if (auto sound = map.cachedSound (index))
    {
        handAuditionToEngine (std::move (sound));
        auditionWanted = -1;
        return;
    }

    map.request ({ &index, 1 });
    auditionWanted = index;
}

void OrvoVelunorProcessor::stopAudition()
{
    auditionIndex = -1;
    auditionWanted = -1;
    handAuditionToEngine ({});
}

bool OrvoVelunorProcessor::finishWaitingAudition()
{
    if (auditionWanted < 0)
        return false;

    auto sound = map.cachedSound (auditionWanted);
    if (sound == nullptr)
        return false;

    handAuditionToEngine (std::move (sound));
    auditionWanted = -1;
    return true;
}
