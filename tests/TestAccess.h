#pragma once

// The tests' one door into private state. The effect stages, the grain engine and the
// processor each name TestAccess their friend; through it a test sees (and may set up)
// the working state the audio thread alone touches in the product, and the snapshots
// the processor's RANDOM services keep. Each view below holds references into one
// object and lives no longer than it.

#include "engine/GrainEngine.h"
#include "processor/OrvoVelunorProcessor.h"
#include "views/ThreadViewCanvas.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace orvo::velunor
{

struct TestAccess
{
    //==============================================================================
    struct ColorView
    {
        decltype (Color::filterL)& filterL;
        float& heldR;
        float& holdCounter;
        float& toneSmoothed;
    };

    static ColorView of (Color& c)
    {
        return { .filterL = c.filterL, .heldR = c.heldR, .holdCounter = c.holdCounter, .toneSmoothed = c.toneSmoothed };
    }

    /** A stage's lines as their sample vectors: line k is lines[k], and a loop over them
        meets each in turn. */
    template <size_t count>
    struct LineBuffers
    {
        std::array<std::vector<float>*, count> buffers;

        std::vector<float>& operator[] (size_t k) const { return *buffers[k]; }
        size_t size() const { return count; }

        struct Iterator
        {
            std::vector<float>* const* at;

            std::vector<float>& operator*() const { return **at; }
            Iterator& operator++() { ++at; return *this; }
            bool operator!= (const Iterator& other) const { return at != other.at; }
        };

        Iterator begin() const { return { buffers.data() }; }
        Iterator end() const { return { buffers.data() + count }; }
    };

    template <size_t count>
    static LineBuffers<count> buffersOf (std::array<DelayLine, count>& lines)
    {
        LineBuffers<count> view;
        for (size_t k = 0; k < count; ++k)
            view.buffers[k] = &lines[k].buffer;
        return view;
    }

    struct EchoView
    {
        double& sampleRate;
        std::vector<float>& lineL;
        std::vector<float>& lineR;
        int& writeIndex;        // the left line's head; the right one's moves with it
        double& delay;
        int& lastType;
        std::int64_t& written;
    };

    static EchoView of (Echo& e)
    {
        return { .sampleRate = e.sampleRate, .lineL = e.lineL.buffer, .lineR = e.lineR.buffer,
                 .writeIndex = e.lineL.head, .delay = e.delay, .lastType = e.switches.lastType,
                 .written = e.lines.written };
    }

    struct SpaceView
    {
        double& sampleRate;
        std::vector<float>& predelayLine;
        LineBuffers<Space::numDiffusers> diffusers;
        LineBuffers<Space::numLines> lines;
        float& sizeSmoothed;
        std::vector<float>& shimmerLine;
        std::int64_t& written;
        bool& skipsSilence;
    };

    static SpaceView of (Space& s)
    {
        return { .sampleRate = s.sampleRate, .predelayLine = s.predelayLine.buffer, .diffusers = buffersOf (s.diffusers),
                 .lines = buffersOf (s.lines), .sizeSmoothed = s.sizeSmoothed, .shimmerLine = s.shimmerLine.buffer,
                 .written = s.allLines.written, .skipsSilence = s.skipsSilence };
    }

    /** Whether the next sub-block over this input would take SPACE's silent loop. */
    static bool spaceSilentThrough (const Space& s, const float* inL, const float* inR, int n)
    {
        return s.skipsSilence && s.silentThrough (inL, inR, n);
    }

    /** Whether every value SPACE's network could still read is zero (of either sign):
        each line's indices written since the last clear, and every filter state. Only
        SHIMMER writes and reads the shimmer line. */
    static bool spaceHoldsSilence (const Space& s)
    {
        auto silent = [&s] (const DelayLine& line)
        {
            const auto readable = std::min (line.buffer.size(), (size_t) s.allLines.written);
            return std::all_of (line.buffer.begin(), line.buffer.begin() + (std::ptrdiff_t) readable,
                                [] (float x) { return juce::exactlyEqual (x, 0.0f); });
        };
        auto zero = [] (const auto& values)
        {
            return std::all_of (std::begin (values), std::end (values),
                                [] (float x) { return juce::exactlyEqual (x, 0.0f); });
        };

        return silent (s.predelayLine) && (s.switches.lastType != Space::shimmer || silent (s.shimmerLine))
            && std::all_of (s.diffusers.begin(), s.diffusers.end(), silent)
            && std::all_of (s.lines.begin(), s.lines.end(), silent) && zero (s.damp) && zero (s.springIn)
            && zero (s.springOut)
            && zero (std::array { s.springLow, s.springHigh, s.shimmerHigh, s.shimmerIn });
    }

    /** Every bit of SPACE's working state, lines included (signed zeros count), except
        the choice of loop. */
    static bool sameSpaceState (const Space& a, const Space& b)
    {
        auto same = [] (const auto& x, const auto& y) { return std::memcmp (&x, &y, sizeof (x)) == 0; };
        auto sameLine = [] (const DelayLine& x, const DelayLine& y)
        {
            return x.buffer.size() == y.buffer.size() && x.slots == y.slots && x.head == y.head
                && std::memcmp (x.buffer.data(), y.buffer.data(), x.buffer.size() * sizeof (float)) == 0;
        };

        for (size_t d = 0; d < a.diffusers.size(); ++d)
            if (! sameLine (a.diffusers[d], b.diffusers[d]))
                return false;
        for (size_t k = 0; k < a.lines.size(); ++k)
            if (! sameLine (a.lines[k], b.lines[k]))
                return false;

        return sameLine (a.predelayLine, b.predelayLine) && sameLine (a.shimmerLine, b.shimmerLine)
            && same (a.sampleRate, b.sampleRate) && same (a.damp, b.damp) && same (a.modPhase, b.modPhase)
            && same (a.sizeSmoothed, b.sizeSmoothed) && same (a.springIn, b.springIn)
            && same (a.springOut, b.springOut) && same (a.springLow, b.springLow)
            && same (a.springHigh, b.springHigh)
            && same (a.shimmerPhase, b.shimmerPhase) && same (a.shimmerIn, b.shimmerIn)
            && same (a.shimmerHigh, b.shimmerHigh) && same (a.shimmerOut, b.shimmerOut)
            && a.switches.lastType == b.switches.lastType && a.switches.wasOn == b.switches.wasOn
            && a.allLines.written == b.allLines.written && a.allLines.longest == b.allLines.longest
            && a.quietRun == b.quietRun;
    }

    static bool sameSpaceState (const GrainEngine& a, const GrainEngine& b) { return sameSpaceState (a.space, b.space); }

    struct MixerView
    {
        decltype (Mixer::lowCutState)& lowCutState;
        float& mixSmoothed;
        float& volumeSmoothed;
        float& widthSmoothed;
    };

    static MixerView of (Mixer& m)
    {
        return { .lowCutState = m.lowCutState, .mixSmoothed = m.mixSmoothed, .volumeSmoothed = m.volumeSmoothed,
                 .widthSmoothed = m.widthSmoothed };
    }

    //==============================================================================
    struct EngineView
    {
        double& sampleRate;
        GrainEngine::Slots& activeThreads;
        SamplePtr& auditionNow;
        SamplePtr& auditionOld;
        double& auditionPos;
        double& auditionOldPos;
        float& auditionFade;
        float& takePeak;
        std::vector<float>& liveL;
        std::vector<float>& liveR;
        int& liveLength;
        int& liveWrite;
        decltype (GrainEngine::liveOverview)& liveOverview;
        std::uint64_t& liveWritten;
        decltype (GrainEngine::grains)& grains;
        double& dropRate;
        int& activeGrains;
        std::uint64_t& grainsSpawned;
        decltype (GrainEngine::shapes)& shapes;
        decltype (GrainEngine::voices)& voices;
        std::uint64_t& noteCounter;
        bool& sustain;
        float& pitchBend;
        GrainEngine::Voice& freeStream;
        float& freeGate;
        double& clock;
        std::int64_t& lastStep;
        double& scanOffset;
        float& freezeFade;
        std::uint64_t& randomState;
        decltype (GrainEngine::schedule)& schedule;
        ColorView color;
        EchoView echo;
        SpaceView space;
        MixerView mixer;
        std::vector<float>& dropsL;
        std::vector<float>& dropsR;
        std::vector<float>& wetL;
        std::vector<float>& wetR;
        std::vector<float>& inputL;
        std::vector<float>& inputR;
        std::vector<float>& spaceInR;
        float& outMeter;
        float& inMeter;
    };

    static EngineView of (GrainEngine& e)
    {
        return { .sampleRate = e.sampleRate, .activeThreads = e.activeThreads, .auditionNow = e.auditionNow,
                 .auditionOld = e.auditionOld, .auditionPos = e.auditionPos, .auditionOldPos = e.auditionOldPos,
                 .auditionFade = e.auditionFade, .takePeak = e.takePeak, .liveL = e.liveL, .liveR = e.liveR,
                 .liveLength = e.liveLength, .liveWrite = e.liveWrite, .liveOverview = e.liveOverview,
                 .liveWritten = e.liveWritten, .grains = e.grains, .dropRate = e.dropRate,
                 .activeGrains = e.activeGrains, .grainsSpawned = e.grainsSpawned, .shapes = e.shapes,
                 .voices = e.voices, .noteCounter = e.noteCounter, .sustain = e.sustain, .pitchBend = e.pitchBend,
                 .freeStream = e.freeStream, .freeGate = e.freeGate, .clock = e.clock, .lastStep = e.lastStep,
                 .scanOffset = e.scanOffset, .freezeFade = e.freezeFade, .randomState = e.randomState,
                 .schedule = e.schedule, .color = of (e.color), .echo = of (e.echo), .space = of (e.space),
                 .mixer = of (e.mixer), .dropsL = e.dropsL, .dropsR = e.dropsR, .wetL = e.wetL, .wetR = e.wetR,
                 .inputL = e.inputL, .inputR = e.inputR, .spaceInR = e.spaceInR, .outMeter = e.outMeter,
                 .inMeter = e.inMeter };
    }

    struct ProcessorView
    {
        decltype (OrvoVelunorProcessor::blockValues)& blockValues;
        double& lfoClock;
        juce::MidiBuffer& filteredMidi;
        ShoreBlend& shoreBlend;
        juce::Timer& timer;

        // RANDOM's snapshots and generator (message thread).
        decltype (OrvoVelunorProcessor::preRollValues)& preRollValues;
        bool& hasPreRoll;
        decltype (OrvoVelunorProcessor::rollValues)& rollValues;
        bool& atPreRoll;
        juce::Random& rollRandom;
    };

    static ProcessorView of (OrvoVelunorProcessor& p)
    {
        return { .blockValues = p.blockValues, .lfoClock = p.lfoClock, .filteredMidi = p.filteredMidi,
                 .shoreBlend = p.shoreBlend, .timer = p, .preRollValues = p.preRollValues,
                 .hasPreRoll = p.hasPreRoll, .rollValues = p.rollValues, .atPreRoll = p.atPreRoll,
                 .rollRandom = p.rollRandom };
    }

    //==============================================================================
    /** COLOR, then ECHO and SPACE with the wet sum folded in, over the engine's drop
        sum, exactly as a render call runs them. */
    static void runEffectStages (GrainEngine& e, const float* values, int n)
    {
        e.runColor (values, n);
        e.runEffects (values, n);
    }

    //==============================================================================
    /** How often a thread view's canvas has drawn the layers it keeps of what stands still. */
    static int keptLayersDrawn (const ui::ThreadView& view) { return view.canvas->layersDrawn(); }

    /** Where a thread view redraws its source line when the text changes from one to another. */
    static juce::Rectangle<float> sourceLineChange (const ui::ThreadView& view, const juce::String& before, const juce::String& now)
    {
        return ui::ThreadView::sourceLineChange (view.geometry(), before, now);
    }
};

} // namespace orvo::velunor
