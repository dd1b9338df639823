#pragma once

// Decoding a few minutes of sound takes long enough to freeze a window, so the thread view
// reads its files on a thread of its own and takes each sound back on the message thread,
// where the processor swaps it onto a thread slot as an undo step.

#include "engine/Sample.h"

#include <juce_events/juce_events.h>

#include <deque>
#include <functional>
#include <map>

namespace orvo::velunor::ui
{

class SoundLoader : private juce::Thread,
                    private juce::AsyncUpdater
{
public:
    /** Takes one file's sound (empty when the file gave none) on the message thread;
        returns false to drop the rest of its batch unread. */
    using Handler = std::function<bool (const juce::File&, SamplePtr)>;

    SoundLoader();

    /** Waits for the file being read, if any; nothing is handed over afterwards. */
    ~SoundLoader() override;

    /** Reads the files in order and hands each result to the handler in the same order.
        Batches are read one after the other. Message thread. */
    void load (const juce::Array<juce::File>& files, Handler handler);

    /** True while a batch has results still to hand over. Message thread. */
    bool isBusy() const { return ! handlers.empty(); }

private:
    struct Batch
    {
        int id = 0;
        juce::Array<juce::File> files;
        int next = 0;
    };

    struct Result
    {
        int batch = 0;
        juce::File file;
        SamplePtr sound;
        bool last = false;
    };

    void run() override;
    void handleAsyncUpdate() override;

    /** Forgets what is still to be read or handed over of a batch. Message thread. */
    void dropBatch (int id);

    juce::AudioFormatManager formats;   // the reading thread's alone
    juce::WaitableEvent wake;
    juce::CriticalSection queueLock;    // guards batches and results
    std::deque<Batch> batches;
    std::deque<Result> results;
    std::map<int, Handler> handlers;    // message thread only; a batch is live while here
    int nextBatch = 1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SoundLoader)
};

} // namespace orvo::velunor::ui
