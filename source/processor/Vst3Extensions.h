#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_plugin_client/VST3/juce_VST3ProgramChangeListener.h>

#include <functional>

/** What the processor hands the VST3 wrapper.

    A hold on the host context: one reference to a host context is kept for the rest of
    the process, so the host's run loop outlives every instance. Hosts built on the
    framework's VST3 host (8.0.6) share one run loop between all their contexts and free
    it when the last context goes, which is when our module is unloaded. Each round of
    their loop first copies the callbacks of every descriptor that is ready, then calls
    them in descriptor order, the host's own message queue first. A round whose host
    message deletes our last instance, begun while a message of ours waited (a timer
    tick posted while the host was busy), then calls our queue's copied callback on the
    freed loop and the host crashes. Holding a context keeps the loop alive, and the
    stale callback finds no handler and does nothing. The reference is never given back:
    a release at any later point would need our code to run after the host unloaded us.
    It costs the host one small object.

    The program changes a host sends only with the audio (a new value of its program
    parameter in process(), as hosts forward a MIDI program change), which the wrapper
    tells no one else of: they go to onProgramWithAudio, on the audio thread. */
class Vst3Extensions final : public juce::VST3ClientExtensions,
                             public juce::VST3ProgramChangeListener
{
public:
    void setIHostApplication (Steinberg::FUnknown* host) override;
    void programChangedWithAudio (int program) override;

    /** Set once by the processor's constructor, before any host can call. Audio thread:
        it must not wait. */
    std::function<void (int)> onProgramWithAudio;
};
