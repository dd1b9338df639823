// The processor's 100 ms timer, driven one tick at a time: takes from the input and the
// MAP becoming WAV files and undoable thread swaps, learned links, program changes and
// the MIDI actions.
#include "MessageLoop.h"
#include "TestAccess.h"
#include "TestKit.h"
#include "params/FactoryPresets.h"
#include "processor/OrvoVelunorProcessor.h"
#include "processor/ProductFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <thread>
#include <vector>

using namespace orvo::velunor;
using namespace testkit;

namespace
{
    juce::File takesFolder()
    {
        return presetsFolder().getParentDirectory().getChildFile ("Takes");
    }

    juce::Array<juce::File> takeFiles()
    {
        return takesFolder().findChildFiles (juce::File::findFiles, false, "*.wav");
    }

    struct TimerTest : ::testing::Test
    {
        TimerTest()
        {
            takesFolder().deleteRecursively();
            takesFolder().deleteFile();

            processor->prepareToPlay (48000.0, 512);
            processor->onStatus = [this] (const juce::String& text) { statuses.add (text); };
            processor->addListener (&host);
        }

        ~TimerTest() override { processor->removeListener (&host); }

        GrainEngine& engine() { return processor->engine; }
        MidiMap& midi() { return *processor->midiMap; }

        SamplePtr slot (int i) { return engine().publishedSound (i); }

        float plain (int index) { return plainOf (*processor->params[index]); }

        /** One block of input; every sample from fill (frame) on both channels. */
        void block (int samples, const std::function<float (int)>& fill, juce::MidiBuffer midiIn = {})
        {
            juce::AudioBuffer<float> audio (2, samples);
            for (int i = 0; i < samples; ++i)
            {
                const float v = fill ? fill (fed + i) : 0.0f;
                audio.setSample (0, i, v);
                audio.setSample (1, i, v);
            }
            fed += samples;
            processor->processBlock (audio, midiIn);
        }

        void midiBlock (std::initializer_list<juce::uint8> bytes)
        {
            juce::MidiBuffer m;
            m.addEvent (std::data (bytes), (int) bytes.size(), 0);
            block (64, {}, m);
        }

        /** A finished take as the audio thread leaves it: the frames, the count, state 3. */
        void finishTakeByHand (const std::vector<float>& frames, bool fromInput)
        {
            auto& e = engine();
            std::copy (frames.begin(), frames.end(), e.takeL.begin());
            std::copy (frames.begin(), frames.end(), e.takeR.begin());
            e.recordedFrames = (int) frames.size();
            e.recordFromInput = fromInput;
            e.recordState = GrainEngine::recordFinished;
        }

        juce::String lastStatus() const { return statuses.isEmpty() ? juce::String() : statuses[statuses.size() - 1]; }

        std::unique_ptr<OrvoVelunorProcessor> processor = std::make_unique<OrvoVelunorProcessor>();
        HostWatch host;
        juce::StringArray statuses;
        int fed = 0;
    };

    std::vector<float> framesOf (int silenceBefore, int sound, int silenceAfter, float level)
    {
        std::vector<float> frames ((size_t) (silenceBefore + sound + silenceAfter), 0.0f);
        for (int i = 0; i < sound; ++i)
            frames[(size_t) (silenceBefore + i)] = level;
        return frames;
    }
}

//==============================================================================
TEST_F (TimerTest, RunsOnlyWhilePrepared)
{
    // Every tick is a message for the host's loop to deliver: a processor with no audio
    // thread to listen to posts none.
    OrvoVelunorProcessor fresh;
    EXPECT_FALSE (TestAccess::of (fresh).timer.isTimerRunning());

    auto& timer = TestAccess::of (*processor).timer;
    EXPECT_TRUE (timer.isTimerRunning());

    // Released, it ticks once more to collect what the audio thread left, then stops:
    // at once on the message thread, at its next tick when released elsewhere.
    processor->releaseResources();
    EXPECT_FALSE (timer.isTimerRunning());

    processor->prepareToPlay (44100.0, 256);
    std::thread ([this] { processor->releaseResources(); }).join();
    EXPECT_TRUE (timer.isTimerRunning());
    processor->runTimerOnce();
    EXPECT_FALSE (timer.isTimerRunning());

    // Prepared on another thread, it starts on the message thread.
    std::thread ([this] { processor->prepareToPlay (44100.0, 256); }).join();
    EXPECT_FALSE (timer.isTimerRunning());
    EXPECT_TRUE (pumpUntil ([&] { return timer.isTimerRunning(); }));
}

