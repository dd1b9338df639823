#pragma once

// Small helpers shared by the engine tests: an engine prepared at 48 kHz with a full
// parameter snapshot, drops put in by hand, and a way to watch births one sample at a time.

#include "TestAccess.h"
#include "TestKit.h"
#include "engine/GrainEngine.h"
#include "params/ParamTable.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace enginetest
{
using namespace testkit;
using orvo::velunor::GrainEngine;
using orvo::velunor::Sample;
using orvo::velunor::SamplePtr;
using orvo::velunor::TestAccess;
namespace pid = orvo::velunor::pid;

/** The drops' interpolation, written out as the renderer's one-sample path does it:
    cubic Catmull-Rom through four neighbours at fraction f between y0 and y1. The
    renderer must match it to the bit. */
inline float catmullRom (float ym1, float y0, float y1, float y2, float f)
{
    const float c = 0.5f * (y1 - ym1);
    const float v = y0 - y1;
    const float w = c + v;
    const float a = w + v + 0.5f * (y2 - y0);
    const float b = w + a;
    return ((a * f - b) * f + c) * f + y0;
}

/** A drop as it stands right after one sample of render, with the sample it was born on. */
struct Birth
{
    int sample = 0;
    int index = 0;   // record in the pool
    GrainEngine::Grain grain;
};

struct EngineFixture : ::testing::Test
{
    EngineFixture()
    {
        engine.prepare (48000.0, 64);
        // SPACE is on by default; off, the drop sum reaches the mixer untouched.
        values[pid::spaceOn] = 0.0f;
        // The standalone application: the free stream always runs and the engine
        // counts its own beats.
        context.plugin = false;
        context.playing = false;
        context.bpm = 120.0;
    }

    /** No births at all: KEYS off in a plug-in whose transport stands still, so the pool
        holds only the drops a test puts there. */
    void noBirths()
    {
        values[pid::keysOn] = 0.0f;
        values[pid::source] = 0.0f;
        context.plugin = true;
        context.playing = false;
    }

    void setSlot (int slot, SamplePtr sound)
    {
        engine.threads[(size_t) slot] = sound;
        inside.activeThreads[(size_t) slot] = std::move (sound);
    }

    /** Renders one slice of the given input (mono when right is empty) and returns it. */
    juce::AudioBuffer<float> renderSlice (int numSamples, float left = 0.0f, float right = 0.0f, int channels = 2)
    {
        juce::AudioBuffer<float> buffer (channels, numSamples);
        for (int i = 0; i < numSamples; ++i)
        {
            buffer.setSample (0, i, left);
            if (channels > 1)
                buffer.setSample (1, i, right);
        }
        engine.render (values.data(), buffer, context);
        return buffer;
    }

    /** Renders numSamples one sample per call and reports every drop born. */
    std::vector<Birth> watchBirths (int numSamples, const std::function<void (int)>& beforeSample = {})
    {
        std::vector<Birth> births;
        juce::AudioBuffer<float> buffer (2, 1);
        for (int s = 0; s < numSamples; ++s)
        {
            if (beforeSample)
                beforeSample (s);

            const auto spawned = inside.grainsSpawned;
            buffer.clear();
            engine.render (values.data(), buffer, context);
            if (inside.grainsSpawned == spawned)
                continue;

            // A drop born in this call has rendered exactly one sample.
            for (int i = 0; i < GrainEngine::numGrains; ++i)
                if (inside.grains[(size_t) i].active && inside.grains[(size_t) i].age == 1)
                    births.push_back ({ s, i, inside.grains[(size_t) i] });
        }
        return births;
    }

    /** Puts one drop into the pool by hand, held by key voice 0 in its hold stage. */
    GrainEngine::Grain& placeDrop (int index, int thread, double position, double increment, int length)
    {
        inside.voices[0].note = 60;
        inside.voices[0].stage = 2;
        inside.voices[0].level = 1.0f;

        auto& g = inside.grains[(size_t) index];
        g = GrainEngine::Grain {};
        g.active = true;
        g.thread = thread;
        g.position = position;
        g.increment = increment;
        g.length = length;
        g.gainL = g.gainR = 1.0f;
        g.voice = 0;
        ++inside.activeGrains;
        return g;
    }

    std::unique_ptr<GrainEngine> enginePtr = std::make_unique<GrainEngine>();
    GrainEngine& engine = *enginePtr;
    TestAccess::EngineView inside = TestAccess::of (engine);   // the engine's working state
    std::array<float, orvo::velunor::numParams> values = orvo::velunor::defaultValues();
    GrainEngine::Context context;
};

} // namespace enginetest
