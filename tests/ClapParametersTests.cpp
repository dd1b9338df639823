// The CLAP wrapper's parameter bridge over a processor in this process: what it tells
// the host of changes made outside the host (the editor's gestures above all), what it
// keeps to itself, and its lock-free queue.
#include "ClapTestHost.h"
#include "EditorTestKit.h"
#include "Parameters.h"
#include "TestKit.h"
#include "processor/OrvoVelunorProcessor.h"

#include <gtest/gtest.h>

using namespace orvo::velunor;
using orvo::velunor::clap::Parameters;
using orvo::velunor::clap::clapIdOf;
using claptest::EventList;
using claptest::OutputList;

namespace
{
    struct ClapParameters : ::testing::Test
    {
        OrvoVelunorProcessor processor;
        Parameters parameters { processor, [] (const juce::String&) { return juce::String(); } };
        int flushRequests = 0;

        void SetUp() override
        {
            parameters.onChangesWaiting = [this] { ++flushRequests; };
        }

        std::vector<claptest::AnyEvent> drain (std::size_t capacity = 1u << 20)
        {
            OutputList out;
            out.capacity = capacity;
            parameters.drainTo (out.get());
            return out.events;
        }

        static std::vector<std::uint16_t> typesOf (const std::vector<claptest::AnyEvent>& events)
        {
            std::vector<std::uint16_t> types;
            for (const auto& e : events)
                types.push_back (e.header.type);
            return types;
        }
    };

    constexpr auto gestureBegin = (std::uint16_t) CLAP_EVENT_PARAM_GESTURE_BEGIN;
    constexpr auto paramValue = (std::uint16_t) CLAP_EVENT_PARAM_VALUE;
    constexpr auto gestureEnd = (std::uint16_t) CLAP_EVENT_PARAM_GESTURE_END;
}

TEST_F (ClapParameters, EditorGesturesReachTheHostInOrder)
{
    // The editor moves a knob: begin, value, end, and the host is asked for a flush.
    processor.setParameterValue (pid::size, 500.0f);
    EXPECT_GT (flushRequests, 0);

    const auto events = drain();
    ASSERT_EQ (typesOf (events), (std::vector<std::uint16_t> { gestureBegin, paramValue, gestureEnd }));
    const auto id = clapIdOf ("size");
    EXPECT_EQ (events[0].gesture.param_id, id);
    EXPECT_EQ (events[1].param.param_id, id);
    EXPECT_NEAR (events[1].param.value, processor.params[pid::size]->getValue(), 1e-6);
    EXPECT_EQ (events[2].gesture.param_id, id);

    // A stepped parameter is reported in its steps.
    testkit::setPlain (*processor.params[pid::echoTime], 5.0f);
    const auto stepped = drain();
    ASSERT_EQ (stepped.size(), 1u);
    EXPECT_EQ (stepped[0].param.value, 5.0);

    EXPECT_TRUE (drain().empty());
}

TEST_F (ClapParameters, TheHostsOwnChangesAreNotEchoed)
{
    // Values from the host's events, and from a state it loads, are its own.
    EventList events;
    events.param (0, clapIdOf ("tone"), 0.25);
    {
        const Parameters::ScopedAudioCall audio;
        parameters.apply (*events.get()->get (events.get(), 0));
    }
    EXPECT_NEAR (processor.params[pid::tone]->getValue(), 0.25f, 1e-6f);

    OrvoVelunorProcessor other;
    testkit::setPlain (*other.params[pid::density], 33.0f);
    juce::MemoryBlock state;
    other.getStateInformation (state);
    {
        const Parameters::ScopedHostChange hostChange;
        processor.setStateInformation (state.getData(), (int) state.getSize());
    }
    EXPECT_NEAR (testkit::plainOf (*processor.params[pid::density]), 33.0f, 1e-3f);

    EXPECT_TRUE (drain().empty());
    EXPECT_EQ (flushRequests, 0);

    // Inside an audio call (a learned controller) the change is queued, but no flush is
    // asked for: the call hands it over itself.
    {
        const Parameters::ScopedAudioCall audio;
        testkit::setPlain (*processor.params[pid::pan], 0.1f);
    }
    EXPECT_EQ (flushRequests, 0);
    EXPECT_EQ (drain().size(), 1u);
}

