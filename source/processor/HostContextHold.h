#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** What the processor hands the VST3 wrapper: it keeps one reference to a host context
    for the rest of the process, so the host's run loop outlives every instance.

    Hosts built on the framework's VST3 host (8.0.6) share one run loop between all their
    contexts and free it when the last context goes, which is when our module is
    unloaded. Each round of their loop first copies the callbacks of every descriptor
    that is ready, then calls them in descriptor order, the host's own message queue
    first. A round whose host message deletes our last instance, begun while a message
    of ours waited (a timer tick posted while the host was busy), then calls our queue's
    copied callback on the freed loop and the host crashes. Holding a context keeps the
    loop alive, and the stale callback finds no handler and does nothing.

    The reference is never given back: a release at any later point would need our code
    to run after the host unloaded us. It costs the host one small object. */
class HostContextHold final : public juce::VST3ClientExtensions
{
public:
    void setIHostApplication (Steinberg::FUnknown* host) override;
};
