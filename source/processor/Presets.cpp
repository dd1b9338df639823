#include "processor/OrvoVelunorProcessor.h"
#include "params/FactoryPresets.h"
#include "common/NamesInLines.h"
#include "common/SafeXml.h"
#include "processor/StepNames.h"

#include <limits>

using namespace orvo::velunor;

namespace
{
    /** One change of the preset label. The parameter values of the same step are the
        tree's own undo entries in the same transaction; this carries the label only. */
    class HeldSwap final : public juce::UndoableAction
    {
    public:
        HeldSwap (OrvoVelunorProcessor& p, OrvoVelunorProcessor::Held beforeChange, OrvoVelunorProcessor::Held afterChange)
            : processor (p), before (std::move (beforeChange)), after (std::move (afterChange)) {}

        bool perform() override
        {
            // The caller has already put the new label up; only redo needs to.
            if (! skipPerform)
                processor.putLabel (after);
            skipPerform = false;
            return true;
        }

        bool undo() override
        {
            processor.putLabel (before);
            return true;
        }

    private:
        OrvoVelunorProcessor& processor;
        OrvoVelunorProcessor::Held before, after;
        bool skipPerform = true;
    };
}

//==============================================================================
float OrvoVelunorProcessor::currentValue (const juce::RangedAudioParameter& p)
{
    return p.convertFrom0to1 (p.getValue());
}

//==============================================================================
void OrvoVelunorProcessor::flushParameterWrites()
{
    // The tree's copy is the one public door to its flush; it also takes the tree's
    // lock, as its own timer would. A learned controller's move not told yet joins too.
    midiMap->moves.tellListeners();
    apvts.copyState();
}

void OrvoVelunorProcessor::keepHeldValues (float* values) const
{
    const bool mixLocked = isOn (currentValue (*params[pid::mixLock]));

    for (int i = 0; i < numParams; ++i)
        if (keptByPresetLoad (i) || (mixLocked && inMixer (i)))
            values[i] = currentValue (*params[i]);
}

void OrvoVelunorProcessor::applyValues (const float* values, const juce::String& stepName)
{
    // Writes still waiting in the tree belong to the step before this one.
    flushParameterWrites();
    undoManager.beginNewTransaction (stepName);

    for (int i = 0; i < numParams; ++i)
    {
        if (! wouldChange (i, values[i]))
            continue;

        auto& p = *params[i];
        p.beginChangeGesture();
        p.setValueNotifyingHost (p.convertTo0to1 (values[i]));
        p.endChangeGesture();
    }

    flushParameterWrites();
}

bool OrvoVelunorProcessor::wouldChange (int index, float plainValue) const
{
    const auto& p = *params[index];
    const auto difference = std::abs (plainValue - currentValue (p));

    // A value that is not a number compares as no difference and is left alone; so does
    // one that would leave the parameter where it is (a skewed knob's plain value comes
    // back from its position a hair off).
    return difference > 1.0e-6f && ! juce::exactlyEqual (p.convertTo0to1 (plainValue), p.getValue());
}

std::array<float, numParams> OrvoVelunorProcessor::parameterSnapshot() const
{
    std::array<float, numParams> values {};
    for (int i = 0; i < numParams; ++i)
        values[(size_t) i] = currentValue (*params[i]);
    return values;
}

void OrvoVelunorProcessor::addHeldStep (const Held& before)
{
    undoManager.perform (new HeldSwap (*this, before, Held { presetName, currentProgram }));
}

void OrvoVelunorProcessor::putLabel (const Held& label)
{
    if (label.name == presetName && label.program == currentProgram)
        return;

    presetName = label.name;
    currentProgram = label.program;
    tellHostProgramChanged();
}

void OrvoVelunorProcessor::tellHostProgramChanged()
{
    // The VST3 wrapper tells its host of the program from the message thread only.
    if (juce::Thread::getCurrentThreadId() == messageThread || juce::MessageManager::existsAndIsLockedByCurrentThread())
    {
        updateHostDisplay (juce::AudioProcessorListener::ChangeDetails().withProgramChanged (true));
        return;
    }

    programToTell = true;
    wakeTimer();
}

