// Mouse presses on the canvas and every control on it. A right press opens the MIDI-learn
// menu of a learnable control, or the menu of the module under the pointer on the bare
// canvas; every other press opens an undo step that its release names after what changed.
//
// The framework hands a press to the pressed control before the editor hears of it, the
// parameter tree records parameter writes into the undo history only when it flushes
// them, and a control's attachment opens a new unnamed step whenever its gesture begins.
// So the values "before the press" are those the tree holds (a fader's jump to the click
// is not in it yet), the release flushes before it names, the timer names a step whose
// change came after the release (a combo box's choice), and the step named is the one
// that follows the step that was on top at the press, so that nothing begun elsewhere
// in between (an undo, a view's own step) is ever renamed.

#include "common/KeyFocus.h"
#include "editor/MidiLearnMenu.h"
#include "editor/OrvoVelunorEditor.h"
#include "look/Roles.h"
#include "processor/StepNames.h"

#include <map>
#include <optional>

using namespace orvo::velunor;

namespace
{
    /** The name of the newest step, or nothing when the history holds none. */
    std::optional<juce::String> topStep (const juce::UndoManager& history)
    {
        return history.canUndo() ? std::optional<juce::String> (history.getUndoDescription()) : std::nullopt;
    }

    bool inSelfNamingView (const juce::Component* component)
    {
        for (; component != nullptr; component = component->getParentComponent())
            // Such a view's presses open and name their own undo steps: the editor opens
            // none for them, as it would replace their step's name.
            if (component->getProperties()[role::namesOwnSteps])
                return true;
        return false;
    }

    juce::String valueText (const juce::RangedAudioParameter& p, float plain)
    {
        return p.getText (p.convertTo0to1 (plain), 24).trim();
    }
}

//==============================================================================
void OrvoVelunorEditor::mouseDown (const juce::MouseEvent& e)
{
    auto* pressed = e.eventComponent;

    if (e.mods.isRightButtonDown())
    {
        // The first "midiTarget" up the chain decides: a learnable control's menu, or,
        // when negative, an ordinary press.
        for (auto* c = pressed; c != nullptr; c = c->getParentComponent())
        {
            if (const auto* target = c->getProperties().getVarPointer (role::midiTarget))
            {
                if ((int) *target >= 0)
                {
                    ui::showMidiMenu (processor, (int) *target, pressed, messageSink());
                    return;
                }
                break;
            }
        }

        if (pressed == &content)
        {
            const auto at = e.position.roundToInt();
            for (int zone = 0; zone < numZones; ++zone)
            {
                if (canvas::zones[(size_t) zone].contains (at))
                {
                    showModuleMenu (moduleZone (zone, canvas::zones[(size_t) zone]));
                    return;
                }
            }
        }
    }

    // The step of the press before, should its changes have come after its release.
    nameGestureStep();

    if (inSelfNamingView (pressed))
        return;

    gestureSnapshot = recordedValues();
    stepBelowGesture = topStep (processor.undoManager);
    ++gestureCount;
    processor.undoManager.beginNewTransaction();
}

void OrvoVelunorEditor::mouseUp (const juce::MouseEvent&)
{
    // A key's click or a short drag may not have reached the undo history yet.
    processor.flushParameterWrites();
    nameGestureStep();

    juce::Timer::callAfterDelay (300, [safe = SafePointer<OrvoVelunorEditor> (this), gesture = gestureCount]
    {
        if (safe == nullptr || safe->gestureCount != gesture)
            return;

        safe->processor.flushParameterWrites();
        safe->nameGestureStep();
    });
}

void OrvoVelunorEditor::nameGestureStep()
{
    auto& history = processor.undoManager;
    if (gestureCount == 0 || history.getNumActionsInCurrentTransaction() == 0
        || history.getCurrentTransactionName().isNotEmpty())
        return;

    const auto steps = history.getUndoDescriptions();   // newest first
    const auto below = steps.size() >= 2 ? std::optional<juce::String> (steps[1]) : std::nullopt;
    if (below != stepBelowGesture)
        return;

    const auto now = recordedValues();
    std::vector<int> changed;
    for (int i = 0; i < numParams; ++i)
        if (std::abs (now[(size_t) i] - gestureSnapshot[(size_t) i]) > 1.0e-6f)
            changed.push_back (i);

    juce::String text ("CHANGE");
    if (changed.size() == 1)
    {
        const auto i = (size_t) changed.front();
        text = changeText (changed.front(), gestureSnapshot[i], now[i]);
    }
    else if (changed.size() > 1)
    {
        text = paramSpecs()[(size_t) changed.front()].name + " + " + juce::String ((int) changed.size() - 1) + " MORE";
    }

    history.setCurrentTransactionName (stepName (text));
}

juce::String OrvoVelunorEditor::changeText (int index, float from, float to) const
{
    const auto& p = *processor.params[(size_t) index];
    return paramSpecs()[(size_t) index].name + "  " + valueText (p, from) + " > " + valueText (p, to);
}

//==============================================================================
void OrvoVelunorEditor::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // Heard for every nested child, after the child itself. A knob leaves its wheel to the
    // editor; anything else under the pointer has had the wheel already.
    auto* knob = dynamic_cast<juce::Slider*> (e.eventComponent);
    if (knob == nullptr || knob->isScrollWheelEnabled() || ! knob->isEnabled()
        || ! knob->getProperties().contains (role::midiTarget))
    {
        if (e.eventComponent == this)
            AudioProcessorEditor::mouseWheelMove (e, wheel);
        return;
    }

    turnKnob (*knob, (int) knob->getProperties()[role::midiTarget], e, wheel);
}

