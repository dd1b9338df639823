#include "views/SoundLoader.h"
#include "soundfiles/SoundFormats.h"

namespace orvo::velunor::ui
{

SoundLoader::SoundLoader() : juce::Thread ("Sound file reader")
{
    registerSoundFormats (formats);
    startThread();
}

SoundLoader::~SoundLoader()
{
    // A file being read is abandoned at its next block (loadSample watches for the stop
    // request), not killed mid-way: a killed thread would leak whatever it holds.
    signalThreadShouldExit();
    wake.signal();
    waitForThreadToExit (-1);
    cancelPendingUpdate();
}

void SoundLoader::load (const juce::Array<juce::File>& files, Handler handler)
{
    if (files.isEmpty() || handler == nullptr)
        return;

    const int id = nextBatch++;
    handlers[id] = std::move (handler);
    {
        const juce::ScopedLock sl (queueLock);
        batches.push_back ({ id, files, 0 });
    }
    wake.signal();
}

void SoundLoader::run()
{
    while (! threadShouldExit())
    {
        int id = 0;
        bool last = false;
        juce::File file;
        {
            const juce::ScopedLock sl (queueLock);
            if (! batches.empty())
            {
                auto& batch = batches.front();
                id = batch.id;
                file = batch.files[batch.next++];
                last = batch.next >= batch.files.size();
                if (last)
                    batches.pop_front();
            }
        }

        if (id == 0)
        {
            wake.wait (-1);
            continue;
        }

        auto sound = loadSample (file, formats);
        {
            const juce::ScopedLock sl (queueLock);
            results.push_back ({ id, file, std::move (sound), last });
        }
        triggerAsyncUpdate();
    }
}

void SoundLoader::handleAsyncUpdate()
{
    // One result at a time, with the lock free: a handler may start a batch or drop its own.
    for (;;)
    {
        Result result;
        {
            const juce::ScopedLock sl (queueLock);
            if (results.empty())
                return;
            result = std::move (results.front());
            results.pop_front();
        }

        // A batch dropped while its file was being read: its handler is gone.
        const auto found = handlers.find (result.batch);
        if (found == handlers.end())
            continue;

        const bool more = found->second (result.file, std::move (result.sound));
        if (! more)
            dropBatch (result.batch);
        else if (result.last)
            handlers.erase (result.batch);
    }
}

void SoundLoader::dropBatch (int id)
{
    handlers.erase (id);

    // Sounds read ahead for the batch go here, on the message thread, after the lock.
    std::deque<Result> unwanted;
    {
        const juce::ScopedLock sl (queueLock);
        for (auto it = batches.begin(); it != batches.end();)
            it = it->id == id ? batches.erase (it) : std::next (it);
        for (auto it = results.begin(); it != results.end();)
        {
            if (it->batch == id)
            {
                unwanted.push_back (std::move (*it));
                it = results.erase (it);
            }
            else
            {
                ++it;
            }
        }
    }
}

} // namespace orvo::velunor::ui
