#include "editor/CanvasGeometry.h"
#include "editor/OrvoVelunorEditor.h"

#include "editor/Settings.h"
#include "look/Roles.h"
#include "processor/MidiMap.h"
#include "views/HeardValues.h"

using namespace orvo::velunor;

namespace
{
    /** The VAIVÉN group and TEMPO: the timer never marks their controls as heard. */
    bool outOfTheRegisters (int index) { return index >= pid::vaivenOn && index <= pid::tempo; }

    /** The looks of the editors open now, oldest first (message thread only). A host may
        open several at once; the newest one's look is the default that popup menus,
        alert windows and tooltips take. */
    std::vector<juce::LookAndFeel*>& openEditorLooks()
    {
        static std::vector<juce::LookAndFeel*> looks;
        return looks;
    }

    /** The editors open now (message thread only): a status line goes to every window
        open on its processor, and the last of them to close silences it. */
    std::vector<OrvoVelunorEditor*>& openEditors()
    {
        static std::vector<OrvoVelunorEditor*> editors;
        return editors;
    }
}

//==============================================================================
// Defined beside the editor, so that the processor's own sources never include the user
// interface.
juce::AudioProcessorEditor* OrvoVelunorProcessor::createEditor()
{
    return new OrvoVelunorEditor (*this);
}

//==============================================================================
OrvoVelunorEditor::Content::Content (OrvoVelunorEditor& owner) : editor (owner) {}

OrvoVelunorEditor::Content::~Content() = default;

void OrvoVelunorEditor::Content::paint (juce::Graphics& g) { editor.paintContent (g); }

void OrvoVelunorEditor::Content::resized() { editor.layoutContent(); }

//==============================================================================
OrvoVelunorEditor::OrvoVelunorEditor (OrvoVelunorProcessor& p)
    : AudioProcessorEditor (p), processor (p)
{
    // Popup menus, alert windows and tooltips take the default look, not the editor's.
    setLookAndFeel (&lookAndFeel);
    openEditorLooks().push_back (&lookAndFeel);
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);

    addAndMakeVisible (content);
    openTooltipWindow (true);
    content.addAndMakeVisible (titleSpot);
    titleSpot.setTooltip (helpText (HelpKey::thanks));
    titleSpot.onClick = [this] { thanksPage.showOver (content); };

    buildTopBar();

    settings = openSettings();
    currentSkin = storedSkin (settings.get());
    lookAndFeel.applyPalette();

    const auto toMessageLine = [this] (const juce::String& text) { showMessage (text); };

    content.addAndMakeVisible (threadView);
    threadView.onMessage = toMessageLine;
    threadView.onThreadMenu = [this] (int thread) { showThreadMenu (thread); };

    content.addChildComponent (mapView);
    mapView.onMessage = toMessageLine;

    // The MAP's folder chooser is the editor's, as every other: placed over the editor,
    // and the window whole again when it closes.
    mapView.askForFolder = [this] (const juce::File& start, std::function<void (const juce::File&)> done)
    {
        const ChooserRequest request { "A folder of sounds for the MAP", start, {},
                                       juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories };
        openChooser (request, [done = std::move (done)] (const juce::Array<juce::File>& chosen)
        {
            done (chosen.isEmpty() ? juce::File() : chosen.getFirst());
        });
    };

    for (auto* tab : { &threadsTab, &mapTab })
    {
        tab->getProperties().set (role::style, role::pill);
        content.addAndMakeVisible (*tab);
    }
    threadsTab.setTooltip (helpText (HelpKey::threadsTab));
    mapTab.setTooltip (helpText (HelpKey::mapTab));
    threadsTab.onClick = [this] { showMap (false); };
    mapTab.onClick = [this] { showMap (true); };
    threadsTab.setToggleState (true, juce::dontSendNotification);

    chooseFiles = [this] (const ChooserRequest& request, std::function<void (const juce::Array<juce::File>&)> done)
    {
        launchFileChooser (request, std::move (done));
    };

    bindModules();

    setResizable (true, true);
    // The canvas at the smallest and the largest scale; at 0.7 its height is cut to 604,
    // where editorSizeAt rounds it to 605.
    setResizeLimits (700, 604, 1750, 1512);
    getConstrainer()->setFixedAspectRatio ((double) canvas::width / canvas::height);
    addMouseListener (this, true);
    setWantsKeyboardFocus (true);
    setSize (canvas::width, canvas::height);

    const auto size = editorSizeAt (storedScale (settings.get()));
    setSize (size.x, size.y);

    // Everything is painted from what a tick took: the first paint, which may come
    // before the timer's first tick, shows the processor as it is now too.
    timerCallback();
    startTimer (33);
}

