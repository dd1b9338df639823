// Where every control sits on the design canvas. The top bar follows the title's width;
// each module zone's controls are rows of one table, in canvas units from the zone's top
// left, placed by one function.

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

    /** One control at its place in a zone, measured from the zone's top left; or a row of
        them, the first there and each next one `step` further right (at the same place
        with a step of 0: controls shown by turns). */
    struct Place
    {
        Place (juce::Component& control, juce::Rectangle<int> at) : controls { &control }, first (at) {}
        Place (std::vector<juce::Component*> row, juce::Rectangle<int> at, int stepRight)
            : controls (std::move (row)), first (at), step (stepRight)
        {
        }

        std::vector<juce::Component*> controls;
        juce::Rectangle<int> first;
        int step = 0;
    };

    /** A zone of the canvas and the places of its controls. */
    struct ZonePlaces
    {
        juce::Rectangle<int> zone;
        std::vector<Place> places;
    };

    /** Every control of an array, for a row. */
    template <typename Control, size_t size>
    std::vector<juce::Component*> eachOf (std::array<Control, size>& controls)
    {
        std::vector<juce::Component*> row;
        for (auto& control : controls)
            row.push_back (&control);
        return row;
    }

    void placeControls (const ZonePlaces& zone)
    {
        for (const auto& place : zone.places)
        {
            auto at = place.first + zone.zone.getPosition();
            for (auto* control : place.controls)
            {
                control->setBounds (at);
                at.translate (place.step, 0);
            }
        }
    }
}

void OrvoVelunorEditor::layoutContent()
{
    layoutTopBar();
    layoutZones();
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

void OrvoVelunorEditor::layoutZones()
{
    // VAIVÉN shows a line of shores, or the square when PAD is on.
    padShown = ui::isOnNow (processor, pid::vaivenPad);
    const std::vector<Place> vaivenLine {
        { vaivenStrip, { 14, 70, 312, 52 } },
        { ferryKnob, { 18, 134, 40, 40 } },
        { crossingBox, { 74, 142, 86, 24 } },
        { tideKey, { 172, 142, 56, 24 } },
        { tideRateBox, { 234, 142, 92, 24 } },
        { tideShapeBox, { 234, 172, 92, 24 } },
    };
    const std::vector<Place> vaivenSquare {
        { vaivenStrip, { 14, 68, 312, 132 } },
        { padXSlider, { 14, 202, 132, 18 } },
        { padYSlider, { 148, 68, 18, 132 } },
        { crossingBox, { 174, 156, 70, 22 } },
        { tideKey, { 250, 156, 76, 22 } },
        { tideRateBox, { 174, 182, 74, 22 } },
        { tideShapeBox, { 252, 182, 74, 22 } },
    };

    const ZonePlaces zones[] {
        { canvas::threadsZone,
          {
              { { &threadView, &mapView }, { 12, 32, 576, 262 }, 0 },   // shown by turns
              { threadsTab, { 442, 6, 70, 20 } },
              { mapTab, { 516, 6, 70, 20 } },
              { sourceBox, { 14, 310, 92, 24 } },
              { loadKey, { 14, 340, 92, 24 } },
              { { &threadKnob, &positionKnob, &scanKnob, &sprayKnob, &sizeKnob, &densityKnob, &chaosKnob },
                { 114, 308, 42, 42 },
                53 },
              { escarchaKey, { 490, 308, 96, 28 } },
              { gridBox, { 490, 340, 96, 24 } },
          } },
        { canvas::dropsZone,
          {
              { { &pitchKnob, &fineKnob, &scatterKnob }, { 18, 30, 40, 40 }, 60 },
              { stepsBox, { 204, 38, 122, 24 } },
              { { &reverseKnob, &panKnob }, { 18, 96, 40, 40 }, 60 },
              { shapeBox, { 204, 104, 122, 24 } },
          } },
        // KEYS, COLOR and ECHO: a switch at the left, then boxes, then knobs.
        { canvas::keysZone,
          {
              { keysKey, { 14, 33, 70, 24 } },
              { keysModeBox, { 92, 33, 80, 24 } },
              { { &attackKnob, &releaseKnob }, { 201, 27, 34, 34 }, 72 },
          } },
        { canvas::colorZone,
          {
              { colorKey, { 14, 33, 70, 24 } },
              { { &toneKnob, &resonanceKnob, &driveKnob, &bitsKnob }, { 104, 27, 34, 34 }, 58 },
          } },
        { canvas::echoZone,
          {
              { echoKey, { 14, 33, 70, 24 } },
              { echoTypeBox, { 92, 33, 70, 24 } },
              { echoTimeBox, { 166, 33, 56, 24 } },
              { { &feedbackKnob, &wowKnob, &echoMixKnob }, { 229, 30, 30, 30 }, 32 },
          } },
        // The standalone application's TEMPO sits below the room's controls.
        { canvas::spaceZone,
          {
              { spaceKey, { 14, 36, 70, 24 } },
              { spaceTypeBox, { 92, 36, 84, 24 } },
              { { &spaceSizeKnob, &decayKnob, &spaceMixKnob }, { 16, 74, 40, 40 }, 59 },
              { tempoKnob, { 20, 186, 36, 36 } },
          } },
        { canvas::mixerZone,
          {
              { mixKnob, { 18, 46, 62, 62 } },
              { dryKey, { 22, 140, 54, 24 } },
              { mixLockKey, { 22, 170, 54, 24 } },
              { eachOf (levelFaders), { 102, 36, 28, 118 }, 38 },
              { weaveKnob, { 104, 178, 40, 40 } },
              { { &lowCutKnob, &widthKnob }, { 172, 182, 34, 34 }, 56 },
              { volumeFader, { 332, 36, 36, 168 } },
          } },
        { canvas::vaivenZone,
          {
              { vaivenKey, { 14, 36, 84, 24 } },
              { routeBox, { 106, 36, 96, 24 } },
              { vaivenPadKey, { 210, 36, 48, 24 } },
              { keepKey, { 274, 36, 52, 24 } },
          } },
        { canvas::vaivenZone, padShown ? vaivenSquare : vaivenLine },
        // Three columns of the same five controls and a scope, from the first column.
        { canvas::lfoZone.withTrimmedLeft (canvas::lfoColumnOffset (0)),
          {
              { eachOf (lfoKeys), { 0, 34, 58, 24 }, canvas::lfoColumnStep },
              { eachOf (waveBoxes), { 64, 34, 92, 24 }, canvas::lfoColumnStep },
              { eachOf (rateBoxes), { 162, 34, 76, 24 }, canvas::lfoColumnStep },
              { eachOf (targetBoxes), { 0, 66, 156, 24 }, canvas::lfoColumnStep },
              { eachOf (lfoScopes), { 162, 66, 76, 24 }, canvas::lfoColumnStep },
              { eachOf (depthKnobs), { 248, 36, 42, 42 }, canvas::lfoColumnStep },
          } },
    };

    for (const auto& zone : zones)
        placeControls (zone);

    routeBox.setVisible (! padShown);
    ferryKnob.setVisible (! padShown);
    padXSlider.setVisible (padShown);
    padYSlider.setVisible (padShown);

    // The square's controls lie on the strip: each one just above it.
    if (padShown)
        for (const auto& place : vaivenSquare)
            for (auto* control : place.controls)
                if (control != &vaivenStrip)
                    placeJustAbove (*control, vaivenStrip);
}
