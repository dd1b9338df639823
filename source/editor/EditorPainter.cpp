// Painting of the design canvas beneath the controls: the ground, the title, the message
// and hint lines, the module headers, captions, the mixer's counters and thread names,
// the VAIVÉN caption and the frost around ESCARCHA. It reads only what the timer's last
// tick took from the processor, so that every paint of a tick shows the same, and
// changes nothing.

#include "common/NamesInLines.h"
#include "editor/CanvasGeometry.h"
#include "editor/ModuleZones.h"
#include "editor/OrvoVelunorEditor.h"
#include "look/FittedText.h"
#include "look/Fonts.h"

using namespace orvo::velunor;

namespace
{
    /** Whether painting in `area` would change a pixel. In a scaled window the framework
        answers clipRegionIntersects from the bounds of all the areas to repaint together,
        which reach most captions whenever two far corners repaint; cutting the clip to the
        area asks the areas themselves. */
    bool clipReaches (juce::Graphics& g, juce::Rectangle<int> area)
    {
        if (! g.clipRegionIntersects (area))
            return false;

        const juce::Graphics::ScopedSaveState state (g);
        return g.reduceClipRegion (area);
    }

    /** Whether painting a line of text laid out in `area` could change a pixel: its letters
        may reach a little past the area, never two pixels. */
    bool clipReachesText (juce::Graphics& g, juce::Rectangle<int> area)
    {
        return clipReaches (g, area.expanded (2));
    }

    /** A box's caption, centred just below it. */
    void drawBoxCaption (juce::Graphics& g, const juce::Component& box, const juce::String& text)
    {
        const auto b = box.getBounds();
        const juce::Rectangle<int> area (b.getX(), b.getBottom() + 2, b.getWidth(), 11);
        if (clipReachesText (g, area))
            g.drawText (text, area, juce::Justification::centred, true);
    }
}

juce::Rectangle<int> OrvoVelunorEditor::counterArea() const
{
    const auto mixer = canvas::mixerZone;
    return { mixer.getX() + 14, mixer.getBottom() - 20, 200, 14 };
}

