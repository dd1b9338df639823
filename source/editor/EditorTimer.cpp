// The editor's 33 ms timer: the one path from the processor's state to the screen. Each
// tick copies the engine's display block and thread sounds, reads every parameter as set
// and as heard once (what every paint of the tick shows), moves the thread view on,
// works out the hint line, marks the controls whose heard value differs from their
// setting, feeds the LFO scopes, follows the module switches and the message's life, and
// keeps the undo history in step. Only what changed is repainted: an idle editor, where
// nothing moves but the thread view's specks, repaints the few pixels around them.

#include "editor/CanvasGeometry.h"
#include "editor/OrvoVelunorEditor.h"
#include "editor/StatusLines.h"
#include "look/Roles.h"
#include "views/HeardValues.h"

#include <algorithm>
#include <cmath>
#include <optional>

using namespace orvo::velunor;

namespace
{
    /** The heard value of a knob as its travel position, or nothing when there is no mark
        to show: stale engine values, or a heard value within a hair of the setting. */
    std::optional<double> knobMark (const juce::RangedAudioParameter& p, float heard, bool fresh)
    {
        if (! fresh)
            return std::nullopt;

        const float h = p.convertTo0to1 (heard);
        return std::abs (h - p.getValue()) > 0.004f ? std::optional<double> (h) : std::nullopt;
    }
}

void OrvoVelunorEditor::timerCallback()
{
    followControls();

    if (randomDock != nullptr)
        randomDock->setOriginalButton (processor.holdsPreRoll(), processor.isAtPreRoll());

    // A RANDOM from MIDI opens the dock when needed, then rolls it.
    if (processor.randomRequest.exchange (false))
    {
        if (randomDock == nullptr)
            toggleRandomDock();
        if (randomDock != nullptr)
            randomDock->roll();
    }

    midiKey.setToggleState (processor.midiMap->learnTarget.load() >= 0, juce::dontSendNotification);

    const float fadeBefore = display.freezeFade;
    processor.engine.copyDisplay (display);

    // Whether the heard values still count depends on when it is asked: asked once here,
    // so that everything painted for this tick shows the same, however late it paints.
    tickValues = ui::HeardValues::of (processor);

    followThreads();
    followMixerBand();
    vaivenStrip.refresh();

    // VAIVÉN's zone changes face with PAD, from the host or an undo as much as a click.
    if (isOn (tickValues.setting (pid::vaivenPad)) != padShown)
    {
        layoutContent();
        content.repaint (canvas::vaivenZone);
    }

    if (std::abs (display.freezeFade - fadeBefore) > 0.001f)
    {
        content.repaint (canvas::titleRow.expanded (0, 2));
        content.repaint (escarchaKey.getBounds().expanded (6));
    }

    followHint();
    markHeardValues();

    for (size_t k = 0; k < lfoScopes.size(); ++k)
        lfoScopes[k].push (processor.lfoValues[k].load (std::memory_order_relaxed), isOn (tickValues.setting (pid::lfoOn ((int) k))));

    followModuleLights();

    const auto now = juce::Time::getMillisecondCounter();
    if (messageExpired (message, messageTime, now, processor.midiMap->learnTarget.load() >= 0))
    {
        message.clear();
        content.repaint (canvas::messageStrip);
    }

    followUndoSteps();
    followPointer (now);
}

void OrvoVelunorEditor::followControls()
{
    if (processor.presetName != presetKey.getButtonText())
        presetKey.setButtonText (processor.presetName);

    // The values the parameters took since the last look, on any thread: a parameter's
    // change only raised a flag (see ControlLinks.h).
    for (auto& link : sliderLinks)
        link->catchUp();
    for (auto& link : buttonLinks)
        link->catchUp();
    for (auto& link : comboLinks)
        link->catchUp();
}

