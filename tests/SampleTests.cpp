/*
 * Checks how sound files become samples, how the overview of a sample is computed, what the
 * built-in factory sound looks like, and how SoundFrames stores its data. Most tests follow one
 * path: a fill function gives each value by channel and index, a WAV is written into the fixture's
 * temporary folder, and loadSample either returns a sample or null. Headers that no WAV can carry
 * come from a fake format, registered in a manager of its own and driven by the same loadSample.
 * The overview and SoundFrames tests work on buffers built in memory and read no file.
 */
#include "TestKit.h"
#include "engine/Sample.h"
#include "soundfiles/SoundFormats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <stdexcept>

using namespace orvo::velunor;
using testkit::patchChunkField;

namespace
{
using Fill = std::function<float (int channel, int index)>;

// Writes WAV files into a private temporary folder and loads them back.
class SampleTest : public ::testing::Test
{
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no test runs without its
    // folder. The formats must be registered before the first load, because loadSample finds its
    // decoder through this manager.
    void SetUp() override
    {
        ASSERT_TRUE (folder.isDirectory());
        registerSoundFormats (formats);
    }

    // The default of 32 bits stores the fill's floats as they are, which the exact comparisons and
    // the NaN test rely on. A test that passes 16 has to choose values that 16 bits can hold
    // exactly.
    juce::File writeWav (const juce::String& name, double rate, int channels, int frames,
                         const Fill& fill, int bits = 32)
    {
        return testkit::writeWav (folder.getChildFile (name), rate, channels, frames, fill, bits);
    }

    SamplePtr load (const juce::File& file) { return loadSample (file, formats); }

    testkit::TemporaryFolder temporary { "orvo-sample-tests-" };
    // Copied from the member above, so temporary must stay declared first: members are initialised
    // in the order of declaration. GoogleTest builds a new fixture for each test, so files of the
    // same name in two tests never meet.
    const juce::File folder = temporary.file;
    juce::AudioFormatManager formats;
};

Fill constant (float value) { return [value] (int, int) { return value; }; }

// The value that a test writes into a channel so that channels can be told apart.
float channelMark (int channel, int) { return 0.1f * (float) (channel + 1); }
} // namespace

//==============================================================================
TEST_F (SampleTest, LengthIsRefusedBelow64AndCappedAtTwoMinutes)
{
    // An expected length of 0 stands for a refused file, that is, a null sample.
    struct Case { const char* name; double rate; int frames; int expected; };
    // The first two rows sit on either side of the lower limit. The last holds 121 s at 8000 Hz,
    // 968000 frames, of which 120 s or 960000 may stay; the low rate keeps the file small.
    const Case cases[] = {
        { "short.wav",  48000.0, 63,          0 },
        { "enough.wav", 48000.0, 64,          64 },
        { "long.wav",   8000.0,  121 * 8000,  960000 },
    };

    // Exact in 16 bits, and different at every index of a period, so the tail can be checked.
    const Fill ramp = [] (int, int i) { return (float) (i % 1000) / 32768.0f; };

    for (const auto& c : cases)
    {
        auto sample = load (writeWav (c.name, c.rate, 1, c.frames, ramp, 16));
        if (c.expected == 0)
        {
            EXPECT_EQ (sample, nullptr) << c.name;
            continue;
        }
        ASSERT_NE (sample, nullptr) << c.name;
        EXPECT_EQ (sample->buffer.getNumSamples(), c.expected) << c.name;
        // For the long file this is index 959999, where the ramp stands at 999 / 32768. A tail of
        // silence, or one shifted by a frame, would give another value.
        const int last = c.expected - 1;
        EXPECT_EQ (sample->buffer.getSample (0, last), ramp (0, last)) << c.name;
    }
}

