#include "processor/OrvoVelunorProcessor.h"

#include "engine/MidiBytes.h"

#include <algorithm>
#include <cmath>

using namespace orvo::velunor;

namespace
{
    constexpr int midiReserveBytes = 8192;

    // Hosts have sent song positions of NaN and of astronomical size; past 2^52 a double
    // no longer holds a fraction of a beat, so such a position is no position at all.
    constexpr double largestSongPosition = 4503599627370496.0;   // 2^52

    // A tempo beyond this is a broken report, not music; it would only push the song
    // positions and the LFO clock out of any useful range.
    constexpr double largestTempo = 100000.0;

    constexpr int largestBeatsPerBar = 1024;

    /** Whether an event with this status byte survives the MIDI settings (channel 1..16,
        0 for every channel). Bytes below 0x80 are no status at all and never pass. */
    bool passesFilter (juce::uint8 status, int channel, bool programChanges) noexcept
    {
        if (status >= 0xF0)
            return true;   // system messages
        if (status < 0x80)
            return false;

        if (! programChanges && (status & 0xF0) == 0xC0)
            return false;

        return channel == 0 || (status & 0x0F) + 1 == channel;
    }

    bool anyLfoOn (const float* values) noexcept
    {
        for (int k = 0; k < 3; ++k)
            if (isOn (values[pid::lfoOn (k)]))
                return true;
        return false;
    }
}

//==============================================================================
void OrvoVelunorProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    filteredMidi.ensureSize (midiReserveBytes);

    // The working values start at the knobs; the views hear those until the first block.
    takeParameterSnapshot();
    for (int k = 0; k < numParams; ++k)
        heardValues[k].store (blockValues[k]);

    // Sizes the LIVE ring, the take buffers (a new size cancels a running take), the
    // scratch and the effect lines for the rate, falling back to 48 kHz, then resets.
    engine.prepare (sampleRate, samplesPerBlock);

    // A VST3 or standalone wrapper cannot refuse a rate: one outside the range leaves the
    // engine at the sizes of 48 kHz, which would play at the wrong speed, so the blocks
    // stay silent until a rate it runs at. No rate at all (none above 0, or not a number)
    // is a wrapper that has not been told one: the engine works at 48 kHz and plays.
    rateUnusable = sampleRate > 0.0 && ! GrainEngine::runsAt (sampleRate);

    setLatencySamples (0);

    // From here on the audio thread has news for the message thread.
    prepared = true;
    wakeTimer();
}

void OrvoVelunorProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;

    if (rateUnusable)
    {
        buffer.clear();
        return;
    }

    takeParameterSnapshot();
    filterMidi (midi);
    applyLearnedControllers (midi);
    restartScanOnNewPosition();

    const auto transport = readTransport (buffer.getNumSamples());
    handTransportToPad (transport);
    runVaiven (transport);

    cleanInput (buffer);
    renderSlices (buffer, midi, transport);
    publishHeardValues();
}

//==============================================================================
void OrvoVelunorProcessor::takeParameterSnapshot()
{
    // A host may hand us anything: a non-finite value falls back to the default and
    // everything is held to its range, so no NaN reaches the engine. A learned
    // controller's move is heard before the tree's copy has it.
    const auto& specs = paramSpecs();
    const auto& moves = midiMap->moves;
    for (int k = 0; k < numParams; ++k)
        blockValues[k] = heldToRange (specs[(size_t) k], moves.heard (k, rawValues[k]->load (std::memory_order_relaxed)));
}

void OrvoVelunorProcessor::filterMidi (juce::MidiBuffer& midi)
{
    int channel = midiChannel.load();
    if (channel < 0 || channel > 16)
        channel = 0;
    const bool programChanges = midiProgramChange.load();

    if (channel == 0 && programChanges)
        return;

    // The kept events are copied back into the host's buffer rather than swapped in: a
    // swap would hand the host's storage to us and ours to the host, and the next block
    // could then grow storage on this thread. Clearing keeps capacity, and the host's
    // buffer already held at least the kept bytes.
    filteredMidi.clear();
    for (const auto event : midi)
        if (event.numBytes > 0 && passesFilter (event.data[0], channel, programChanges))
            filteredMidi.addEvent (event.data, event.numBytes, event.samplePosition);

    midi.clear();
    for (const auto event : filteredMidi)
        midi.addEvent (event.data, event.numBytes, event.samplePosition);
}

void OrvoVelunorProcessor::applyLearnedControllers (const juce::MidiBuffer& midi)
{
    // Whatever their position in the block. A message too short for its kind, or with a
    // data byte above 127, is damaged and moves nothing.
    bool moved = false;
    for (const auto event : midi)
    {
        const auto* d = event.data;
        const int type = event.numBytes > 0 ? (d[0] & 0xF0) : 0;

        if (type == 0xB0 && event.numBytes >= 3 && isDataByte (d[1]) && isDataByte (d[2]))
            moved = midiMap->handleController (d[0] & 0x0F, d[1], d[2]) || moved;
        else if (type == 0xC0 && event.numBytes >= 2 && isDataByte (d[1]))
            midiMap->handleProgramChange (d[1]);
    }

    // The listeners hear of the moves later, on the message thread; the change is
    // counted now, inside the block that made it.
    if (moved)
        noteChange();
}