void OrvoVelunorEditor::paintContent (juce::Graphics& g)
{
    const auto on = [this] (int index) { return isOn (tickValues.setting (index)); };

    // The captions' colours: the dim text and the quiet one, and in a small window the
    // more contrast that small letters need (the same as ever from full size up). The
    // quiet ones (EMPTY, a control that cannot be turned, VAIVEN's caption beside an empty
    // thread) and the names squeezed under the faders, whose strokes are thinner still,
    // take the views' small lines' colours: theirs up to 175 %.
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto dim = skinColour (PaletteRole::dimText), raised = skinColour (PaletteRole::raisedBackground);
    const auto readableDim = readableColour (dim, raised, captionContrast (scale, 5.0f, 7.0f));
    const auto quiet = quietLineColour (scale);
    const auto squeezedName = dimLineColour (scale);

    // The gradient and the dust.
    background.draw (g, content.getWidth(), content.getHeight());

    // What follows is skipped where the area to paint does not reach it: a repaint of a
    // few pixels (a counter, a name) lays out no text but its own.

    // The title; VELUNOR frosts over with ESCARCHA.
    if (clipReachesText (g, { 0, canvas::titleRow.getY(), content.getWidth(), canvas::titleRow.getHeight() }))
    {
        const auto titleFont = uiFont (24.0f);
        g.setFont (titleFont);
        g.setColour (skinColour (PaletteRole::dimText).brighter (0.2f));
        const auto row = canvas::titleRow;
        g.drawText ("ORVO", juce::Rectangle<int> (row.getX() + 4, row.getY(), 120, row.getHeight()), juce::Justification::centredLeft, true);
        const int orvoWidth = (int) juce::GlyphArrangement::getStringWidth (titleFont, "ORVO");
        g.setColour (skinColour (PaletteRole::text).interpolatedWith (skinColour (PaletteRole::dimText), 0.6f * display.freezeFade));
        g.drawText ("VELUNOR", juce::Rectangle<int> (orvoWidth + (int) (0.45f * titleFont.getHeight()) + row.getX() + 4, row.getY(), 260, row.getHeight()),
                    juce::Justification::centredLeft, true);
    }

    // The transient message, squeezed rather than cut.
    g.setFont (sansFont (14.0f));
    if (message.isNotEmpty() && clipReachesText (g, canvas::messageLine))
    {
        g.setColour (skinColour (PaletteRole::text).withAlpha ((juce::uint8) 0xd9));
        drawSqueezedText (g, message, canvas::messageLine, juce::Justification::centred);
    }

    // The box behind the preset name and its two arrows.
    const auto preset = presetKey.getBounds();
    const juce::Rectangle<int> presetBox (preset.getX() - 26, preset.getY(), std::max (0, preset.getWidth() + 52),
                                          std::max (0, preset.getHeight()));
    if (clipReaches (g, presetBox.expanded (1)))
    {
        g.setColour (skinColour (PaletteRole::panelFill));
        g.fillRoundedRectangle (presetBox.toFloat(), 3.0f);
        g.setColour (skinColour (PaletteRole::outline));
        g.drawRoundedRectangle (presetBox.toFloat(), 3.0f, 1.0f);
    }

    // Module headers: a module's header is lit while it is on; the threads, the drops and
    // the mixer always play.
    const bool active[numZones] = {
        true, true, on (pid::keysOn), on (pid::colorOn), on (pid::echoOn), on (pid::spaceOn), true, on (pid::vaivenOn),
        on (pid::lfoOn (0)) || on (pid::lfoOn (1)) || on (pid::lfoOn (2)),
    };
    for (int zone = 0; zone < numZones; ++zone)
    {
        // The header's title may reach past a narrow zone.
        const auto strip = canvas::zones[(size_t) zone];
        const auto header = strip.getUnion ({ strip.getX(), strip.getY(), 340, 25 });
        if (! g.clipRegionIntersects (header))
            continue;

        // Drawn within its own place: every area to repaint elsewhere in the window would
        // otherwise be cut out of the header's large shape, row by row.
        const juce::Graphics::ScopedSaveState state (g);
        if (! g.reduceClipRegion (header.expanded (3)))
            continue;
        drawHeader (g, strip.toFloat(), zoneHeader (zone), active[zone]);
    }

    // The lines between the three LFOs, each 10 before the next column of controls.
    const auto lfos = canvas::lfoZone;
    const int top = lfos.getY() + 34, bottom = lfos.getBottom() - 12;
    if (bottom > top)
    {
        g.setColour (skinColour (PaletteRole::line));
        for (const int lfo : { 1, 2 })
            g.fillRect (lfos.getX() + canvas::lfoColumnOffset (lfo) - 10, top, 1, bottom - top);
    }

    // The status hint, in the threads' header band.
    const auto band = canvas::hintBand;
    g.setFont (sansFont (14.0f));
    const juce::Rectangle<int> hintArea (band.getX() + 120, band.getY() + 9, band.getWidth() - 284, 14);
    if (hint.isNotEmpty() && clipReachesText (g, hintArea))
    {
        g.setColour (skinColour (PaletteRole::deepGold));
        drawSqueezedText (g, hint, hintArea, juce::Justification::centredRight);
    }

    // Captions under the knobs and faders; a control that cannot be turned here has a
    // quiet one.
    for (auto& caption : knobCaptions)
    {
        if (! caption.slider->isVisible())
            continue;

        const auto b = caption.slider->getBounds();
        const juce::Rectangle<int> box (b.getX() - 18, b.getBottom(), b.getWidth() + 36, 15);
        if (! clipReaches (g, captionInk (caption, box, g.getCurrentFont())))
            continue;

        g.setColour (caption.slider->isEnabled() ? readableDim : quiet);
        g.drawText (caption.text, box, juce::Justification::centred, true);
    }

    // From here on the small font (never too small to read in a small window), in the
    // readable dim.
    g.setColour (readableDim);
    g.setFont (captionFont (scale));
    if (processor.wrapperType == juce::AudioProcessor::wrapperType_Standalone)
    {
        const auto tempo = tempoKnob.getBounds();
        const juce::Rectangle<int> clockArea (tempo.getRight() + 8, tempo.getY() + 12, 120, 12);
        if (clipReachesText (g, clockArea))
            g.drawText ("THE APP'S OWN CLOCK", clockArea, juce::Justification::centredLeft, true);
    }

    drawBoxCaption (g, gridBox, "GRID");
    drawBoxCaption (g, stepsBox, "STEPS");
    drawBoxCaption (g, shapeBox, "SHAPE");

    // The mixer's counter: drops, and keys or the free dew. The timer repaints it when it changes.
    if (clipReachesText (g, counterArea()))
    {
        auto counter = juce::String (display.activeGrains) + " DROPS";
        counter += shownBand.keysOn ? "   " + juce::String (display.soundingVoices) + " KEYS"
                                    : juce::String ("   THE DEW FORMS ON ITS OWN");
        g.setColour (display.activeGrains >= 1 ? skinColour (PaletteRole::coolAccent)
                                               : readableColour (dim, raised, captionContrast (scale, 1.0f, 5.5f)));
        drawSqueezedText (g, counter, counterArea(), juce::Justification::centredLeft);
    }

    // The thread names under their level faders: lit while a drop of the thread sounds.
    const auto caption = vaivenCaptionArea();
    for (int slot = 0; slot < GrainEngine::numSlots; ++slot)
    {
        // The last name's colour is the VAIVÉN caption's too.
        const bool last = slot == GrainEngine::numSlots - 1;
        const bool nameReached = clipReachesText (g, threadNameArea (slot));
        if (! nameReached && ! (last && clipReachesText (g, caption)))
            continue;

        const auto& sound = shownBand.sounds[(size_t) slot];

        g.setColour (shownBand.sounding[(size_t) slot] ? skinColour (PaletteRole::coolAccent) : sound != nullptr ? squeezedName : quiet);
        // Squeezed in its letters only: the blanks between its words keep their width.
        if (nameReached)
            drawSqueezedWords (g, sound != nullptr ? orvo::shownName (sound->name).toUpperCase() : juce::String ("EMPTY"), threadNameArea (slot),
                               juce::Justification::centred, squeezedTextScale);
    }

    // VAIVÉN's caption, in the colour of the last thread name.
    if (clipReachesText (g, caption))
        g.drawText (ferryKnob.isVisible() ? juce::String ("FROM A TO THE LAST SHORE")
                                          : juce::String::fromUTF8 ("PAD X  \xc2\xb7  PAD Y   RIGHT-CLICK: MIDI LEARN"),
                    caption, juce::Justification::centredLeft, true);

    // The frost glow around ESCARCHA.
    const float fade = display.freezeFade;
    if (fade > 0.02f)
    {
        const float alpha = 0.25f * fade;
        g.setColour (skinColour (PaletteRole::text).withAlpha ((juce::uint8) (alpha >= 1.0f ? 0xff : juce::roundToInt (alpha * 255.0f))));
        g.drawRoundedRectangle (escarchaKey.getBounds().expanded (3).toFloat(), 5.0f, 2.0f);
    }
}

