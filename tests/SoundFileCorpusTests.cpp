// A corpus of malformed sound files of every format, written by the test: healthy files
// cut short, garbled, spliced and given extreme header fields, and plain noise with and
// without each format's magic. Every one goes through loading and through a MAP scan;
// nothing may crash, hang, trap on a float fault or load more than the file can hold.
#include "SoundFileKit.h"
#include "TestKit.h"
#include "engine/SoundMap.h"
#include "processor/ProductFiles.h"
#include "soundfiles/SoundFileReader.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdio>
#include <map>
#include <numeric>

using namespace orvo::velunor;
using namespace soundkit;

namespace
{
struct Entry
{
    juce::File file;
    juce::String format;
    juce::int64 mostFrames = 0;   // what the file's bytes can hold at most
};

/** Writes the corpus into a folder, one sub-folder per format; deterministic. */
class Corpus
{
public:
    explicit Corpus (const juce::File& folder) : root (folder)
    {
        seed ("wav", wav (44100.0, 2, 1500, 16, wavMetadata()), 1500);
        seed ("wav", wav (48000.0, 1, 1500, 24), 1500);
        seed ("wav", wav (22050.0, 1, 1500, 8), 1500);
        seed ("wav", wav (96000.0, 2, 1500, 32), 1500);
        seed ("wav", wav (48000.0, 6, 800, 16), 800);
        seed ("wav", toRf64 (wav (44100.0, 2, 1500, 16)), 1500);
        seed ("aiff", aiff (44100.0, 2, 1500, 16, aiffMetadata()), 1500);
        seed ("aiff", aiff (48000.0, 1, 1500, 24), 1500);
        seed ("aiff", aiff (22050.0, 1, 1500, 8), 1500);
        seed ("flac", flac (44100.0, 2, 8000, 16), 8000);
        seed ("flac", flac (48000.0, 1, 8000, 24), 8000);
        seed ("ogg", oggVorbis (44100.0, 2, 40000), 40000);   // long enough for the audio to outweigh
        seed ("ogg", oggVorbis (22050.0, 1, 40000), 40000);   // the codebooks in front
        seed ("mp3", mp3 (44100, 2, 8000, 128), 8000);
        seed ("mp3", mp3 (24000, 1, 8000, 64), 8000);

        struct Magic { const char* format; const char* bytes; size_t size; };
        const Magic magics[] = {
            { "wav", "RIFF\x10\0\0\0WAVEfmt ", 16 }, { "wav", "RF64\xff\xff\xff\xffWAVEds64", 16 },
            { "aiff", "FORM\0\0\x10\0AIFFCOMM", 16 }, { "aiff", "FORM\0\0\x10\0AIFCFVER", 16 },
            { "flac", "fLaC\0\0\0\x22", 8 }, { "ogg", "OggS\0\x02", 6 }, { "mp3", "ID3\x03\0\0\0\0\x10\0", 10 },
            { "mp3", "\xff\xfb\x90\x64", 4 },
        };
        for (const char* format : { "wav", "aiff", "flac", "ogg", "mp3" })
            for (int i = 0; i < 24; ++i)
                add (format, "noise", noise (random.nextInt (6000), random.nextInt64()), 0);
        for (const auto& magic : magics)
            for (int i = 0; i < 12; ++i)
            {
                juce::MemoryBlock b (magic.bytes, magic.size);
                const auto tail = noise (random.nextInt (4000), random.nextInt64());
                b.append (tail.getData(), tail.getSize());
                add (magic.format, "magic", b, 0);
            }
    }

    std::vector<Entry> entries;

private:
    static bool isPcm (const juce::String& format) { return format == "wav" || format == "aiff"; }

    void add (const juce::String& format, const char* kind, const juce::MemoryBlock& bytes, int seedFrames)
    {
        const auto name = juce::String (kind) + "-" + juce::String (entries.size()) + "." + format;
        const auto size = (juce::int64) bytes.getSize();
        // An uncompressed frame takes a byte at least; a compressed one is bounded by
        // what its seed held, or by a generous ratio for noise.
        const auto most = isPcm (format) ? size : std::max ((juce::int64) seedFrames * 4, size * 64) + 65536;
        entries.push_back ({ write (root.getChildFile (format).getChildFile (name), bytes), format, most });
    }