TEST_F (TimerTest, AProgramChosenOffTheMessageThreadLoadsOnIt)
{
    // A host's automation of its program parameter can arrive on the audio thread, where
    // no preset may load: the choice waits for the timer, prepared or not.
    const auto& presets = factoryPresets();
    ASSERT_GE (presets.size(), 3u);

    // The host's program is the chosen one at once; the knobs and the label follow at
    // the tick.
    std::thread ([this] { processor->setCurrentProgram (2); }).join();
    EXPECT_EQ (processor->getCurrentProgram(), 2);
    EXPECT_EQ (processor->presetName, "INIT");
    processor->runTimerOnce();
    EXPECT_EQ (processor->getCurrentProgram(), 2);
    EXPECT_EQ (processor->presetName, presets[2].name);

    OrvoVelunorProcessor idle;
    std::thread ([&idle] { idle.setCurrentProgram (1); }).join();
    EXPECT_TRUE (pumpUntil ([&] { return idle.presetName == presets[1].name; }));
    EXPECT_EQ (idle.getCurrentProgram(), 1);

    // On the message thread it loads at once, as before.
    processor->setCurrentProgram (1);
    EXPECT_EQ (processor->presetName, presets[1].name);
}

TEST_F (TimerTest, AProgramWaitingForTheTickIsInEverySaveAlready)
{
    // A host with no run loop chooses on a thread of its own and may save at once, on
    // that thread or another, before the tick has loaded the preset: the save holds the
    // program already, with its values (the held TEMPO among them), its name and its
    // number, as the host's program list does.
    const auto& presets = factoryPresets();
    setPlain (*processor->params[pid::tempo], 90.0f);

    std::thread ([this] { processor->setCurrentProgram (5); }).join();
    juce::MemoryBlock elsewhere;
    std::thread ([&] { processor->getStateInformation (elsewhere); }).join();
    juce::MemoryBlock here;
    processor->getStateInformation (here);
    EXPECT_EQ (processor->presetName, "INIT");

    processor->runTimerOnce();
    ASSERT_EQ (processor->presetName, presets[5].name);

    for (const auto* block : { &elsewhere, &here })
    {
        SCOPED_TRACE (block == &here ? "saved on the message thread" : "saved on another thread");
        OrvoVelunorProcessor fresh;
        fresh.setStateInformation (block->getData(), (int) block->getSize());
        EXPECT_EQ (fresh.presetName, presets[5].name);
        EXPECT_EQ (fresh.currentProgram, 5);
        for (int i = 0; i < numParams; ++i)
            EXPECT_NEAR (fresh.params[i]->getValue(), processor->params[i]->getValue(), 1.0e-6f) << paramSpecs()[(size_t) i].id;
    }
    EXPECT_FLOAT_EQ (plain (pid::tempo), 90.0f);
}

