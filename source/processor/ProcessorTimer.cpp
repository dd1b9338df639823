// The processor's 100 ms timer: the message-thread half of what the audio thread can
// only announce, running while the processor is prepared (and for one tick when woken
// while it is not, as by an audition while the host is stopped). It reports MIDI-learn
// results, loads presets asked for by program changes, carries out MIDI actions, frees
// sounds nothing plays any more, and turns a finished recording into a take: a
// trimmed, faded WAV file in "Takes" that lands on its thread as one undo step.

#include "processor/OrvoVelunorProcessor.h"
#include "common/NamesInLines.h"
#include "params/FactoryPresets.h"
#include "processor/ProductFiles.h"

using namespace orvo::velunor;

namespace
{
    // The MIDI actions, in the order of their numbers.
    enum MidiAction
    {
        actionRandom = 0,
        actionNextPreset = 1,
        actionPreviousPreset = 2,
        actionEscarcha = 3,
        actionTide = 4
    };

    constexpr float loudFrame = 0.002f;       // |left| + |right| above this counts as sound
    constexpr int longestSilentSpan = 255;    // a take this short between its loud ends is nothing
    constexpr double fadeSeconds = 0.005;
    constexpr int writeBufferBytes = 32768;

    void say (const OrvoVelunorProcessor& processor, const juce::String& text)
    {
        if (processor.onStatus)
            processor.onStatus (text);
    }

    bool isStart (int command) noexcept
    {
        return command == GrainEngine::commandStartInput || command == GrainEngine::commandStartMap;
    }

    /** Writes a 24-bit stereo WAV file; false when any part of it failed, in which case
        no partial file is left behind to be mistaken for a take. */
    bool writeTakeFile (const juce::File& file, const juce::AudioBuffer<float>& frames, double rate)
    {
        bool written = false;

        auto stream = std::make_unique<juce::FileOutputStream> (file, writeBufferBytes);
        if (stream->openedOk())
        {
            juce::WavAudioFormat wav;
            std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), rate, 2, 24, {}, 0));
            if (writer != nullptr)
            {
                stream.release();   // the writer owns it now
                written = writer->writeFromAudioSampleBuffer (frames, 0, frames.getNumSamples());
                writer.reset();     // completes the header and closes the file
            }
        }
        stream.reset();

        // Three bytes per sample and channel: anything smaller did not reach the disk.
        written = written && file.existsAsFile() && file.getSize() >= (juce::int64) frames.getNumSamples() * 6;
        if (! written)
            file.deleteFile();
        return written;
    }
}

//==============================================================================
void OrvoVelunorProcessor::timerCallback()
{
    const auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    if (messageManager == nullptr || ! messageManager->isThisTheMessageThread())
        return;

    // The doorbell tells the listeners of learned controllers' moves at once; this only
    // catches what a doorbell without a watching message loop left behind.
    midiMap->moves.tellListeners();

    // A program that came with the audio is news to the host's program list once it has
    // loaded; one that already was the program is not (a host may send its value again
    // with every block).
    if (loadHostProgram() && programWithAudio.exchange (false))
        programToTell = true;

    if (programToTell.exchange (false))
        tellHostProgramChanged();

    handleMidiMailboxes();
    sweepSamples();
    followTake();

    // Released: this tick collected what the audio thread left behind.
    if (! prepared)
        stopTimer();
}

void OrvoVelunorProcessor::wakeTimer()
{
    // Only the message thread may start a timer; another thread posts the start there.
    if (juce::MessageManager::existsAndIsCurrentThread())
        handleAsyncUpdate();
    else
        triggerAsyncUpdate();
}

void OrvoVelunorProcessor::handleAsyncUpdate()
{
    if (! isTimerRunning())
        startTimer (100);
}