TEST_F (ClapParameters, RefusedAndLostChangesStillReachTheHost)
{
    // The host's list takes two events, then the rest on the next call.
    processor.setParameterValue (pid::spray, 0.5f);
    processor.setParameterValue (pid::chaos, 0.9f);
    auto first = drain (2);
    const auto rest = drain();
    first.insert (first.end(), rest.begin(), rest.end());
    EXPECT_EQ (typesOf (first), (std::vector<std::uint16_t> { gestureBegin, paramValue, gestureEnd, gestureBegin, paramValue, gestureEnd }));

    // A queue that overflowed: every value is told again, open gestures are closed and
    // nothing unbalanced follows.
    auto& p = *processor.params[pid::width];
    p.beginChangeGesture();
    for (int i = 0; i < 5000; ++i)
        p.setValueNotifyingHost ((float) (i % 100) / 100.0f);
    p.endChangeGesture();

    const auto recovered = drain();
    const auto id = clapIdOf ("width");
    int begins = 0, ends = 0, values = 0;
    double last = -1.0;
    for (const auto& e : recovered)
    {
        begins += e.header.type == gestureBegin;
        ends += e.header.type == gestureEnd;
        values += e.header.type == paramValue;
        if (e.header.type == paramValue && e.param.param_id == id)
            last = e.param.value;
    }
    EXPECT_EQ (begins, 1);
    EXPECT_EQ (ends, 1);
    EXPECT_GE (values, (int) processor.getParameters().size());
    EXPECT_NEAR (last, p.getValue(), 1e-6);

    // The next gesture is told as usual.
    processor.setParameterValue (pid::spray, 0.25f);
    EXPECT_EQ (typesOf (drain()), (std::vector<std::uint16_t> { gestureBegin, paramValue, gestureEnd }));
}

TEST_F (ClapParameters, EveryValueOfAWindowDragReachesAHostWhateverItDoesWithGestures)
{
    // A knob dragged in the window, one host block per step: a host that refuses gesture
    // events, one whose list is full for the first blocks, and one that does both get
    // every value of the drag, in order, the moment there is room; gestures reach a host
    // that takes them, balanced.
    struct Case { const char* name; bool refusesGestures; int fullBlocks; };
    for (const auto c : { Case { "refusing gestures", true, 0 }, Case { "full for a while", false, 4 },
                          Case { "refusing gestures, full for a while", true, 4 } })
    {
        SCOPED_TRACE (c.name);
        OrvoVelunorProcessor dragged;
        Parameters bridge (dragged, [] (const juce::String&) { return juce::String(); });

        // What the processor told of the knob's moves, as any host would hear them.
        struct Told final : juce::AudioProcessorListener
        {
            std::vector<double> values;
            void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
            {
                if (index == pid::size)
                    values.push_back (value);
            }
            void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        } told;
        dragged.addListener (&told);

        OutputList out;
        out.refusesGestures = c.refusesGestures;
        int block = 0;
        auto playBlock = [&] {
            out.capacity = block++ < c.fullBlocks ? 0 : 1u << 20;
            bridge.drainTo (out.get());
        };

        testkit::openEditor (dragged, [&] (juce::AudioProcessorEditor& editor)
        {
            auto* knob = editorkit::controlOf<juce::Slider> (editor, pid::size);
            ASSERT_NE (knob, nullptr);
            const auto centre = knob->getLocalBounds().getCentre().toFloat();
            knob->mouseDown (editorkit::mouseEventAt (*knob, centre));
            playBlock();
            for (int dy = 6; dy <= 60; dy += 6)
            {
                knob->mouseDrag (editorkit::mouseEventAt (*knob, centre.translated (0.0f, (float) -dy)));
                playBlock();
            }
            knob->mouseUp (editorkit::mouseEventAt (*knob, centre.translated (0.0f, -60.0f), {}));
        });
        playBlock();
        dragged.removeListener (&told);

        std::vector<double> values;
        std::vector<std::uint16_t> gestures;
        for (const auto& e : out.events)
        {
            if (e.header.type == paramValue && e.param.param_id == clapIdOf ("size"))
                values.push_back (e.param.value);
            else if (e.header.type != paramValue)
                gestures.push_back (e.header.type);
        }

        ASSERT_GE (told.values.size(), 5u);
        EXPECT_EQ (values, told.values);
        if (c.refusesGestures)
            EXPECT_TRUE (gestures.empty());
        else
            EXPECT_EQ (gestures, (std::vector<std::uint16_t> { gestureBegin, gestureEnd }));
        EXPECT_TRUE (bridge.drainTo (out.get()));
    }
}