TEST_F (SampleTest, KeepsAtMostTheFirstTwoChannels)
{
    struct Case { int fileChannels, keptChannels; };
    // Six channels carry the marks 0.1 to 0.6, and only 0.1 and 0.2 may come back. A mixdown or a
    // different choice of channels would change the values, not just the count.
    for (const auto& c : { Case { 1, 1 }, Case { 2, 2 }, Case { 6, 2 } })
    {
        auto sample = load (writeWav ("ch" + juce::String (c.fileChannels) + ".wav", 44100.0,
                                      c.fileChannels, 256, channelMark));
        ASSERT_NE (sample, nullptr) << c.fileChannels;
        ASSERT_EQ (sample->buffer.getNumChannels(), c.keptChannels) << c.fileChannels;
        for (int ch = 0; ch < c.keptChannels; ++ch)
        {
            EXPECT_EQ (sample->buffer.getSample (ch, 0), channelMark (ch, 0));
            EXPECT_EQ (sample->buffer.getSample (ch, 255), channelMark (ch, 0));
        }
    }
}

TEST_F (SampleTest, HighRateIsKeptWithoutConversion)
{
    // The tone moves from frame to frame, so resampling would show in the values as well as in the
    // number of frames.
    const Fill tone = [] (int, int i) { return 0.5f * std::sin ((float) i * 0.01f); };
    auto sample = load (writeWav ("hi.wav", 96000.0, 1, 1000, tone));
    ASSERT_NE (sample, nullptr);
    EXPECT_EQ (sample->sampleRate, 96000.0);
    ASSERT_EQ (sample->buffer.getNumSamples(), 1000);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ (sample->buffer.getSample (0, i), tone (0, i)) << i;
}

TEST_F (SampleTest, NameDropsOnlyTheLastExtension)
{
    struct Case { const char* file; const char* name; };
    // With ".wav" nothing stands before the dot, so the whole file name is kept rather than an
    // empty one. The 64 frames written below are the shortest length that loads.
    for (const auto& c : { Case { "a.b.wav", "a.b" }, Case { "plain.wav", "plain" }, Case { ".wav", ".wav" } })
    {
        const auto file = writeWav (c.file, 48000.0, 1, 64, constant (0.5f));
        auto sample = load (file);
        ASSERT_NE (sample, nullptr) << c.file;
        EXPECT_EQ (sample->name, c.name);
        EXPECT_EQ (sample->path, file.getFullPathName());
    }
}

TEST_F (SampleTest, OverviewOfSilenceIsZeroAndOfConstantLevelIsFull)
{
    // Silence has a peak of zero, so scaling by the peak must not turn it into NaN. The constant
    // 0.25 is its own peak and therefore reads as 1 in each bin.
    auto silent = load (writeWav ("silent.wav", 48000.0, 2, 5000, constant (0.0f)));
    auto level = load (writeWav ("level.wav", 48000.0, 2, 5000, constant (0.25f)));
    ASSERT_NE (silent, nullptr);
    ASSERT_NE (level, nullptr);
    for (size_t i = 0; i < Sample::overviewSize; ++i)
    {
        ASSERT_EQ (silent->overview[i], 0.0f) << i;
        ASSERT_EQ (level->overview[i], 1.0f) << i;
    }
}

TEST_F (SampleTest, UnusableFilesGiveNoSample)
{
    auto valid = writeWav ("valid.wav", 48000.0, 1, 512, constant (0.5f));
    // Shows that the source file loads, so that the null results below come from what is done to
    // its bytes or its name.
    ASSERT_NE (load (valid), nullptr);

    juce::MemoryBlock bytes;
    ASSERT_TRUE (valid.loadFileAsData (bytes));

    auto garbage = folder.getChildFile ("garbage.wav");
    // The fixed seed gives the same noise on every run, so a failure can be repeated.
    juce::Random random (7);
    juce::MemoryBlock noise (4096);
    random.fillBitsRandomly (noise.getData(), noise.getSize());
    garbage.replaceWithData (noise.getData(), noise.getSize());

    auto truncated = folder.getChildFile ("truncated.wav");
    // RIFF header, format chunk and data chunk header take at least 44 bytes, so 30 bytes end
    // before any sample data can start.
    truncated.replaceWithData (bytes.getData(), 30);

    auto empty = folder.getChildFile ("empty.wav");
    empty.create();

    auto wrongKind = folder.getChildFile ("valid.txt");   // no registered format claims it
    wrongKind.replaceWithData (bytes.getData(), bytes.getSize());

    for (const auto& file : { folder.getChildFile ("missing.wav"), garbage, truncated, empty, wrongKind })
        EXPECT_EQ (load (file), nullptr) << file.getFileName();

    EXPECT_EQ (load (folder), nullptr);   // a folder is not a sound
}