void OrvoVelunorProcessor::handleMidiMailboxes()
{
    auto& midi = *midiMap;

    const int learned = midi.lastLearned.exchange (0);
    int learnedTarget = -1;
    int controller = 0;
    int channel = 1;
    const bool hasLearned = learned > 0 && learned <= MidiMap::numSlots;
    if (hasLearned)
    {
        const int slot = learned - 1;
        controller = slot % MidiMap::numControllers;
        channel = slot / MidiMap::numControllers + 1;
        learnedTarget = midi.slots[(size_t) slot].load() - 1;

        // The link is on disk before anything else can go wrong.
        midi.save();
    }

    const int action = midi.pendingAction.exchange (-1);
    const int program = midi.pendingProgram.exchange (-1);

    if (hasLearned)
        say (*this, "MIDI  |  " + MidiMap::targetName (learnedTarget) + "  <  CC " + juce::String (controller)
                        + ", CHANNEL " + juce::String (channel));

    const int numPresets = (int) factoryPresets().size();

    // A preset chosen from inside the plug-in: the host's program display must follow.
    if (program >= 0 && program < numPresets)
    {
        loadFactoryPreset (program);
        tellHostProgramChanged();
        say (*this, "MIDI  |  PROGRAM " + juce::String (program) + "  |  " + orvo::nameInLine (presetName.toUpperCase()));
    }

    switch (action)
    {
        case actionRandom:
            // The editor's timer rolls the RANDOM dock; with no editor the request waits.
            randomRequest = true;
            break;

        case actionNextPreset:
        case actionPreviousPreset:
        {
            if (numPresets <= 0)
                break;

            // The list wraps both ways: after the last comes INIT, before INIT the last.
            const int current = juce::jlimit (0, numPresets - 1, currentProgram);
            const int step = action == actionNextPreset ? 1 : numPresets - 1;
            loadFactoryPreset ((current + step) % numPresets);
            tellHostProgramChanged();
            say (*this, "MIDI  |  " + orvo::nameInLine (presetName.toUpperCase()));
            break;
        }

        case actionEscarcha:
            toggleEscarcha();
            say (*this, isOn (currentValue (*params[pid::freeze])) ? "MIDI  |  ESCARCHA  |  THE DEW FREEZES ON THE THREAD"
                                                                  : "MIDI  |  ESCARCHA LET GO  |  THE THREAD MOVES AGAIN");
            break;

        case actionTide:
        {
            // No step of its own: the flip joins whatever step is open.
            const bool on = isOn (currentValue (*params[pid::vaivenTide]));
            setParameterValue (pid::vaivenTide, on ? 0.0f : 1.0f);
            say (*this, isOn (currentValue (*params[pid::vaivenTide])) ? "MIDI  |  TIDE ON" : "MIDI  |  TIDE OFF");
            break;
        }

        default:
            break;
    }
}

//==============================================================================
void OrvoVelunorProcessor::startRecording (int slot, bool fromInput)
{
    // The recorder keeps a new start waiting while a finished take has not been
    // collected. Collecting it now saves it onto its own thread before this take's
    // slot replaces the one it belongs to.
    if (engine.recordState.load (std::memory_order_acquire) == GrainEngine::recordFinished)
        collectFinishedTake();

    // Should the take now running finish before the recorder takes this start, its
    // frames are still that take's. An earlier start still waiting never began, so the
    // running take (if any) stays the one it replaced.
    if (! isStart (engine.recordCommand.load (std::memory_order_acquire)))
        replacedTakeSlot = takeSlot;

    takeSlot = juce::jlimit (0, GrainEngine::numSlots - 1, slot);
    takeFromInput = fromInput;
    takeIdleSeen = false;
    engine.recordCommand.store (fromInput ? GrainEngine::commandStartInput : GrainEngine::commandStartMap,
                                std::memory_order_release);
    noteChange();

    say (*this, "RECORD  |  THREAD " + juce::String (takeSlot + 1)
                    + (fromInput ? "  |  WAITING FOR SOUND ON THE INPUT (PRESS AGAIN TO STOP)"
                                 : "  |  DRAG ACROSS THE MAP: WHAT YOU HEAR IS RECORDED"));
}

void OrvoVelunorProcessor::followTake()
{
    // State before command: a start that is gone from the mailbox has then either been
    // taken (the state moves on) or is about to be.
    const int state = engine.recordState.load (std::memory_order_acquire);
    const bool startWaiting = isStart (engine.recordCommand.load (std::memory_order_acquire));

    if (state == GrainEngine::recordFinished)
    {
        takeIdleSeen = false;
        collectFinishedTake();
        return;
    }

    // Once the recorder has taken the newest start, the take it replaced is gone.
    if (! startWaiting)
        replacedTakeSlot = -1;

    if (takeSlot < 0 || state != GrainEngine::recordIdle || startWaiting)
    {
        takeIdleSeen = false;
        return;
    }

    // Idle with nothing waiting: the take was stopped short or never began. The audio
    // thread clears the mailbox a moment before it moves the state on, so idle must
    // be seen on two ticks in a row before the armed take is let go.
    if (takeIdleSeen)
    {
        takeSlot = -1;
        takeIdleSeen = false;
    }
    else
    {
        takeIdleSeen = true;
    }
}

