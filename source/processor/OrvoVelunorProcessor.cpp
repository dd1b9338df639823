#include "processor/OrvoVelunorProcessor.h"
#include "common/SafeInput.h"
#include "params/FactoryPresets.h"
#include "params/TravelPositions.h"
#include "processor/PadSetup.h"
#include "processor/ProductFiles.h"

using namespace orvo::velunor;

namespace
{
    constexpr float padAxisDefaults[] = { 0.5f, 0.5f, 0.0f, 0.0f };

    bool nearWhole (float v, float tolerance) { return std::abs (v - std::round (v)) <= tolerance; }

    /** The number with exactly `decimals` digits after the point. A value below zero keeps
        its minus however it rounds ("-0.0"); an exact zero reads "0.0" whatever its sign
        (adding +0 turns -0 into +0). */
    juce::String withDecimals (float v, int decimals) { return juce::String (v + 0.0f, decimals); }

    juce::String whole (float v) { return juce::String (juce::roundToInt (v)); }

    /** "+" for a value above zero, whatever it rounds to: 0.02 st reads "+0 st". */
    juce::String signOf (float v) { return v > 0.0f ? "+" : ""; }

    /** Where the number inside a display text starts: past any prefix ("x "). */
    juce::CharPointer_UTF8 numberStart (const juce::String& text)
    {
        auto t = text.getCharPointer();
        while (! t.isEmpty() && ! (t.isDigit() || *t == '-' || *t == '+' || *t == '.'))
            ++t;
        return t;
    }

    /** The unit of the last digit of the number inside a display text: 0.01 for
        "10.00 s", 1 for "1000 Hz". */
    double lastDigitOf (const juce::String& text)
    {
        auto t = numberStart (text);
        if (*t == '-' || *t == '+')
            ++t;
        while (t.isDigit())
            ++t;

        double unit = 1.0;
        if (*t == '.')
            for (++t; t.isDigit(); ++t)
                unit *= 0.1;
        return unit;
    }
}

//==============================================================================
juce::String OrvoVelunorProcessor::valueText (const ParamSpec& spec, float v)
{
    // Each rule, its format and its sign are chosen by the value itself, before it is
    // rounded for showing: 9.999 s reads "10.00 s", 999.6 Hz "1000 Hz", 0.04 dB "+0.0 dB".
    // valueFromText finds a value for each such text.
    const auto& unit = spec.unit;

    if (unit == "BPM")  return withDecimals (v, 1) + " BPM";
    if (unit == "ms")   return whole (v) + " ms";
    if (unit == "s")    return withDecimals (v, v < 10.0f ? 2 : 1) + " s";

    if (unit == "Hz")
    {
        if (v >= 1000.0f)
            return withDecimals (v / 1000.0f, v < 10000.0f ? 2 : 1) + " kHz";
        return (v < 10.0f ? withDecimals (v, 2) : whole (v)) + " Hz";
    }

    if (unit == "x")    return "x " + withDecimals (v, 2);

    if (unit == "thread")
        return nearWhole (v, 0.02f) ? juce::String (juce::roundToInt (v) + 1)
                                    : juce::String (v + 1.0f, 1);

    if (unit == "st")   return signOf (v) + (nearWhole (v, 0.05f) ? whole (v) : withDecimals (v, 1)) + " st";
    if (unit == "ct")   return signOf (v) + whole (v) + " ct";

    if (unit == "/s")   return (v < 10.0f ? withDecimals (v, 1) : whole (v)) + " / s";
    if (unit == "dB")   return signOf (v) + withDecimals (v, 1) + " dB";

    if (spec.max <= 2.0f)
        return whole (v * 100.0f) + "%";

    return withDecimals (v, 2);
}

