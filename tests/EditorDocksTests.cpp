// The RANDOM and RESET docks in the editor: opening and closing them from the top bar,
// their state in the settings file, the posted close, a roll and ORIGINAL as named undo
// steps, and RESET's status line.

#include "EditorTestKit.h"
#include "MessageLoop.h"
#include "TestAccess.h"
#include "TestKit.h"
#include "editor/OrvoVelunorEditor.h"
#include "editor/Settings.h"
#include "processor/RandomRoll.h"
#include "processor/StepNames.h"

#include <gtest/gtest.h>

using namespace orvo::velunor;
using orvo::velunor::ui::RandomDock;

namespace
{
    const juce::Rectangle<int> dockPlace { 24, 664, 600, 176 };

    struct EditorDocksTest : ::testing::Test
    {
        OrvoVelunorProcessor processor;

        /** The open docks on the canvas: (RANDOM, RESET), either null when closed. */
        static std::pair<RandomDock*, RandomDock*> docksOf (juce::AudioProcessorEditor& editor)
        {
            std::pair<RandomDock*, RandomDock*> found {};
            auto* canvas = editorkit::childOfType<OrvoVelunorEditor::Content> (editor);
            for (auto* child : canvas->getChildren())
                if (auto* dock = dynamic_cast<RandomDock*> (child))
                    (dock->getNumChips() == 8 ? found.first : found.second) = dock;
            return found;
        }

        static RandomDock* randomDockOf (juce::AudioProcessorEditor& editor) { return docksOf (editor).first; }
        static RandomDock* resetDockOf (juce::AudioProcessorEditor& editor) { return docksOf (editor).second; }

        static juce::Button& randomKey (juce::AudioProcessorEditor& editor)
        {
            return *editorkit::controlOf<juce::Button> (editor, 100000);
        }

        static juce::Button& resetKey (juce::AudioProcessorEditor& editor)
        {
            const std::function<ui::IconKey* (juce::Component&)> find = [&] (juce::Component& c) -> ui::IconKey*
            {
                if (auto* key = dynamic_cast<ui::IconKey*> (&c); key != nullptr && key->icon == ui::IconKey::dial)
                    return key;
                for (auto* child : c.getChildren())
                    if (auto* key = find (*child))
                        return key;
                return nullptr;
            };
            return *find (editor);
        }

        static juce::Button* keyOf (RandomDock& dock, const juce::String& text)
        {
            for (auto* child : dock.getChildren())
                if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getButtonText() == text)
                    return button;
            return nullptr;
        }

        static juce::String stored (const char* key) { return openSettings()->getValue (key); }

        juce::String lastStep() { return stepDisplayName (processor.undoManager.getUndoDescription()); }

        /** Knobs written back through their host parameters land within a hair of the
            values asked for. */
        static void expectNear (const std::array<float, numParams>& actual, const std::array<float, numParams>& expected)
        {
            for (size_t i = 0; i < expected.size(); ++i)
                EXPECT_NEAR (actual[i], expected[i], 1.0e-4f * (1.0f + std::abs (expected[i]))) << paramSpecs()[i].id;
        }

        void move (int index, float plain)
        {
            testkit::setPlain (*processor.params[index], plain);
            processor.flushParameterWrites();
        }
    };
}

//==============================================================================
TEST_F (EditorDocksTest, RandomOpensWithItsDefaultsAndKeepsItsStateInTheSettings)
{
    testkit::openEditor (processor, [&] (juce::AudioProcessorEditor& editor)
    {
        EXPECT_EQ (randomDockOf (editor), nullptr);

        randomKey (editor).onClick();
        auto* dock = randomDockOf (editor);
        ASSERT_NE (dock, nullptr);
        EXPECT_TRUE (dock->isVisible());
        EXPECT_EQ (dock->getBounds(), dockPlace);
        EXPECT_EQ (dock->saveState(), "60|THREAD DROPS");
        EXPECT_TRUE (randomKey (editor).getToggleState());
        EXPECT_FALSE (keyOf (*dock, "ORIGINAL")->isVisible());

        dock->restoreState ("75|ECHO SPACE");
        randomKey (editor).onClick();
        EXPECT_EQ (randomDockOf (editor), nullptr);
        EXPECT_FALSE (randomKey (editor).getToggleState());
        EXPECT_EQ (stored ("random"), "75|ECHO SPACE");
    });

    // A new window (after a restart as much as now) opens the dock as it was left.
    testkit::openEditor (processor, [&] (juce::AudioProcessorEditor& editor)
    {
        randomKey (editor).onClick();
        EXPECT_EQ (randomDockOf (editor)->saveState(), "75|ECHO SPACE");
    });
}

