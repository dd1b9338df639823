// Painting of the design canvas beneath the controls.

#include "editor/ModuleZones.h"
#include "editor/OrvoVelunorEditor.h"
#include "editor/look/Fonts.h"

using namespace orvo::velunor;

void OrvoVelunorEditor::paintContent (juce::Graphics& g)
{
    g.fillAll (skinColour (0));

    // A module's header is lit while the module is on; the threads, drops and mixer
    // always play.
    const auto on = [this] (int index) { return processor.rawValues[index]->load() > 0.5f; };
    const bool active[numZones] = {
        true, true, on (pid::keysOn), on (pid::colorOn), on (pid::echoOn), on (pid::spaceOn), true, on (pid::vaivenOn),
        on (pid::lfoOn (0)) || on (pid::lfoOn (1)) || on (pid::lfoOn (2)),
    };
    for (int zone = 0; zone < numZones; ++zone)
        drawHeader (g, zoneBounds[(size_t) zone].toFloat(), zoneHeader (zone), active[zone]);

    g.setFont (sansFont (14.0f));
    g.setColour (readableColour (skinColour (7), skinColour (1), 5.0f));
    for (const auto& caption : knobCaptions)
    {
        if (! caption.slider->isVisible())
            continue;

        const auto b = caption.slider->getBounds();
        g.drawText (caption.text, juce::Rectangle<int> (b.getX() - 18, b.getBottom(), b.getWidth() + 36, 15),
                    juce::Justification::centred, true);
    }
}