TEST_F (TimerTest, AWaitingProgramGivesWayToTheHostsNextChoiceAndToARestore)
{
    // What the host does last stands: choosing the label's program again before the tick
    // (the framework's wrapper asks first whether it is the current one), or restoring a
    // state, leaves the knobs as they are.
    auto hostChooses = [this] (int program)
    {
        std::thread ([this, program] {
            if (processor->getCurrentProgram() != program)
                processor->setCurrentProgram (program);
        }).join();
    };

    setPlain (*processor->params[pid::size], 260.0f);
    const auto saved = [this] { juce::MemoryBlock b; processor->getStateInformation (b); return b; }();

    hostChooses (5);
    EXPECT_EQ (processor->getCurrentProgram(), 5);
    hostChooses (0);
    EXPECT_EQ (processor->getCurrentProgram(), 0);
    processor->runTimerOnce();
    EXPECT_EQ (processor->presetName, "INIT");
    EXPECT_FLOAT_EQ (plain (pid::size), 260.0f);

    hostChooses (7);
    processor->setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_EQ (processor->getCurrentProgram(), 0);
    processor->runTimerOnce();
    EXPECT_EQ (processor->presetName, "INIT");
    EXPECT_FLOAT_EQ (plain (pid::size), 260.0f);
}

TEST_F (TimerTest, AProgramChangeWithTheAudioFollowsTheProgramChangeSwitch)
{
    // A VST3 host that forwards a MIDI program change as its program parameter, inside
    // process() only: with program changes on, the tick loads it as a program the host
    // chose and tells the host's program list, which never heard of it; off, it is
    // dropped as one in the MIDI stream is. The audio thread only leaves it in the box.
    const auto& presets = factoryPresets();
    auto* listener = dynamic_cast<juce::VST3ProgramChangeListener*> (processor->getVST3ClientExtensions());
    ASSERT_NE (listener, nullptr);
    auto withTheAudio = [listener] (int program) { std::thread ([=] { listener->programChangedWithAudio (program); }).join(); };

    processor->midiProgramChange = false;
    withTheAudio (5);
    EXPECT_EQ (processor->getCurrentProgram(), 0);
    processor->runTimerOnce();
    EXPECT_EQ (processor->presetName, "INIT");

    processor->midiProgramChange = true;
    withTheAudio (5);
    EXPECT_EQ (processor->getCurrentProgram(), 5);
    EXPECT_EQ (processor->presetName, "INIT");
    processor->runTimerOnce();
    EXPECT_EQ (processor->presetName, presets[5].name);
    EXPECT_EQ (host.programsHeard, std::vector<int> { 5 });
    EXPECT_TRUE (statuses.isEmpty());

    // The host echoing its own value (as with every block), or one past the list, changes
    // nothing, and its program list hears nothing more.
    for (const int program : { 5, 101, -1 })
        withTheAudio (program);
    setPlain (*processor->params[pid::size], 260.0f);
    processor->runTimerOnce();
    EXPECT_EQ (processor->getCurrentProgram(), 5);
    EXPECT_FLOAT_EQ (plain (pid::size), 260.0f);
    EXPECT_EQ (host.programsHeard, std::vector<int> { 5 });
}

