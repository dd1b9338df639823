// The CLAP wrapper's parameter bridge over a processor in this process: what it tells
// the host of changes made outside the host (the editor's gestures above all), what it
// keeps to itself, and its lock-free queue.
#include "ClapTestHost.h"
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
