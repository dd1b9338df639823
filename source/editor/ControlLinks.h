#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>

namespace orvo::velunor::ui
{

/** Keeps an editor control and a parameter in step, both ways, as the framework's
    parameter attachments do, with one difference: a change of the parameter, on any
    thread, only raises a flag here, and the editor's timer shows the parameter's value
    with catchUp(). The framework calls a parameter's listeners under the parameter's
    listener lock, and its VST3 wrapper sets a host's automation through the notifying
    setter on the host's audio thread, which takes that lock: whatever a listener does
    while the message thread tells it of a change (a preset, an undo, a drag), the audio
    thread may wait for. Showing a value (the control's own listeners, its repaint, its
    text) is done on the timer's tick instead, outside the lock; the framework's
    attachment would also post a message from the audio thread, taking the message
    queue's lock.

    Made, used and destroyed on the message thread. */
class ParameterLink final : private juce::AudioProcessorParameter::Listener
{
public:
    /** `show` puts a plain value on the control. */
    ParameterLink (juce::RangedAudioParameter& parameter, std::function<void (float)> show, juce::UndoManager* undoManager);
    ~ParameterLink() override;

    /** Shows the parameter's value now. */
    void sendInitialUpdate();

    /** Shows the parameter's value if it changed since it was last shown. */
    void catchUp();

    // The control's side, with plain values: each sets the parameter only when the
    // value differs, and a gesture starts a new undo step.
    void setValueAsCompleteGesture (float plain);
    void beginGesture();
    void setValueAsPartOfGesture (float plain);
    void endGesture();

    juce::RangedAudioParameter& parameter;

private:
    void parameterValueChanged (int, float) override;
    void parameterGestureChanged (int, bool) override {}
    void showNormalised (float normalised);

    juce::UndoManager* const undoManager;
    const std::function<void (float)> show;
    std::atomic<bool> changed { false };   // raised on any thread, lowered by the shows

    JUCE_DECLARE_NON_COPYABLE (ParameterLink)
};

/** A slider on a parameter: its range, texts and double-click value are the parameter's;
    a drag is one gesture. */
class SliderLink final : private juce::Slider::Listener
{
public:
    SliderLink (juce::RangedAudioParameter& parameter, juce::Slider& slider, juce::UndoManager* undoManager);
    ~SliderLink() override;

    void catchUp() { link.catchUp(); }

private:
    void showValue (float plain);
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override { link.beginGesture(); }
    void sliderDragEnded (juce::Slider*) override { link.endGesture(); }

    juce::Slider& slider;
    ParameterLink link;
    bool ignoreCallbacks = false;

    JUCE_DECLARE_NON_COPYABLE (SliderLink)
};

/** A toggle button on an on/off parameter: each click is one gesture. */
class ButtonLink final : private juce::Button::Listener
{
public:
    ButtonLink (juce::RangedAudioParameter& parameter, juce::Button& button, juce::UndoManager* undoManager);
    ~ButtonLink() override;

    void catchUp() { link.catchUp(); }

private:
    void showValue (float plain);
    void buttonClicked (juce::Button*) override;

    juce::Button& button;
    ParameterLink link;
    bool ignoreCallbacks = false;

    JUCE_DECLARE_NON_COPYABLE (ButtonLink)
};

/** A combo box on a choice parameter, item n for choice n: each pick is one gesture. */
class ComboLink final : private juce::ComboBox::Listener
{
public:
    ComboLink (juce::RangedAudioParameter& parameter, juce::ComboBox& box, juce::UndoManager* undoManager);
    ~ComboLink() override;

    void catchUp() { link.catchUp(); }

private:
    void showValue (float plain);
    void comboBoxChanged (juce::ComboBox*) override;

    juce::ComboBox& box;
    ParameterLink link;
    bool ignoreCallbacks = false;

    JUCE_DECLARE_NON_COPYABLE (ComboLink)
};

} // namespace orvo::velunor::ui