OrvoVelunorEditor::~OrvoVelunorEditor()
{
    stopTimer();
    closeTooltipWindow();

    auto& editors = openEditors();
    std::erase (editors, this);
    if (std::none_of (editors.begin(), editors.end(), [this] (auto* e) { return &e->processor == &processor; }))
        processor.onStatus = nullptr;

    // Another editor may have made its own look the default since: leave that one be.
    // When this one's was the default, an editor still open keeps its menus in the
    // product's look: the newest of them takes over.
    auto& looks = openEditorLooks();
    std::erase (looks, &lookAndFeel);
    if (&juce::LookAndFeel::getDefaultLookAndFeel() == &lookAndFeel)
        juce::LookAndFeel::setDefaultLookAndFeel (looks.empty() ? nullptr : looks.back());
    setLookAndFeel (nullptr);
}

//==============================================================================
void OrvoVelunorEditor::buildTopBar()
{
    for (auto* key : { &previousPresetKey, &nextPresetKey })
    {
        key->getProperties().set (role::style, role::icon);
        content.addAndMakeVisible (*key);
    }
    previousPresetKey.onClick = [this] { stepPreset (-1); };
    nextPresetKey.onClick = [this] { stepPreset (1); };
    previousPresetKey.setTooltip (helpText (HelpKey::previousPreset));
    nextPresetKey.setTooltip (helpText (HelpKey::nextPreset));

    presetKey.getProperties().set (role::style, role::preset);
    presetKey.setTooltip (helpText (HelpKey::preset));
    presetKey.onClick = [this] { showPresetMenu(); };
    content.addAndMakeVisible (presetKey);

    saveKey.setTooltip (helpText (HelpKey::save));
    saveKey.onClick = [this] { savePreset(); };
    content.addAndMakeVisible (saveKey);

    midiKey.setTooltip (helpText (HelpKey::midi));
    midiKey.onClick = [this] { showMidiLinks(); };
    content.addAndMakeVisible (midiKey);

    randomKey.getProperties().set (role::midiTarget, MidiMap::actionBase + 0);
    nextPresetKey.getProperties().set (role::midiTarget, MidiMap::actionBase + 1);
    previousPresetKey.getProperties().set (role::midiTarget, MidiMap::actionBase + 2);

    openEditors().push_back (this);
    processor.onStatus = [&owner = processor] (const juce::String& text)
    {
        for (auto* editor : openEditors())
            if (&editor->processor == &owner)
                editor->showMessage (text);
    };

    for (auto* key : { &randomKey, &undoKey, &redoKey, &historyKey, &resetKey })
        content.addAndMakeVisible (*key);
    content.addAndMakeVisible (padKey);

    resetKey.onClick = [this] { toggleResetPanel(); };
    randomKey.onClick = [this] { toggleRandomDock(); };
    undoKey.onClick = [this]
    {
        processor.undoManager.undo();
        followControls();
        vaivenStrip.repaint();
    };
    redoKey.onClick = [this]
    {
        processor.undoManager.redo();
        followControls();
        vaivenStrip.repaint();
    };
    historyKey.onClick = [this] { toggleHistory(); };
    padKey.onClick = [this] { toggleOrvoPad(); };
    skinKey.onClick = [this] { showViewMenu(); };
    skinKey.setTooltip (helpText (HelpKey::skin));
    content.addAndMakeVisible (skinKey);
}

