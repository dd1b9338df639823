// The link between an editor control and its parameter. The framework calls a
// parameter's listeners under the parameter's listener lock, and its VST3 wrapper sets a
// host's automation through the notifying setter on the host's audio thread, which takes
// that lock: whatever the link does inside that call, on the message thread, the audio
// thread may wait for. So the call only raises a flag, whichever thread made the change,
// and the control shows the parameter's value when the editor's timer catches up.
#include "editor/ControlLinks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
    /** A link whose control only records what it is shown, and whether that happened
        inside a notifying call (under the parameter's lock). */
    struct RecordedLink
    {
        juce::AudioParameterFloat parameter { juce::ParameterID { "linked", 1 }, "Linked", { 0.0f, 10.0f }, 2.0f };
        std::vector<float> shown;
        std::atomic<bool> notifying { false };
        std::atomic<int> shownWhileNotifying { 0 };
        orvo::velunor::ui::ParameterLink link {
            parameter,
            [this] (float plain)
            {
                shown.push_back (plain);
                if (notifying)
                    ++shownWhileNotifying;
            },
            nullptr
        };

        /** Sets the parameter through the notifying setter, on this thread or another. */
        void setNotifying (float plain, bool onAnotherThread)
        {
            const auto normalised = parameter.convertTo0to1 (plain);
            notifying = true;
            if (onAnotherThread)
                std::thread ([this, normalised] { parameter.setValueNotifyingHost (normalised); }).join();
            else
                parameter.setValueNotifyingHost (normalised);
            notifying = false;
        }
    };
}

TEST (ControlLinks, AChangeOnAnyThreadShowsAtTheCatchUpNotInsideTheNotifyingCall)
{
    struct Case { const char* name; bool onAnotherThread; };
    for (const auto& c : { Case { "the message thread (a preset, an undo, a drag)", false },
                           Case { "another thread (a host's audio thread)", true } })
    {
        SCOPED_TRACE (c.name);
        RecordedLink r;
        r.link.sendInitialUpdate();
        ASSERT_EQ (r.shown, std::vector<float> { 2.0f });

        r.setNotifying (7.5f, c.onAnotherThread);
        EXPECT_EQ (r.shownWhileNotifying.load(), 0);
        EXPECT_EQ (r.shown.size(), 1u);   // nothing shown yet

        r.link.catchUp();
        EXPECT_EQ (r.shown, (std::vector<float> { 2.0f, 7.5f }));
        r.link.catchUp();   // nothing new
        EXPECT_EQ (r.shown.size(), 2u);
    }
}

TEST (ControlLinks, ACatchUpShowsTheParametersValueAsItIsThen)
{
    // Changes from both threads before a catch-up show once, with the value the parameter
    // holds by then, whichever call came last; one shown at once resets nothing waiting.
    RecordedLink r;
    r.link.sendInitialUpdate();

    r.setNotifying (4.0f, true);
    r.setNotifying (6.0f, false);
    r.setNotifying (3.0f, true);
    r.link.catchUp();
    EXPECT_EQ (r.shown, (std::vector<float> { 2.0f, 3.0f }));

    r.setNotifying (9.0f, true);
    r.link.sendInitialUpdate();   // shows 9 now: the change is shown
    r.link.catchUp();
    EXPECT_EQ (r.shown, (std::vector<float> { 2.0f, 3.0f, 9.0f }));
    EXPECT_EQ (r.shownWhileNotifying.load(), 0);
}
