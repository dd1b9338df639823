// The MIDI-learn menus: one target's, several targets', and the MIDI key's list of links
// with the MIDI settings, walked as built and answered by id.

#include "MenuTestKit.h"
#include "editor/MidiLearnMenu.h"
#include "processor/OrvoVelunorProcessor.h"
#include "processor/ProductFiles.h"

#include <gtest/gtest.h>

using namespace orvo::velunor;
using namespace orvo::velunor::ui;

namespace
{
// Members are initialised in the order they are declared, so the shared map file is deleted before
// the processor is built and reads it. What the menu handlers report arrives in messages through
// sink, so a case can check both its wording and its count.
struct MidiLearnMenuTest : ::testing::Test
{
    // Links learned by an earlier case in the same process stay in the shared file, which
    // a new processor reads: every case starts without one.
    const bool startedClean = MidiMap ({}, productFolderName).getFile().deleteFile();
    std::unique_ptr<OrvoVelunorProcessor> processor = std::make_unique<OrvoVelunorProcessor>();
    juce::StringArray messages;
    MessageSink sink = [this] (const juce::String& text) { messages.add (text); };

    MidiMap& map() { return *processor->midiMap; }

    // Writes straight into the slot table, with neither MIDI learn nor the file involved, so a
    // processor built later finds the link only if the map has been saved since. Channels count
    // from 1 here and from 0 in slotIndex. A slot holds the target plus one, which leaves 0 to
    // mean no link.
    void link (int channel, int controller, int target)
    {
        map().slots[(size_t) MidiMap::slotIndex (channel - 1, controller)].store (target + 1);
    }

    int linksOf (int target)
    {
        int n = 0;
        for (const auto& l : map().getLinks())
            n += l.target == target ? 1 : 0;
        return n;
    }

    /** One audio block carrying a controller message on channel 1. */
    void controller (int cc, int value)
    {
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::controllerEvent (1, cc, value), 0);
        juce::AudioBuffer<float> audio (2, 128);
        audio.clear();
        processor->processBlock (audio, midi);
    }
};

std::vector<juce::String> textsOf (const juce::PopupMenu& menu)
{
    std::vector<juce::String> texts;
    for (const auto& line : menukit::linesOf (menu))
        texts.push_back (line.text);
    return texts;
}
} // namespace

//==============================================================================
TEST_F (MidiLearnMenuTest, OneTargetMenuShowsWhatCanBeDone)
{
    // Nothing linked, nothing armed: the header and LEARN only.
    EXPECT_EQ (textsOf (midiMenu (*processor, pid::position)),
               (std::vector<juce::String> { "POSITION  |  MIDI", "MIDI LEARN  -  then move a knob or fader on your controller" }));
    // Id 1 is LEARN. The header is shown but cannot be chosen, and FORGET and CANCEL are left out
    // while there is nothing to forget or cancel.
    EXPECT_EQ (menukit::choosableIds (midiMenu (*processor, pid::position)), (std::vector<int> { 1 }));

    // Two links (possible through a loaded map): the lower slot is the one shown.
    link (2, 5, pid::position);
    // This link lands in slot 9 (channel 1, CC 9) and the one before it in slot 1 * 128 + 5 = 133,
    // so the menu names this one although it was made later.
    link (1, 9, pid::position);
    // A learn armed for another control: any menu can cancel it.
    map().learnTarget = pid::size;

    const auto lines = menukit::linesOf (midiMenu (*processor, pid::position));
    // Id 2 appears because POSITION has links, id 3 because a learn is armed, even though that
    // learn is for SIZE.
    EXPECT_EQ (menukit::choosableIds (midiMenu (*processor, pid::position)), (std::vector<int> { 1, 2, 3 }));
    EXPECT_EQ (menukit::find (lines, 2)->text, "FORGET MIDI  (CC 9, channel 1)");
    EXPECT_EQ (menukit::find (lines, 3)->text, "CANCEL MIDI LEARN");
    for (const auto& line : lines)
        EXPECT_FALSE (line.ticked || line.separator);
}

TEST_F (MidiLearnMenuTest, LearnThenAControllerMovesTheParameter)
{
    processor->prepareToPlay (48000.0, 512);
    juce::String status;
    processor->onStatus = [&] (const juce::String& text) { status = text; };

    // Choosing LEARN only arms the target; the link is made later, when a controller message
    // passes through processBlock.
    handleMidiMenu (*processor, pid::position, 1, sink);
    EXPECT_EQ (map().learnTarget.load(), pid::position);
    EXPECT_EQ (messages.joinIntoString ("\n"), "MIDI LEARN  |  POSITION  |  MOVE A KNOB OR FADER ON YOUR CONTROLLER");

    // The first controller is learned and moves nothing; the next one moves POSITION.
    const float before = processor->params[pid::position]->getValue();
    controller (74, 100);
    EXPECT_EQ (map().learnTarget.load(), -1);
    EXPECT_FLOAT_EQ (processor->params[pid::position]->getValue(), before);

    controller (74, 127);
    // A controller's 0 to 127 covers the parameter's whole range, so 127 gives 127 / 127 = 1.0.
    EXPECT_FLOAT_EQ (processor->params[pid::position]->getValue(), 1.0f);

    // The audio block only records what was learned. The status text and the file are checked
    // after the timer has run once, as they come from there.
    processor->runTimerOnce();
    EXPECT_EQ (status, "MIDI  |  POSITION  <  CC 74, CHANNEL 1");
    EXPECT_TRUE (map().getFile().existsAsFile());
}

