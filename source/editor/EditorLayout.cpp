// Where every control sits on the design canvas.

#include "editor/CanvasGeometry.h"
#include "editor/ModuleZones.h"
#include "editor/OrvoVelunorEditor.h"
#include "views/HeardValues.h"

using namespace orvo::velunor;

namespace
{
    /** Puts `control` directly above `base` in their parent's order, leaving every other
        child where it is: above the VAIVÉN strip, but still under an open panel or the
        thanks page. */
    void placeJustAbove (juce::Component& control, juce::Component& base)
    {
        auto* parent = base.getParentComponent();
        auto* next = parent->getChildComponent (parent->getIndexOfChildComponent (&base) + 1);

        if (next == nullptr)
            control.toFront (false);
        else if (next != &control)
            control.toBehind (next);
    }

    /** A row of knobs in the KEYS, COLOR and ECHO zones: `reserved` units of the zone's
        width are kept for its key and boxes, the rest is shared into cells from x0. */
    void placeKnobRow (juce::Rectangle<int> zone, int reserved, int x0, std::initializer_list<juce::Slider*> knobs)
    {
        const int cell = (zone.getWidth() - reserved) / (int) knobs.size();
        const int side = std::min (cell, 38);
        int x = x0;
        for (auto* knob : knobs)
        {
            knob->setBounds (x + (cell - (side - 4)) / 2, zone.getY() + 27 + (38 - side) / 2, side - 4, side - 4);
            x += cell;
        }
    }
}

void OrvoVelunorEditor::layoutContent()
{
    layoutTopBar();
    layoutThreads (canvas::threadsZone);
    layoutDrops (canvas::dropsZone);
    layoutSwitchModules();
    layoutSpace (canvas::spaceZone);
    layoutMixer (canvas::mixerZone);
    layoutVaiven (canvas::vaivenZone);
    layoutLfos (canvas::lfoZone);
    layoutPanels();
}

void OrvoVelunorEditor::layoutTopBar()
{
    // The preset keys follow the title, whose width depends on the skin's face.
    const auto titleFont = uiFont (24.0f);
    const int t = (int) (juce::GlyphArrangement::getStringWidth (titleFont, "ORVO") + 0.45f * titleFont.getHeight()
                         + juce::GlyphArrangement::getStringWidth (titleFont, "VELUNOR"));
    titleSpot.setBounds (canvas::titleRow.withWidth (t + 8));
    previousPresetKey.setBounds (canvas::previousPresetSpot.translated (t, 0));
    presetKey.setBounds (canvas::presetSpot.translated (t, 0));
    nextPresetKey.setBounds (canvas::nextPresetSpot.translated (t, 0));
    saveKey.setBounds (canvas::saveSpot.translated (t, 0));

    auto spot = canvas::firstBarKey;
    for (auto* key : std::initializer_list<juce::Component*> { &randomKey, &undoKey, &redoKey, &historyKey, &resetKey,
                                                               &padKey, &midiKey })
    {
        key->setBounds (spot);
        spot.translate (spot.getWidth(), 0);
    }
    skinKey.setBounds (canvas::skinKeySpot);
}

void OrvoVelunorEditor::layoutThreads (juce::Rectangle<int> zone)
{
    threadView.setBounds (zone.getX() + 12, zone.getY() + 32, zone.getWidth() - 24, 262);
    mapView.setBounds (threadView.getBounds());
    threadsTab.setBounds (zone.getRight() - 158, zone.getY() + 6, 70, 20);
    mapTab.setBounds (zone.getRight() - 84, zone.getY() + 6, 70, 20);
    sourceBox.setBounds (zone.getX() + 14, threadView.getBottom() + 16, 92, 24);
    loadKey.setBounds (zone.getX() + 14, threadView.getBottom() + 46, 92, 24);

    int x = zone.getX() + 114;
    for (auto* knob : { &threadKnob, &positionKnob, &scanKnob, &sprayKnob, &sizeKnob, &densityKnob, &chaosKnob })
    {
        knob->setBounds (x, zone.getY() + 308, 42, 42);
        x += 53;
    }
    escarchaKey.setBounds (zone.getRight() - 110, zone.getY() + 308, 96, 28);
    gridBox.setBounds (zone.getRight() - 110, zone.getY() + 340, 96, 24);
}

void OrvoVelunorEditor::layoutDrops (juce::Rectangle<int> zone)
{
    const int x = zone.getX(), y = zone.getY();
    pitchKnob.setBounds (x + 18, y + 30, 40, 40);
    fineKnob.setBounds (x + 78, y + 30, 40, 40);
    scatterKnob.setBounds (x + 138, y + 30, 40, 40);
    stepsBox.setBounds (x + 204, y + 38, 122, 24);
    reverseKnob.setBounds (x + 18, y + 96, 40, 40);
    panKnob.setBounds (x + 78, y + 96, 40, 40);
    shapeBox.setBounds (x + 204, y + 104, 122, 24);
}

