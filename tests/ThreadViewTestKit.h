#pragma once

// The thread view alone on a processor, at its size on the canvas: mouse events made as
// the framework makes them, the messages it sends, and a wait for the files it reads.

#include "MessageLoop.h"
#include <gtest/gtest.h>
#include "TestKit.h"
#include "params/ParamTable.h"
#include "processor/OrvoVelunorProcessor.h"
#include "processor/StepNames.h"
#include "views/ThreadView.h"

namespace threadkit
{
using namespace orvo::velunor;
using namespace orvo::velunor::ui;

constexpr auto none = juce::ModifierKeys::noModifiers;
constexpr auto left = juce::ModifierKeys::leftButtonModifier;
constexpr auto shift = juce::ModifierKeys::shiftModifier;
constexpr auto alt = juce::ModifierKeys::altModifier;

inline juce::MouseEvent eventAt (juce::Component& c, juce::Point<float> at, int mods, int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, juce::ModifierKeys (mods),
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                             &c, &c, now, at, now, clicks, false);
}

inline float defaultOf (int index) { return paramSpecs()[(size_t) index].defaultValue; }

/** Runs the message loop until the view has placed every file it was given. */
inline bool settle (const ThreadView& view)
{
    return testkit::pumpUntil ([&] { return ! view.isLoading(); });
}

/** The name of a thread's sound, or "-" for none. */
inline juce::String threadName (OrvoVelunorProcessor& processor, int slot)
{
    const auto sound = processor.engine.publishedSound (slot);
    return sound != nullptr ? sound->name : juce::String ("-");
}

/** The visible name of the newest undo step. */
inline juce::String newestStep (const juce::UndoManager& undo) { return stepDisplayName (undo.getUndoDescription()); }

/** A processor and a thread view on it, with the host's side watched. */
struct Stage
{
    Stage()
    {
        view.setSize (576, 262);
        view.onMessage = [this] (const juce::String& text) { messages.add (text); };
        processor.addListener (&host);
        processor.setThread (0, nullptr);   // the built-in sound a new processor starts with
    }

    ~Stage() { processor.removeListener (&host); }

    Stage (const Stage&) = delete;
    Stage& operator= (const Stage&) = delete;

    float value (int index) const { return processor.rawValues[index]->load(); }
    /** Sets a parameter, and hands the view the parameters as the editor's next tick would. */
    void set (int index, float plain)
    {
        testkit::setPlain (*processor.params[index], plain);
        view.values = HeardValues::of (processor);
    }

    void press (juce::Point<float> at, int mods = none)
    {
        view.mouseDown (eventAt (view, at, mods | left));
    }

    void drag (juce::Point<float> from, juce::Point<float> to, int mods = none)
    {
        press (from, mods);
        if (to != from)
            view.mouseDrag (eventAt (view, to, mods | left));
        view.mouseUp (eventAt (view, to, mods));
    }

    void wheel (juce::Point<float> at, float deltaY, int mods = none)
    {
        juce::MouseWheelDetails details { 0.0f, deltaY, false, false, false };
        view.mouseWheelMove (eventAt (view, at, mods), details);
    }

    void doubleClick (juce::Point<float> at)
    {
        view.mouseDown (eventAt (view, at, left, 2));
        view.mouseUp (eventAt (view, at, none, 2));
        view.mouseDoubleClick (eventAt (view, at, none, 2));
    }

    juce::String threadName (int slot) { return threadkit::threadName (processor, slot); }
    juce::String newestStep() const { return threadkit::newestStep (processor.undoManager); }

    OrvoVelunorProcessor processor;
    ThreadView view { processor };
    testkit::HostWatch host;
    juce::StringArray messages;
};

struct Fixture : ::testing::Test, Stage {};

} // namespace threadkit
