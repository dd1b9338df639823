#include "Parameters.h"

#include "ClapExtensions.h"
#include "common/SafeInput.h"
#include "params/TravelPositions.h"
#include "processor/ParameterMoves.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace orvo::velunor::clap
{

namespace
{
    thread_local bool insideAudioCall = false;
    thread_local bool hostIsChanging = false;

    void copyText (const juce::String& text, char* destination, std::size_t size)
    {
        // Cut at a character boundary and always terminated.
        text.copyToUTF8 (destination, size);
    }
}

clap_id clapIdOf (const juce::String& parameterId) noexcept
{
    std::uint32_t hash = 2166136261u;
    for (auto* p = parameterId.toRawUTF8(); *p != 0; ++p)
    {
        hash ^= (std::uint8_t) *p;
        hash *= 16777619u;
    }

    return hash == CLAP_INVALID_ID ? hash - 1 : hash;
}

//==============================================================================
Parameters::ScopedAudioCall::ScopedAudioCall() : previous (std::exchange (insideAudioCall, true)) {}
Parameters::ScopedAudioCall::~ScopedAudioCall() { insideAudioCall = previous; }

Parameters::ScopedHostChange::ScopedHostChange() : previous (std::exchange (hostIsChanging, true)) {}
Parameters::ScopedHostChange::~ScopedHostChange() { hostIsChanging = previous; }

//==============================================================================
double Parameters::Record::toPlain (double normalised) const
{
    if (! stepped)
        return normalised;

    return (double) parameter->convertFrom0to1 ((float) juce::jlimit (0.0, 1.0, normalised));
}

float Parameters::Record::toNormalised (double plain) const
{
    if (! stepped)
        return (float) juce::jlimit (0.0, 1.0, plain);

    // Stepped values are whole numbers; CLAP cuts anything else toward zero.
    return parameter->convertTo0to1 ((float) std::trunc (juce::jlimit (min, max, plain)));
}

//==============================================================================
Parameters::Parameters (juce::AudioProcessor& p, const std::function<juce::String (const juce::String&)>& moduleOf)
    : processor (p)
{
    const auto& all = processor.getParameters();
    recordOfIndex.assign ((size_t) all.size(), -1);

    for (int i = 0; i < all.size(); ++i)
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (all[i]);
        if (ranged == nullptr)
            continue;   // a host cannot address a parameter without an ID

        Record record;
        record.parameter = ranged;
        record.id = clapIdOf (ranged->getParameterID());
        record.stepped = ranged->isDiscrete();
        record.choice = record.stepped && dynamic_cast<juce::AudioParameterChoice*> (ranged) != nullptr;
        record.module = moduleOf (ranged->getParameterID());

        if (record.stepped)
        {
            const auto& range = ranged->getNormalisableRange();
            record.min = range.start;
            record.max = range.end;
        }

        recordOfIndex[(size_t) i] = (int) records.size();
        byId.emplace_back (record.id, (int) records.size());
        records.push_back (std::move (record));
    }

    std::sort (byId.begin(), byId.end());
    // Two IDs with one hash would make one of them unreachable; the tests guard this.
    jassert (std::adjacent_find (byId.begin(), byId.end(),
                                 [] (auto& a, auto& b) { return a.first == b.first; }) == byId.end());

    gestureOpen.assign (records.size(), false);
    owed.assign (records.size(), Owed::nothing);
    processor.addListener (this);
}

Parameters::~Parameters()
{
    processor.removeListener (this);
}

const Parameters::Record* Parameters::find (clap_id id) const noexcept
{
    const auto it = std::lower_bound (byId.begin(), byId.end(), std::make_pair (id, 0));
    return it != byId.end() && it->first == id ? &records[(size_t) it->second] : nullptr;
}

//==============================================================================
bool Parameters::getInfo (std::uint32_t index, clap_param_info_t& info) const
{
    if (index >= records.size())
        return false;

    const auto& record = records[index];
    const auto& parameter = *record.parameter;

    info = {};
    info.id = record.id;
    info.flags = (parameter.isAutomatable() ? (clap_param_info_flags) CLAP_PARAM_IS_AUTOMATABLE : 0u)
               | (record.stepped ? (clap_param_info_flags) CLAP_PARAM_IS_STEPPED : 0u)
               | (record.choice ? (clap_param_info_flags) CLAP_PARAM_IS_ENUM : 0u);
    info.cookie = nullptr;
    copyText (parameter.getName (CLAP_NAME_SIZE), info.name, sizeof (info.name));
    copyText (record.module, info.module, sizeof (info.module));
    info.min_value = record.min;
    info.max_value = record.max;
    info.default_value = record.toPlain (parameter.getDefaultValue());
    return true;
}