bool OrvoVelunorProcessor::moveFromHost (int parameterIndex, float normalised) noexcept
{
    if (! midiMap->moves.moveFromHost (parameterIndex, normalised))
        return false;

    // Counted here: the listeners' call on the message thread does not count it again.
    noteChange();
    return true;
}

void OrvoVelunorProcessor::restartScanOnNewPosition()
{
    // A moved POSITION starts the scan from the new place; the very first block only
    // learns where POSITION stands.
    if (std::abs (blockValues[pid::position] - lastPosition) > 0.00001f)
    {
        if (lastPosition >= 0.0f)
            engine.restartScan();
        lastPosition = blockValues[pid::position];
    }
}

OrvoVelunorProcessor::BlockTransport OrvoVelunorProcessor::readTransport (int numSamples) const
{
    BlockTransport transport;
    transport.plugin = wrapperType != wrapperType_Standalone;
    transport.numSamples = numSamples;

    // Before the first prepare a host may report no rate at all, or one the engine does
    // not run at; the engine's own rate (48 kHz until then) keeps every count below in
    // range.
    const double hostRate = getSampleRate();
    transport.sampleRate = GrainEngine::runsAt (hostRate) ? hostRate : engine.getSampleRate();

    if (auto* head = getPlayHead())
    {
        if (const auto position = head->getPosition())
        {
            if (const auto bpm = position->getBpm(); bpm.hasValue() && std::isfinite (*bpm) && std::abs (*bpm) <= largestTempo)
                transport.bpm = *bpm;

            if (const auto ppq = position->getPpqPosition(); ppq.hasValue() && std::isfinite (*ppq)
                                                             && std::abs (*ppq) <= largestSongPosition)
            {
                transport.ppq = *ppq;
                transport.ppqKnown = true;
            }

            transport.playing = position->getIsPlaying();

            if (const auto signature = position->getTimeSignature())
                transport.beatsPerBar = juce::jlimit (1, largestBeatsPerBar, signature->numerator);
        }
    }

    if (! transport.plugin)
        transport.bpm = blockValues[pid::tempo];

    transport.clockBpm = transport.bpm > 1.0 ? transport.bpm : 120.0;
    transport.tideBpm = juce::jlimit (20.0, 999.0, transport.bpm > 0.0 ? transport.bpm : 120.0);
    return transport;
}

void OrvoVelunorProcessor::handTransportToPad (const BlockTransport& transport)
{
    if (padEngine != nullptr)
        padEngine->setTransport (transport.clockBpm, transport.ppq,
                                 transport.ppqKnown && transport.playing && transport.plugin);
}

void OrvoVelunorProcessor::cleanInput (juce::AudioBuffer<float>& buffer)
{
    const int numSamples = buffer.getNumSamples();
    const int numChannels = buffer.getNumChannels();

    // The host may hand us more channels than we take in; they carry no input of ours.
    const int numInputs = juce::jmin (getTotalNumInputChannels(), numChannels);
    if (numInputs < numChannels && ! buffer.hasBeenCleared())
        for (int ch = numInputs; ch < numChannels; ++ch)
            buffer.clear (ch, 0, numSamples);

    for (int ch = 0; ch < numInputs; ++ch)
    {
        auto* samples = buffer.getWritePointer (ch);
        for (int i = 0; i < numSamples; ++i)
            if (! std::isfinite (samples[i]))
                samples[i] = 0.0f;
    }

    if (inputHeard.load (std::memory_order_relaxed))
        return;

    float peak = 0.0f;
    for (int ch = 0; ch < numChannels; ++ch)
    {
        const auto range = juce::FloatVectorOperations::findMinAndMax (buffer.getReadPointer (ch), numSamples);
        peak = juce::jmax (peak, std::abs (range.getStart()), std::abs (range.getEnd()));
    }
    if (peak > 0.0001f)
        inputHeard.store (true);
}

void OrvoVelunorProcessor::renderSlices (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi,
                                         const BlockTransport& transport)
{
    const int numSamples = buffer.getNumSamples();
    const int numChannels = buffer.getNumChannels();

    // In a playing host the LFOs follow the song position.
    if (transport.plugin && transport.playing)
        lfoClock = transport.ppq;

    std::copy (blockValues, blockValues + numParams, baseValues);
    const bool lfosRun = anyLfoOn (baseValues);

    GrainEngine::Context context;
    context.plugin = transport.plugin;
    context.playing = transport.playing;
    context.bpm = transport.bpm;

    for (int start = 0; start < numSamples; start += sliceLength)
    {
        const int n = juce::jmin (sliceLength, numSamples - start);

        // LFO offsets never pile up from slice to slice.
        std::copy (baseValues, baseValues + numParams, blockValues);
        if (lfosRun)
            runLfos (transport);

        juce::AudioBuffer<float> slice (buffer.getArrayOfWritePointers(), numChannels, start, n);
        context.ppq = transport.ppq + (double) start * transport.clockBpm / 60.0 / transport.sampleRate;

        // Notes act at the start of the slice they fall in; events outside the block
        // never reach the voices.
        for (const auto event : midi)
            if (event.samplePosition >= start && event.samplePosition < start + n)
                engine.handleKeyMessage (event.data, event.numBytes);

        engine.render (blockValues, slice, context);

        advanceLfoClock (transport, n);
    }
}

void OrvoVelunorProcessor::publishHeardValues()
{
    for (int k = 0; k < numParams; ++k)
        heardValues[k].store (blockValues[k], std::memory_order_relaxed);
    heartbeat.store (juce::Time::getMillisecondCounter());
}
