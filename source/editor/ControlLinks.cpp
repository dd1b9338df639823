/*
 * Binds a slider, a button or a combo box to one parameter, with values going both ways. A
 * parameter change raises a flag; catchUp() lowers it, reads the current value and has the link's
 * showValue() put it on the control. The control's own callback goes the other way and writes the
 * parameter through the gesture methods. While showValue() runs, `ignoreCallbacks` is set, so that
 * a value shown is not written back as if the user had chosen it.
 */
#include "editor/ControlLinks.h"

namespace orvo::velunor::ui
{

ParameterLink::ParameterLink (juce::RangedAudioParameter& p, std::function<void (float)> showIn, juce::UndoManager* um)
    : parameter (p), undoManager (um), show (std::move (showIn))
{
    parameter.addListener (this);
}

ParameterLink::~ParameterLink()
{
    parameter.removeListener (this);
}

void ParameterLink::sendInitialUpdate()
{
    // Lowered before the value is read: a change landing in between raises it again and the next
    // catchUp() shows it. Lowered afterwards, that change could be lost.
    changed = false;
    showNormalised (parameter.getValue());
}

void ParameterLink::catchUp()
{
    // The value as it is now, whoever set it last: the flag only says there is one.
    if (changed.exchange (false))
        showNormalised (parameter.getValue());
}

void ParameterLink::parameterValueChanged (int, float)
{
    // Under the parameter's listener lock, on whatever thread changed it: nothing but
    // the flag, so that no other thread waits for this one here.
    changed = true;
}

void ParameterLink::showNormalised (float normalised)
{
    if (show)
        show (parameter.convertFrom0to1 (normalised));
}

void ParameterLink::setValueAsCompleteGesture (float plain)
{
    const auto normalised = parameter.convertTo0to1 (plain);
    if (juce::approximatelyEqual (parameter.getValue(), normalised))
        return;

    // The undo step opens first, then the host's gesture, and the write falls inside both.
    beginGesture();
    parameter.setValueNotifyingHost (normalised);
    endGesture();
}

void ParameterLink::beginGesture()
{
    if (undoManager != nullptr)
        undoManager->beginNewTransaction();

    parameter.beginChangeGesture();
}

void ParameterLink::setValueAsPartOfGesture (float plain)
{
    // Compared as normalised values, the form the parameter holds. No undo step is opened here, so
    // the writes of one drag share the step that beginGesture() opened.
    const auto normalised = parameter.convertTo0to1 (plain);
    if (! juce::approximatelyEqual (parameter.getValue(), normalised))
        parameter.setValueNotifyingHost (normalised);
}

void ParameterLink::endGesture()
{
    parameter.endChangeGesture();
}

//==============================================================================
SliderLink::SliderLink (juce::RangedAudioParameter& p, juce::Slider& s, juce::UndoManager* um)
    : slider (s), link (p, [this] (float plain) { showValue (plain); }, um)
{
    // The parameter reads and writes its texts for values of 0 to 1, the slider works in plain
    // ones, so both functions convert on the way.
    slider.valueFromTextFunction = [&p] (const juce::String& text) { return (double) p.convertFrom0to1 (p.getValueForText (text)); };
    slider.textFromValueFunction = [&p] (double value) { return p.getText (p.convertTo0to1 ((float) value), 0); };
    slider.setDoubleClickReturnValue (true, p.convertFrom0to1 (p.getDefaultValue()));

    // The slider travels the parameter's own range, skew, steps and snapping.
    auto range = p.getNormalisableRange();
    // The range's conversions take their ends from its fields, while the slider's range passes
    // them as arguments. Each call therefore sets them on the lambda's own copy, hence `mutable`.
    auto withEnds = [range] (double start, double end) mutable
    {
        range.start = (float) start;
        range.end = (float) end;
        return range;
    };
    juce::NormalisableRange<double> travel {
        (double) range.start, (double) range.end,
        [withEnds] (double start, double end, double normalised) mutable { return (double) withEnds (start, end).convertFrom0to1 ((float) normalised); },
        [withEnds] (double start, double end, double plain) mutable { return (double) withEnds (start, end).convertTo0to1 ((float) plain); },
        [withEnds] (double start, double end, double plain) mutable { return (double) withEnds (start, end).snapToLegalValue ((float) plain); }
    };
    // The lambdas do the converting, but the slider still reports these fields: `turnKnob`, for
    // one, takes its smallest step from getInterval().
    travel.interval = range.interval;
    travel.skew = range.skew;
    travel.symmetricSkew = range.symmetricSkew;
    slider.setNormalisableRange (travel);

    // Shown before this link listens, so the first value causes no write. setValue() stays silent
    // when the slider already holds the value, so valueChanged() is called once regardless.
    link.sendInitialUpdate();
    slider.valueChanged();
    slider.addListener (this);
}

SliderLink::~SliderLink()
{
    slider.removeListener (this);
}

void SliderLink::showValue (float plain)
{
    // The notification must be synchronous: one delivered later would arrive with the flag down
    // again and be taken for the user's change.
    const juce::ScopedValueSetter<bool> showing (ignoreCallbacks, true);
    slider.setValue (plain, juce::sendNotificationSync);
}

void SliderLink::sliderValueChanged (juce::Slider*)
{
    if (! ignoreCallbacks)
        link.setValueAsPartOfGesture ((float) slider.getValue());
}

//==============================================================================
ButtonLink::ButtonLink (juce::RangedAudioParameter& p, juce::Button& b, juce::UndoManager* um)
    : button (b), link (p, [this] (float plain) { showValue (plain); }, um)
{
    link.sendInitialUpdate();
    button.addListener (this);
}

ButtonLink::~ButtonLink()
{
    button.removeListener (this);
}

void ButtonLink::showValue (float plain)
{
    const juce::ScopedValueSetter<bool> showing (ignoreCallbacks, true);
    button.setToggleState (plain >= 0.5f, juce::sendNotificationSync);
}

void ButtonLink::buttonClicked (juce::Button*)
{
    // The click has already flipped a toggling button, so its state now is the value to write.
    if (! ignoreCallbacks)
        link.setValueAsCompleteGesture (button.getToggleState() ? 1.0f : 0.0f);
}

//==============================================================================
ComboLink::ComboLink (juce::RangedAudioParameter& p, juce::ComboBox& b, juce::UndoManager* um)
    : box (b), link (p, [this] (float plain) { showValue (plain); }, um)
{
    link.sendInitialUpdate();
    box.addListener (this);
}

ComboLink::~ComboLink()
{
    box.removeListener (this);
}

void ComboLink::showValue (float plain)
{
    // Choices are spread evenly over 0 to 1: with five items, a normalised 0.5 times 4 gives index
    // 2. Rounding absorbs the float error of thirds and the like.
    const auto index = juce::roundToInt (link.parameter.convertTo0to1 (plain) * (float) (box.getNumItems() - 1));
    if (index == box.getSelectedItemIndex())
        return;

    const juce::ScopedValueSetter<bool> showing (ignoreCallbacks, true);
    box.setSelectedItemIndex (index, juce::sendNotificationSync);
}

void ComboLink::comboBoxChanged (juce::ComboBox*)
{
    if (ignoreCallbacks)
        return;

    const auto items = box.getNumItems();
    // The inverse of showValue(): index 1 of five items gives 1 / 4 = 0.25. A single item would
    // divide by zero, so it counts as 0.
    const auto chosen = items > 1 ? (float) box.getSelectedItemIndex() / (float) (items - 1) : 0.0f;
    link.setValueAsCompleteGesture (link.parameter.convertFrom0to1 (chosen));
}

} // namespace orvo::velunor::ui
