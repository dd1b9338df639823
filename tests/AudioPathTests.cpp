// The audio path of one host block: slices, transport, the snapshot, input cleaning,
// and what happens when the host hands over broken audio, MIDI or positions.
#include "TestAccess.h"
#include "TestKit.h"
#include "processor/OrvoVelunorProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace orvo::velunor;
using testkit::HostPlayHead;

namespace
{
    // The two broken values that the tests below feed in as samples and as parameter values.
    constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
    constexpr float infinity = std::numeric_limits<float>::infinity();

    // Each test gets a new processor, not yet prepared, so that a test can also run a block before
    // preparing or choose its own rate. The two views reach the processor's and the engine's inner
    // state.
    struct AudioPathTest : ::testing::Test
    {
        std::unique_ptr<OrvoVelunorProcessor> processor = std::make_unique<OrvoVelunorProcessor>();
        // Members are built in the order they are declared, so the processor has to stay above the
        // two views taken from it.
        TestAccess::ProcessorView inside = TestAccess::of (*processor);
        TestAccess::EngineView engineInside = TestAccess::of (processor->engine);
        juce::AudioBuffer<float> audio;
        juce::MidiBuffer midi;

        void prepare() { processor->prepareToPlay (48000.0, 512); }

        // Renders one block of silent input. It leaves `midi` alone, so a test that sends new
        // events block after block clears the buffer itself. Zero samples are allowed, and some
        // tests use that to see a block's bookkeeping without any rendering.
        void run (int samples, int channels = 2)
        {
            audio.setSize (channels, samples, false, false, true);
            audio.clear();
            processor->processBlock (audio, midi);
        }

        // Goes through the parameter object. Tests that need a value no parameter would take store
        // it in rawValues instead.
        void setPlain (int index, float value) { testkit::setPlain (*processor->params[index], value); }

        bool outputFinite() const
        {
            for (int ch = 0; ch < audio.getNumChannels(); ++ch)
                for (int i = 0; i < audio.getNumSamples(); ++i)
                    if (! std::isfinite (audio.getSample (ch, i)))
                        return false;
            return true;
        }
    };
}

//==============================================================================
TEST_F (AudioPathTest, NotesActAtTheStartOfTheirSlice)
{
    prepare();
    setPlain (pid::keysAttack, 10.0f);   // 480 samples of attack at 48 kHz
    const float step = 1.0f / 480.0f;

    // A block of 150 samples is rendered as 64, 64 and 22.
    struct Case { int position; int sliceStart; };
    // The positions sit on both sides of each slice border, on the last sample, and outside the
    // block at either end. A start of -1 means that the note must not sound.
    for (const auto c : { Case { 0, 0 }, Case { 63, 0 }, Case { 64, 64 }, Case { 100, 64 }, Case { 127, 64 },
                          Case { 128, 128 }, Case { 149, 128 }, Case { 150, -1 }, Case { 400, -1 }, Case { -5, -1 } })
    {
        // Frees the voices, so the next note lands in voice 0 again and its level starts from
        // nothing.
        processor->engine.reset();
        midi.clear();
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), c.position);
        run (150);

        const auto& v = engineInside.voices[0];
        if (c.sliceStart < 0)
        {
            EXPECT_EQ (v.stage, 0) << "note at " << c.position;
        }
        else
        {
            EXPECT_EQ (v.note, 60);
            // The level counts the samples rendered since the slice began. A note at 100 acts at
            // 64, so it has 86 / 480 = 0.179. The tolerance is far below one step of 1 / 480, so
            // an error of a single sample fails.
            EXPECT_NEAR (v.level, (float) (150 - c.sliceStart) * step, 1.0e-4f) << "note at " << c.position;
        }
    }
}

TEST_F (AudioPathTest, FilteringKeepsTheHostsMidiStorage)
{
    prepare();
    processor->midiChannel = 3;
    midi.ensureSize (1024);
    for (int i = 0; i < 40; ++i)
        midi.addEvent (juce::MidiMessage::noteOn (1 + i % 4, 60, (juce::uint8) 90), i);

    // Taken after the events are in, so growth while filling cannot move them. If filtering
    // swapped the two buffers instead of copying, both addresses would change.
    const auto* hostStorage = midi.data.begin();
    const auto* ownStorage = inside.filteredMidi.data.begin();
    run (64);

    EXPECT_EQ (midi.data.begin(), hostStorage);
    EXPECT_EQ (inside.filteredMidi.data.begin(), ownStorage);
    // The 40 notes go round channels 1 to 4, which leaves 10 on channel 3.
    EXPECT_EQ (midi.getNumEvents(), 10);
    for (const auto m : midi)
        EXPECT_EQ (m.getMessage().getChannel(), 3);
}

