// Where every control sits on the 1000 x 864 design canvas.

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

    /** A RANDOM or RESET dock over the lower left of the canvas, one row of 30 units
        taller for each row of up to seven chips. */
    juce::Rectangle<int> dockBounds (int chips)
    {
        const int perRow = std::min (chips, 7) < 2 ? 1 : std::min (chips, 7);
        const int rows = (chips + perRow - 1) / perRow;
        return { 24, 724 - 30 * rows, 600, 116 + 30 * rows };
    }
}

void OrvoVelunorEditor::layoutContent()
{
    for (int zone = 0; zone < numZones; ++zone)
        zoneBounds[(size_t) zone] = zoneRectangle (zone);

    // Top bar: the preset keys follow the title, whose width depends on the skin's face.
    const auto titleFont = uiFont (24.0f);
    const int t = (int) (juce::GlyphArrangement::getStringWidth (titleFont, "ORVO") + 0.45f * titleFont.getHeight()
                         + juce::GlyphArrangement::getStringWidth (titleFont, "VELUNOR"));
    titleSpot.setBounds (20, 12, t + 8, 32);
    previousPresetKey.setBounds (t + 38, 16, 24, 26);
    presetKey.setBounds (t + 88, 14, 200, 30);
    nextPresetKey.setBounds (t + 290, 16, 24, 26);
    saveKey.setBounds (t + 322, 17, 46, 24);

    int x = 768;
    for (auto* key : std::initializer_list<juce::Component*> { &randomKey, &undoKey, &redoKey, &historyKey, &resetKey,
                                                               &padKey, &midiKey })
    {
        key->setBounds (x, 16, 26, 26);
        x += 26;
    }
    skinKey.setBounds (951, 16, 26, 26);

    // 01 EL HILO
    const auto threads = zoneBounds[0];
    threadView.setBounds (36, 96, 576, 262);
    mapView.setBounds (threadView.getBounds());
    threadsTab.setBounds (threads.getRight() - 158, threads.getY() + 6, 70, 20);
    mapTab.setBounds (threads.getRight() - 84, threads.getY() + 6, 70, 20);
    sourceBox.setBounds (threads.getX() + 14, threadView.getBottom() + 16, 92, 24);
    loadKey.setBounds (threads.getX() + 14, threadView.getBottom() + 46, 92, 24);

    x = 138;
    for (auto* knob : { &threadKnob, &positionKnob, &scanKnob, &sprayKnob, &sizeKnob, &densityKnob, &chaosKnob })
    {
        knob->setBounds (x, 372, 42, 42);
        x += 53;
    }
    escarchaKey.setBounds (threads.getRight() - 110, 372, 96, 28);
    gridBox.setBounds (threads.getRight() - 110, 404, 96, 24);

    // 02 LAS GOTAS
    pitchKnob.setBounds (654, 94, 40, 40);
    fineKnob.setBounds (714, 94, 40, 40);
    scatterKnob.setBounds (774, 94, 40, 40);
    stepsBox.setBounds (840, 102, 122, 24);
    reverseKnob.setBounds (654, 160, 40, 40);
    panKnob.setBounds (714, 160, 40, 40);
    shapeBox.setBounds (840, 168, 122, 24);

    // 03 KEYS, 04 COLOR, 05 ECHO: a switch at the left, then boxes, then knobs.
    const auto placeSwitch = [] (juce::Component& key, juce::Rectangle<int> zone)
    {
        key.setBounds (zone.getX() + 14, zone.getY() + 33, 70, 24);
    };

    const auto keys = zoneBounds[2];
    placeSwitch (keysKey, keys);
    keysModeBox.setBounds (keys.getX() + 92, keys.getY() + 33, 80, 24);
    placeKnobRow (keys, 196, keys.getX() + 182, { &attackKnob, &releaseKnob });

    const auto color = zoneBounds[3];
    placeSwitch (colorKey, color);
    placeKnobRow (color, 106, color.getX() + 92, { &toneKnob, &resonanceKnob, &driveKnob, &bitsKnob });

    const auto echo = zoneBounds[4];
    placeSwitch (echoKey, echo);
    echoTypeBox.setBounds (echo.getX() + 92, echo.getY() + 33, 70, 24);
    echoTimeBox.setBounds (echoTypeBox.getX() + 74, echoTypeBox.getY(), 56, 24);
    const int cell = (echo.getRight() - echoTypeBox.getX() - 150) / 3;
    x = echoTypeBox.getX() + 136;
    for (auto* knob : { &feedbackKnob, &wowKnob, &echoMixKnob })
    {
        knob->setBounds (x + (cell - 30) / 2, echoTypeBox.getY() - 3, 30, 30);
        x += cell;
    }

    // 06 SPACE, with the standalone application's TEMPO below it.
    spaceKey.setBounds (38, 512, 70, 24);
    spaceTypeBox.setBounds (116, 512, 84, 24);
    spaceSizeKnob.setBounds (40, 550, 40, 40);
    decayKnob.setBounds (99, 550, 40, 40);
    spaceMixKnob.setBounds (158, 550, 40, 40);
    tempoKnob.setBounds (44, 662, 36, 36);

    // 07 THE MIXER
    mixKnob.setBounds (240, 522, 62, 62);
    dryKey.setBounds (244, 616, 54, 24);
    mixLockKey.setBounds (244, 646, 54, 24);
    for (int slot = 0; slot < 5; ++slot)
        levelFaders[(size_t) slot].setBounds (324 + 38 * slot, 512, 28, 118);
    weaveKnob.setBounds (326, 654, 40, 40);
    lowCutKnob.setBounds (394, 658, 34, 34);
    widthKnob.setBounds (450, 658, 34, 34);
    volumeFader.setBounds (554, 512, 36, 168);

    // 08 VAIVÉN: a line of shores, or the square when PAD is on.
    padShown = ui::isOnNow (processor, pid::vaivenPad);
    vaivenKey.setBounds (650, 512, 84, 24);
    routeBox.setBounds (742, 512, 96, 24);
    vaivenPadKey.setBounds (846, 512, 48, 24);
    keepKey.setBounds (zoneBounds[7].getRight() - 66, 512, 52, 24);

    routeBox.setVisible (! padShown);
    ferryKnob.setVisible (! padShown);
    padXSlider.setVisible (padShown);
    padYSlider.setVisible (padShown);

    if (padShown)
    {
        vaivenStrip.setBounds (650, 544, 312, 132);
        padXSlider.setBounds (650, 678, 132, 18);
        padYSlider.setBounds (784, 544, 18, 132);
        crossingBox.setBounds (810, 632, 70, 22);
        tideKey.setBounds (886, 632, 76, 22);
        tideRateBox.setBounds (810, 658, 74, 22);
        tideShapeBox.setBounds (888, 658, 74, 22);

        for (auto* control : std::initializer_list<juce::Component*> { &padXSlider, &padYSlider, &crossingBox, &tideKey,
                                                                       &tideRateBox, &tideShapeBox })
            placeJustAbove (*control, vaivenStrip);
    }
    else
    {
        vaivenStrip.setBounds (650, 546, 312, 52);
        ferryKnob.setBounds (654, 610, 40, 40);
        crossingBox.setBounds (710, 618, 86, 24);
        tideKey.setBounds (808, 618, 56, 24);
        tideRateBox.setBounds (870, 618, 92, 24);
        tideShapeBox.setBounds (870, 648, 92, 24);
    }

    // 09 LFO: three columns of the same five controls and a scope.
    for (int lfo = 0; lfo < 3; ++lfo)
    {
        const auto k = (size_t) lfo;
        const int x0 = 38 + 312 * lfo;
        lfoKeys[k].setBounds (x0, 762, 58, 24);
        waveBoxes[k].setBounds (x0 + 64, 762, 92, 24);
        rateBoxes[k].setBounds (x0 + 162, 762, 76, 24);
        targetBoxes[k].setBounds (x0, 794, 156, 24);
        lfoScopes[k].setBounds (x0 + 162, 794, 76, 24);
        depthKnobs[k].setBounds (x0 + 248, 764, 42, 42);
    }

    // The RANDOM and RESET docks, while open.
    for (auto* dock : { randomDock.get(), resetDock.get() })
        if (dock != nullptr)
            dock->setBounds (dockBounds (dock->getNumChips()));

    // The HISTORY panel, over the right-hand modules while it is open.
    if (historyPanel != nullptr)
        historyPanel->setBounds (656, 64, 320, 400);

    // The pad, over the lower modules.
    if (padPanel != nullptr)
        padPanel->setBounds (150, 540, 700, 300);
}
