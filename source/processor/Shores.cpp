#include "processor/OrvoVelunorProcessor.h"
#include "processor/StepNames.h"

using namespace orvo::velunor;

namespace
{
    /** A shore from a preset, a file or a host state may carry anything: a value that
        is not a number falls back to its default and the rest is held to its range, so
        the blend never sees a value the knob itself could not take. */
    OrvoVelunorProcessor::Shore cleaned (const OrvoVelunorProcessor::Shore& shore)
    {
        const auto& specs = paramSpecs();
        auto result = shore;

        for (int k = 0; k < numParams; ++k)
        {
            const auto& spec = specs[(size_t) k];
            auto& v = result.values[(size_t) k];
            v = heldToRange (spec, v);

            // A choice counts by its whole part; storing it so keeps the blend, which
            // rounds to whole steps, from picking the next choice up.
            if (spec.kind == ParamSpec::choice || spec.kind == ParamSpec::integer)
                v = std::trunc (v);
        }

        return result;
    }

    /** One change of the shores as an undo step. Holds whole copies, so undo and redo
        bring back exactly the shores of that moment. */
    class ShoresSwap final : public juce::UndoableAction
    {
    public:
        ShoresSwap (OrvoVelunorProcessor& p,
                    const OrvoVelunorProcessor::ShoreArray& beforeChange,
                    const OrvoVelunorProcessor::ShoreArray& afterChange)
            : processor (p), before (beforeChange), after (afterChange) {}

        bool perform() override { processor.setShores (after); return true; }
        bool undo() override    { processor.setShores (before); return true; }

    private:
        OrvoVelunorProcessor& processor;
        OrvoVelunorProcessor::ShoreArray before, after;
    };
}

//==============================================================================
void OrvoVelunorProcessor::setShores (const ShoreArray& newShores)
{
    for (size_t i = 0; i < shores.size(); ++i)
    {
        if (newShores[i].has_value())
            shores[i] = cleaned (*newShores[i]);
        else
            shores[i].reset();
    }

    // Shore A is always the knobs, so entry 0 never reaches the audio thread. Each
    // shore is normalised before the lock is taken, so the audio thread's try-lock
    // only ever competes with a 75-value copy.
    for (int i = 1; i < ShoreBlend::numShores; ++i)
    {
        const auto& shore = shores[(size_t) i];

        if (! shore.has_value())
        {
            shoreBlend.withdraw (i);
            continue;
        }

        float normalised[numParams];
        for (int k = 0; k < numParams; ++k)
            normalised[k] = toNormalised (k, shore->values[(size_t) k]);

        shoreBlend.publish (i, normalised);
    }

    noteChange();
}

void OrvoVelunorProcessor::changeShores (const ShoreArray& newShores, const juce::String& stepLabel)
{
    // A knob moved just before keeps its own step instead of landing in this one.
    flushParameterWrites();
    undoManager.beginNewTransaction (stepName (stepLabel));
    performShoresChange (newShores);
}

void OrvoVelunorProcessor::performShoresChange (const ShoreArray& newShores)
{
    undoManager.perform (new ShoresSwap (*this, shores, newShores));
}
