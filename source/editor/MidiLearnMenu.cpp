// The MIDI-learn menus and the MIDI key's list of links and settings.

#include "common/KeyFocus.h"
#include "editor/MidiLearnMenu.h"
#include "editor/OrvoVelunorEditor.h"
#include "editor/StandaloneDevices.h"
#include "processor/MidiMap.h"

#include <optional>

using namespace orvo::velunor;

namespace orvo::velunor::ui
{

namespace
{
    constexpr const char* learnHint = "  -  then move a knob or fader on your controller";
    // Caps only the rows that midiLinksMenu lists; links beyond it stay in the map and are summed
    // up in one line.
    constexpr int mostLinksListed = 48;

    /** The first link of a target in slot order: the one its menu shows. Forgetting
        removes every link of the target all the same. */
    std::optional<MidiMap::Link> firstLinkOf (const MidiMap& map, int target)
    {
        for (const auto& link : map.getLinks())
            if (link.target == target)
                return link;
        // An empty result tells the menu builders to leave out the FORGET item for this target.
        return std::nullopt;
    }

    // Prints the channel exactly as the link stores it, with no offset, for example "(CC 74,
    // channel 2)".
    juce::String ccAndChannel (const MidiMap::Link& link)
    {
        return "(CC " + juce::String (link.cc) + ", channel " + juce::String (link.channel) + ")";
    }

    // Zero counts as armed, so the test has to be >= 0 and not merely non-zero. The idle value is
    // the -1 that cancelLearn writes.
    bool learnArmed (const OrvoVelunorProcessor& processor) { return processor.midiMap->learnTarget.load() >= 0; }

    // An empty sink is allowed: the action has still taken place, just without a message.
    void say (const MessageSink& onMessage, const juce::String& text)
    {
        if (onMessage)
            onMessage (text);
    }

    // Only arms the learning; no link is made here. There is a single slot, so arming a second
    // target replaces the first.
    void learn (OrvoVelunorProcessor& processor, int target, const MessageSink& onMessage)
    {
        processor.midiMap->learnTarget = target;
        say (onMessage, "MIDI LEARN  |  " + MidiMap::targetName (target) + "  |  MOVE A KNOB OR FADER ON YOUR CONTROLLER");
    }

    void forget (OrvoVelunorProcessor& processor, int target, const MessageSink& onMessage)
    {
        processor.midiMap->forget (target);
        say (onMessage, "MIDI  |  " + MidiMap::targetName (target) + "  |  FORGOTTEN");
    }

    void cancelLearn (OrvoVelunorProcessor& processor, const MessageSink& onMessage)
    {
        processor.midiMap->learnTarget = -1;
        say (onMessage, "MIDI LEARN  |  CANCELLED");
    }

    // Both target menus use id 3 for this item and their handlers test for it. The links menu uses
    // 2 for the same action, so ids must not be carried from one menu's handler to another's.
    void addCancelItem (juce::PopupMenu& menu, const OrvoVelunorProcessor& processor)
    {
        if (learnArmed (processor))
            menu.addItem (3, "CANCEL MIDI LEARN");
    }