TEST_F (SampleTest, ImplausibleSampleRatesAreRefused)
{
    // 0, below audio, above any real converter, and the field's largest value (which
    // times 120 s would otherwise promise half a trillion samples).
    for (juce::uint32 rate : { 0u, 500u, 800000u, 0xffffffffu })
    {
        // Written anew in each round, so every rate is patched into an intact file.
        auto file = writeWav ("rate.wav", 48000.0, 1, 512, constant (0.5f));
        // The offset counts from the chunk's id: 4 bytes of id, 4 of size, 2 of format and 2 of
        // channel count put the sample rate at 12.
        ASSERT_TRUE (patchChunkField (file, "fmt ", 12, rate));
        EXPECT_EQ (load (file), nullptr) << rate;
    }
}

TEST_F (SampleTest, LyingDataSizeEndsWithTheRealData)
{
    auto file = writeWav ("liar.wav", 8000.0, 1, 1000, constant (0.5f));
    // Offset 4 is the chunk's size, right after its id. At 4 bytes a frame the claim comes to
    // 1073741820 frames, far over the cap of 960000 at this rate, so capping alone would not bring
    // the length down to 1000.
    ASSERT_TRUE (patchChunkField (file, "data", 4, 0xfffffff0u));   // claims about a billion frames

    // Not two minutes of promised silence: the sound is what the file holds.
    auto sample = load (file);
    ASSERT_NE (sample, nullptr);
    EXPECT_EQ (sample->buffer.getNumSamples(), 1000);
    EXPECT_EQ (sample->buffer.getSample (0, 999), 0.5f);
}

TEST_F (SampleTest, NonFiniteSamplesBecomeSilence)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The two bad values sit at separate indices among constant 0.5, so each replacement can be
    // checked alone and index 30 shows that good samples are left as they were.
    const Fill poisoned = [=] (int, int i) { return i == 10 ? nan : i == 20 ? -inf : 0.5f; };

    auto sample = load (writeWav ("poison.wav", 48000.0, 1, 128, poisoned));
    ASSERT_NE (sample, nullptr);
    EXPECT_EQ (sample->buffer.getSample (0, 10), 0.0f);
    EXPECT_EQ (sample->buffer.getSample (0, 20), 0.0f);
    EXPECT_EQ (sample->buffer.getSample (0, 30), 0.5f);
    // The peak has to be taken after the bad values are replaced. Then it is 0.5 and the first bin
    // reads 0.5 / 0.5 = 1; with the infinity still in place the bin would be scaled to 0.
    EXPECT_EQ (sample->overview[0], 1.0f);
}

//==============================================================================
namespace
{
// A decoder whose header and behaviour the test dictates, for what no WAV can express.
struct FakeHeader
{
    // The case table below fills these fields by position, so a change of their order changes what
    // the cases mean.
    double rate = 48000.0;
    int channels = 1;
    juce::int64 length = 1000;
    enum class Read { fine, fails, throws } read = Read::fine;
};

// Copies the dictated header into the fields that the loader reads, then serves a constant 0.25,
// reports failure or throws when samples are asked for. It never reads the stream, but hands it to
// the base class, which deletes it.
class FakeReader : public juce::AudioFormatReader
{
public:
    FakeReader (juce::InputStream* in, const FakeHeader& h) : AudioFormatReader (in, "Fake file"), header (h)
    {
        sampleRate = h.rate;
        numChannels = (unsigned int) h.channels;
        lengthInSamples = h.length;
        bitsPerSample = 32;
        // With this set, the int pointers passed to readSamples really point to floats, which is
        // why the fill there casts them.
        usesFloatingPointData = true;
    }