    void seed (const juce::String& format, const juce::MemoryBlock& healthy, int frames)
    {
        const int size = (int) healthy.getSize();
        const int headRegion = std::min (size, 512);

        // Cut short, all through the header and at random places after it.
        for (int at = 0; at < std::min (size, 300); at += 7)
            add (format, "cut", head (healthy, (size_t) at), frames);
        for (int i = 0; i < 8; ++i)
            add (format, "cut", head (healthy, (size_t) random.nextInt (size)), frames);

        // Garbled: a few header bytes set to anything.
        for (int i = 0; i < 40; ++i)
        {
            juce::MemoryBlock b (healthy);
            for (int n = 1 + random.nextInt (8); --n >= 0;)
                b[(size_t) random.nextInt (headRegion)] = (char) random.nextInt (256);
            if (format == "ogg" && random.nextBool())
                fixOggChecksums (b);
            add (format, "garbled", b, frames);
        }

        // Garbled in the second half, where the audio is: what the decoders themselves
        // must survive. Ogg pages carry checksums; they are made right again, or the
        // pages would just be dropped before any decoding.
        for (int i = 0; i < 24; ++i)
        {
            juce::MemoryBlock b (healthy);
            for (int n = 1 + random.nextInt (16); --n >= 0;)
                b[(size_t) (size / 2 + random.nextInt (size - size / 2))] = (char) random.nextInt (256);
            if (format == "ogg")
                fixOggChecksums (b);
            add (format, "body", b, frames);
        }

        // Extreme values in a header field, in either byte order.
        static const juce::int64 extremes[] = { 0, 1, 0x7fff, 0x8000, 0xffff, 0x7fffffff, 0x80000000, 0xfffffff0, 0xffffffff };
        for (int i = 0; i < 40; ++i)
        {
            juce::MemoryBlock b (healthy);
            const int at = 2 * random.nextInt (std::max (1, std::min (size, 128) / 2 - 2));
            const auto value = extremes[random.nextInt ((int) std::size (extremes))];
            if (random.nextBool())
                put32le (b, at, value);
            else
                put32be (b, at, value);
            add (format, "extreme", b, frames);
        }

        // Spliced: bytes inserted into or taken out of the header, so that every chunk
        // after the splice sits somewhere else than its header says.
        for (int i = 0; i < 8; ++i)
        {
            const int at = random.nextInt (headRegion);
            juce::MemoryBlock b (healthy.getData(), (size_t) at);
            if (random.nextBool())
            {
                const auto inserted = noise (1 + random.nextInt (64), random.nextInt64());
                b.append (inserted.getData(), inserted.getSize());
            }
            const int skip = random.nextBool() ? random.nextInt (32) : 0;
            b.append (static_cast<const char*> (healthy.getData()) + std::min (size, at + skip), (size_t) (size - std::min (size, at + skip)));
            add (format, "spliced", b, frames);
        }
    }

    const juce::File root;
    juce::Random random { 2024 };
};

struct SoundFileCorpusTest : ::testing::Test
{
    testkit::TemporaryFolder temporary { "orvo-corpus-tests-" };
    const Corpus corpus { temporary.file };
};
} // namespace