TEST_F (MidiLearnMenuTest, ForgetRemovesEveryLinkAndCancelLeavesNone)
{
    link (1, 9, pid::position);
    link (3, 20, pid::position);
    link (1, 10, pid::size);

    handleMidiMenu (*processor, pid::position, 2, sink);
    EXPECT_EQ (linksOf (pid::position), 0);
    EXPECT_EQ (linksOf (pid::size), 1);
    EXPECT_EQ (messages[0], "MIDI  |  POSITION  |  FORGOTTEN");

    // The file on disk follows at once.
    auto reread = std::make_unique<OrvoVelunorProcessor>();
    // link() never saved, so a count of one here shows that forgetting wrote the map itself,
    // without a run of the timer.
    EXPECT_EQ (reread->midiMap->getLinks().size(), 1u);

    // An armed learn, cancelled from another control's menu, links nothing afterwards.
    map().learnTarget = pid::tone;
    // CANCEL acts on whichever learn is armed: TONE's is dropped although the menu belongs to
    // SIZE.
    handleMidiMenu (*processor, pid::size, 3, sink);
    EXPECT_EQ (map().learnTarget.load(), -1);
    EXPECT_EQ (messages[1], "MIDI LEARN  |  CANCELLED");
    processor->prepareToPlay (48000.0, 512);
    controller (30, 90);
    EXPECT_EQ (linksOf (pid::tone), 0);

    // Dismissed or unknown: nothing.
    for (const int result : { 0, 4, -1, 100 })
        handleMidiMenu (*processor, pid::size, result, sink);
    EXPECT_EQ (messages.size(), 2);
    EXPECT_EQ (map().learnTarget.load(), -1);
}

TEST_F (MidiLearnMenuTest, SeveralTargetsMenuPairsLearnWithForget)
{
    // Targets 75 to 78 are the X, Y, Z and W axes. The menu numbers them by their place in this
    // list: LEARN is 100 + 2 * place and FORGET is one more, offered only for a linked axis. Y at
    // place 1 so has 102 and 103, while X, without a link, has 100 alone.
    const std::vector<int> axes { 75, 76, 77, 78 };
    link (1, 1, 76);
    link (1, 2, 78);

    auto lines = menukit::linesOf (midiMenuFor (*processor, axes, "WXYZ"));
    EXPECT_EQ (lines.front().text, "WXYZ  |  MIDI");
    EXPECT_TRUE (lines.front().header);
    EXPECT_EQ (menukit::choosableIds (midiMenuFor (*processor, axes, "WXYZ")),
               (std::vector<int> { 100, 102, 103, 104, 106, 107 }));
    EXPECT_EQ (menukit::find (lines, 100)->text, "MIDI LEARN WXYZ X  -  then move a knob or fader on your controller");
    EXPECT_EQ (menukit::find (lines, 103)->text, "FORGET MIDI WXYZ Y  (CC 1, channel 1)");

    handleMidiMenuFor (*processor, axes, 103, sink);
    EXPECT_EQ (linksOf (76), 0);
    EXPECT_EQ (messages[0], "MIDI  |  WXYZ Y  |  FORGOTTEN");

    // 104 is place (104 - 100) / 2 = 2, which is target 77, the Z axis.
    handleMidiMenuFor (*processor, axes, 104, sink);
    EXPECT_EQ (map().learnTarget.load(), 77);
    EXPECT_EQ (messages[1], "MIDI LEARN  |  WXYZ Z  |  MOVE A KNOB OR FADER ON YOUR CONTROLLER");
    EXPECT_NE (menukit::find (menukit::linesOf (midiMenuFor (*processor, axes, "WXYZ")), 3), nullptr);

    // Past the list, below 100 or dismissed: nothing.
    for (const int result : { 108, 109, 99, 0, 2 })
        handleMidiMenuFor (*processor, axes, result, sink);
    // 108 would be place 4 in a list of four, and 2, which is FORGET in the one-target menu, has
    // no meaning here.
    EXPECT_EQ (messages.size(), 2);
    EXPECT_EQ (map().learnTarget.load(), 77);

    handleMidiMenuFor (*processor, axes, 3, sink);
    EXPECT_EQ (map().learnTarget.load(), -1);
    EXPECT_EQ (messages[2], "MIDI LEARN  |  CANCELLED");
}