TEST_F (AudioPathTest, BrokenInputAndValuesLeaveEveryOutputSampleFinite)
{
    prepare();
    setPlain (pid::keysAttack, 1.0f);
    // Stored directly, so no parameter range gets in the way: NaN, infinity and minus infinity in
    // turn. The attack is left at a usable value.
    for (int k = 0; k < numParams; ++k)
        if (k != pid::keysAttack)
            processor->rawValues[k]->store ((k % 3) == 0 ? notANumber : ((k % 3) == 1 ? infinity : -infinity));

    HostPlayHead head;
    head.info = juce::AudioPlayHead::PositionInfo();
    head.info->setBpm (std::numeric_limits<double>::quiet_NaN());
    head.info->setPpqPosition (std::numeric_limits<double>::infinity());
    head.info->setIsPlaying (true);
    processor->setPlayHead (&head);

    const juce::uint8 damaged[][3] = { { 0x90, 0xFF, 0xFF }, { 0xE0, 0x80, 0x80 }, { 0xB0, 0xFF, 0x7F } };
    for (int block = 0; block < 20; ++block)
    {
        midi.clear();
        midi.addEvent (juce::MidiMessage::noteOn (1, 40 + block, (juce::uint8) 127), block);
        // The byte count runs from 1 to 3 with the block, so messages also arrive cut short. The
        // next event offers its full three bytes.
        midi.addEvent (damaged[block % 3], 1 + block % 3, 5);
        midi.addEvent (damaged[(block + 1) % 3], 3, 7);

        audio.setSize (4, 256, false, false, true);
        // NaN is tested first, so sample 77, a multiple of both 7 and 11, is NaN. The sine between
        // them keeps ordinary sound in the same block.
        for (int ch = 0; ch < 4; ++ch)
            for (int i = 0; i < 256; ++i)
                audio.setSample (ch, i, (i % 7 == 0) ? notANumber : ((i % 11 == 0) ? infinity : 0.5f * std::sin ((float) i * 0.1f)));
        processor->processBlock (audio, midi);

        // Stops at the first bad block, since the ones after it would only repeat the failure.
        ASSERT_TRUE (outputFinite()) << "block " << block;
        for (int ch = 2; ch < 4; ++ch)
            EXPECT_EQ (audio.getMagnitude (ch, 0, 256), 0.0f) << "extra channel " << ch;
    }

    const auto& specs = paramSpecs();
    for (int k = 0; k < numParams; ++k)
    {
        // Finite is not enough: each published value must also lie within its parameter's range.
        const auto v = processor->heardValues[k].load();
        EXPECT_TRUE (std::isfinite (v) && v >= specs[(size_t) k].min && v <= specs[(size_t) k].max) << specs[(size_t) k].id;
    }
    EXPECT_TRUE (std::isfinite (inside.lfoClock));
    // Looks at what the engine holds as well as what it put out, since a broken sample kept here
    // could be heard in a later block.
    for (const auto s : engineInside.liveL)
        ASSERT_TRUE (std::isfinite (s));

    // The play head is local to the test while the processor outlives it in the fixture, so the
    // pointer has to be taken back before the test ends.
    processor->setPlayHead (nullptr);
}

TEST_F (AudioPathTest, AbsurdSongPositionsCountAsNone)
{
    prepare();
    HostPlayHead head;
    processor->setPlayHead (&head);

    // `ppq` is what the host reports, `clock` what the LFO clock must show. Negative positions are
    // valid, as before a song's start; unusable ones count as 0.
    struct Case { double ppq; double clock; };
    const Case cases[] = {
        { 8.0, 8.0 },
        { -4.0, -4.0 },
        { std::numeric_limits<double>::quiet_NaN(), 0.0 },
        { std::numeric_limits<double>::infinity(), 0.0 },
        { -std::numeric_limits<double>::infinity(), 0.0 },
        { 1.0e300, 0.0 },
        { 9007199254740992.0, 0.0 },   // 2^53
    };

    // An empty block renders nothing, so the LFO clock shows the block's song position.
    for (const auto& c : cases)
    {
        head.info = juce::AudioPlayHead::PositionInfo();
        head.info->setPpqPosition (c.ppq);
        head.info->setIsPlaying (true);
        // A value that no case expects, so a clock the block never set cannot pass by chance.
        inside.lfoClock = 123.0;
        run (0);
        EXPECT_EQ (inside.lfoClock, c.clock) << c.ppq;
    }

    processor->setPlayHead (nullptr);
}

