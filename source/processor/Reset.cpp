// RESET: modules back to their table defaults and the shores emptied, as one undo step.

#include "processor/OrvoVelunorProcessor.h"

#include "processor/StepNames.h"

#include <algorithm>

using namespace orvo::velunor;

juce::StringArray OrvoVelunorProcessor::applyReset (const juce::StringArray& groups)
{
    auto values = parameterSnapshot();
    const auto defaults = defaultValues();
    bool parametersMove = false;

    // SOURCE, MIX LOCK, the VAIVÉN group and TEMPO belong to no module and stay.
    for (int i = 0; i < numParams; ++i)
    {
        const auto module = moduleOf (i);
        if (module.isEmpty() || ! groups.contains (module))
            continue;

        values[(size_t) i] = defaults[(size_t) i];
        parametersMove = parametersMove || wouldChange (i, values[(size_t) i]);
    }

    const bool emptyShores = groups.contains ("SHORES")
                          && std::any_of (shores.begin(), shores.end(), [] (const auto& shore) { return shore.has_value(); });

    // Groups that are all at their defaults already make no step: a named step holding
    // nothing would show in the history and take the next unnamed change into it.
    if (! parametersMove && ! emptyShores)
        return {};

    auto result = groups;
    if (! emptyShores)
        result.removeString ("SHORES");

    applyValues (values.data(), stepName ("RESET  " + result.joinIntoString (" ")));

    // In the transaction applyValues began, so that one undo brings back knobs and shores.
    if (emptyShores)
        performShoresChange (ShoreArray {});

    return result;
}