    // The position in the file is ignored, since every frame has the same value. That lets a
    // header promise any length with no data behind it.
    bool readSamples (int* const* dest, int numDest, int offset, juce::int64, int count) override
    {
        if (header.read == FakeHeader::Read::fails)
            return false;
        if (header.read == FakeHeader::Read::throws)
            throw std::runtime_error ("decoder fault");

        // A null entry is a channel that the caller does not want. The offset counts frames within
        // the destination, so writing starts there and not at its beginning.
        for (int ch = 0; ch < numDest; ++ch)
            if (dest[ch] != nullptr)
                std::fill_n (reinterpret_cast<float*> (dest[ch]) + offset, count, 0.25f);
        return true;
    }

private:
    FakeHeader header;
};

// Claims the .fake extension and gives each reader a copy of its header, so one instance serves
// exactly one case.
class FakeFormat : public juce::AudioFormat
{
public:
    explicit FakeFormat (const FakeHeader& h) : AudioFormat ("Fake file", juce::StringArray { ".fake" }), header (h) {}

    using AudioFormat::createWriterFor;

    juce::Array<int> getPossibleSampleRates() override { return { 48000 }; }
    juce::Array<int> getPossibleBitDepths() override { return { 32 }; }
    bool canDoStereo() override { return true; }
    bool canDoMono() override { return true; }

    // The caller owns the reader. The flag that says whether to delete the stream on failure can
    // be ignored, because opening always succeeds here and the reader takes the stream.
    juce::AudioFormatReader* createReaderFor (juce::InputStream* in, bool) override
    {
        return new FakeReader (in, header);
    }

    juce::AudioFormatWriter* createWriterFor (juce::OutputStream*, double, unsigned int, int,
                                              const juce::StringPairArray&, int) override
    {
        return nullptr;
    }

private:
    FakeHeader header;
};
} // namespace

TEST_F (SampleTest, DecoderHeadersAndFaultsAreNotTrusted)
{
    using Read = FakeHeader::Read;
    struct Case { const char* what; FakeHeader header; int expectedLength; };
    // For the vast length, 1000 Hz times 120 s gives 120000 frames, a small buffer from a promise
    // of 2^40, which does not fit in 32 bits either. NaN has a row of its own because every
    // ordered comparison with it is false, so a plain "too low or too high" check would let it
    // pass.
    const Case cases[] = {
        { "plain",              { 48000.0, 2, 1000, Read::fine },                                      1000 },
        { "vast length",        { 1000.0, 1, juce::int64 (1) << 40, Read::fine },                      120000 },
        { "NaN rate",           { std::numeric_limits<double>::quiet_NaN(), 1, 1000, Read::fine },     0 },
        { "infinite rate",      { std::numeric_limits<double>::infinity(), 1, 1000, Read::fine },      0 },
        { "negative rate",      { -48000.0, 1, 1000, Read::fine },                                     0 },
        { "no channels",        { 48000.0, 0, 1000, Read::fine },                                      0 },
        { "negative length",    { 48000.0, 1, -5, Read::fine },                                        0 },
        { "read fails",         { 48000.0, 1, 1000, Read::fails },                                     0 },
        { "decoder throws",     { 48000.0, 1, 1000, Read::throws },                                    0 },
    };

    auto file = folder.getChildFile ("thing.fake");
    // The file only has to exist so that it can be opened; its content is never decoded.
    ASSERT_TRUE (file.replaceWithText ("x"));

    for (const auto& c : cases)
    {
        juce::AudioFormatManager fake;
        // The manager takes ownership of the format. A new manager in each round keeps one case's
        // header from answering for the next.
        fake.registerFormat (new FakeFormat (c.header), true);

        // For the throwing decoder, loadSample has to catch the exception itself and return null;
        // one that escaped would fail the test.
        auto sample = loadSample (file, fake);
        if (c.expectedLength == 0)
        {
            EXPECT_EQ (sample, nullptr) << c.what;
            continue;
        }
        ASSERT_NE (sample, nullptr) << c.what;
        EXPECT_EQ (sample->buffer.getNumSamples(), c.expectedLength) << c.what;
        EXPECT_EQ (sample->buffer.getSample (0, c.expectedLength - 1), 0.25f) << c.what;
    }
}

