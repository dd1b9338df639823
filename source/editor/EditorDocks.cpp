// The RANDOM and RESET docks: how each is built, and what their keys do.

#include "editor/OrvoVelunorEditor.h"
#include "editor/Settings.h"

using namespace orvo::velunor;
using orvo::velunor::ui::RandomDock;

namespace
{
    /** The groups both docks offer, in chip order; RESET adds "SHORES". */
    juce::StringArray soundGroups()
    {
        // The quick sets below repeat these names literally, so a group renamed here must be
        // renamed in each of them.
        return { "THREAD", "DROPS", "KEYS", "COLOR", "ECHO", "SPACE", "MIXER", "LFO" };
    }

    std::vector<RandomDock::Chip> chipsFor (const juce::StringArray& groups)
    {
        std::vector<RandomDock::Chip> chips;
        for (const auto& group : groups)
            chips.push_back ({ group, ui::chipTooltip (group) });
        return chips;
    }

    std::unique_ptr<RandomDock> makeRandomDock()
    {
        // MIXER is in no quick set but ALL; otherwise it takes its own chip.
        return std::make_unique<RandomDock> (chipsFor (soundGroups()),
                                             std::vector<RandomDock::Quick> {
                                                 { "THE DEW", { "THREAD", "DROPS" } },
                                                 { "THE LIGHT", { "COLOR", "ECHO", "SPACE" } },
                                                 { "THE MODULES", { "KEYS", "COLOR", "ECHO", "SPACE", "LFO" } },
                                                 { "ALL", soundGroups() },
                                             },
                                             juce::StringArray { "THREAD", "DROPS" }, RandomDock::Words {});
    }

    std::unique_ptr<RandomDock> makeResetDock()
    {
        // A copy, extended by the group that RESET alone offers. It serves twice, for the chips
        // and for the EVERYTHING set, so the two cannot drift apart.
        auto everything = soundGroups();
        everything.add ("SHORES");

        RandomDock::Words words;
        words.title = "RESET";
        words.action = "RESET";
        words.close = "CANCEL";
        words.actionTip = "RESET (RETURN): what is ticked goes back to the start, as one undo step";
        words.closeTip = "CANCEL (ESC): nothing changes. The RESET key opens it again";
        words.hint = "EVERYTHING ELSE STAYS. UNDO TAKES IT BACK.";
        // A reset has no strength to choose; the dock's callback in buildResetDock() ignores the
        // amount accordingly.
        words.showAmount = false;

        // SOUND ONLY leaves out both MIXER and SHORES, whereas ALL BUT THE SHORES includes the
        // mixer.
        return std::make_unique<RandomDock> (chipsFor (everything),
                                             std::vector<RandomDock::Quick> {
                                                 { "SOUND ONLY", { "THREAD", "DROPS", "KEYS", "COLOR", "ECHO", "SPACE", "LFO" } },
                                                 { "ALL BUT THE SHORES", soundGroups() },
                                                 { "EVERYTHING", everything },
                                             },
                                             juce::StringArray { "THREAD", "DROPS" }, std::move (words));
    }
}

//==============================================================================
juce::Component& OrvoVelunorEditor::buildRandomDock()
{
    // The member keeps the dock and the caller gets a reference, good only until the member is
    // replaced or cleared.
    randomDock = makeRandomDock();
    // Without settings the dock keeps the state it was built with. Restoring comes before the
    // callbacks are attached, so it cannot set off a roll.
    if (settings != nullptr)
        randomDock->restoreState (settings->getValue (settingKeys::randomDock));

    randomDock->onRoll = [this] (const juce::StringArray& groups, float amount)
    {
        // The processor rolls first, as the argument; its answer is the status text shown
        // afterwards.
        showRandomStatus (processor.applyRandom (groups, amount));
    };
    randomDock->onOriginal = [this] { showRandomStatus (processor.toggleOriginal()); };
    randomDock->onClose = closeRequest (CanvasPanel::random, *randomDock);

    // The snapshot behind ORIGINAL lives in the processor: a reopened dock shows the key
    // as it was left.
    randomDock->setOriginalButton (processor.holdsPreRoll(), processor.isAtPreRoll());
    return *randomDock;
}

juce::Component& OrvoVelunorEditor::buildResetDock()
{
    resetDock = makeResetDock();
    // Stored under a key of its own, so the ticks of this dock and those of RANDOM do not
    // overwrite each other.
    if (settings != nullptr)
        resetDock->restoreState (settings->getValue (settingKeys::resetDock));

    resetDock->onRoll = [this] (const juce::StringArray& groups, float) { resetGroups (groups); };
    resetDock->onClose = closeRequest (CanvasPanel::reset, *resetDock);
    return *resetDock;
}

//==============================================================================
void OrvoVelunorEditor::showRandomStatus (const juce::String& status)
{
    // Runs even when no dock exists, since the values have changed either way.
    followControls();
    if (randomDock != nullptr)
    {
        // Asked after the roll or toggle, because either may change whether a snapshot is held and
        // whether the sound is at it.
        randomDock->setOriginalButton (processor.holdsPreRoll(), processor.isAtPreRoll());
        randomDock->setStatus (status);
    }
}

void OrvoVelunorEditor::resetGroups (const juce::StringArray& groups)
{
    // The answer, not the request, makes the status: an answer of THREAD and DROPS reads "RESET
    // THREAD DROPS  (UNDO takes it back)", and an empty one says that there was nothing to reset.
    const auto result = processor.applyReset (groups);
    followControls();

    if (resetDock != nullptr)
        resetDock->setStatus (result.isEmpty() ? juce::String ("NOTHING TO RESET")
                                               : "RESET  " + result.joinIntoString (" ") + "  (UNDO takes it back)");

    // The shores may have gone.
    vaivenStrip.repaint();
}