//==============================================================================
TEST_F (TimerTest, AnInputTakeBecomesAWavFileAndOneUndoStepOnItsThread)
{
    const bool couldUndo = processor->undoManager.canUndo();

    processor->startRecording (2, true);
    EXPECT_EQ (lastStatus(), "RECORD  |  THREAD 3  |  WAITING FOR SOUND ON THE INPUT (PRESS AGAIN TO STOP)");
    EXPECT_EQ (processor->takeSlot, 2);

    // Silence first: the take waits for the input to wake, then half a second of a
    // square wave at half scale and a silent tail that the trim cuts off.
    constexpr int soundFrames = 24000;
    block (512, {});
    processor->runTimerOnce();
    EXPECT_EQ (engine().recordState.load(), GrainEngine::recordArmed);
    EXPECT_EQ (processor->takeSlot, 2);

    const int soundStart = fed;
    auto input = [soundStart] (int frame)
    {
        const int k = frame - soundStart;
        if (k < 0 || k >= soundFrames)
            return 0.0f;
        return (k / 100) % 2 == 0 ? 0.5f : -0.5f;
    };
    for (int i = 0; i < soundFrames / 512 + 4; ++i)
        block (512, input);

    engine().recordCommand = GrainEngine::commandStop;
    block (64, {});
    ASSERT_EQ (engine().recordState.load(), GrainEngine::recordFinished);

    processor->runTimerOnce();
    EXPECT_EQ (engine().recordState.load(), GrainEngine::recordIdle);
    EXPECT_EQ (processor->takeSlot, -1);

    const auto files = takeFiles();
    ASSERT_EQ (files.size(), 1);
    const auto file = files[0];
    EXPECT_TRUE (file.getFileName().startsWith ("INPUT ")) << file.getFileName();
    EXPECT_TRUE (file.getFileNameWithoutExtension().substring (6).containsOnly ("0123456789-. ")) << file.getFileName();

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->numChannels, 2u);
    EXPECT_EQ (reader->bitsPerSample, 24u);
    EXPECT_EQ (reader->sampleRate, 48000.0);
    EXPECT_EQ (reader->lengthInSamples, soundFrames);

    juce::AudioBuffer<float> read (2, soundFrames);
    reader->read (&read, 0, soundFrames, 0, true, true);
    EXPECT_NEAR (read.getMagnitude (0, soundFrames), 0.5f, 1.0e-6f);
    EXPECT_EQ (read.getSample (0, 0), 0.0f);                       // faded in from nothing
    EXPECT_NEAR (read.getSample (1, 12000), 0.5f, 1.0e-6f);

    // On its thread: the trimmed, faded sound, named and placed after its file.
    const auto take = slot (2);
    ASSERT_NE (take, nullptr);
    EXPECT_EQ (take->buffer.getNumSamples(), soundFrames);
    EXPECT_EQ (take->sampleRate, 48000.0);
    EXPECT_EQ (take->name, file.getFileNameWithoutExtension());
    EXPECT_EQ (take->path, file.getFullPathName());
    EXPECT_GT (*std::max_element (take->overview.begin(), take->overview.end()), 0.0f);

    EXPECT_EQ (lastStatus(), "RECORD  |  THREAD 3  |  0.5 S  |  KEPT IN TAKES, UNDO TAKES IT BACK");
    EXPECT_TRUE (processor->undoManager.getUndoDescription().startsWith ("THREAD 3  " + take->name));

    // One undo takes the take off again and leaves the file.
    processor->undoManager.undo();
    EXPECT_EQ (slot (2), nullptr);
    EXPECT_EQ (processor->undoManager.canUndo(), couldUndo);
    EXPECT_TRUE (file.existsAsFile());
}

TEST_F (TimerTest, AMapTakeIsTrimmedToItsSoundAndFadedAtBothEnds)
{
    processor->startRecording (0, false);
    EXPECT_EQ (lastStatus(), "RECORD  |  THREAD 1  |  DRAG ACROSS THE MAP: WHAT YOU HEAR IS RECORDED");
    block (64, {});
    ASSERT_EQ (engine().recordState.load(), GrainEngine::recordRunning);

    finishTakeByHand (framesOf (48000, 3 * 48000, 48000, 0.25f), false);
    processor->runTimerOnce();

    const auto files = takeFiles();
    ASSERT_EQ (files.size(), 1);
    EXPECT_TRUE (files[0].getFileName().startsWith ("MAP "));

    const auto take = slot (0);
    ASSERT_NE (take, nullptr);
    EXPECT_EQ (take->path, files[0].getFullPathName());
    ASSERT_EQ (take->buffer.getNumSamples(), 3 * 48000);

    // 5 ms at 48 kHz: 240 frames each way.
    const auto planar = take->buffer.toPlanar();
    const float* data = planar.getReadPointer (0);
    const int n = take->buffer.getNumSamples();
    EXPECT_EQ (data[0], 0.0f);
    EXPECT_FLOAT_EQ (data[120], 0.25f * 0.5f);
    EXPECT_FLOAT_EQ (data[240], 0.25f);
    EXPECT_FLOAT_EQ (data[n - 1], 0.25f / 240.0f);
    EXPECT_EQ (lastStatus(), "RECORD  |  THREAD 1  |  3.0 S  |  KEPT IN TAKES, UNDO TAKES IT BACK");
}