void OrvoVelunorProcessor::collectFinishedTake()
{
    // While a start waits, the recorder has not yet begun the newest take, so the
    // finished frames belong to the take that start replaced.
    int slot = -1;
    if (isStart (engine.recordCommand.load (std::memory_order_acquire)))
    {
        slot = replacedTakeSlot;
        replacedTakeSlot = -1;
    }
    else
    {
        slot = takeSlot;
        takeSlot = -1;
    }

    collectTake (slot);
}

void OrvoVelunorProcessor::collectTake (int slot)
{
    if (engine.recordState.load (std::memory_order_acquire) != GrainEngine::recordFinished)
        return;

    // The recorder writes nothing while it is finished, so its buffers and its source
    // flag are ours to read until the state goes back to idle.
    const int capacity = (int) std::min (engine.takeL.size(), engine.takeR.size());
    const int n = juce::jlimit (0, capacity, engine.recordedFrames.load (std::memory_order_acquire));
    const bool fromInput = engine.recordFromInput;
    const double rate = engine.getSampleRate();

    juce::AudioBuffer<float> frames (2, std::max (n, 1));
    frames.clear();
    if (n > 0)
    {
        frames.copyFrom (0, 0, engine.takeL.data(), n);
        frames.copyFrom (1, 0, engine.takeR.data(), n);
    }

    // Frees the recorder, and with it any start that waited for this take.
    int finished = GrainEngine::recordFinished;
    engine.recordState.compare_exchange_strong (finished, GrainEngine::recordIdle, std::memory_order_acq_rel);

    // A take that belongs to no thread has nowhere to go.
    if (slot < 0 || n < GrainEngine::minTakeFrames)
        return;

    const float* left = frames.getReadPointer (0);
    const float* right = frames.getReadPointer (1);
    auto loud = [left, right] (int i) { return std::abs (left[i]) + std::abs (right[i]) > loudFrame; };

    int first = 0;
    while (first < n && ! loud (first))
        ++first;
    int end = n;
    while (end > first && ! loud (end - 1))
        --end;
    const int length = end - first;

    if (length <= longestSilentSpan)
    {
        say (*this, "RECORD  |  NOTHING WAS HEARD");
        return;
    }

    juce::AudioBuffer<float> trimmed (2, length);
    for (int c = 0; c < 2; ++c)
        trimmed.copyFrom (c, 0, frames, c, first, length);

    // Short fades keep the cut ends from clicking; a very short take fades over at most
    // a quarter of itself at each end.
    const int fade = std::min ((int) (fadeSeconds * rate), length / 4);
    if (fade >= 1)
    {
        for (int c = 0; c < 2; ++c)
        {
            float* data = trimmed.getWritePointer (c);
            for (int k = 0; k < fade; ++k)
            {
                data[k] *= (float) k / (float) fade;
                data[length - fade + k] *= (float) (fade - k) / (float) fade;
            }
        }
    }

    auto folder = productFolder().getChildFile ("Takes");
    folder.createDirectory();   // a failure shows as a failed write below

    const auto stamp = juce::Time::getCurrentTime().formatted ("%Y-%m-%d %H.%M.%S");
    const auto file = folder.getNonexistentChildFile ((fromInput ? "INPUT " : "MAP ") + stamp, ".wav", true);
    const bool saved = writeTakeFile (file, trimmed, rate);

    // The take goes on its thread from memory either way; a song saved with it then
    // remembers a path that may not exist, like any sound whose file went missing.
    auto sound = std::make_shared<Sample>();
    sound->buffer = SoundFrames (trimmed);
    sound->sampleRate = rate;
    sound->name = file.getFileNameWithoutExtension();
    sound->path = file.getFullPathName();
    computeOverview (*sound);

    const auto name = sound->name;
    swapThread (slot, std::move (sound), "THREAD " + juce::String (slot + 1) + "  " + orvo::nameInLine (name));

    say (*this, "RECORD  |  THREAD " + juce::String (slot + 1) + "  |  " + juce::String ((double) length / rate, 1)
                    + (saved ? " S  |  KEPT IN TAKES, UNDO TAKES IT BACK"
                             : " S  |  COULD NOT BE SAVED IN TAKES, UNDO TAKES IT BACK"));
}