bool Parameters::getValue (clap_id id, double& value) const
{
    const auto* record = find (id);
    if (record == nullptr)
        return false;

    value = record->toPlain (record->parameter->getValue());
    return true;
}

bool Parameters::valueToText (clap_id id, double value, char* display, std::uint32_t size) const
{
    const auto* record = find (id);
    if (record == nullptr || display == nullptr || size == 0 || ! std::isfinite (value))
        return false;

    copyText (record->parameter->getText (record->toNormalised (value), (int) size), display, size);
    return true;
}

std::vector<double> Parameters::readings() const
{
    std::vector<double> values;
    values.reserve (records.size());
    for (const auto& record : records)
        values.push_back (record.toPlain (record.parameter->getValue()));
    return values;
}

bool Parameters::textToValue (clap_id id, const char* display, double& value) const
{
    const auto* record = find (id);
    if (record == nullptr || display == nullptr)
        return false;

    // A text that is not UTF-8 is no value.
    const auto text = orvo::strictUtf8 (display, std::strlen (display));
    if (! text.has_value())
        return false;

    const auto normalised = record->parameter->getValueForText (*text);
    if (! std::isfinite (normalised))
        return false;

    value = record->toPlain (normalised);
    return true;
}

//==============================================================================
void Parameters::apply (const clap_event_header_t& event)
{
    if (event.space_id != CLAP_CORE_EVENT_SPACE_ID || event.type != CLAP_EVENT_PARAM_VALUE
        || event.size < sizeof (clap_event_param_value_t))
        return;

    const auto& change = reinterpret_cast<const clap_event_param_value_t&> (event);
    const auto* record = find (change.param_id);
    if (record == nullptr || ! std::isfinite (change.value))
        return;

    auto normalised = record->toNormalised (change.value);
    if (juce::exactlyEqual (record->parameter->getValue(), normalised))
        return;

    // A continuous value goes onto the one position every instance gives what it will be
    // heard at: the same sound, and a host reads the same value again after a save and
    // load. A value the host reads back as it set it is its own such position.
    if (! record->stepped)
    {
        const auto& range = record->parameter->getNormalisableRange();
        normalised = travel::positionHearing (range, travel::heardAt (range, normalised), normalised);
    }

    // Either way the tree, the pad and an open editor hear of the host's change, and the
    // host is not told back. Taken quietly, they hear of it on the message thread: on
    // the audio thread, the framework's notifying setter would call each of them there,
    // under the parameter's and the tree's locks, which the message thread also takes.
    if (onHostChange && onHostChange (record->parameter->getParameterIndex(), normalised))
        return;

    const ScopedHostChange hostChange;
    record->parameter->setValueNotifyingHost (normalised);
}

void Parameters::flush (const clap_input_events_t* in, const clap_output_events_t* out)
{
    const ScopedAudioCall audioCall;

    if (in != nullptr && in->size != nullptr && in->get != nullptr)
        for (std::uint32_t i = 0, n = in->size (in); i < n; ++i)
            if (const auto* event = in->get (in, i))
                apply (*event);

    drainTo (out);
}

bool Parameters::drainTo (const clap_output_events_t* out)
{
    if (out == nullptr || out->try_push == nullptr)
        return false;

    if (endsOwed > 0)
        offerOwedEnds (*out);

    if (holding)
    {
        if (! sendValue (held, *out))
            return false;
        holding = false;
    }

    ParamChange change;
    while (changes.pop (change))
    {
        if (change.kind != ParamChange::value)
        {
            offerGesture (change, *out);
        }
        else if (! sendValue (change, *out))
        {
            held = change;
            holding = true;
            return false;
        }
    }

    if (changesLost.exchange (false))
    {
        // Some changes found the queue full, a gesture's end among them perhaps: close
        // every gesture still open and tell every value as it is now.
        for (int i = 0; i < (int) records.size(); ++i)
        {
            if (owed[(size_t) i] == Owed::begin)
                owed[(size_t) i] = Owed::nothing;
            offerGesture ({ ParamChange::gestureEnd, i, 0.0 }, *out);

            if (! sendValue ({ ParamChange::value, i, records[(size_t) i].parameter->getValue() }, *out))
            {
                changesLost = true;   // the host's list is full: all again next time
                return false;
            }
        }
    }

    return true;
}

bool Parameters::push (const clap_output_events_t& out, int record, std::uint16_t gestureType)
{
    clap_event_param_gesture_t event {};
    event.header.size = sizeof (event);
    event.header.space_id = CLAP_CORE_EVENT_SPACE_ID;
    event.header.type = gestureType;
    event.param_id = records[(size_t) record].id;
    return out.try_push (&out, &event.header);
}

