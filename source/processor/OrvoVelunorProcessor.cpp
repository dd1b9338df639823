#include "processor/OrvoVelunorProcessor.h"
#include "common/SafeInput.h"
#include "params/FactoryPresets.h"
#include "processor/PadSetup.h"
#include "processor/ProductFiles.h"

using namespace orvo::velunor;

namespace
{
    constexpr float padAxisDefaults[] = { 0.5f, 0.5f, 0.0f, 0.0f };

    bool nearWhole (float v, float tolerance) { return std::abs (v - std::round (v)) <= tolerance; }

    /** A number as a text shows it, and the value that text reads as. A text's format
        and sign follow what it shows, never the value before rounding, so that the text
        reads back to a value that shows it again: a value that rounds to zero carries no
        sign. */
    struct Shown
    {
        juce::String text;
        double value;
    };

    /** The number with exactly `decimals` digits after the point; never "-0.0". */
    Shown withDecimals (float v, int decimals)
    {
        const auto text = juce::String (v, decimals);
        const auto value = text.getDoubleValue();
        return { juce::exactlyEqual (value, 0.0) ? juce::String (0.0f, decimals) : text, value };
    }

    Shown whole (float v)
    {
        const auto n = juce::roundToInt (v);
        return { juce::String (n), (double) n };
    }

    juce::String withSign (const Shown& shown) { return (shown.value > 0.0 ? "+" : "") + shown.text; }

    /** `decimals` digits after the point while the number so shown is below ten, else
        the coarser format: the shown number picks it, so 9.999 s reads "10.0 s". */
    template <typename Coarse>
    juce::String finerBelowTen (float v, int decimals, Coarse&& coarse)
    {
        const auto fine = withDecimals (v, decimals);
        return fine.value < 10.0 ? fine.text : coarse (v).text;
    }

    /** The number inside a display text: skips any prefix ("x ") and stops at the unit. */
    double leadingNumber (const juce::String& text)
    {
        auto t = text.getCharPointer();
        while (! t.isEmpty() && ! (t.isDigit() || *t == '-' || *t == '+' || *t == '.'))
            ++t;
        return juce::CharacterFunctions::readDoubleValue (t);
    }

}

//==============================================================================
juce::String OrvoVelunorProcessor::valueText (const ParamSpec& spec, float v)
{
    const auto& unit = spec.unit;
    const auto oneDecimal = [] (float x) { return withDecimals (x, 1); };

    if (unit == "BPM")  return withDecimals (v, 1).text + " BPM";
    if (unit == "ms")   return whole (v).text + " ms";
    if (unit == "s")    return finerBelowTen (v, 2, oneDecimal) + " s";

    if (unit == "Hz")
    {
        if (whole (v).value >= 1000.0)
            return finerBelowTen (v / 1000.0f, 2, oneDecimal) + " kHz";
        return finerBelowTen (v, 2, whole) + " Hz";
    }

    if (unit == "x")    return "x " + withDecimals (v, 2).text;

    if (unit == "thread")
        return nearWhole (v, 0.02f) ? juce::String (juce::roundToInt (v) + 1)
                                    : juce::String (v + 1.0f, 1);

    if (unit == "st")   return withSign (nearWhole (v, 0.05f) ? whole (v) : withDecimals (v, 1)) + " st";
    if (unit == "ct")   return withSign (whole (v)) + " ct";

    if (unit == "/s")   return finerBelowTen (v, 1, whole) + " / s";
    if (unit == "dB")   return withSign (withDecimals (v, 1)) + " dB";

    if (spec.max <= 2.0f)
        return juce::String (juce::roundToInt (v * 100.0f)) + "%";

    return withDecimals (v, 2).text;
}

float OrvoVelunorProcessor::valueFromText (const ParamSpec& spec, const juce::String& text)
{
    const auto t = text.trim().toLowerCase();
    auto v = leadingNumber (t);
    const auto& unit = spec.unit;

    if (unit == "thread")
        v -= 1.0;
    else if (unit == "Hz" && t.contains ("khz"))
        v *= 1000.0;
    else if (unit.isEmpty() || unit == "%")
    {
        // Shares are shown as percentages. A bare number that cannot be a share is
        // read as a percentage too, so typing "35" means 35%.
        if (spec.max <= 2.0f && (t.endsWith ("%") || v < spec.min || v > spec.max))
            v /= 100.0;
    }

    if (! std::isfinite (v))
        return spec.defaultValue;

    const auto value = juce::jlimit (spec.min, spec.max, (float) v);

    // A thread shown with its decimal, "3.0", lies just beside the whole thread that
    // shows as "3" alone: such a text lands halfway into its band, on the side that
    // stays in range, so that it shows again as it was given.
    if (unit == "thread" && valueText (spec, value) != text.trim())
        for (const auto beside : { 0.035f, -0.035f })
            if (const auto near = value + beside; near >= spec.min && near <= spec.max && valueText (spec, near) == text.trim())
                return near;

    return value;
}