//==============================================================================
TEST_F (SampleTest, ShortSoundRepeatsSamplesAcrossBins)
{
    // 100 samples: every bin holds exactly one, so bin b shows sample (b * 100) / 512.
    // Channel 1 carries one negative spike that must set the scale through its magnitude.
    Sample sample;
    sample.buffer.setSize (2, 100);
    sample.buffer.clear();
    // Channel 0 climbs from 0.005 to 0.5. With the spike of magnitude 1 as the peak, these values
    // appear unscaled; if the sign hid the spike, the peak would be 0.5 and they would come out
    // doubled.
    for (int i = 0; i < 100; ++i)
        sample.buffer.setSample (0, i, 0.5f * (float) (i + 1) / 100.0f);
    sample.buffer.setSample (1, 10, -1.0f);

    computeOverview (sample);

    for (int b = 0; b < Sample::overviewSize; ++b)
    {
        // Integer division repeats each sample over five or six bins. Bin 51 gives 5100 / 512 = 9,
        // while bins 52 to 56 give 10 and show the spike, which outweighs channel 0's 0.055 at
        // that index.
        const int i = (b * 100) / Sample::overviewSize;
        const float expected = i == 10 ? 1.0f : 0.5f * (float) (i + 1) / 100.0f;
        ASSERT_FLOAT_EQ (sample.overview[(size_t) b], expected) << b;
    }
}

TEST_F (SampleTest, EmptyBufferGivesZeros)
{
    Sample sample;
    // Filled with something other than zero first, so the zeros below prove that computeOverview
    // writes the bins even when there is nothing to measure.
    sample.overview.fill (0.7f);
    computeOverview (sample);
    for (float v : sample.overview)
        ASSERT_EQ (v, 0.0f);
}

//==============================================================================
TEST_F (SampleTest, IsDeterministicStereoEightSecondsAt48k)
{
    auto first = makeFactoryThread();
    auto second = makeFactoryThread();
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);
    ASSERT_NE (first.get(), second.get());   // a sound of its own for each caller

    const auto& a = first->buffer;
    ASSERT_EQ (a.getNumChannels(), 2);
    ASSERT_EQ (a.getNumSamples(), 384000);
    EXPECT_EQ (first->sampleRate, 48000.0);
    EXPECT_TRUE (first->path.isEmpty());
    EXPECT_EQ (first->name, "VADOV (FACTORY THREAD)");

    // SoundFrames keeps the channels interleaved, so planar copies are needed to compare one
    // channel as a single block. Comparing bytes is stricter than comparing floats: even 0 and -0
    // would differ.
    const auto planarA = a.toPlanar(), planarB = second->buffer.toPlanar();
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_EQ (std::memcmp (planarA.getReadPointer (ch), planarB.getReadPointer (ch),
                                sizeof (float) * 384000), 0) << ch;
    EXPECT_EQ (first->overview, second->overview);
}

TEST_F (SampleTest, FadedNormalisedAndWide)
{
    auto sound = makeFactoryThread();
    const auto b = sound->buffer.toPlanar();

    float peak = 0.0f;
    bool differ = false;
    for (int ch = 0; ch < 2; ++ch)
    {
        EXPECT_EQ (b.getSample (ch, 0), 0.0f) << ch;
        EXPECT_EQ (b.getSample (ch, 383999), 0.0f) << ch;
        // Taken over both channels, so the level of 0.9 applies to the louder one and the other
        // may lie below it.
        peak = std::max (peak, b.getMagnitude (ch, 0, b.getNumSamples()));
    }
    // Stops at the first frame where the channels part by more than a rounding error; identical
    // channels would run to the end and leave the flag false.
    for (int i = 0; i < b.getNumSamples() && ! differ; ++i)
        differ = std::abs (b.getSample (0, i) - b.getSample (1, i)) > 1.0e-6f;

    EXPECT_NEAR (peak, 0.9f, 1.0e-6f);
    EXPECT_TRUE (differ);

    // Everything finite, and the overview reflects a real, full-scale sound.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < b.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (b.getSample (ch, i)));
    // The overview is scaled by the sound's own peak, so its highest bin is 1 although the samples
    // reach only 0.9.
    EXPECT_EQ (*std::max_element (sound->overview.begin(), sound->overview.end()), 1.0f);
}