TEST_F (AudioPathTest, BrokenTempoFallsBackTo120)
{
    prepare();
    HostPlayHead head;
    processor->setPlayHead (&head);

    struct Case { double bpm; double used; };
    const Case cases[] = {
        { 90.0, 90.0 },
        { 1.0, 120.0 },
        { 0.0, 120.0 },
        { -30.0, 120.0 },
        { std::numeric_limits<double>::quiet_NaN(), 120.0 },
        { std::numeric_limits<double>::infinity(), 120.0 },
        { 1.0e12, 120.0 },
    };

    for (const auto& c : cases)
    {
        head.info = juce::AudioPlayHead::PositionInfo();
        head.info->setBpm (c.bpm);
        // Starting each block at 0 makes the clock afterwards equal to the block's own length in
        // quarter notes. 480 samples at 48 kHz are 0.01 s: 0.015 at 90 BPM and 0.02 at the
        // fallback of 120.
        head.info->setPpqPosition (0.0);
        head.info->setIsPlaying (true);
        run (480);
        EXPECT_NEAR (inside.lfoClock, 480.0 * c.used / 60.0 / 48000.0, 1.0e-12) << c.bpm;
        EXPECT_TRUE (outputFinite());
    }

    // A stopped host leaves the clock where it is.
    head.info->setIsPlaying (false);
    // The play head still reports position 0, so this also shows that a stopped host's position
    // does not pull the clock to it.
    inside.lfoClock = 2.5;
    run (480);
    EXPECT_EQ (inside.lfoClock, 2.5);

    processor->setPlayHead (nullptr);
}

TEST_F (AudioPathTest, ABlockBeforePrepareIsSilentAndSafe)
{
    // Hosts have been seen to process before preparing; nothing may divide by a rate of 0.
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 3);
    midi.addEvent (juce::MidiMessage::pitchWheel (1, 16383), 9);
    audio.setSize (2, 300);
    audio.clear();
    for (int i = 0; i < 300; ++i)
        audio.setSample (0, i, 0.5f);
    processor->processBlock (audio, midi);

    EXPECT_TRUE (outputFinite());
    // The note is taken although nothing was prepared; the block is not simply skipped.
    EXPECT_EQ (engineInside.voices[0].note, 60);
    EXPECT_TRUE (std::isfinite (inside.lfoClock));

    // With no usable rate the engine takes 48 kHz. The announced block size is 0 as well, yet the
    // next block brings 128 samples.
    for (const double rate : { 0.0, -44100.0, std::numeric_limits<double>::quiet_NaN() })
    {
        processor->prepareToPlay (rate, 0);
        EXPECT_EQ (processor->engine.getSampleRate(), 48000.0) << rate;
        run (128);
        EXPECT_TRUE (outputFinite());
    }
}