TEST_F (EditorDocksTest, OneDockAtATimeEachStoringItsStateWhenPushedAside)
{
    testkit::openEditor (processor, [&] (juce::AudioProcessorEditor& editor)
    {
        randomKey (editor).onClick();
        randomDockOf (editor)->setTicked ({ "LFO" });

        resetKey (editor).onClick();
        auto [random, reset] = docksOf (editor);
        EXPECT_EQ (random, nullptr);
        ASSERT_NE (reset, nullptr);
        EXPECT_EQ (stored ("random"), "60|LFO");
        EXPECT_FALSE (randomKey (editor).getToggleState());
        EXPECT_TRUE (resetKey (editor).getToggleState());

        EXPECT_EQ (reset->getNumChips(), 9);
        EXPECT_EQ (reset->getBounds(), dockPlace);
        EXPECT_EQ (reset->saveState(), "60|THREAD DROPS");
        EXPECT_NE (keyOf (*reset, "RESET"), nullptr);
        EXPECT_NE (keyOf (*reset, "CANCEL"), nullptr);
        EXPECT_NE (keyOf (*reset, "EVERYTHING"), nullptr);
        EXPECT_EQ (keyOf (*reset, "ALL"), nullptr);
        EXPECT_FALSE (editorkit::childOfType<juce::Slider> (*reset)->isVisible());

        reset->setTicked ({ "SHORES" });
        randomKey (editor).onClick();
        std::tie (random, reset) = docksOf (editor);
        EXPECT_NE (random, nullptr);
        EXPECT_EQ (reset, nullptr);
        EXPECT_EQ (stored ("reset"), "60|SHORES");
        EXPECT_EQ (random->saveState(), "60|LFO");

        // The editor's ESC closes the open dock at once.
        EXPECT_TRUE (editor.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
        EXPECT_EQ (randomDockOf (editor), nullptr);
    });
}

TEST_F (EditorDocksTest, StoredStateIsReadAsOutsideInput)
{
    {
        auto file = openSettings();
        file->setValue ("random", "250|THREAD BOGUS thread");
        file->setValue ("reset", "SHORES");
        ASSERT_TRUE (file->save());
    }

    testkit::openEditor (processor, [&] (juce::AudioProcessorEditor& editor)
    {
        randomKey (editor).onClick();
        EXPECT_EQ (randomDockOf (editor)->saveState(), "100|THREAD");

        resetKey (editor).onClick();
        EXPECT_EQ (resetDockOf (editor)->saveState(), "60|THREAD DROPS");
    });
}

TEST_F (EditorDocksTest, ACloseFromTheDockIsPostedAndActsOnlyOnItsOwnDock)
{
    testkit::openEditor (processor, [&] (juce::AudioProcessorEditor& editor)
    {
        // ESC in the dock closes it on the next turn of the message loop, storing its state.
        randomKey (editor).onClick();
        randomDockOf (editor)->setTicked ({ "KEYS" });
        EXPECT_TRUE (randomDockOf (editor)->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
        EXPECT_NE (randomDockOf (editor), nullptr);
        EXPECT_TRUE (testkit::pumpPosted());
        EXPECT_EQ (randomDockOf (editor), nullptr);
        EXPECT_EQ (stored ("random"), "60|KEYS");

        // Closed by its key before the posted close runs, and opened anew: the new dock stays.
        randomKey (editor).onClick();
        randomDockOf (editor)->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
        randomKey (editor).onClick();
        randomKey (editor).onClick();
        EXPECT_TRUE (testkit::pumpPosted());
        EXPECT_NE (randomDockOf (editor), nullptr);

        // The CANCEL key of RESET goes the same way.
        resetKey (editor).onClick();
        keyOf (*resetDockOf (editor), "CANCEL")->onClick();
        EXPECT_NE (resetDockOf (editor), nullptr);
        EXPECT_TRUE (testkit::pumpPosted());
        EXPECT_EQ (resetDockOf (editor), nullptr);

        // A close still waiting when the window goes.
        randomKey (editor).onClick();
        randomDockOf (editor)->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    });

    testkit::pumpMessages (30);
    SUCCEED() << "the posted close found no editor and did nothing";
}

TEST_F (EditorDocksTest, RollsAreNamedStepsAndOriginalGoesBackAndForth)
{
    processor.loadFactoryPreset (3);
    const auto presetLabel = processor.presetName;
    const auto before = processor.parameterSnapshot();
    const auto inside = TestAccess::of (processor);

    testkit::openEditor (processor, [&] (juce::AudioProcessorEditor& editor)
    {
        // A closed dock is opened and rolled at once, as a MIDI RANDOM does it.
        randomKey (editor).onClick();
        auto* dock = randomDockOf (editor);
        inside.rollRandom.setSeed (1234);
        dock->roll();

        // The roll is the dock's ticked groups at its amount, from the generator the
        // processor keeps, as one step.
        auto expected = before;
        juce::Random seeded (1234);
        rollGroups (expected, { "THREAD", "DROPS" }, 0.6f, seeded);
        EXPECT_TRUE (std::equal (expected.begin(), expected.end(), inside.rollValues));
        EXPECT_EQ (lastStep(), "RANDOM  THREAD DROPS");
        EXPECT_EQ (dock->getStatus(), "RANDOM  THREAD DROPS   (SOURCE, KEYS ON / OFF, MIX, DRY, VOLUME, ESCARCHA, TEMPO AND VAIVEN NEVER CHANGE)");
        EXPECT_TRUE (keyOf (*dock, "ORIGINAL")->isVisible());

        const auto now = processor.parameterSnapshot();
        for (int i = 0; i < numParams; ++i)
        {
            if (moduleOf (i) != "THREAD" && moduleOf (i) != "DROPS")
            {
                EXPECT_EQ (now[(size_t) i], before[(size_t) i]) << paramSpecs()[(size_t) i].id;
            }
        }

        // A second roll keeps the sound from before the first; then a knob is moved.
        dock->setTicked ({ "LFO" });
        dock->roll();
        EXPECT_EQ (lastStep(), "RANDOM  LFO");
        EXPECT_TRUE (std::equal (before.begin(), before.end(), inside.preRollValues));
        move (pid::mix, 0.25f);
        const auto heard = processor.parameterSnapshot();

        // ORIGINAL: the knobs and the label from before the first roll.
        processor.presetName = "MINE";
        processor.currentProgram = 0;
        keyOf (*dock, "ORIGINAL")->onClick();
        EXPECT_EQ (lastStep(), "ORIGINAL");
        EXPECT_EQ (processor.presetName, presetLabel);
        EXPECT_EQ (processor.currentProgram, 3);
        expectNear (processor.parameterSnapshot(), before);
        EXPECT_TRUE (processor.isAtPreRoll());
        EXPECT_EQ (dock->getStatus(), "ORIGINAL: WHAT YOU HAD BEFORE YOU ROLLED");
        auto* back = keyOf (*dock, "BACK TO RANDOM");
        ASSERT_NE (back, nullptr);
        EXPECT_TRUE (back->getToggleState());

        // BACK TO RANDOM: what was heard at the press, the knob moved after the roll included.
        back->onClick();
        EXPECT_EQ (lastStep(), "BACK TO RANDOM");
        EXPECT_EQ (processor.presetName, "MINE");
        EXPECT_FLOAT_EQ (processor.parameterSnapshot()[pid::mix], 0.25f);
        expectNear (processor.parameterSnapshot(), heard);
        EXPECT_EQ (dock->getStatus(), "BACK TO THE ROLL");
        EXPECT_NE (keyOf (*dock, "ORIGINAL"), nullptr);

        // Undo takes back values and label a step at a time and leaves the flags alone.
        processor.undoManager.undo();
        EXPECT_EQ (processor.presetName, presetLabel);
        EXPECT_NEAR (processor.parameterSnapshot()[pid::mix], before[pid::mix], 1.0e-4f);
        processor.undoManager.undo();
        EXPECT_EQ (processor.presetName, "MINE");
        EXPECT_FLOAT_EQ (processor.parameterSnapshot()[pid::mix], 0.25f);
        EXPECT_FALSE (processor.isAtPreRoll());
        EXPECT_TRUE (processor.holdsPreRoll());

        // A roll made at ORIGINAL starts a new series from there.
        keyOf (*dock, "ORIGINAL")->onClick();
        const auto atOriginal = processor.parameterSnapshot();
        dock->roll();
        EXPECT_TRUE (std::equal (atOriginal.begin(), atOriginal.end(), inside.preRollValues));
        EXPECT_FALSE (processor.isAtPreRoll());
    });
}

TEST_F (EditorDocksTest, ResetReportsWhatItDidOrThatThereWasNothing)
{
    testkit::openEditor (processor, [&] (juce::AudioProcessorEditor& editor)
    {
        resetKey (editor).onClick();
        auto* dock = resetDockOf (editor);
        EXPECT_TRUE (dock->getStatus().isEmpty());

        const auto steps = processor.undoManager.getUndoDescriptions().size();
        dock->roll();
        EXPECT_EQ (dock->getStatus(), "NOTHING TO RESET");
        EXPECT_EQ (processor.undoManager.getUndoDescriptions().size(), steps);

        move (pid::size, 900.0f);
        dock->setTicked ({ "THREAD", "SHORES" });
        dock->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        EXPECT_EQ (dock->getStatus(), "RESET  THREAD  (UNDO takes it back)");
        EXPECT_EQ (lastStep(), "RESET  THREAD");
        EXPECT_FLOAT_EQ (processor.parameterSnapshot()[pid::size], 140.0f);

        // The hidden amount plays no part.
        editorkit::childOfType<juce::Slider> (*dock)->setValue (0.0);
        OrvoVelunorProcessor::ShoreArray shores;
        shores[2] = OrvoVelunorProcessor::Shore { "C", defaultValues() };
        processor.setShores (shores);
        dock->setTicked ({ "SHORES" });
        dock->roll();
        EXPECT_EQ (dock->getStatus(), "RESET  SHORES  (UNDO takes it back)");
        EXPECT_FALSE (processor.shores[2].has_value());
    });
}