juce::Rectangle<int> OrvoVelunorEditor::captionInk (Caption& caption, juce::Rectangle<int> box, const juce::Font& font)
{
    const juce::Point<int> size (box.getWidth(), box.getHeight());
    if (caption.inkBoxSize != size)
    {
        // Laid out as drawText lays it out; the letters' outlines, not their line's box, whose
        // top and bottom the knob above and a control below touch; a pixel around them
        // for safety at any scale.
        juce::GlyphArrangement letters;
        letters.addCurtailedLineOfText (font, caption.text, 0.0f, 0.0f, (float) size.x, true);
        letters.justifyGlyphs (0, letters.getNumGlyphs(), 0.0f, 0.0f, (float) size.x, (float) size.y, juce::Justification::centred);
        juce::Path outlines;
        letters.createPath (outlines);
        caption.ink = outlines.getBounds().getSmallestIntegerContainer().expanded (1);
        caption.inkBoxSize = size;
    }
    return caption.ink + box.getPosition();
}

juce::Rectangle<int> OrvoVelunorEditor::threadNameArea (int slot) const
{
    // As wide as the faders' pitch allows with a gap of 4 between two names: two long
    // names, squeezed and cut to their places, never meet.
    const auto fader = levelFaders[(size_t) slot].getBounds();
    return { fader.getX() - 3, fader.getBottom() + 12, fader.getWidth() + 6, 10 };
}

juce::Rectangle<int> OrvoVelunorEditor::vaivenCaptionArea() const
{
    if (ferryKnob.isVisible())
        return { ferryKnob.getRight() + 16, tideShapeBox.getY() + 6, 150, 12 };
    return { padXSlider.getX(), padXSlider.getBottom() + 1, 240, 11 };
}

juce::String OrvoVelunorEditor::levelFaderTip (int slot) const
{
    const auto help = parameterHelp (pid::threadLevel (slot));
    const auto sound = processor.engine.publishedSound (slot);
    if (sound == nullptr)
        return help;

    // A name too long for its place under the fader, even squeezed, is given whole here.
    const auto name = orvo::shownName (sound->name).toUpperCase();
    const auto shown = (float) threadNameArea (slot).getWidth();
    const auto font = captionFont (juce::Component::getApproximateScaleFactorForComponent (&content));
    return leastSqueezedWordsWidth (font, name, squeezedTextScale) > shown ? help + "  |  ON IT: " + orvo::nameInLine (name) : help;
}