TEST_F (AudioPathTest, ARateOutsideTheRangeIsSilentAndSizesNothingFromIt)
{
    // A VST3 or standalone wrapper passes on whatever rate it is given, and cannot be
    // refused: at a rate outside the range the engine keeps the sizes of 48 kHz, the
    // output stays silent and the LFO clock of a playing host stands, whatever notes,
    // input and transport arrive.
    HostPlayHead head;
    head.info->setIsPlaying (true);
    head.info->setBpm (120.0);
    processor->setPlayHead (&head);
    setPlain (pid::lfoOn (0), 1.0f);

    // Prepares at the given rate, plays one note over 100 blocks with a sine on the left input,
    // and returns the highest peak of both channels. The sine's phase runs on across blocks, so
    // the input has no jumps at their borders.
    const auto playNoteOver = [&] (double rate)
    {
        processor->setRateAndBufferSizeDetails (rate, 512);
        processor->prepareToPlay (rate, 512);
        float peak = 0.0f;
        for (int block = 0; block < 100; ++block)
        {
            midi.clear();
            if (block == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
            audio.setSize (2, 512, false, false, true);
            for (int i = 0; i < 512; ++i)
                audio.setSample (0, i, 0.5f * (float) std::sin (0.01 * (block * 512 + i)));
            processor->processBlock (audio, midi);
            peak = std::max (peak, audio.getMagnitude (0, 512));
        }
        return peak;
    };

    // 1.0e-300 is above 0, so it counts as a rate outside the range and not as no rate at all. 999
    // and 768001 are refused too.
    for (const double rate : { 1.0e-300, 1.0e9, 2.0e8, 1.0e12, 999.0, 768001.0 })
    {
        SCOPED_TRACE (rate);
        // Set anew for each rate; the clock must still read exactly this after 100 blocks of a
        // playing host.
        inside.lfoClock = 5.0;
        EXPECT_EQ (playNoteOver (rate), 0.0f);
        EXPECT_EQ (inside.lfoClock, 5.0);
        EXPECT_EQ (processor->engine.getSampleRate(), 48000.0);
        // The same fixed sizes are expected for every rate in the list, so one worked out from the
        // rate would show at once.
        EXPECT_EQ (engineInside.liveLength, 384000);
        EXPECT_EQ ((int) engineInside.echo.lineL.size(), 192016);
    }

    // No rate at all is no rate to refuse: the engine works at 48 kHz and plays.
    for (const double rate : { 0.0, -44100.0, std::numeric_limits<double>::quiet_NaN() })
    {
        SCOPED_TRACE (rate);
        EXPECT_GT (playNoteOver (rate), 1.0e-3f);
        EXPECT_EQ (processor->engine.getSampleRate(), 48000.0);
    }

    // Within the range again, it plays, and the clock follows the host's song again.
    EXPECT_GT (playNoteOver (44100.0), 1.0e-3f);
    // The host gives no song position, so each block counts from 0. After 100 blocks the clock
    // holds the length of one block, about 0.0232 quarter notes, and not their sum.
    EXPECT_DOUBLE_EQ (inside.lfoClock, 512.0 * 120.0 / 60.0 / 44100.0);
    processor->setPlayHead (nullptr);
}

TEST_F (AudioPathTest, PrepareWithANewRateCancelsARunningTake)
{
    prepare();
    auto& engine = processor->engine;

    engine.recordCommand = GrainEngine::commandStartMap;
    // The command is only a request; a block has to run before the take starts.
    run (256);
    ASSERT_EQ (engine.recordState.load(), (int) GrainEngine::recordRunning);

    // The same rate keeps the take buffers and the take.
    prepare();
    EXPECT_EQ (engine.recordState.load(), (int) GrainEngine::recordRunning);

    processor->prepareToPlay (96000.0, 512);
    EXPECT_EQ (engine.recordState.load(), (int) GrainEngine::recordIdle);
    EXPECT_EQ (engine.recordedFrames.load(), 0);
    // The take buffers follow the new rate: 60 seconds at 96 kHz are 5,760,000 frames.
    EXPECT_EQ (engine.takeL.size(), (size_t) (96000 * 60));
    run (256);
    EXPECT_TRUE (outputFinite());
}

// The knobs are set before preparing and no block runs, so the values checked here can only come
// from prepareToPlay. A stored NaN must not reach them: size then reads 140.
TEST_F (AudioPathTest, PrepareBringsTheWorkingValuesToTheKnobs)
{
    setPlain (pid::pitch, 7.0f);
    processor->rawValues[pid::size]->store (notANumber);
    prepare();

    EXPECT_NEAR (inside.blockValues[pid::pitch], 7.0f, 1.0e-4f);
    EXPECT_EQ (processor->heardValues[pid::pitch].load(), inside.blockValues[pid::pitch]);
    EXPECT_EQ (inside.blockValues[pid::size], 140.0f);
    EXPECT_EQ (processor->getLatencySamples(), 0);
}

TEST_F (AudioPathTest, MovingPositionRestartsTheScanButNotOnTheFirstBlock)
{
    prepare();
    // A planted offset that shows a restart when it turns to 0. The blocks are empty, so rendering
    // cannot move it in the meantime.
    engineInside.scanOffset = 0.25;
    run (0);
    EXPECT_EQ (engineInside.scanOffset, 0.25);

    run (0);
    EXPECT_EQ (engineInside.scanOffset, 0.25);

    // Even a block without samples compares the position with the one before it, and this change
    // must restart the scan.
    processor->rawValues[pid::position]->store (0.35002f);
    run (0);
    EXPECT_EQ (engineInside.scanOffset, 0.0);
}

TEST_F (AudioPathTest, InputHeardLatchesOnceTheInputCarriesSound)
{
    prepare();
    // The order matters: a peak too small to count, one that counts, then silence, which must not
    // take the flag back.
    for (const auto& [peak, heard] : { std::pair { 0.00005f, false }, std::pair { 0.001f, true }, std::pair { 0.0f, true } })
    {
        audio.setSize (2, 64, false, false, true);
        audio.clear();
        // A negative sample on the right channel alone, so neither its sign nor its channel may
        // hide it.
        audio.setSample (1, 10, -peak);
        processor->processBlock (audio, midi);
        EXPECT_EQ (processor->inputHeard.load(), heard) << peak;
    }
}

TEST_F (AudioPathTest, HeardValuesAndHeartbeatArePublished)
{
    prepare();
    setPlain (pid::density, 30.0f);
    // Cleared first, so a value other than 0 can only come from the block that follows.
    processor->heartbeat = 0;
    run (100);
    EXPECT_NEAR (processor->heardValues[pid::density].load(), 30.0f, 1.0e-3f);
    EXPECT_NE (processor->heartbeat.load(), 0u);
}