void OrvoVelunorEditor::followPointer (juce::uint32 now)
{
    // The tooltip window asks the display where the pointer is eight times a second. It is
    // kept while the pointer is over the editor and for a second after it left for no
    // window of ours or for a part of this window that is not the editor: a tip it showed
    // has then been gone longer than the half second in which it shows the next tip at
    // once, and it has seen no control under the pointer since, so that one made anew
    // when the pointer comes back behaves as the kept one would have. Over another window
    // of ours (a menu, a dialog) the window heeds nothing and keeps what it knew, so it
    // is kept. The pointer's component comes from the display's events: reading it asks
    // the display nothing.
    const auto* under = juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse();
    const bool away = under == nullptr || (under->getPeer() == getPeer() && under != this && ! isParentOf (under));
    if (! away)
    {
        pointerAwaySince.reset();
        if (tooltipWindow == nullptr)
            openTooltipWindow (false);
        return;
    }

    if (! pointerAwaySince)
        pointerAwaySince = now;
    if (tooltipWindow != nullptr && now - *pointerAwaySince > 1000)
        closeTooltipWindow();
}

void OrvoVelunorEditor::openTooltipWindow (bool shown)
{
    // The first one is made shown, as a window opens with it: its first look at the pointer
    // hides it, as it did when it lived as long as the editor. Later ones come hidden, as
    // that one was by then. It lives on the canvas, so that its tips are drawn at the
    // window's scale as every other text is, and kept within the canvas; always on top,
    // it stays in front of the panels and pages opened over the canvas after it.
    tooltipWindow = std::make_unique<juce::TooltipWindow> (nullptr, 650);
    if (shown)
        content.addAndMakeVisible (*tooltipWindow);
    else
        content.addChildComponent (*tooltipWindow);

    // It hears the presses and wheels that put a tip away from the editor's own controls,
    // the only ones whose tips it shows, instead of from the whole desktop: while a
    // desktop-wide listener is registered, the framework asks the display where the
    // pointer is ten times a second, wherever the pointer is.
    juce::Desktop::getInstance().removeGlobalMouseListener (tooltipWindow.get());
    addMouseListener (tooltipWindow.get(), true);
}

void OrvoVelunorEditor::closeTooltipWindow()
{
    if (tooltipWindow != nullptr)
        removeMouseListener (tooltipWindow.get());
    tooltipWindow.reset();
}

void OrvoVelunorEditor::followThreads()
{
    const auto now = juce::Time::getMillisecondCounter();
    const float dt = threadView.lastTick == 0 ? 0.033f : std::min (0.2f, (float) (now - threadView.lastTick) * 0.001f);
    threadView.lastTick = now;

    threadView.display = display;
    threadView.values = tickValues;
    threadView.takeSlot = processor.takeSlot;
    threadView.sourceText = sourceLine();

    // A sound the view let go of is released here, after the engine's lock.
    for (size_t slot = 0; slot < threadView.threads.size(); ++slot)
    {
        threadView.threads[slot] = processor.engine.publishedSound ((int) slot);
        threadView.missingPaths[slot] = processor.missingPaths[slot];
    }

    threadView.frost += std::min (6.0f * dt, 1.0f) * (display.freezeFade - threadView.frost);
    threadView.clock += dt;
    threadView.refresh();
}

void OrvoVelunorEditor::followMixerBand()
{
    MixerBand band;
    band.drops = display.activeGrains;
    band.keys = display.soundingVoices;
    band.keysOn = isOn (tickValues.setting (pid::keysOn));
    band.sounds = threadView.threads;
    for (int i = 0; i < std::min (display.grainCount, GrainEngine::displayGrainCount); ++i)
        if (juce::isPositiveAndBelow (display.grains[(size_t) i].thread, GrainEngine::numSlots))
            band.sounding[(size_t) display.grains[(size_t) i].thread] = true;

    // Text may reach a pixel or two past its box.
    if (band.drops != shownBand.drops || band.keys != shownBand.keys || band.keysOn != shownBand.keysOn)
        content.repaint (counterArea().expanded (2));

    for (size_t slot = 0; slot < band.sounds.size(); ++slot)
    {
        if (band.sounds[slot] == shownBand.sounds[slot] && band.sounding[slot] == shownBand.sounding[slot])
            continue;

        content.repaint (threadNameArea ((int) slot).expanded (2));
        if (slot + 1 == band.sounds.size())
            content.repaint (vaivenCaptionArea().expanded (2));   // drawn in the last name's colour
    }

    shownBand = std::move (band);
}

