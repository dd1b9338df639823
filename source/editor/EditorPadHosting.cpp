// The WXYZ pad over the canvas: opening and closing it in the current skin's colours.
// The pad keeps its state in the processor's pad engine, so a closed pad loses nothing.

#include "editor/MidiLearnMenu.h"
#include "editor/OrvoVelunorEditor.h"
#include "editor/SkinPadStyle.h"
#include "editor/look/Fonts.h"

namespace orvo::velunor
{

orvo::pad::Style skinPadStyle()
{
    orvo::pad::Style style;
    style.name = "WXYZ";
    style.background = skinColour (0);
    style.panel = skinColour (3);
    style.text = skinColour (8);
    style.dim = readableColour (skinColour (7), skinColour (1), 5.0f);
    style.accent = skinColour (9);
    style.line = skinColour (6);
    style.font = [] (float height) { return sansFont (std::max (14.0f, height)); };
    style.drawTitle = [] (juce::Graphics& g, juce::Rectangle<float> strip, const juce::String& text)
    {
        drawHeader (g, strip, text, true);
    };
    return style;
}

} // namespace orvo::velunor

void OrvoVelunorEditor::toggleOrvoPad()
{
    if (padPanel != nullptr)
    {
        padPanel.reset();
        padKey.setToggleState (false, juce::dontSendNotification);
        return;
    }

    // The pad and the docks share the bottom of the canvas: never open together.
    if (randomDock != nullptr)
        toggleRandomDock();
    if (resetDock != nullptr)
        toggleResetPanel();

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

    // The panel posts its close request and calls it only while it exists; the editor
    // may still have closed it by then through its key.
    padPanel->onClose = [safe = SafePointer<OrvoVelunorEditor> (this)]
    {
        if (safe != nullptr && safe->padPanel != nullptr)
            safe->toggleOrvoPad();
    };

    content.addAndMakeVisible (*padPanel);   // in front of every other child
    padKey.setToggleState (true, juce::dontSendNotification);
    layoutContent();
    padPanel->grabKeyboardFocus();
}