    /** Shows a menu at its anchor. The anchor belongs to the window that asked; once it
        has gone, so may the sink's owner, and the result is dropped. */
    void showAnchored (juce::PopupMenu menu, juce::Component* anchor, std::function<void (int)> handle)
    {
        auto options = juce::PopupMenu::Options();
        if (anchor != nullptr)
            options = options.withTargetComponent (anchor);

        // A null safeAnchor can mean that no anchor was given or that it has since been deleted.
        // The anchored flag, fixed when the menu opens, tells the two apart.
        menu.showMenuAsync (options, [safeAnchor = juce::Component::SafePointer<juce::Component> (anchor),
                                      anchored = anchor != nullptr, handle = std::move (handle)] (int result)
        {
            // Runs for a dismissed menu as well, so the keyboard focus returns whether or not
            // something was chosen.
            if (safeAnchor != nullptr)
                orvo::takeKeyFocusBack (*safeAnchor);
            // JUCE reports 0 when a menu is dismissed. Without an anchor any other result is
            // handled; with one, only while it still exists.
            if (result != 0 && (! anchored || safeAnchor != nullptr))
                handle (result);
        });
    }
}

//==============================================================================
juce::PopupMenu midiMenu (OrvoVelunorProcessor& processor, int target)
{
    juce::PopupMenu menu;
    menu.addSectionHeader (MidiMap::targetName (target) + "  |  MIDI");
    menu.addItem (1, juce::String ("MIDI LEARN") + learnHint);

    if (const auto link = firstLinkOf (*processor.midiMap, target))
        menu.addItem (2, "FORGET MIDI  " + ccAndChannel (*link));

    addCancelItem (menu, processor);
    return menu;
}

// The ids are those midiMenu gives out: 1 learns, 2 forgets, 3 cancels. Anything else is ignored.
void handleMidiMenu (OrvoVelunorProcessor& processor, int target, int result, const MessageSink& onMessage)
{
    switch (result)
    {
        case 1: learn (processor, target, onMessage); break;
        case 2: forget (processor, target, onMessage); break;
        case 3: cancelLearn (processor, onMessage); break;
        default: break;
    }
}

void showMidiMenu (OrvoVelunorProcessor& processor, int target, juce::Component* anchor, MessageSink onMessage)
{
    // The callback holds the processor by reference, so the processor has to outlive the open
    // menu; the anchor check covers only the component.
    showAnchored (midiMenu (processor, target), anchor,
                  [&processor, target, onMessage = std::move (onMessage)] (int result)
                  {
                      handleMidiMenu (processor, target, result, onMessage);
                  });
}

//==============================================================================
juce::PopupMenu midiMenuFor (OrvoVelunorProcessor& processor, const std::vector<int>& targets, const juce::String& title)
{
    juce::PopupMenu menu;
    menu.addSectionHeader (title + "  |  MIDI");

    for (size_t i = 0; i < targets.size(); ++i)
    {
        // Each target takes two ids, the even one to learn and the odd one to forget. The third
        // target (i = 2) gets 104 and 105. Starting at 100 keeps them clear of the cancel item's
        // 3.
        const int id = 100 + 2 * (int) i;
        const auto name = MidiMap::targetName (targets[i]);
        menu.addItem (id, "MIDI LEARN " + name + learnHint);

        if (const auto link = firstLinkOf (*processor.midiMap, targets[i]))
            menu.addItem (id + 1, "FORGET MIDI " + name + "  " + ccAndChannel (*link));
    }

    addCancelItem (menu, processor);
    return menu;
}

void handleMidiMenuFor (OrvoVelunorProcessor& processor, const std::vector<int>& targets, int result,
                        const MessageSink& onMessage)
{
    // Has to come before the next test, which drops everything below 100.
    if (result == 3)
    {
        cancelLearn (processor, onMessage);
        return;
    }

    // Also protects the division below, which rounds toward zero: 99 would give (99 - 100) / 2 = 0
    // and pick the first target.
    if (result < 100)
        return;

    // Undoes the numbering of midiMenuFor: 105 gives 5 / 2 = 2, the third target, and being odd it
    // means forget. The targets must therefore be in the order the menu was built with.
    const auto i = (size_t) ((result - 100) / 2);
    if (i >= targets.size())
        return;

    if (result % 2 != 0)
        forget (processor, targets[i], onMessage);
    else
        learn (processor, targets[i], onMessage);
}

void showMidiMenuFor (OrvoVelunorProcessor& processor, std::vector<int> targets, const juce::String& title,
                      juce::Component* anchor, MessageSink onMessage)
{
    // Built in a statement of its own because the next one moves targets into the callback.
    // Arguments of one call have no fixed order, so building the menu there could read an emptied
    // vector.
    auto menu = midiMenuFor (processor, targets, title);
    showAnchored (menu, anchor, [&processor, targets = std::move (targets), onMessage = std::move (onMessage)] (int result)
                  {
                      handleMidiMenuFor (processor, targets, result, onMessage);
                  });
}

//==============================================================================
juce::PopupMenu midiLinksMenu (OrvoVelunorProcessor& processor, bool standalonePorts)
{
    juce::PopupMenu menu;
    menu.addSectionHeader ("Right-click any knob, switch or fader > MIDI LEARN");

    const auto links = processor.midiMap->getLinks();
    for (size_t i = 0; i < links.size(); ++i)
    {
        // With 50 links, 48 rows are followed by "... and 2 more"; with exactly 48 the loop ends
        // first and no summary appears.
        if (i == (size_t) mostLinksListed)
        {
            menu.addItem (-1, "... and " + juce::String ((int) links.size() - mostLinksListed) + " more", false);
            break;
        }

        const auto& link = links[i];
        // Information rows are disabled and share the id -1, which handleMidiLinks does not act
        // on.
        menu.addItem (-1, "CC " + juce::String (link.cc) + "  ch " + juce::String (link.channel) + "   >   "
                              + MidiMap::targetName (link.target), false);
    }

    if (links.empty())
        menu.addItem (-1, "Nothing learned yet", false);

    menu.addSeparator();
    menu.addItem (-1, "PROGRAM CHANGE picks a factory preset", false);
    if (learnArmed (processor))
        menu.addItem (2, "CANCEL MIDI LEARN");
    menu.addItem (1, "Forget all MIDI learn", ! links.empty());
    menu.addSeparator();

    menu.addSectionHeader ("MIDI SETTINGS  (kept with the project)");
    const int channel = processor.midiChannel.load();
    juce::PopupMenu channels;
    channels.addItem (1000, "OMNI  (every channel)", true, channel == 0);
    // The id carries the channel: 1005 is channel 5, and 1000 itself is OMNI, stored as 0. The
    // last one must stay below 1020, the id of the next setting.
    for (int n = 1; n <= MidiMap::numChannels; ++n)
        channels.addItem (1000 + n, "CHANNEL " + juce::String (n), true, channel == n);
    menu.addSubMenu ("LISTENS ON:  " + (channel == 0 ? juce::String ("OMNI") : juce::String (channel)), channels);

    menu.addItem (1020, "PROGRAM CHANGE PICKS PRESETS", true, processor.midiProgramChange.load());

    if (standalonePorts)
        menu.addItem (1041, "PORTS ...  (the standalone's audio and MIDI devices)");
    else
        menu.addItem (1063, "PORTS: the host's (in a DAW or TALVERO, the host routes MIDI)", false);

    return menu;
}

void handleMidiLinks (OrvoVelunorProcessor& processor, int result, const MessageSink& onMessage)
{
    // Reads both settings back after the change, so the message shows what is now stored.
    const auto settingsMessage = [&]
    {
        const int channel = processor.midiChannel.load();
        say (onMessage, "MIDI  |  CHANNEL " + (channel == 0 ? juce::String ("OMNI") : juce::String (channel))
                            + "  |  PROGRAM CHANGE " + (processor.midiProgramChange.load() ? "ON" : "OFF"));
    };

    if (result >= 1000 && result <= 1000 + MidiMap::numChannels)
    {
        processor.midiChannel = result - 1000;
        settingsMessage();
    }
    else if (result == 1020)
    {
        // Flips the value as it is when the item is chosen, which need not be the one ticked when
        // the menu opened.
        processor.midiProgramChange = ! processor.midiProgramChange.load();
        settingsMessage();
    }
    else if (result == 1041)
    {
        showStandaloneDevices();
        say (onMessage, "MIDI  |  PORTS");
    }
    else if (result == 2)
    {
        cancelLearn (processor, onMessage);
    }
    else if (result == 1)
    {
        processor.midiMap->clear();
        say (onMessage, "MIDI LEARN  |  ALL LINKS FORGOTTEN");
    }
}

} // namespace orvo::velunor::ui

//==============================================================================
void OrvoVelunorEditor::showMidiLinks()
{
    ui::midiLinksMenu (processor, hasStandaloneDevices (processor))
        .showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&midiKey),
                        [safe = SafePointer<OrvoVelunorEditor> (this)] (int result)
                        {
                            // The menu is asynchronous, so the editor may be deleted while it is
                            // open; the pointer is then null and the result is dropped.
                            if (safe == nullptr)
                                return;
                            orvo::takeKeyFocusBack (*safe);
                            ui::handleMidiLinks (safe->processor, result,
                                                 [safe] (const juce::String& text) { safe->showMessage (text); });
                        });
}
