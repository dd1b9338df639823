// The message thread's side of the hand-over between threads: the rules of GrainEngine's
// shared members, held in one place. The audio thread's side is takeOverSounds() and
// publishDisplay(), which only ever try the locks.

#include "engine/GrainEngine.h"

namespace orvo::velunor
{

SamplePtr GrainEngine::publishedSound (int slot) const
{
    const juce::SpinLock::ScopedLockType lock (threadLock);
    return threads[(size_t) slot];
}

SamplePtr GrainEngine::publishSound (int slot, SamplePtr sound)
{
    {
        const juce::SpinLock::ScopedLockType lock (threadLock);
        std::swap (threads[(size_t) slot], sound);
    }
    return sound;
}

SamplePtr GrainEngine::handAudition (SamplePtr sound)
{
    {
        const juce::SpinLock::ScopedLockType lock (threadLock);
        std::swap (audition, sound);
        auditionChanged = true;
    }
    return sound;
}

void GrainEngine::copyDisplay (Display& into) const
{
    const juce::SpinLock::ScopedLockType lock (displayLock);
    into = display;
}

} // namespace orvo::velunor