TEST_F (TimerTest, ShortAndQuietTakes)
{
    // 300 loud frames fade over a quarter of themselves, not over 5 ms.
    processor->startRecording (1, false);
    block (64, {});
    finishTakeByHand (framesOf (0, 300, 0, 1.0f), false);
    processor->runTimerOnce();
    auto take = slot (1);
    ASSERT_NE (take, nullptr);
    ASSERT_EQ (take->buffer.getNumSamples(), 300);
    EXPECT_FLOAT_EQ (take->buffer.getSample (0, 74), 74.0f / 75.0f);
    EXPECT_FLOAT_EQ (take->buffer.getSample (0, 75), 1.0f);
    EXPECT_FLOAT_EQ (take->buffer.getSample (1, 299), 1.0f / 75.0f);

    // A loud span of 255 frames, or none at all, is nothing: no file, no swap.
    for (const auto& frames : { framesOf (100, 255, 100, 1.0f), framesOf (4000, 0, 0, 0.0f), framesOf (0, 600, 0, 0.001f) })
    {
        statuses.clear();
        processor->startRecording (3, false);
        block (64, {});
        finishTakeByHand (frames, false);
        processor->runTimerOnce();
        EXPECT_EQ (lastStatus(), "RECORD  |  NOTHING WAS HEARD");
        EXPECT_EQ (slot (3), nullptr);
        EXPECT_EQ (engine().recordState.load(), GrainEngine::recordIdle);
    }
    EXPECT_EQ (takeFiles().size(), 1);

    // A stop before 65 frames: nothing written, nothing said, nothing left armed.
    statuses.clear();
    processor->startRecording (4, true);
    statuses.clear();
    block (64, {});
    block (32, [] (int) { return 0.5f; });
    engine().recordCommand = GrainEngine::commandStop;
    block (64, {});
    EXPECT_EQ (engine().recordState.load(), GrainEngine::recordIdle);
    processor->runTimerOnce();
    processor->runTimerOnce();
    EXPECT_EQ (processor->takeSlot, -1);
    EXPECT_TRUE (statuses.isEmpty());
    EXPECT_EQ (slot (4), nullptr);
    EXPECT_EQ (takeFiles().size(), 1);
}

TEST_F (TimerTest, AStartTheRecorderHasNotTakenYetStaysArmed)
{
    // No audio runs: the recorder still reads idle, but the start waits in its mailbox.
    processor->startRecording (1, true);
    for (int tick = 0; tick < 3; ++tick)
        processor->runTimerOnce();
    EXPECT_EQ (processor->takeSlot, 1);

    block (64, {});
    EXPECT_EQ (engine().recordState.load(), GrainEngine::recordArmed);
    processor->runTimerOnce();
    EXPECT_EQ (processor->takeSlot, 1);
}

TEST_F (TimerTest, AFailedWriteIsReportedAndTheTakeStillLands)
{
    // A plain file where the folder should be: neither folder nor take file can be made.
    takesFolder().getParentDirectory().createDirectory();
    ASSERT_TRUE (takesFolder().replaceWithText ("not a folder"));

    processor->startRecording (3, false);
    block (64, {});
    finishTakeByHand (framesOf (0, 4800, 0, 0.5f), false);
    processor->runTimerOnce();

    const auto status = lastStatus();
    EXPECT_FALSE (status.contains ("KEPT IN TAKES")) << status;
    EXPECT_EQ (status, "RECORD  |  THREAD 4  |  0.1 S  |  COULD NOT BE SAVED IN TAKES, UNDO TAKES IT BACK");

    const auto take = slot (3);
    ASSERT_NE (take, nullptr);
    EXPECT_EQ (take->buffer.getNumSamples(), 4800);
    EXPECT_FALSE (juce::File (take->path).existsAsFile());
    EXPECT_TRUE (take->path.startsWith (takesFolder().getFullPathName()));
    EXPECT_EQ (engine().recordState.load(), GrainEngine::recordIdle);
}

