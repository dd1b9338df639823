// The RANDOM and RESET docks: opening and closing them, and what their keys do.

#include "editor/OrvoVelunorEditor.h"

#include "editor/Settings.h"

using namespace orvo::velunor;
using orvo::velunor::ui::RandomDock;

namespace
{
    /** The groups both docks offer, in chip order; RESET adds "SHORES". */
    juce::StringArray soundGroups()
    {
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
        auto everything = soundGroups();
        everything.add ("SHORES");

        RandomDock::Words words;
        words.title = "RESET";
        words.action = "RESET";
        words.close = "CANCEL";
        words.actionTip = "RESET (RETURN): what is ticked goes back to the start, as one undo step";
        words.closeTip = "CANCEL (ESC): nothing changes. The RESET key opens it again";
        words.hint = "EVERYTHING ELSE STAYS. UNDO TAKES IT BACK.";
        words.showAmount = false;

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
void OrvoVelunorEditor::toggleRandomDock()
{
    if (randomDock != nullptr)
    {
        closeDock (&OrvoVelunorEditor::randomDock, "random", randomKey);
        return;
    }

    if (resetDock != nullptr)
        toggleResetPanel();
    if (padPanel != nullptr)
        toggleOrvoPad();

    auto dock = makeRandomDock();
    dock->onRoll = [this] (const juce::StringArray& groups, float amount)
    {
        showRandomStatus (processor.applyRandom (groups, amount));
    };
    dock->onOriginal = [this] { showRandomStatus (processor.toggleOriginal()); };
    openDock (&OrvoVelunorEditor::randomDock, std::move (dock), "random", randomKey, &OrvoVelunorEditor::toggleRandomDock);

    // The snapshot behind ORIGINAL lives in the processor: a reopened dock shows the key
    // as it was left.
    randomDock->setOriginalButton (processor.holdsPreRoll(), processor.isAtPreRoll());
}

void OrvoVelunorEditor::toggleResetPanel()
{
    if (resetDock != nullptr)
    {
        closeDock (&OrvoVelunorEditor::resetDock, "reset", resetKey);
        return;
    }

    if (randomDock != nullptr)
        toggleRandomDock();
    if (padPanel != nullptr)
        toggleOrvoPad();

    auto dock = makeResetDock();
    dock->onRoll = [this] (const juce::StringArray& groups, float) { resetGroups (groups); };
    openDock (&OrvoVelunorEditor::resetDock, std::move (dock), "reset", resetKey, &OrvoVelunorEditor::toggleResetPanel);
}

void OrvoVelunorEditor::openDock (DockSlot slot, std::unique_ptr<RandomDock> dock, const juce::String& settingsKey,
                                  juce::Button& topKey, void (OrvoVelunorEditor::*toggle)())
{
    if (settings != nullptr)
        dock->restoreState (settings->getValue (settingsKey));

    // The close is posted, never run inside the dock's own key handler; by the time it
    // runs the editor may be gone, or this dock closed (and maybe another one opened).
    dock->onClose = [this, slot, toggle, self = juce::Component::SafePointer<RandomDock> (dock.get())]
    {
        juce::MessageManager::callAsync ([editor = juce::Component::SafePointer<OrvoVelunorEditor> (this), slot, toggle, self]
        {
            if (editor != nullptr && self != nullptr && (editor.getComponent()->*slot).get() == self.getComponent())
                (editor.getComponent()->*toggle)();
        });
    };

    this->*slot = std::move (dock);
    content.addAndMakeVisible (*(this->*slot));
    topKey.setToggleState (true, juce::dontSendNotification);
    layoutContent();
    (this->*slot)->grabKeyboardFocus();
}

void OrvoVelunorEditor::closeDock (DockSlot slot, const juce::String& settingsKey, juce::Button& topKey)
{
    storeSetting (settings.get(), settingsKey, (this->*slot)->saveState());
    (this->*slot).reset();
    topKey.setToggleState (false, juce::dontSendNotification);
}

//==============================================================================
void OrvoVelunorEditor::showRandomStatus (const juce::String& status)
{
    if (randomDock != nullptr)
    {
        randomDock->setOriginalButton (processor.holdsPreRoll(), processor.isAtPreRoll());
        randomDock->setStatus (status);
    }
}

void OrvoVelunorEditor::resetGroups (const juce::StringArray& groups)
{
    const auto result = processor.applyReset (groups);

    if (resetDock != nullptr)
        resetDock->setStatus (result.isEmpty() ? juce::String ("NOTHING TO RESET")
                                               : "RESET  " + result.joinIntoString (" ") + "  (UNDO takes it back)");

    // The shores may have gone.
    vaivenStrip.repaint();
}