TEST (SoundFramesTest, KeepEveryChannelsSamplesFrameAfterFrame)
{
    // Short and long (the long one lies in large pages where the system has them), mono,
    // stereo, and a planar buffer of more channels than a sound keeps.
    struct Case { int planarChannels, length, keptChannels; };
    // The long stereo case takes 4.8 million bytes. Three planar channels check that the third is
    // dropped without upsetting the frame layout, and length 0 checks that an empty sound still
    // reports its channel.
    for (const auto& c : { Case { 1, 100, 1 }, Case { 2, 100, 2 }, Case { 3, 50, 2 }, Case { 2, 600000, 2 }, Case { 1, 0, 1 } })
    {
        SCOPED_TRACE (juce::String (c.planarChannels) + " channels of " + juce::String (c.length));
        // Whole numbers plus quarters below 600001 are exact in a float, so equality can be
        // tested, and no two positions share a value.
        auto mark = [] (int channel, int i) { return (float) i + 0.25f * (float) channel; };
        juce::AudioBuffer<float> planar (c.planarChannels, c.length);
        for (int ch = 0; ch < c.planarChannels; ++ch)
            for (int i = 0; i < c.length; ++i)
                planar.setSample (ch, i, mark (ch, i));

        const SoundFrames frames (planar);
        ASSERT_EQ (frames.getNumChannels(), c.keptChannels);
        ASSERT_EQ (frames.getNumSamples(), c.length);
        for (int i = 0; i < c.length; ++i)
            for (int ch = 0; ch < c.keptChannels; ++ch)
            {
                // The stride is the number of kept channels, not of planar ones: with three planar
                // channels, channel 1 of frame 7 lies at 7 * 2 + 1 = 15.
                ASSERT_EQ (frames.frames()[(size_t) i * (size_t) c.keptChannels + (size_t) ch], mark (ch, i)) << i;
                ASSERT_EQ (frames.getSample (ch, i), mark (ch, i)) << i;
            }

        const auto back = frames.toPlanar();
        ASSERT_EQ (back.getNumSamples(), c.length);
        for (int ch = 0; ch < c.keptChannels; ++ch)
            EXPECT_EQ (std::memcmp (back.getReadPointer (ch), planar.getReadPointer (ch), sizeof (float) * (size_t) c.length), 0);

        // Sized anew, every sample is zero, and a write lands on its channel alone.
        SoundFrames sized (c.keptChannels, c.length);
        if (c.length > 0)
        {
            // The write goes to the last channel and the last index, so it stays apart from sample
            // (0, 0) even in mono, where both lie on the same channel.
            sized.setSample (c.keptChannels - 1, c.length - 1, 1.0f);
            EXPECT_EQ (sized.getSample (c.keptChannels - 1, c.length - 1), 1.0f);
            EXPECT_EQ (sized.getSample (0, 0), 0.0f);
        }

        // Moved, the samples go along and leave nothing behind.
        const SoundFrames moved (std::move (sized));
        EXPECT_EQ (moved.getNumSamples(), c.length);
        // Reading the source after the move is intended: a moved-from SoundFrames must report no
        // samples and a null pointer, not a stale length.
        EXPECT_EQ (sized.getNumSamples(), 0);   // NOLINT: what a move leaves is part of the type
        EXPECT_EQ (sized.frames(), nullptr);
    }
}
