#pragma once

#include "ChangeQueue.h"

#include <clap/events.h>
#include <clap/ext/params.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <vector>

namespace orvo::velunor::clap
{

/** A parameter's CLAP id: the 32-bit FNV-1a hash of its parameter ID's UTF-8 bytes,
    so it stays the same whatever the parameter's place in the list. Never the CLAP
    "invalid" id. Saved projects hold these numbers: the rule must never change. */
clap_id clapIdOf (const juce::String& parameterId) noexcept;

/** The processor's parameters as a CLAP host sees them, both ways.

    Values: a continuous parameter travels 0..1 along its own travel, as the VST3 shows
    it, so a host's automation moves it exactly as its knob moves; a stepped one (a
    choice, a switch, a whole number) shows its plain steps, min..max. A choice is
    declared a list (enum), so that hosts offer its names instead of numbers.

    Changes made outside the host reach it as output events: every change the processor
    reports (from the editor, a learned controller, a preset) is queued without a lock
    and handed out by drainTo() in process() or flush(). Changes the host made itself,
    and those of a state it loads, are not echoed back. */
class Parameters : private juce::AudioProcessorListener
{
public:
    /** moduleOf names the module path of a parameter ID; may be empty. */
    Parameters (juce::AudioProcessor& processor, const std::function<juce::String (const juce::String&)>& moduleOf);
    ~Parameters() override;

    //==============================================================================
    // Main thread.
    std::uint32_t count() const noexcept { return (std::uint32_t) records.size(); }
    bool getInfo (std::uint32_t index, clap_param_info_t& info) const;
    bool getValue (clap_id id, double& value) const;
    bool valueToText (clap_id id, double value, char* display, std::uint32_t size) const;
    bool textToValue (clap_id id, const char* display, double& value) const;

    /** Every parameter's value as get_value gives it, in the parameters' order. */
    std::vector<double> readings() const;

    //==============================================================================
    // process() or flush(): the audio thread, or the main thread while inactive.

    /** Sets the parameter of a host's value event, at once. Other events are ignored. */
    void apply (const clap_event_header_t& event);

    /** Set while processing may run by a wrapper whose processor takes a host's change
        without calling its listeners there: given the processor's index and the
        normalised value, it sets the parameter and answers true, and the listeners hear
        of it later on the message thread. Without it, or when it answers false, a host's
        change goes through the framework's notifying setter, which calls every listener
        on the calling thread. */
    std::function<bool (int, float)> onHostChange;

    /** A host's flush: its value events, then the changes waiting for it. */
    void flush (const clap_input_events_t* in, const clap_output_events_t* out);

    /** Hands the changes waiting in the queue to the host, in order, with gestures kept
        balanced. A value the host's list refuses stays, ahead of the rest, for the next
        call; a gesture it refuses holds up nothing (see offerGesture). True when no value
        is left waiting. */
    bool drainTo (const clap_output_events_t* out);

    /** A change the processor made inside process() without telling its listeners there
        (a learned controller's move, see ParameterMoves::onMove): queued for the host as
        any other, in the same call. When the listeners hear of it later on the message
        thread, it is not queued again. */
    void changedInProcess (int processorIndex, float normalised) noexcept;

    //==============================================================================
    /** Called on a thread other than an audio call's when changes are waiting, so that
        the host can be asked for a flush. */
    std::function<void()> onChangesWaiting;

    /** Forwards the processor's other news (latency, state, parameter infos). */
    std::function<void (const juce::AudioProcessorListener::ChangeDetails&)> onProcessorChanged;

    /** Marks the calling thread as inside process() or flush() while it lives. */
    class ScopedAudioCall
    {
    public:
        ScopedAudioCall();
        ~ScopedAudioCall();
    private:
        bool previous;
        JUCE_DECLARE_NON_COPYABLE (ScopedAudioCall)
    };

    /** While it lives, changes on the calling thread are the host's own (its events, a
        state it loads) and are not queued for it. */
    class ScopedHostChange
    {
    public:
        ScopedHostChange();
        ~ScopedHostChange();
    private:
        bool previous;
        JUCE_DECLARE_NON_COPYABLE (ScopedHostChange)
    };

private:
    struct Record
    {
        juce::RangedAudioParameter* parameter = nullptr;
        clap_id id = CLAP_INVALID_ID;
        bool stepped = false;
        bool choice = false;           // a list of named choices, not a number
        double min = 0.0, max = 1.0;   // plain range as the host sees it
        juce::String module;

        double toPlain (double normalised) const;
        float toNormalised (double plain) const;
    };

    const Record* find (clap_id id) const noexcept;
    int recordAt (int processorIndex) const noexcept;   // -1 for none
    void queue (const ParamChange& change);
    bool push (const clap_output_events_t& out, int record, std::uint16_t gestureType);
    void offerGesture (const ParamChange& change, const clap_output_events_t& out);
    void offerOwedEnds (const clap_output_events_t& out);
    bool sendValue (const ParamChange& change, const clap_output_events_t& out);

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float newValue) override;
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override;
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override;
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override;

    juce::AudioProcessor& processor;
    std::vector<Record> records;                    // in the processor's order
    std::vector<int> recordOfIndex;                 // processor index -> record, or -1
    std::vector<std::pair<clap_id, int>> byId;      // sorted by id

    ChangeQueue changes { 4096 };
    std::atomic<bool> changesLost { false };

    // The consumer's side: gestures the host has been told of, gestures it refused and is
    // owed, and a value it refused.
    enum class Owed : std::uint8_t { nothing, begin, end };
    std::vector<bool> gestureOpen;
    std::vector<Owed> owed;
    int endsOwed = 0;
    bool holding = false;
    ParamChange held;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Parameters)
};

} // namespace orvo::velunor::clap