std::array<float, numParams> OrvoVelunorProcessor::factoryPresetValues (int index) const
{
    const auto& preset = factoryPresets()[(size_t) index];

    std::array<float, numParams> values {};
    std::copy (std::begin (preset.values), std::end (preset.values), values.begin());

    if (preset.category == "INIT")
    {
        // INIT thaws the frost and brings the threads and the shores' controls home,
        // but the tempo and a locked mixer are the user's.
        values[pid::tempo] = currentValue (*params[pid::tempo]);
        values[pid::mixLock] = currentValue (*params[pid::mixLock]);
        if (isOn (values[pid::mixLock]))
            for (int i = pid::mix; i <= pid::output; ++i)
                values[(size_t) i] = currentValue (*params[i]);
    }
    else
    {
        keepHeldValues (values.data());
    }

    return values;
}

void OrvoVelunorProcessor::loadFactoryPreset (int index)
{
    const auto& presets = factoryPresets();
    if (! juce::isPositiveAndBelow (index, (int) presets.size()))
        return;

    const auto& preset = presets[(size_t) index];
    const Held before { presetName, currentProgram };

    const auto values = factoryPresetValues (index);
    applyValues (values.data(), stepName ("PRESET  " + orvo::nameInLine (preset.name)));
    presetName = preset.name;
    currentProgram = index;
    addHeldStep (before);

    forgetPreRoll();
}

bool OrvoVelunorProcessor::loadUserPreset (const juce::File& file)
{
    auto values = readPresetFile (file);
    if (! values.has_value())
        return false;

    const Held before { presetName, currentProgram };
    const auto name = file.getFileNameWithoutExtension();

    keepHeldValues (values->data());
    applyValues (values->data(), stepName ("PRESET  " + orvo::nameInLine (name)));
    presetName = name;
    currentProgram = 0;
    addHeldStep (before);

    forgetPreRoll();
    return true;
}

void OrvoVelunorProcessor::toggleEscarcha()
{
    auto& p = *params[pid::freeze];
    const bool on = ! isOn (currentValue (p));

    flushParameterWrites();
    undoManager.beginNewTransaction (stepName (on ? "ESCARCHA  ON" : "ESCARCHA  OFF"));

    p.beginChangeGesture();
    p.setValueNotifyingHost (p.convertTo0to1 (on ? 1.0f : 0.0f));
    p.endChangeGesture();

    flushParameterWrites();
}

void OrvoVelunorProcessor::setParameterValue (int index, float plainValue)
{
    auto& p = *params[index];
    p.beginChangeGesture();
    p.setValueNotifyingHost (p.convertTo0to1 (plainValue));
    p.endChangeGesture();

    // Into the transaction that is open now (a thread load's SOURCE switch belongs to
    // the load), not whichever one is open when the tree's timer comes round.
    flushParameterWrites();
}

std::optional<std::array<float, numParams>> OrvoVelunorProcessor::readPresetFile (const juce::File& file)
{
    // A preset is a few kilobytes; a file far bigger is refused before it is read whole.
    const auto xml = orvo::parseXmlFile (file);
    if (xml == nullptr)
        return std::nullopt;

    const auto tree = juce::ValueTree::fromXml (*xml);
    if (! tree.hasType (apvts.state.getType()))
        return std::nullopt;

    const auto& specs = paramSpecs();
    auto values = defaultValues();

    for (const auto& child : tree)
    {
        if (! child.hasProperty ("id") || ! child.hasProperty ("value"))
            continue;

        const auto id = child["id"].toString();
        for (int i = 0; i < numParams; ++i)
        {
            if (specs[(size_t) i].id != id)
                continue;

            // Out-of-range numbers are kept (applying them holds them to the range),
            // but one that is not a finite number has no place to go: the default. A
            // finite number too big for a float is past one end of the range.
            const auto& spec = specs[(size_t) i];
            const auto v = (double) child["value"];
            if (! std::isfinite (v))
                values[(size_t) i] = spec.defaultValue;
            else if (std::abs (v) > (double) std::numeric_limits<float>::max())
                values[(size_t) i] = v > 0 ? spec.max : spec.min;
            else
                values[(size_t) i] = (float) v;
        }
    }

    return values;
}