TEST_F (TimerTest, TakesInTheSameSecondGetTheirOwnFiles)
{
    // Whatever second the timer collects in, its plain name is already taken.
    takesFolder().createDirectory();
    const auto now = juce::Time::getCurrentTime();
    for (int s = 0; s < 3; ++s)
        takesFolder().getChildFile ("MAP " + (now + juce::RelativeTime::seconds (s)).formatted ("%Y-%m-%d %H.%M.%S") + ".wav")
            .replaceWithText ("taken");

    processor->startRecording (0, false);
    block (64, {});
    finishTakeByHand (framesOf (0, 4800, 0, 0.5f), false);
    processor->runTimerOnce();

    const auto take = slot (0);
    ASSERT_NE (take, nullptr);
    EXPECT_TRUE (take->name.endsWith ("(2)")) << take->name;
    EXPECT_TRUE (juce::File (take->path).existsAsFile());
    EXPECT_TRUE (lastStatus().contains ("KEPT IN TAKES"));
}

TEST_F (TimerTest, ANewStartNeverOverwritesAFinishedTake)
{
    // Finished and waiting when the next take is armed: it is saved onto its own thread
    // first, and the recorder then takes the new start.
    processor->startRecording (1, false);
    block (64, {});
    finishTakeByHand (framesOf (0, 4800, 0, 0.5f), false);

    processor->startRecording (3, true);
    auto first = slot (1);
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first->buffer.getNumSamples(), 4800);
    EXPECT_EQ (processor->takeSlot, 3);
    EXPECT_EQ (engine().recordCommand.load(), GrainEngine::commandStartInput);

    block (64, {});
    EXPECT_EQ (engine().recordState.load(), GrainEngine::recordArmed);
    EXPECT_EQ (slot (3), nullptr);

    // The running take fills its buffers after the next start was posted but before
    // the recorder took it: the start waits, and the frames still go to their own
    // thread with their own name.
    processor->startRecording (2, false);
    block (64, {});
    ASSERT_EQ (engine().recordState.load(), GrainEngine::recordRunning);
    processor->startRecording (4, true);
    finishTakeByHand (framesOf (0, 9600, 0, 0.5f), false);

    block (64, {});
    EXPECT_EQ (engine().recordState.load(), GrainEngine::recordFinished);
    EXPECT_EQ (engine().recordCommand.load(), GrainEngine::commandStartInput);

    processor->runTimerOnce();
    const auto second = slot (2);
    ASSERT_NE (second, nullptr);
    EXPECT_EQ (second->buffer.getNumSamples(), 9600);
    EXPECT_TRUE (second->name.startsWith ("MAP "));
    EXPECT_EQ (slot (4), nullptr);
    EXPECT_EQ (processor->takeSlot, 4);

    block (64, {});
    EXPECT_EQ (engine().recordState.load(), GrainEngine::recordArmed);
    processor->runTimerOnce();
    EXPECT_EQ (processor->takeSlot, 4);
    EXPECT_EQ (takeFiles().size(), 2);
}

//==============================================================================
TEST_F (TimerTest, ALearnedLinkIsReportedAndSaved)
{
    const auto file = midi().getFile();
    file.deleteFile();

    midi().learnTarget = pid::position;
    midiBlock ({ 0xB2, 74, 90 });    // CC 74 on MIDI channel 3
    processor->runTimerOnce();

    EXPECT_EQ (lastStatus(), "MIDI  |  POSITION  <  CC 74, CHANNEL 3");
    EXPECT_TRUE (file.existsAsFile());
    EXPECT_TRUE (file.loadFileAsString().contains ("74"));

    // Reported once.
    statuses.clear();
    processor->runTimerOnce();
    EXPECT_TRUE (statuses.isEmpty());
}

