// VAIVÉN KEEP: the blend of the shores as it is heard right now becomes the knobs.

#include "editor/OrvoVelunorEditor.h"

#include "engine/ShoreBlend.h"
#include "processor/StepNames.h"
#include "views/HeardValues.h"

using namespace orvo::velunor;

namespace
{
    /** A text that opens with the module's name, as its switch carries it. */
    juce::String vaivenText (const char* rest) { return paramSpecs()[(size_t) pid::vaivenOn].name + rest; }

    /** The 75 plain values the blend gives at the place the audio thread last reported,
        worked out as the audio thread does it, in each host parameter's travel. The
        values VAIVÉN never moves (the VAIVÉN group among them) stay exactly the knobs'. */
    std::array<float, numParams> heardBlend (const OrvoVelunorProcessor& processor)
    {
        const auto knobs = processor.parameterSnapshot();
        const auto normalised = [&processor] (int k, float plain) { return processor.params[k]->convertTo0to1 (plain); };

        std::array<float, numParams> knobsNorm {};
        for (int k = 0; k < numParams; ++k)
            knobsNorm[(size_t) k] = normalised (k, knobs[(size_t) k]);

        // Shore A is always the knobs: an empty slot stands for them.
        std::array<std::array<float, numParams>, ShoreBlend::numShores> shoreNorm {};
        const float* stops[ShoreBlend::numShores] {};
        for (size_t s = 1; s < shoreNorm.size(); ++s)
        {
            if (const auto& shore = processor.shores[s])
            {
                for (int k = 0; k < numParams; ++k)
                    shoreNorm[s][(size_t) k] = normalised (k, shore->values[(size_t) k]);
                stops[s] = shoreNorm[s].data();
            }
        }

        ShoreBlend blend;
        blend.setDefaultModes();

        std::array<float, numParams> mixed {};
        if (ui::isOnNow (processor, pid::vaivenPad))
            blend.blendCorners (knobsNorm.data(), stops, processor.shownPuckX.load(), processor.shownPuckY.load(), mixed.data());
        else
            blend.blendLine (knobsNorm.data(), stops, vaiven::routeLength (ui::plainNow (processor, pid::vaivenRoute)),
                             processor.shownFerry.load(), mixed.data());

        std::array<float, numParams> result = knobs;
        for (int k = 0; k < numParams; ++k)
        {
            if (blend.modes[(size_t) k] == ShoreBlend::keep)
                continue;

            const auto& range = processor.params[k]->getNormalisableRange();
            result[(size_t) k] = range.snapToLegalValue (range.convertFrom0to1 (mixed[(size_t) k]));
        }
        return result;
    }
}

void OrvoVelunorEditor::keepVaiven()
{
    if (! ui::isOnNow (processor, pid::vaivenOn))
    {
        showMessage (vaivenText (" IS OFF  |  NOTHING TO KEEP"));
        return;
    }

    const auto values = heardBlend (processor);
    processor.applyValues (values.data(), stepName (vaivenText ("  KEEP")));
    followControls();

    processor.forgetPreRoll();

    showMessage (vaivenText ("  |  KEPT  |  THE KNOBS ARE THE BLEND NOW (UNDO TAKES IT BACK)"));
}
