#include "processor/OrvoVelunorProcessor.h"
#include "common/NamesInLines.h"
#include "processor/ProductFiles.h"
#include "processor/StepNames.h"

using namespace orvo::velunor;

namespace
{
    /** Puts one sound on a slot as an undo step; swaps never merge. */
    class ThreadSwap final : public juce::UndoableAction
    {
    public:
        ThreadSwap (std::function<void (SamplePtr)> applyFn, SamplePtr beforeSound, SamplePtr afterSound)
            : apply (std::move (applyFn)), before (std::move (beforeSound)), after (std::move (afterSound)) {}

        bool perform() override { apply (after); return true; }
        bool undo() override    { apply (before); return true; }
        int getSizeInUnits() override { return 1; }

    private:
        std::function<void (SamplePtr)> apply;
        SamplePtr before, after;
    };
}

void OrvoVelunorProcessor::setThread (int slot, SamplePtr sound)
{
    if (sound != nullptr)
        keepAlive.push_back (sound);

    slot = juce::jlimit (0, 4, slot);
    engine.publishSound (slot, std::move (sound)).reset();   // keepAlive holds the old one too
    noteChange();
    sweepSamples();
}

void OrvoVelunorProcessor::sweepSamples()
{
    std::array<SamplePtr, 5> inUse;
    for (size_t i = 0; i < inUse.size(); ++i)
        inUse[i] = engine.publishedSound ((int) i);

    // A sound may sit in the list several times (two slots, undo then redo). It is
    // unused when the list's own copies are all that hold it; comparing the use count
    // with 1 alone would keep such a sound forever.
    std::vector<SamplePtr> kept;
    kept.reserve (keepAlive.size());
    for (size_t i = 0; i < keepAlive.size(); ++i)
    {
        const auto& sound = keepAlive[i];
        const bool onSlot = std::find (inUse.begin(), inUse.end(), sound) != inUse.end();
        const auto copiesHere = std::count (keepAlive.begin(), keepAlive.end(), sound);
        if (onSlot || sound.use_count() > copiesHere)
            kept.push_back (sound);
    }
    inUse = {};
    keepAlive.swap (kept);
    kept.clear();   // the last references of unused sounds go here, on the message thread
}

void OrvoVelunorProcessor::swapThread (int slot, SamplePtr sound, const juce::String& name)
{
    slot = juce::jlimit (0, 4, slot);
    missingPaths[slot] = {};

    auto before = engine.publishedSound (slot);

    // Knob writes the tree has not recorded yet belong to the step before this one.
    flushParameterWrites();
    undoManager.beginNewTransaction (stepName (name));
    undoManager.perform (new ThreadSwap ([this, slot] (SamplePtr s) { setThread (slot, std::move (s)); },
                                         std::move (before), std::move (sound)));
}

bool OrvoVelunorProcessor::loadThread (const juce::File& file, int slot)
{
    auto sound = loadSample (file, basicFormats());
    if (sound == nullptr)
        return false;

    const auto name = "THREAD " + juce::String (slot + 1) + "  " + orvo::nameInLine (sound->name);
    swapThread (slot, std::move (sound), name);
    return true;
}

int OrvoVelunorProcessor::firstFreeThread()
{
    for (int slot = 0; slot < 5; ++slot)
        if (engine.publishedSound (slot) == nullptr)
            return slot;
    return -1;
}