void OrvoVelunorEditor::bindModules()
{
    const auto knob = [this] (juce::Slider& slider, int index, const juce::String& label, const char* side)
    {
        bindKnob (slider, index, label, parameterHelp (index), side);
    };
    const auto key = [this] (juce::Button& button, int index, const char* style)
    {
        bindKey (button, index, parameterHelp (index), style);
    };
    const auto combo = [this] (juce::ComboBox& box, int index) { bindCombo (box, index, parameterHelp (index)); };
    const auto pill = [this] (juce::TextButton& button, HelpKey help)
    {
        button.getProperties().set (role::style, role::pill);
        button.setTooltip (helpText (help));
        content.addAndMakeVisible (button);
    };

    // 01 EL HILO
    combo (sourceBox, pid::source);
    pill (loadKey, HelpKey::load);
    loadKey.onClick = [this] { showLoadMenu(); };
    knob (positionKnob, pid::position, "POSITION", role::text);
    knob (scanKnob, pid::scan, "SCAN", role::text);
    knob (sprayKnob, pid::spray, "SPRAY", role::text);
    knob (sizeKnob, pid::size, "SIZE", role::text);
    knob (densityKnob, pid::density, "DENSITY", role::text);
    knob (threadKnob, pid::thread, "THREAD", role::text);
    knob (chaosKnob, pid::chaos, "CHAOS", role::text);
    combo (gridBox, pid::grid);
    key (escarchaKey, pid::freeze, role::roll);

    // 02 LAS GOTAS
    knob (pitchKnob, pid::pitch, "PITCH", role::text);
    knob (fineKnob, pid::fine, "FINE", role::text);
    knob (scatterKnob, pid::scatter, "SCATTER", role::text);
    combo (stepsBox, pid::steps);
    knob (reverseKnob, pid::reverse, "REVERSE", role::text);
    knob (panKnob, pid::pan, "PAN", role::text);
    combo (shapeBox, pid::shape);

    // 03 KEYS, 04 COLOR, 05 ECHO, 06 SPACE
    key (keysKey, pid::keysOn, role::roll);
    combo (keysModeBox, pid::keysMode);
    knob (attackKnob, pid::keysAttack, "ATTACK", role::roll);
    knob (releaseKnob, pid::keysRelease, "RELEASE", role::roll);
    key (colorKey, pid::colorOn, role::roll);
    knob (toneKnob, pid::tone, "TONE", role::roll);
    knob (resonanceKnob, pid::resonance, "RES", role::roll);
    knob (driveKnob, pid::drive, "DRIVE", role::roll);
    knob (bitsKnob, pid::bits, "BITS", role::roll);
    key (echoKey, pid::echoOn, role::roll);
    combo (echoTypeBox, pid::echoType);
    combo (echoTimeBox, pid::echoTime);
    knob (feedbackKnob, pid::echoFeedback, "FDBK", role::roll);
    knob (wowKnob, pid::echoWow, "WOW", role::roll);
    knob (echoMixKnob, pid::echoMix, "MIX", role::roll);
    key (spaceKey, pid::spaceOn, role::roll);
    combo (spaceTypeBox, pid::spaceType);
    knob (spaceSizeKnob, pid::spaceSize, "SIZE", role::roll);
    knob (decayKnob, pid::spaceDecay, "DECAY", role::roll);
    knob (spaceMixKnob, pid::spaceMix, "MIX", role::roll);

    // 07 THE MIXER (TEMPO sits in the SPACE zone but belongs to no module)
    knob (tempoKnob, pid::tempo, "TEMPO", role::text);
    // Only the standalone application keeps its own clock; a host gives the tempo.
    tempoKnob.setEnabled (processor.wrapperType == juce::AudioProcessor::wrapperType_Standalone);
    knob (mixKnob, pid::mix, "MIX", role::text);
    key (dryKey, pid::dryOn, role::pill);
    key (mixLockKey, pid::mixLock, role::pill);
    knob (lowCutKnob, pid::lowCut, "LOW CUT", role::text);
    knob (widthKnob, pid::width, "WIDTH", role::text);
    bindFader (volumeFader, pid::output, "VOLUME", parameterHelp (pid::output));
    for (int slot = 0; slot < 5; ++slot)
    {
        bindFader (levelFaders[(size_t) slot], pid::threadLevel (slot), juce::String (slot + 1),
                   parameterHelp (pid::threadLevel (slot)));
        levelFaders[(size_t) slot].tooltipText = [this, slot] { return levelFaderTip (slot); };
    }
    knob (weaveKnob, pid::weave, "WEAVE", role::text);

    // 08 VAIVÉN
    key (vaivenKey, pid::vaivenOn, role::roll);
    combo (routeBox, pid::vaivenRoute);
    combo (crossingBox, pid::vaivenCrossing);
    key (tideKey, pid::vaivenTide, role::roll);
    combo (tideRateBox, pid::vaivenTideRate);
    combo (tideShapeBox, pid::vaivenTideShape);
    key (vaivenPadKey, pid::vaivenPad, role::pill);
    knob (padXSlider, pid::vaivenPadX, {}, role::text);
    padXSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    knob (padYSlider, pid::vaivenPadY, {}, role::text);
    padYSlider.setSliderStyle (juce::Slider::LinearVertical);
    knob (ferryKnob, pid::vaivenPos, "FERRY", role::roll);
    pill (keepKey, HelpKey::keep);
    keepKey.onClick = [this] { keepVaiven(); };
    vaivenStrip.onMessage = [this] (const juce::String& text) { showMessage (text); };
    content.addAndMakeVisible (vaivenStrip);
    // Its drags open and name their own undo steps, which a press's step would replace.
    vaivenStrip.getProperties().set (role::namesOwnSteps, true);

    // 09 LFO: the five controls of one LFO and its scope before the next LFO's.
    for (int lfo = 0; lfo < 3; ++lfo)
    {
        const auto k = (size_t) lfo;
        key (lfoKeys[k], pid::lfoOn (lfo), role::roll);
        combo (waveBoxes[k], pid::lfoWave (lfo));
        combo (rateBoxes[k], pid::lfoRate (lfo));
        combo (targetBoxes[k], pid::lfoTarget (lfo));
        knob (depthKnobs[k], pid::lfoDepth (lfo), "DEPTH", role::roll);
        content.addAndMakeVisible (lfoScopes[k]);
    }

    for (auto* bipolar : { &scanKnob, &pitchKnob, &fineKnob, &depthKnobs[0], &depthKnobs[1], &depthKnobs[2] })
        bipolar->getProperties().set (role::bipolar, true);
}

