// The WXYZ pad over the canvas: how it is built, in the current skin's colours.
// The pad keeps its state in the processor's pad engine, so a closed pad loses nothing.

#include "editor/MidiLearnMenu.h"
#include "editor/OrvoVelunorEditor.h"
#include "editor/SkinPadStyle.h"
#include "look/FittedText.h"
#include "look/Fonts.h"

namespace orvo::velunor
{

orvo::pad::Style skinPadStyle()
{
    orvo::pad::Style style;
    style.name = "WXYZ";
    style.background = skinColour (PaletteRole::windowBackground);
    style.panel = skinColour (PaletteRole::panelFill);
    style.text = skinColour (PaletteRole::text);
    style.dim = dimTextColour();
    style.accent = skinColour (PaletteRole::coolAccent);
    style.line = skinColour (PaletteRole::line);
    style.font = [] (float height) { return sansFont (std::max (14.0f, height)); };
    style.drawFittedText = drawFittedText;
    style.drawTitle = [] (juce::Graphics& g, juce::Rectangle<float> strip, const juce::String& text)
    {
        drawHeader (g, strip, text, true);
    };
    return style;
}

} // namespace orvo::velunor

juce::Component& OrvoVelunorEditor::buildOrvoPad()
{
    auto midiMenu = [safe = SafePointer<OrvoVelunorEditor> (this)] (std::vector<int> axes, const juce::String& title,
                                                                   juce::Component* anchor)
    {
        if (safe == nullptr)
            return;

        for (auto& axis : axes)
            axis += orvo::velunor::numParams;   // X, Y, Z, W are targets 75..78
        orvo::velunor::ui::showMidiMenuFor (safe->processor, std::move (axes), title, anchor, safe->messageSink());
    };

    padPanel = std::make_unique<orvo::pad::Panel> (*processor.padEngine, orvo::velunor::skinPadStyle(),
                                                   std::move (midiMenu), messageSink());
    padPanel->onClose = closeIfStillOpen (orvo::velunor::CanvasPanel::pad, *padPanel);   // the pad posts it itself
    return *padPanel;
}
