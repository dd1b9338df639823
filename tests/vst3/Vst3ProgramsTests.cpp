// Programs in VST3 hosts of the tests' own, one that offers no run loop, as hosts built
// on the SDK's hosting classes do, and one that does: the host chooses, plays and saves
// on threads of its choosing.
#include "BareVst3Host.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <thread>

namespace
{
    constexpr int tableParameters = 75;   // the product's own, first in the controller's list

    void onThread (bool elsewhere, const std::function<void()>& work)
    {
        if (elsewhere)
            std::thread (work).join();
        else
            work();
    }

    /** One block on an audio thread of the host's, with these parameter changes. */
    void playBlock (bare3::Plugin& plugin, const std::vector<std::pair<Steinberg::Vst::ParamID, double>>& changes)
    {
        std::thread ([&] { plugin.process (changes); }).join();
    }

    /** Waits until the host's values of the table's parameters are those of an instance
        that restored `saved`: the chosen preset is then on `plugin`'s knobs, and the
        save held all of it. */
    bool knobsBecomeThoseOf (bare3::Plugin& plugin, const juce::MemoryBlock& saved)
    {
        bare3::Plugin restored (plugin.module);
        restored.setState (saved);

        std::vector<double> wanted;
        for (int i = 0; i < tableParameters; ++i)
            wanted.push_back (restored.controller->getParamNormalized (restored.ids[(size_t) i]));

        return bare3::eventually (plugin.module, [&] {
            for (int i = 0; i < tableParameters; ++i)
                if (std::abs (plugin.hostValue (plugin.ids[(size_t) i]) - wanted[(size_t) i]) > 1.0e-6)
                    return false;
            return true;
        });
    }

    struct Vst3Programs : ::testing::TestWithParam<bool>
    {
        void SetUp() override
        {
            ASSERT_TRUE (plugin.ready);

            // With a run loop, the plug-in's messages run there and nowhere else.
            if (GetParam())
            {
                ASSERT_GT (module.host->runLoop->watched(), 0u);
            }
        }

        bare3::Module module { GetParam() };
        bare3::Plugin plugin { module };
    };
}

TEST_P (Vst3Programs, AProgramChosenAndSavedAtOnceIsInTheSave)
{
    // The host chooses from its program list through the edit controller, hands the
    // change to the next block, and saves at once, on its own thread or another: the
    // save holds the program, with its name and its values, and the host's program list
    // still shows it once the preset is on the knobs.

    struct Case
    {
        const char* where;
        bool chosenElsewhere, savedElsewhere;
        std::vector<int> programs;   // chosen in a row; the last one counts
    };
    const Case cases[] = {
        { "chosen and saved on the host's thread", false, false, { 5 } },
        { "chosen on the host's thread, saved on another", false, true, { 17 } },
        { "chosen and saved on another thread", true, true, { 42 } },
        { "two chosen in a row on the host's thread", false, false, { 60, 3 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.where);
        const int program = c.programs.back();

        juce::MemoryBlock saved;
        onThread (c.chosenElsewhere, [&] {
            for (const int p : c.programs)
            {
                plugin.chooseOnController (p);
                playBlock (plugin, { { plugin.programId, plugin.programValue (p) } });
            }
        });
        onThread (c.savedElsewhere, [&] { saved = plugin.getState(); });

        const auto tree = bare3::stateTreeOf (saved);
        ASSERT_EQ ((int) tree["factory"], program);
        EXPECT_EQ (tree["presetName"].toString(), plugin.programName (program));
        EXPECT_TRUE (knobsBecomeThoseOf (plugin, saved));

        EXPECT_EQ ((int) bare3::stateTreeOf (plugin.getState())["factory"], program);
        EXPECT_DOUBLE_EQ (plugin.hostValue (plugin.programId), plugin.programValue (program));
    }
}

TEST_P (Vst3Programs, AProgramChangeThatComesOnlyWithTheAudioFollowsTheProgramChangeSwitch)
{
    // A host that forwards a MIDI program change as its program parameter, in a block's
    // parameter changes only: while program changes are on, the program loads as one
    // chosen from the host's list, a save at once holds it, and the host's program list
    // hears of it; while they are off, it changes nothing.

    playBlock (plugin, { { plugin.programId, plugin.programValue (7) } });
    const auto saved = plugin.getState();
    ASSERT_EQ ((int) bare3::stateTreeOf (saved)["factory"], 7);
    EXPECT_TRUE (knobsBecomeThoseOf (plugin, saved));
    EXPECT_TRUE (bare3::eventually (module, [&] {
        return std::abs (plugin.hostValue (plugin.programId) - plugin.programValue (7)) < 1.0e-9;
    }));

    auto tree = bare3::stateTreeOf (saved);
    auto settings = tree.getChildWithName ("MIDI_SETTINGS");
    ASSERT_TRUE (settings.isValid());
    settings.setProperty ("programChange", false, nullptr);
    plugin.setState (bare3::withStateTree (saved, tree));

    playBlock (plugin, { { plugin.programId, plugin.programValue (9) } });
    EXPECT_EQ ((int) bare3::stateTreeOf (plugin.getState())["factory"], 7);
}

TEST_P (Vst3Programs, AHostAskingWhichParameterAMidiMessageMovesHearsOnlyOfControllers)
{
    // Hosts ask the edit controller which parameter each MIDI controller of each channel
    // moves, and some also ask of the program change (130): only the 130 controllers of
    // the 16 channels have one, each its own, and anything else has none (it read past
    // the controllers' table, and sent channel 1's program changes to channel 2's bank
    // select).
    Steinberg::Vst::IMidiMapping* mapping = nullptr;
    ASSERT_EQ (plugin.controller->queryInterface (Steinberg::Vst::IMidiMapping::iid, (void**) &mapping), Steinberg::kResultOk);

    std::set<Steinberg::Vst::ParamID> moved;
    for (Steinberg::int16 channel = 0; channel < 16; ++channel)
    {
        for (Steinberg::Vst::CtrlNumber number = 0; number < Steinberg::Vst::kCountCtrlNumber; ++number)
        {
            Steinberg::Vst::ParamID id = 0;
            ASSERT_EQ (mapping->getMidiControllerAssignment (0, channel, number, id), Steinberg::kResultTrue);
            moved.insert (id);
        }
    }
    EXPECT_EQ (moved.size(), (size_t) 16 * Steinberg::Vst::kCountCtrlNumber);

    const std::pair<Steinberg::int16, Steinberg::Vst::CtrlNumber> none[] = {
        { 0, Steinberg::Vst::kCtrlProgramChange }, { 15, Steinberg::Vst::kCtrlProgramChange },
        { 0, Steinberg::Vst::kCtrlPolyPressure }, { 16, 7 }, { -1, 7 }, { 0, -1 },
    };
    for (const auto& [channel, number] : none)
    {
        Steinberg::Vst::ParamID id = 12345;
        EXPECT_EQ (mapping->getMidiControllerAssignment (0, channel, number, id), Steinberg::kResultFalse)
            << "channel " << channel << ", controller " << number;
    }

    mapping->release();
}

INSTANTIATE_TEST_SUITE_P (Hosts, Vst3Programs, ::testing::Values (false, true),
                          [] (const auto& host) { return host.param ? "WithARunLoop" : "WithoutARunLoop"; });