void Parameters::offerGesture (const ParamChange& change, const clap_output_events_t& out)
{
    // Only balanced gestures reach the host: a second begin, or an end without a begin
    // the host took, is dropped. A gesture the host refuses never holds up the values
    // behind it: a begin is offered once more with the parameter's next value, and left
    // out if the host takes the value without it (it takes no gestures); an end is owed
    // until the host takes it.
    const auto r = (size_t) change.record;

    if (change.kind == ParamChange::gestureBegin)
    {
        if (owed[r] == Owed::end)
        {
            // The host still holds the gesture before open: this one goes on in it.
            owed[r] = Owed::nothing;
            --endsOwed;
        }
        else if (! gestureOpen[r] && owed[r] == Owed::nothing)
        {
            if (push (out, change.record, CLAP_EVENT_PARAM_GESTURE_BEGIN))
                gestureOpen[r] = true;
            else
                owed[r] = Owed::begin;
        }
        return;
    }

    if (owed[r] == Owed::begin)
    {
        owed[r] = Owed::nothing;   // never told, nothing to close
    }
    else if (gestureOpen[r] && owed[r] == Owed::nothing)
    {
        if (push (out, change.record, CLAP_EVENT_PARAM_GESTURE_END))
        {
            gestureOpen[r] = false;
        }
        else
        {
            owed[r] = Owed::end;
            ++endsOwed;
        }
    }
}

void Parameters::offerOwedEnds (const clap_output_events_t& out)
{
    for (size_t r = 0; r < owed.size() && endsOwed > 0; ++r)
    {
        if (owed[r] != Owed::end)
            continue;
        if (! push (out, (int) r, CLAP_EVENT_PARAM_GESTURE_END))
            return;   // refused again: at the next call

        owed[r] = Owed::nothing;
        gestureOpen[r] = false;
        --endsOwed;
    }
}

bool Parameters::sendValue (const ParamChange& change, const clap_output_events_t& out)
{
    const auto r = (size_t) change.record;

    // A gesture the host refused before goes first, in its place.
    if (owed[r] == Owed::begin && push (out, change.record, CLAP_EVENT_PARAM_GESTURE_BEGIN))
    {
        owed[r] = Owed::nothing;
        gestureOpen[r] = true;
    }
    else if (owed[r] == Owed::end && push (out, change.record, CLAP_EVENT_PARAM_GESTURE_END))
    {
        owed[r] = Owed::nothing;
        gestureOpen[r] = false;
        --endsOwed;
    }

    const auto& record = records[r];
    clap_event_param_value_t event {};
    event.header.size = sizeof (event);
    event.header.space_id = CLAP_CORE_EVENT_SPACE_ID;
    event.header.type = CLAP_EVENT_PARAM_VALUE;
    event.param_id = record.id;
    event.note_id = -1;
    event.port_index = -1;
    event.channel = -1;
    event.key = -1;
    event.value = record.toPlain (change.normalised);
    if (! out.try_push (&out, &event.header))
        return false;   // the list is full: held, with the begin still owed

    // The host took the value but not the begin before it: it takes no gestures, and the
    // values of this one go without it.
    if (owed[r] == Owed::begin)
        owed[r] = Owed::nothing;

    return true;
}

//==============================================================================
void Parameters::queue (const ParamChange& change)
{
    if (! changes.push (change))
        changesLost = true;

    if (! insideAudioCall && onChangesWaiting)
        onChangesWaiting();
}

int Parameters::recordAt (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, (int) recordOfIndex.size()) ? recordOfIndex[(size_t) index] : -1;
}

void Parameters::changedInProcess (int processorIndex, float normalised) noexcept
{
    if (const auto record = recordAt (processorIndex); record >= 0)
        queue ({ ParamChange::value, record, normalised });
}

void Parameters::audioProcessorParameterChanged (juce::AudioProcessor*, int index, float newValue)
{
    if (const auto record = recordAt (index); record >= 0 && ! hostIsChanging && ! ParameterMoves::isTelling (index))
        queue ({ ParamChange::value, record, newValue });
}

void Parameters::audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index)
{
    if (const auto record = recordAt (index); record >= 0)
        queue ({ ParamChange::gestureBegin, record, 0.0 });
}

void Parameters::audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index)
{
    if (const auto record = recordAt (index); record >= 0)
        queue ({ ParamChange::gestureEnd, record, 0.0 });
}

void Parameters::audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details)
{
    // What changes while the host loads a state of its own is no news to the host.
    if (onProcessorChanged && ! hostIsChanging)
        onProcessorChanged (details);
}

} // namespace orvo::velunor::clap