juce::AudioProcessorValueTreeState::ParameterLayout OrvoVelunorProcessor::createLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    for (const auto& spec : paramSpecs())
    {
        const juce::ParameterID id { spec.id, 1 };

        switch (spec.kind)
        {
            case ParamSpec::continuous:
            {
                // The table lives until exit, so the text functions may hold a reference to it.
                const auto attributes = juce::AudioParameterFloatAttributes()
                    .withLabel (spec.unit)
                    .withStringFromValueFunction ([&spec] (float v, int) { return valueText (spec, v); })
                    .withValueFromStringFunction ([&spec] (const juce::String& t) { return valueFromText (spec, t); });
                layout.add (std::make_unique<juce::AudioParameterFloat> (id, spec.name, travelOf (spec),
                                                                         spec.defaultValue, attributes));
                break;
            }
            case ParamSpec::integer:
                layout.add (std::make_unique<juce::AudioParameterInt> (id, spec.name, (int) spec.min, (int) spec.max,
                                                                       (int) spec.defaultValue,
                                                                       juce::AudioParameterIntAttributes().withLabel (spec.unit)));
                break;
            case ParamSpec::onOff:
                layout.add (std::make_unique<juce::AudioParameterBool> (id, spec.name, isOn (spec.defaultValue)));
                break;
            case ParamSpec::choice:
            default:
                layout.add (std::make_unique<juce::AudioParameterChoice> (id, spec.name, spec.choices, (int) spec.defaultValue));
                break;
        }
    }

    for (int axis = 0; axis < 4; ++axis)
        layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { juce::String ("pad") + orvo::pad::Engine::axisLetters[axis], 1 },
                                                                 juce::String ("WXYZ ") + orvo::pad::Engine::axisLetters[axis],
                                                                 juce::NormalisableRange<float> (0.0f, 1.0f),
                                                                 padAxisDefaults[axis]));
    return layout;
}

//==============================================================================
OrvoVelunorProcessor::OrvoVelunorProcessor()
    : OrvoVelunorProcessor (makeFactoryThread())
{
}

OrvoVelunorProcessor::OrvoVelunorProcessor (SamplePtr builtInSound)
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, &undoManager, "ORVO_VELUNOR", createLayout())
{
    const auto& specs = paramSpecs();
    for (int i = 0; i < numParams; ++i)
    {
        params[i] = apvts.getParameter (specs[(size_t) i].id);
        rawValues[i] = apvts.getRawParameterValue (specs[(size_t) i].id);
        jassert (params[i] != nullptr && rawValues[i] != nullptr);
    }

    const auto defaults = defaultValues();
    for (int i = 0; i < numParams; ++i)
    {
        blockValues[i] = defaults[(size_t) i];
        heardValues[i] = defaults[(size_t) i];
    }

    shoreBlend.setDefaultModes();

    padEngine = makePadEngine (apvts, params);

    {
        // The learned links reach the 75 table parameters and the pad's four axes.
        std::vector<juce::RangedAudioParameter*> midiTargets (params, params + numParams);
        for (auto* axis : padEngine->axisParams)
            midiTargets.push_back (axis);
        midiMap = std::make_unique<MidiMap> (std::move (midiTargets), productFolderName);
        midiMap->load();
    }

    setThread (0, std::move (builtInSound));

    // Only an absolute path is trusted: a relative one would depend on the host's
    // working folder. The file holds one path (at most 4096 bytes here): anything far
    // longer, or no file at all (a pipe, say), is no remembered folder.
    constexpr juce::int64 largestMapFolderFile = 64 * 1024;
    const auto remembered = orvo::readSmallTextFile (mapFolderFile(), largestMapFolderFile).value_or (juce::String()).trim();
    map.setFolder (juce::File::isAbsolutePath (remembered) ? juce::File (remembered) : juce::File());

    // The timer starts with the audio: prepareToPlay.

    if (juce::MessageManager::existsAndIsCurrentThread())
        messageThread = juce::Thread::getCurrentThreadId();

    addListener (this);
}

OrvoVelunorProcessor::~OrvoVelunorProcessor()
{
    removeListener (this);
    cancelPendingUpdate();
    stopTimer();
}

//==============================================================================
const juce::String OrvoVelunorProcessor::getName() const { return "ORVO VELUNOR"; }

void OrvoVelunorProcessor::releaseResources()
{
    // Released on the message thread, the last tick runs now: it collects what the audio
    // thread left and stops the timer, so a host that destroys the plug-in next finds no
    // tick of ours on its way. Elsewhere the running timer's next tick does the same.
    prepared = false;
    timerCallback();
}

double OrvoVelunorProcessor::getTailLengthSeconds() const { return 10.0; }
bool OrvoVelunorProcessor::acceptsMidi() const { return true; }
bool OrvoVelunorProcessor::producesMidi() const { return false; }
bool OrvoVelunorProcessor::hasEditor() const { return true; }

int OrvoVelunorProcessor::getNumPrograms() { return (int) factoryPresets().size(); }
int OrvoVelunorProcessor::getCurrentProgram() { return currentProgram; }

void OrvoVelunorProcessor::setCurrentProgram (int index)
{
    // The thread is compared with the one that made the processor: asking the framework
    // which thread is the message thread takes a lock, and this may be the audio thread.
    if (juce::Thread::getCurrentThreadId() != messageThread)
    {
        hostProgram.store (index);

        // While prepared the timer runs anyway, and the caller may be the audio thread,
        // which must not post; unprepared, there is no audio thread to be.
        if (! prepared.load())
            wakeTimer();
        return;
    }

    if (index != currentProgram)
        loadFactoryPreset (index);
}

const juce::String OrvoVelunorProcessor::getProgramName (int index)
{
    const auto& presets = factoryPresets();
    return juce::isPositiveAndBelow (index, (int) presets.size()) ? presets[(size_t) index].name : juce::String();
}

void OrvoVelunorProcessor::changeProgramName (int, const juce::String&) {}

bool OrvoVelunorProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto in = layouts.getMainInputChannelSet();
    const auto out = layouts.getMainOutputChannelSet();
    return in == out && (out == juce::AudioChannelSet::mono() || out == juce::AudioChannelSet::stereo());
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new OrvoVelunorProcessor();
}