TEST_F (MidiLearnMenuTest, LinksMenuListsLinksAndSettings)
{
    {
        // The flag decides about the ports line: false gives a disabled 1063, true an enabled
        // 1041.
        const auto lines = menukit::linesOf (midiLinksMenu (*processor, false));
        EXPECT_EQ (lines[0].text, "Right-click any knob, switch or fader > MIDI LEARN");
        EXPECT_EQ (lines[1].text, "Nothing learned yet");
        EXPECT_FALSE (lines[1].enabled);
        EXPECT_FALSE (menukit::find (lines, 1)->enabled);          // nothing to forget
        EXPECT_EQ (menukit::find (lines, 2), nullptr);             // no learn armed
        EXPECT_FALSE (menukit::find (lines, 1063)->enabled);       // a plug-in's ports are the host's
        EXPECT_EQ (menukit::find (lines, 1041), nullptr);
        // 1000 is OMNI and 1000 plus n is channel n; 1020 switches program changes.
        EXPECT_TRUE (menukit::find (lines, 1000)->ticked);         // omni
        EXPECT_EQ (menukit::find (lines, 1000)->within, "LISTENS ON:  OMNI");
        EXPECT_TRUE (menukit::find (lines, 1020)->ticked);
    }

    // Fifty links: 48 listed, then the rest counted.
    for (int cc = 0; cc < 50; ++cc)
        link (1 + cc / 25, cc, cc % 5);
    processor->midiChannel = 7;
    processor->midiProgramChange = false;
    map().learnTarget = 3;

    const auto lines = menukit::linesOf (midiLinksMenu (*processor, true));
    EXPECT_EQ (lines[1].text, "CC 0  ch 1   >   SOURCE");
    EXPECT_EQ (lines[48].text, "CC 47  ch 2   >   SCAN");
    EXPECT_EQ (lines[49].text, "... and 2 more");
    EXPECT_FALSE (lines[49].enabled);
    EXPECT_TRUE (menukit::find (lines, 1)->enabled);
    EXPECT_NE (menukit::find (lines, 2), nullptr);
    EXPECT_TRUE (menukit::find (lines, 1041)->enabled);
    EXPECT_EQ (menukit::find (lines, 1007)->within, "LISTENS ON:  7");
    EXPECT_TRUE (menukit::find (lines, 1007)->ticked);
    EXPECT_FALSE (menukit::find (lines, 1000)->ticked);
    EXPECT_FALSE (menukit::find (lines, 1020)->ticked);
}

TEST_F (MidiLearnMenuTest, LinksMenuResults)
{
    // The cases run in order on one processor, and channel and programChange are the settings
    // expected after each result. Rows therefore build on those before: once 1016 has set channel
    // 16 the later rows keep it, and 1020 turns program changes off for the rest. A null message
    // means nothing is reported, as for 1017, one past channel 16.
    const struct
    {
        int result;
        int channel;
        bool programChange;
        const char* message;
    } cases[] = {
        { 1005, 5, true, "MIDI  |  CHANNEL 5  |  PROGRAM CHANGE ON" },
        { 1000, 0, true, "MIDI  |  CHANNEL OMNI  |  PROGRAM CHANGE ON" },
        { 1016, 16, true, "MIDI  |  CHANNEL 16  |  PROGRAM CHANGE ON" },
        { 1020, 16, false, "MIDI  |  CHANNEL 16  |  PROGRAM CHANGE OFF" },
        { 1041, 16, false, "MIDI  |  PORTS" },   // no device holder here: the message only
        { 0, 16, false, nullptr },
        { -1, 16, false, nullptr },
        { 1017, 16, false, nullptr },
        { 1063, 16, false, nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.result);
        messages.clear();
        handleMidiLinks (*processor, c.result, sink);
        EXPECT_EQ (processor->midiChannel.load(), c.channel);
        EXPECT_EQ (processor->midiProgramChange.load(), c.programChange);
        EXPECT_EQ (messages.joinIntoString ("\n"), c.message != nullptr ? c.message : "");
    }

    // The last case left messages empty, so the indices below start at 0. Cancelling drops the
    // armed learn but keeps the link that target 12 already has.
    map().learnTarget = 12;
    link (4, 4, 12);
    handleMidiLinks (*processor, 2, sink);
    EXPECT_EQ (map().learnTarget.load(), -1);
    EXPECT_EQ (messages[0], "MIDI LEARN  |  CANCELLED");
    EXPECT_EQ (linksOf (12), 1);

    // In this menu id 1 forgets every link, where in the one-target menu it arms a learn.
    handleMidiLinks (*processor, 1, sink);
    EXPECT_TRUE (map().getLinks().empty());
    EXPECT_EQ (messages[1], "MIDI LEARN  |  ALL LINKS FORGOTTEN");
    EXPECT_TRUE (std::make_unique<OrvoVelunorProcessor>()->midiMap->getLinks().empty());
}