TEST_F (TimerTest, AProgramChangeLoadsItsPresetOnceAndTellsTheHost)
{
    const auto& presets = factoryPresets();

    midiBlock ({ 0xC0, 5 });
    processor->runTimerOnce();
    EXPECT_EQ (processor->currentProgram, 5);
    EXPECT_EQ (processor->presetName, presets[5].name);
    EXPECT_EQ (lastStatus(), "MIDI  |  PROGRAM 5  |  " + presets[5].name.toUpperCase());
    EXPECT_EQ (host.programChanges, 1);

    // Nothing new in the mailbox: nothing happens again.
    processor->loadFactoryPreset (7);
    processor->runTimerOnce();
    EXPECT_EQ (processor->currentProgram, 7);
    EXPECT_EQ (host.programChanges, 1);

    // Programs past the list do nothing.
    statuses.clear();
    midiBlock ({ 0xC0, 101 });
    midiBlock ({ 0xC0, 127 });
    processor->runTimerOnce();
    EXPECT_EQ (processor->currentProgram, 7);
    EXPECT_TRUE (statuses.isEmpty());
    EXPECT_EQ (host.programChanges, 1);
}

TEST_F (TimerTest, MidiActionsActOncePerRisingPress)
{
    const auto& presets = factoryPresets();
    const int last = (int) presets.size() - 1;

    struct Case
    {
        int action;
        std::function<void (TimerTest&)> prepare;
        std::function<juce::String (TimerTest&)> observe;   // what one press changes
        std::vector<juce::String> expected;                 // after the 1st and the 2nd press
        std::vector<juce::String> statuses;
        int hostNotes;                                      // program changes told per press
    };

    const Case cases[] = {
        { 1, [last] (TimerTest& t) { t.processor->loadFactoryPreset (last - 1); },
          [] (TimerTest& t) { return juce::String (t.processor->currentProgram); },
          { juce::String (last), "0" },
          { "MIDI  |  " + presets[(size_t) last].name.toUpperCase(), "MIDI  |  " + presets[0].name.toUpperCase() }, 1 },
        { 2, [] (TimerTest& t) { t.processor->loadFactoryPreset (1); },
          [] (TimerTest& t) { return juce::String (t.processor->currentProgram); },
          { "0", juce::String (last) },
          { "MIDI  |  " + presets[0].name.toUpperCase(), "MIDI  |  " + presets[(size_t) last].name.toUpperCase() }, 1 },
        { 3, {},
          [] (TimerTest& t) { return juce::String (juce::roundToInt (t.plain (pid::freeze))); },
          { "1", "0" },
          { "MIDI  |  ESCARCHA  |  THE DEW FREEZES ON THE THREAD", "MIDI  |  ESCARCHA LET GO  |  THE THREAD MOVES AGAIN" }, 0 },
        { 4, {},
          [] (TimerTest& t) { return juce::String (juce::roundToInt (t.plain (pid::vaivenTide))); },
          { "1", "0" },
          { "MIDI  |  TIDE ON", "MIDI  |  TIDE OFF" }, 0 },
        { 0, {},
          [] (TimerTest& t) { return juce::String ((int) t.processor->randomRequest.exchange (false)); },
          { "1", "1" },
          {}, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("action " + std::to_string (c.action));
        if (c.prepare)
            c.prepare (*this);
        processor->runTimerOnce();
        midi().slots[20].store (MidiMap::actionBase + c.action + 1);   // CC 20, channel 1
        midiBlock ({ 0xB0, 20, 0 });

        statuses.clear();
        const int notesBefore = host.programChanges;
        std::vector<juce::String> seen;

        // Press, hold, release, press again: two actions.
        for (const int value : { 127, 127, 0, 127, 100 })
        {
            midiBlock ({ 0xB0, 20, (juce::uint8) value });
            const auto before = c.observe (*this);
            processor->runTimerOnce();
            const auto after = c.observe (*this);
            if (c.action == 0 ? after == "1" : after != before)
                seen.push_back (after);
        }

        EXPECT_EQ (seen, c.expected);
        EXPECT_EQ (std::vector<juce::String> (statuses.begin(), statuses.end()), c.statuses);
        EXPECT_EQ (host.programChanges - notesBefore, 2 * c.hostNotes);
    }
}