//==============================================================================
void OrvoVelunorEditor::bindKnob (juce::Slider& slider, int index, const juce::String& label,
                                  const juce::String& tooltip, juce::String side)
{
    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.getProperties().set (role::side, side);
    bindSlider (slider, index, tooltip);

    // The editor turns knobs by the wheel itself, so that notches in a row make one undo
    // step (the knob's own wheel would open a step per notch).
    slider.setScrollWheelEnabled (false);

    if (! outOfTheRegisters (index))
        heardKnobs.push_back ({ &slider, index });
    if (label.isNotEmpty())
        knobCaptions.push_back ({ &slider, label });
}

void OrvoVelunorEditor::bindFader (juce::Slider& slider, int index, juce::String label, const juce::String& tooltip)
{
    slider.setSliderStyle (juce::Slider::LinearVertical);
    bindSlider (slider, index, tooltip);
    heardKnobs.push_back ({ &slider, index });
    knobCaptions.push_back ({ &slider, std::move (label) });
}

void OrvoVelunorEditor::bindSlider (juce::Slider& slider, int index, const juce::String& tooltip)
{
    const auto& spec = paramSpecs()[(size_t) index];

    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    // The value bubble is drawn on the canvas: a window of its own would be a black square
    // where no compositor runs, and would lie over the tooltips.
    slider.setPopupDisplayEnabled (true, true, &content, 2000);
    slider.setTooltip (tooltip);
    slider.getProperties().set (role::midiTarget, index);

    // From here on the slider's range is the parameter's, in plain units.
    sliderLinks.push_back (std::make_unique<ui::SliderLink> (*processor.params[index], slider, processor.apvts.undoManager));
    slider.setDoubleClickReturnValue (true, spec.defaultValue, juce::ModifierKeys::altModifier);
    content.addAndMakeVisible (slider);
}