void OrvoVelunorEditor::turnKnob (juce::Slider& knob, int index, const juce::MouseEvent& e,
                                  const juce::MouseWheelDetails& wheel)
{
    // The framework's own wheel on a knob: 0.15 of the travel a unit of wheel, at least
    // one interval, held to the ends; a notch delivered twice counts once.
    if (e.eventTime == wheelStep.eventTime || e.mods.isAnyMouseButtonDown())
        return;
    wheelStep.eventTime = e.eventTime;

    const auto amount = (std::abs (wheel.deltaX) > std::abs (wheel.deltaY) ? -wheel.deltaX : wheel.deltaY)
                      * (wheel.isReversed ? -1.0f : 1.0f);

    // From the parameter's value, not the knob's: the knob shows a change at the timer's
    // next tick, and notches may come faster.
    auto& parameter = *processor.params[(size_t) index];
    const float from = parameter.convertFrom0to1 (parameter.getValue());
    const double before = from;
    const double target = knob.proportionOfLengthToValue (
        juce::jlimit (0.0, 1.0, knob.valueToProportionOfLength (before) + 0.15 * (double) amount));
    const double delta = target - before;
    if (juce::approximatelyEqual (delta, 0.0))
        return;

    const double step = std::max (knob.getInterval(), std::abs (delta)) * (delta < 0.0 ? -1.0 : 1.0);
    const double value = knob.snapValue (juce::jlimit (knob.getMinimum(), knob.getMaximum(), before + step),
                                         juce::Slider::notDragging);

    const float to = parameter.convertFrom0to1 (parameter.convertTo0to1 ((float) value));
    if (juce::exactlyEqual (from, to))
        return;

    // The step stays the knob's own while the notches follow within a short pause and
    // nothing else has opened or named a step since.
    auto& history = processor.undoManager;
    const auto now = juce::Time::getMillisecondCounter();
    const bool joins = wheelStep.knob == &knob && now - wheelStep.time <= 500
                    && history.getNumActionsInCurrentTransaction() > 0 && history.getCurrentTransactionName() == wheelStep.name;

    // Writes the tree has not recorded yet belong to the step before.
    processor.flushParameterWrites();
    if (! joins)
    {
        history.beginNewTransaction();
        wheelStep.knob = &knob;
        wheelStep.from = from;
    }

    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (parameter.convertTo0to1 (to));
    parameter.endChangeGesture();
    processor.flushParameterWrites();

    wheelStep.name = stepName (changeText (index, wheelStep.from, to));
    wheelStep.time = now;
    history.setCurrentTransactionName (wheelStep.name);
}

void OrvoVelunorEditor::followUndoSteps()
{
    // Writes made outside a press (a menu's, a wheel's, the host's) go into the history
    // now, into the step that is open for them, not into the next press's.
    const auto values = processor.parameterSnapshot();
    bool moved = false;
    for (size_t i = 0; i < values.size(); ++i)
        moved = moved || ! juce::exactlyEqual (values[i], lastRecorded[i]);

    if (moved)
    {
        processor.flushParameterWrites();
        lastRecorded = values;
    }

    if (! juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown())
        nameGestureStep();
}

std::array<float, numParams> OrvoVelunorEditor::recordedValues() const
{
    static const auto indexOfId = []
    {
        std::map<juce::String, int> ids;
        for (int i = 0; i < numParams; ++i)
            ids[paramSpecs()[(size_t) i].id] = i;
        return ids;
    }();

    // A parameter the tree has no value for yet has not moved since it was made.
    auto values = processor.parameterSnapshot();
    for (const auto& child : processor.apvts.state)
        if (const auto* value = child.getPropertyPointer ("value"))
            if (const auto found = indexOfId.find (child["id"].toString()); found != indexOfId.end())
                values[(size_t) found->second] = (float) *value;
    return values;
}

std::function<void (const juce::String&)> OrvoVelunorEditor::messageSink()
{
    return [safe = SafePointer<OrvoVelunorEditor> (this)] (const juce::String& text)
    {
        if (safe != nullptr)
            safe->showMessage (text);
    };
}

//==============================================================================
void OrvoVelunorEditor::showModuleMenu (const ModuleZone& zone)
{
    const auto targets = collectModule (content, zone);
    if (targets.params.empty())
        return;

    // Where the pointer is, at the canvas's scale.
    moduleMenu (zone, targets, processor.parameterSnapshot())
        .showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&content).withMousePosition(),
                        [safe = SafePointer<OrvoVelunorEditor> (this), name = zone.name, targets] (int result)
                        {
                            if (safe == nullptr)
                                return;
                            orvo::takeKeyFocusBack (*safe);
                            safe->moduleMenuResult (name, targets, result);
                        });
}

void OrvoVelunorEditor::moduleMenuResult (const juce::String& name, const ModuleTargets& targets, int result)
{
    const auto step = moduleMenuStep (name, targets, result, processor.parameterSnapshot());
    if (! step)
        return;

    processor.applyValues (step->values.data(), stepName (step->text));
    followControls();
    showMessage (step->message);
}