void OrvoVelunorEditor::layoutSwitchModules()
{
    // KEYS, COLOR and ECHO: a switch at the left, then boxes, then knobs.
    const auto placeSwitch = [] (juce::Component& key, juce::Rectangle<int> zone)
    {
        key.setBounds (zone.getX() + 14, zone.getY() + 33, 70, 24);
    };

    const auto keys = canvas::keysZone;
    placeSwitch (keysKey, keys);
    keysModeBox.setBounds (keys.getX() + 92, keys.getY() + 33, 80, 24);
    placeKnobRow (keys, 196, keys.getX() + 182, { &attackKnob, &releaseKnob });

    const auto color = canvas::colorZone;
    placeSwitch (colorKey, color);
    placeKnobRow (color, 106, color.getX() + 92, { &toneKnob, &resonanceKnob, &driveKnob, &bitsKnob });

    const auto echo = canvas::echoZone;
    placeSwitch (echoKey, echo);
    echoTypeBox.setBounds (echo.getX() + 92, echo.getY() + 33, 70, 24);
    echoTimeBox.setBounds (echoTypeBox.getX() + 74, echoTypeBox.getY(), 56, 24);
    const int cell = (echo.getRight() - echoTypeBox.getX() - 150) / 3;
    int x = echoTypeBox.getX() + 136;
    for (auto* knob : { &feedbackKnob, &wowKnob, &echoMixKnob })
    {
        knob->setBounds (x + (cell - 30) / 2, echoTypeBox.getY() - 3, 30, 30);
        x += cell;
    }
}

void OrvoVelunorEditor::layoutSpace (juce::Rectangle<int> zone)
{
    // The standalone application's TEMPO sits below the room's controls.
    const int x = zone.getX(), y = zone.getY();
    spaceKey.setBounds (x + 14, y + 36, 70, 24);
    spaceTypeBox.setBounds (x + 92, y + 36, 84, 24);
    spaceSizeKnob.setBounds (x + 16, y + 74, 40, 40);
    decayKnob.setBounds (x + 75, y + 74, 40, 40);
    spaceMixKnob.setBounds (x + 134, y + 74, 40, 40);
    tempoKnob.setBounds (x + 20, y + 186, 36, 36);
}

void OrvoVelunorEditor::layoutMixer (juce::Rectangle<int> zone)
{
    const int x = zone.getX(), y = zone.getY();
    mixKnob.setBounds (x + 18, y + 46, 62, 62);
    dryKey.setBounds (x + 22, y + 140, 54, 24);
    mixLockKey.setBounds (x + 22, y + 170, 54, 24);
    for (int slot = 0; slot < 5; ++slot)
        levelFaders[(size_t) slot].setBounds (x + 102 + 38 * slot, y + 36, 28, 118);
    weaveKnob.setBounds (x + 104, y + 178, 40, 40);
    lowCutKnob.setBounds (x + 172, y + 182, 34, 34);
    widthKnob.setBounds (x + 228, y + 182, 34, 34);
    volumeFader.setBounds (x + 332, y + 36, 36, 168);
}

void OrvoVelunorEditor::layoutVaiven (juce::Rectangle<int> zone)
{
    // A line of shores, or the square when PAD is on.
    const int x = zone.getX(), y = zone.getY();
    padShown = ui::isOnNow (processor, pid::vaivenPad);
    vaivenKey.setBounds (x + 14, y + 36, 84, 24);
    routeBox.setBounds (x + 106, y + 36, 96, 24);
    vaivenPadKey.setBounds (x + 210, y + 36, 48, 24);
    keepKey.setBounds (zone.getRight() - 66, y + 36, 52, 24);

    routeBox.setVisible (! padShown);
    ferryKnob.setVisible (! padShown);
    padXSlider.setVisible (padShown);
    padYSlider.setVisible (padShown);

    if (padShown)
    {
        vaivenStrip.setBounds (x + 14, y + 68, 312, 132);
        padXSlider.setBounds (x + 14, y + 202, 132, 18);
        padYSlider.setBounds (x + 148, y + 68, 18, 132);
        crossingBox.setBounds (x + 174, y + 156, 70, 22);
        tideKey.setBounds (x + 250, y + 156, 76, 22);
        tideRateBox.setBounds (x + 174, y + 182, 74, 22);
        tideShapeBox.setBounds (x + 252, y + 182, 74, 22);

        for (auto* control : std::initializer_list<juce::Component*> { &padXSlider, &padYSlider, &crossingBox, &tideKey,
                                                                       &tideRateBox, &tideShapeBox })
            placeJustAbove (*control, vaivenStrip);
    }
    else
    {
        vaivenStrip.setBounds (x + 14, y + 70, 312, 52);
        ferryKnob.setBounds (x + 18, y + 134, 40, 40);
        crossingBox.setBounds (x + 74, y + 142, 86, 24);
        tideKey.setBounds (x + 172, y + 142, 56, 24);
        tideRateBox.setBounds (x + 234, y + 142, 92, 24);
        tideShapeBox.setBounds (x + 234, y + 172, 92, 24);
    }
}

void OrvoVelunorEditor::layoutLfos (juce::Rectangle<int> zone)
{
    // Three columns of the same five controls and a scope.
    for (int lfo = 0; lfo < 3; ++lfo)
    {
        const auto k = (size_t) lfo;
        const int x0 = zone.getX() + canvas::lfoColumnOffset (lfo), y = zone.getY();
        lfoKeys[k].setBounds (x0, y + 34, 58, 24);
        waveBoxes[k].setBounds (x0 + 64, y + 34, 92, 24);
        rateBoxes[k].setBounds (x0 + 162, y + 34, 76, 24);
        targetBoxes[k].setBounds (x0, y + 66, 156, 24);
        lfoScopes[k].setBounds (x0 + 162, y + 66, 76, 24);
        depthKnobs[k].setBounds (x0 + 248, y + 36, 42, 42);
    }
}