TEST_F (SoundFileCorpusTest, LoadingStaysWithinTheFileAndNeverTraps)
{
    struct Tally { int files = 0, loaded = 0; };
    std::map<juce::String, Tally> tally;

    {
        const Watchdog watchdog ("loading the corpus", 300);

        // As a host may have it: float faults trap. Decoding must not raise them.
        feenableexcept (FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW);

        for (const auto& entry : corpus.entries)
        {
            auto& t = tally[entry.format];
            ++t.files;

            const auto sound = loadSample (entry.file, basicFormats());
            if (sound == nullptr)
                continue;
            ++t.loaded;

            const auto& b = sound->buffer;
            const auto name = entry.file.getFileName();
            ASSERT_TRUE (b.getNumChannels() == 1 || b.getNumChannels() == 2) << name;
            ASSERT_GE (b.getNumSamples(), 64) << name;
            ASSERT_LE ((juce::int64) b.getNumSamples(), entry.mostFrames) << name;
            ASSERT_TRUE (sound->sampleRate >= 1000.0 && sound->sampleRate <= 768000.0) << name;
            ASSERT_LE (b.getNumSamples(), (int) (sound->sampleRate * 120.0)) << name;
            for (int ch = 0; ch < b.getNumChannels(); ++ch)
                for (int i = 0; i < b.getNumSamples(); ++i)
                    ASSERT_TRUE (std::isfinite (b.getSample (ch, i))) << name;
        }

        fedisableexcept (FE_ALL_EXCEPT);
    }

    // The corpus and what became of it, per format.
    int total = 0;
    for (const auto& [format, t] : tally)
    {
        std::printf ("corpus %-5s %4d files, %4d loaded, %4d refused\n", format.toRawUTF8(), t.files, t.loaded, t.files - t.loaded);
        RecordProperty (("corpus_" + format).toStdString(),
                        (juce::String (t.files) + " files, " + juce::String (t.loaded) + " loaded").toStdString());
        total += t.files;
    }
    EXPECT_LE (total, Map::maxFiles);   // the scan below takes all of them
}

TEST_F (SoundFileCorpusTest, AMapScanOfTheCorpusEndsAndCanBeLeft)
{
    const Watchdog watchdog ("scanning the corpus", 300);
    const auto files = (int) corpus.entries.size();
    {
        Map map;
        map.setFolder (temporary.file);
        ASSERT_TRUE (testkit::eventually ([&] { return map.ready.load(); }, 240000));
        EXPECT_EQ (map.found.load(), files);
        EXPECT_EQ (map.listened.load(), files);

        for (const auto& e : map.copyEntries())
        {
            ASSERT_TRUE (e.x >= 0.0f && e.x <= 1.0f && e.y >= 0.0f && e.y <= 1.0f) << e.path;
            ASSERT_TRUE (std::isfinite (e.seconds) && e.seconds > 0.0f) << e.path;
        }
        std::printf ("corpus map: %d files, %d entries\n", files, map.getNumEntries());

        // Left while it works again: loads of its sounds and a new scan are stopped, not
        // waited out.
        std::vector<int> all ((size_t) map.getNumEntries());
        std::iota (all.begin(), all.end(), 0);
        map.request (all);
        map.setFolder ({});
        map.setFolder (temporary.file);
    }
}

// Loading reads from the start on; a reader may be asked for anything, though. Every
// file that opens is read through, then read again out of order, back and past its end:
// the decoders' seeking and restarting must survive the damage as well.
TEST_F (SoundFileCorpusTest, ReadersSurviveReadsInAnyOrder)
{
    const Watchdog watchdog ("reading the corpus out of order", 300);
    juce::Random random (7);
    juce::AudioBuffer<float> scratch (2, 512);

    for (const auto& entry : corpus.entries)
    {
        SoundFileReader source (entry.file, basicFormats());
        auto* reader = source.get();
        if (reader == nullptr)
            continue;

        source.readStart (2, (juce::int64) (reader->sampleRate * 120.0));
        const auto length = std::max ((juce::int64) 1, reader->lengthInSamples);
        const juce::int64 starts[] = { 0, length / 2, length - 10, length + 1000, 4096, random.nextInt64() % length };

        for (const auto start : starts)
        {
            ASSERT_TRUE (reader->read (scratch.getArrayOfWritePointers(), 2, std::abs (start), 512)) << entry.file.getFileName();
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 512; ++i)
                    ASSERT_TRUE (std::isfinite (scratch.getSample (ch, i)) || reader->usesFloatingPointData)
                        << entry.file.getFileName();
        }
    }
}