void OrvoVelunorEditor::followHint()
{
    HintInputs in;
    for (int i = 0; i < numParams; ++i)
        in.values[(size_t) i] = tickValues.setting (i);
    in.inputHeard = processor.inputHeard.load();
    for (size_t slot = 0; slot < in.threadMissing.size(); ++slot)
        in.threadMissing[slot] = processor.missingPaths[slot].isNotEmpty();
    in.standalone = processor.wrapperType == juce::AudioProcessor::wrapperType_Standalone;
    in.soundingVoices = display.soundingVoices;
    in.sounding = display.sounding;
    in.freezeFade = display.freezeFade;
    in.anyShore = std::any_of (processor.shores.begin() + 1, processor.shores.end(),
                               [] (const auto& shore) { return shore.has_value(); });

    // The rules are a function of these inputs alone: a tick that changes none of them
    // keeps the hint without building its text again.
    if (in == hintInputs)
        return;
    hintInputs = in;

    if (auto newHint = statusHint (in); newHint != hint)
    {
        hint = std::move (newHint);
        content.repaint (canvas::hintBand);
    }
}

void OrvoVelunorEditor::markHeardValues()
{
    const bool fresh = tickValues.fresh();
    const auto& heard = role::heard;

    for (auto& [control, index, shown] : heardKnobs)
    {
        const auto mark = knobMark (*processor.params[index], tickValues.heard (index), fresh);

        if (! shown && ! mark)
            continue;
        if (shown && mark && std::abs (*shown - *mark) <= 0.0015)
            continue;

        auto& props = control->getProperties();
        if (mark)
            props.set (heard, *mark);
        else
            props.remove (heard);

        // Only what the mark changes: a knob's few ticks and the mark where it was and is.
        auto* slider = dynamic_cast<juce::Slider*> (control);
        control->repaint (slider != nullptr ? orvo::velunor::LookAndFeel::heardChangeArea (*slider, shown, mark) : control->getLocalBounds());
        shown = mark;
    }

    for (auto& [control, index, shown] : heardKeys)
    {
        const bool heardOn = isOn (tickValues.heard (index));
        const bool shows = fresh && heardOn != isOn (tickValues.setting (index));

        // Rewritten when what it says changes too, not only when it comes or goes: the
        // setting and the heard state can both flip between two ticks.
        if (! shown ? ! shows : (shows && (*shown > 0.5) == heardOn))
            continue;

        auto& props = control->getProperties();
        if (shows)
            props.set (heard, heardOn);
        else
            props.remove (heard);
        shown = shows ? std::optional<double> (heardOn ? 1.0 : 0.0) : std::nullopt;
        control->repaint();
    }

    for (auto& [control, index, shown] : heardBoxes)
    {
        auto* box = static_cast<juce::ComboBox*> (control);
        const int setChoice = juce::roundToInt (tickValues.setting (index));
        const int heardChoice = juce::roundToInt (tickValues.heard (index));
        const int choice = fresh ? heardChoice : setChoice;
        const bool differs = fresh && heardChoice != setChoice;

        const auto& choices = paramSpecs()[(size_t) index].choices;
        const auto text = juce::isPositiveAndBelow (choice, choices.size()) ? choices[choice] : juce::String();

        juce::Label* label = nullptr;
        for (auto* child : box->getChildren())
            if ((label = dynamic_cast<juce::Label*> (child)) != nullptr)
                break;

        if (shown && (*shown > 0.5) == differs && (label == nullptr || label->getText() == text))
            continue;

        box->getProperties().set (heard, differs);
        shown = differs ? 1.0 : 0.0;
        if (label != nullptr)
            label->setText (text, juce::dontSendNotification);
        box->repaint();
    }
}

void OrvoVelunorEditor::followModuleLights()
{
    const auto on = [this] (int index) { return isOn (tickValues.setting (index)); };
    const std::array<bool, 8> lights {
        on (pid::keysOn), on (pid::colorOn), on (pid::echoOn), on (pid::spaceOn), on (pid::source),
        on (pid::vaivenOn), on (pid::freeze), on (pid::lfoOn (0)) || on (pid::lfoOn (1)) || on (pid::lfoOn (2)),
    };

    if (lights != moduleLights)
    {
        moduleLights = lights;
        content.repaint();
    }
}