void OrvoVelunorEditor::bindKey (juce::Button& button, int index, const juce::String& tooltip, juce::String style)
{
    const auto& spec = paramSpecs()[(size_t) index];

    button.setClickingTogglesState (true);
    button.getProperties().set (role::style, style);
    button.setTooltip (tooltip);
    if (button.getButtonText().isEmpty())
        button.setButtonText (spec.name);
    if (! button.getProperties().contains (role::midiTarget))
        button.getProperties().set (role::midiTarget, index);

    buttonLinks.push_back (std::make_unique<ui::ButtonLink> (*processor.params[index], button, processor.apvts.undoManager));
    content.addAndMakeVisible (button);

    if (! outOfTheRegisters (index))
        heardKeys.push_back ({ &button, index });
}

void OrvoVelunorEditor::bindCombo (juce::ComboBox& combo, int index, const juce::String& tooltip)
{
    const auto& spec = paramSpecs()[(size_t) index];

    combo.addItemList (spec.choices, 1);
    combo.setTooltip (tooltip);
    combo.getProperties().set (role::midiTarget, index);

    comboLinks.push_back (std::make_unique<ui::ComboLink> (*processor.params[index], combo, processor.apvts.undoManager));
    content.addAndMakeVisible (combo);

    if (! outOfTheRegisters (index))
        heardBoxes.push_back ({ &combo, index });
}

//==============================================================================
void OrvoVelunorEditor::paint (juce::Graphics& g)
{
    // The band outside the scaled canvas, when the window's shape differs from it.
    g.fillAll (skinColour (PaletteRole::windowBackground));
}

void OrvoVelunorEditor::resized()
{
    // A host may force a size past the limits (1 x 1, or huge): the canvas keeps to the
    // scales of the limits, so that nothing that takes its scale (menus, windows) is
    // drawn at next to nothing, and the window shows what fits of it.
    content.setBounds (0, 0, canvas::width, canvas::height);
    content.setTransform (juce::AffineTransform::scale (juce::jlimit (minScale, maxScale, (float) getWidth() / (float) canvas::width)));
}

void OrvoVelunorEditor::showMessage (const juce::String& text)
{
    message = text;
    messageTime = juce::Time::getMillisecondCounter();

    if (const auto line = canvas::messageStrip.getIntersection (content.getLocalBounds()); ! line.isEmpty())
        content.repaint (line);
}

bool OrvoVelunorEditor::isRecording() const
{
    const int state = processor.engine.recordState.load();
    return state == GrainEngine::recordArmed || state == GrainEngine::recordRunning;
}

bool OrvoVelunorEditor::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();

    if (key.getKeyCode() == juce::KeyPress::escapeKey && ! mods.isShiftDown() && ! mods.isCtrlDown() && ! mods.isAltDown())
    {
        // The first of these that applies: ESC backs out of one thing at a time.
        if (processor.midiMap->learnTarget.load() >= 0)
        {
            processor.midiMap->learnTarget = -1;
            showMessage ("MIDI LEARN CANCELLED");
        }
        else if (const auto panel = firstOpenPanel())
        {
            closePanel (*panel);
        }
        else if (thanksPage.isVisible())
        {
            thanksPage.close();
        }
        else if (isRecording())
        {
            processor.engine.recordCommand.store (GrainEngine::commandStop);
            showMessage ("RECORD  |  STOPPED");
        }
        else if (mapView.isVisible())
        {
            showMap (false);
        }
        else if (ui::isOnNow (processor, pid::freeze))
        {
            processor.toggleEscarcha();
            showMessage ("ESCARCHA  |  THAWED  |  THE THREAD MOVES AGAIN");
        }
        return true;
    }

    const auto ctrl = juce::ModifierKeys::ctrlModifier, shift = juce::ModifierKeys::shiftModifier;

    if (key == juce::KeyPress ('z', ctrl, 0))
    {
        processor.undoManager.undo();
        followControls();
        vaivenStrip.repaint();
        return true;
    }

    if (key == juce::KeyPress ('z', ctrl | shift, 0) || key == juce::KeyPress ('y', ctrl, 0))
    {
        processor.undoManager.redo();
        followControls();
        vaivenStrip.repaint();
        return true;
    }

    return false;
}
