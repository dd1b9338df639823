#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <thread>

namespace orvo::velunor::ui
{

/** Keeps an editor control and a parameter in step, both ways, as the framework's
    parameter attachments do, with one difference: a change the parameter hears on
    another thread only leaves its value here. A host's wrapper may tell the parameter's
    listeners on its audio thread (the framework's VST3 wrapper does, for every change
    of the host's automation); the framework's attachment posts a message from there,
    which takes the message queue's lock and may grow its queue. The editor's timer
    shows such a value with catchUp(), as it does a move made on the audio thread that
    is told on the message thread; any other change on the message thread shows at once.

    Made, used and destroyed on the message thread. */
class ParameterLink final : private juce::AudioProcessorParameter::Listener
{
public:
    /** `show` puts a plain value on the control. */
    ParameterLink (juce::RangedAudioParameter& parameter, std::function<void (float)> show, juce::UndoManager* undoManager);
    ~ParameterLink() override;

    /** Shows the parameter's value now. */
    void sendInitialUpdate();

    /** Shows the last value heard on another thread, if one is waiting. */
    void catchUp();

    // The control's side, with plain values: each sets the parameter only when the
    // value differs, and a gesture starts a new undo step.
    void setValueAsCompleteGesture (float plain);
    void beginGesture();
    void setValueAsPartOfGesture (float plain);
    void endGesture();

    juce::RangedAudioParameter& parameter;

private:
    void parameterValueChanged (int, float normalised) override;
    void parameterGestureChanged (int, bool) override {}
    void showNormalised (float normalised);

    juce::UndoManager* const undoManager;
    const std::function<void (float)> show;
    const std::thread::id messageThread = std::this_thread::get_id();
    std::atomic<float> waiting { 0.0f };
    std::atomic<bool> isWaiting { false };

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