float OrvoVelunorProcessor::valueFromText (const ParamSpec& spec, const juce::String& text)
{
    const auto shown = text.trim();
    const auto t = shown.toLowerCase();
    auto number = numberStart (t);
    auto v = juce::CharacterFunctions::readDoubleValue (number);
    auto scale = 1.0;
    const auto& unit = spec.unit;

    if (unit == "thread")
    {
        v -= 1.0;
    }
    else if (unit == "Hz" && t.contains ("khz"))
    {
        scale = 1000.0;
    }
    else if (unit.isEmpty() || unit == "%")
    {
        // Shares are shown as percentages. A bare number that cannot be a share is
        // read as a percentage too, so typing "35" means 35%.
        if (spec.max <= 2.0f && (t.endsWith ("%") || v < spec.min || v > spec.max))
            scale = 0.01;
    }
    v *= scale;

    if (! std::isfinite (v))
        return spec.defaultValue;

    const auto value = juce::jlimit (spec.min, spec.max, (float) v);

    // The value must show the text given, and go on showing it when a host moves it by
    // the last bit of its 0..1 travel: a value on the very edge between two texts (10 / s
    // at 10, the sign at 0) would not. `margin` stays far inside the narrowest band of
    // values one text stands for.
    const auto halfDigit = 0.5 * lastDigitOf (t) * scale;
    const auto margin = juce::jmin (1.0e-5 * (double) (spec.max - spec.min), halfDigit / 8.0);
    auto shows = [&] (double candidate)
    {
        return candidate >= (double) spec.min && candidate <= (double) spec.max
            && valueText (spec, (float) candidate) == shown
            && valueText (spec, (float) (candidate - margin)) == shown
            && valueText (spec, (float) (candidate + margin)) == shown;
    };

    if (shows ((double) value))
        return value;

    // The number as read may show another way than the text: "10.00 s" stands for a
    // value just below 10, "+0 st" for one just above 0, a thread's "3.0" for one just
    // beside the whole thread. That value lies within half a last digit of the number:
    // the nearest one that shows the text is looked for there, on both sides. A text no
    // value shows (one typed by hand) gives the number itself.
    for (auto reach = 2.0 * margin; reach <= halfDigit; reach *= 1.5)
        for (const auto side : { -1.0, 1.0 })
            if (const auto near = (double) value + side * reach; shows (near))
                return (float) near;

    return value;
}

float OrvoVelunorProcessor::valueOnTravel (const ParamSpec& spec, float value)
{
    const auto shown = valueText (spec, value);
    return travel::plainShowing (travelOf (spec), value, [&] (float held) { return valueText (spec, held) == shown; });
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
                    .withValueFromStringFunction ([&spec] (const juce::String& t) { return valueOnTravel (spec, valueFromText (spec, t)); });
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

    vst3Extensions.onProgramWithAudio = [this] (int program) { chooseProgramWithAudio (program); };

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
int OrvoVelunorProcessor::getCurrentProgram()
{
    // A choice still on its way to the message thread is the host's program already: a
    // host that chooses the label's program again right after must be heard.
    const int chosen = hostProgram.load();
    return chosen >= 0 ? chosen : currentProgram;
}

void OrvoVelunorProcessor::setCurrentProgram (int index)
{
    if (! juce::isPositiveAndBelow (index, getNumPrograms()))
        return;

    // The newest choice, waiting until it is loaded on the message thread.
    hostProgram.store (index);

    // The thread is compared with the one that made the processor: asking the framework
    // which thread is the message thread takes a lock, and this may be the audio thread.
    if (juce::Thread::getCurrentThreadId() != messageThread)
    {
        // While prepared the timer runs anyway, and the caller may be the audio thread,
        // which must not post; unprepared, there is no audio thread to be.
        if (! prepared.load())
            wakeTimer();
        return;
    }

    loadHostProgram();
}

bool OrvoVelunorProcessor::loadHostProgram()
{
    const int program = hostProgram.load();
    if (program < 0)
        return false;

    const bool loads = program != currentProgram;
    if (loads)
        loadFactoryPreset (program);

    // Let go only once loaded, label and all: a state written on another thread
    // meanwhile holds the choice. A newer one that came during the load stays.
    auto loaded = program;
    hostProgram.compare_exchange_strong (loaded, -1);
    return loads;
}

void OrvoVelunorProcessor::chooseProgramWithAudio (int program) noexcept
{
    // A host forwards a MIDI program change as its program parameter: the MIDI settings'
    // switch decides, as for a program change in the MIDI stream. The channel stayed
    // behind with the MIDI message, so the channel setting cannot apply. The timer loads
    // the program as a host's choice and then, if it loaded one, tells the host's program
    // list, which never heard of it. The mark goes first: a tick that finds the program
    // finds the mark too.
    if (! midiProgramChange.load() || ! juce::isPositiveAndBelow (program, getNumPrograms()))
        return;

    programWithAudio.store (true);
    hostProgram.store (program);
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
