// The formats that sounds load with: healthy files give exactly what the framework's
// readers gave, and damaged headers give a clear result (no sound, or the sound that is
// really there) instead of a crash, a hang or a giant allocation.
#include "SoundFileKit.h"
#include "TestKit.h"
#include "engine/Sample.h"
#include "processor/ProductFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sys/resource.h>
#include <unistd.h>

using namespace orvo::velunor;
using namespace soundkit;

namespace
{
struct SoundFormatsTest : ::testing::Test
{
    juce::File file (const juce::String& name, const juce::MemoryBlock& bytes)
    {
        return soundkit::write (folder.getChildFile (name), bytes);
    }

    static SamplePtr load (const juce::File& f) { return loadSample (f, basicFormats()); }

    testkit::TemporaryFolder temporary { "orvo-formats-tests-" };
    const juce::File folder = temporary.file;
};

// An AIFC of one channel with a compression type, holding samples 0..n-1 scaled.
juce::MemoryBlock aifc (const char* compression, int frames)
{
    const bool isFloat = std::strcmp (compression, "fl32") == 0;
    const bool little = std::strcmp (compression, "sowt") == 0;
    Bytes data;
    for (int i = 0; i < frames; ++i)
    {
        const float v = tone (0, i);
        if (isFloat)
        {
            juce::uint32 bits;
            std::memcpy (&bits, &v, 4);
            data.be32 (bits);
        }
        else if (little)
            data.le16 ((int) std::lround (v * 32767.0f));
        else
            data.be16 ((int) std::lround (v * 32767.0f));
    }
    const auto samples = data.block();

    Bytes body;
    body.text ("AIFC");
    body.text ("FVER").be32 (4).be32 (0xa2805140);
    body.text ("COMM").be32 (24).be16 (1).be32 (frames).be16 (isFloat ? 32 : 16).extended (44100.0).text (compression).be16 (0);
    body.text ("SSND").be32 (8 + (juce::int64) samples.getSize()).be32 (0).be32 (0).bytes (samples);
    const auto inner = body.block();
    Bytes b;
    b.text ("FORM").be32 ((juce::int64) inner.getSize()).bytes (inner);
    return b.block();
}

int lastOggPage (const juce::MemoryBlock& b)
{
    int page = -1;
    for (int at = find (b, "OggS"); at >= 0; at = find (b, "OggS", at + 1))
        page = at;
    return page;
}

// The 36-bit sample count of a FLAC stream's header.
juce::MemoryBlock withFlacLength (juce::MemoryBlock b, juce::uint64 total)
{
    auto* d = static_cast<unsigned char*> (b.getData()) + 18;
    juce::uint64 v = 0;
    for (int i = 0; i < 8; ++i)
        v = (v << 8) | d[i];
    v = (v & ~((juce::uint64 (1) << 36) - 1)) | total;
    for (int i = 7; i >= 0; --i, v >>= 8)
        d[i] = (unsigned char) v;
    return b;
}

// The chunk at `at` moved to the end of the file, its size then set to `size`.
juce::MemoryBlock chunkLast (const juce::MemoryBlock& b, int at, juce::int64 size)
{
    const auto length = (int) juce::ByteOrder::littleEndianInt (static_cast<const char*> (b.getData()) + at + 4);
    const int whole = 8 + length + (length & 1);
    juce::MemoryBlock moved;
    moved.append (b.getData(), (size_t) at);
    moved.append (static_cast<const char*> (b.getData()) + at + whole, b.getSize() - (size_t) (at + whole));
    moved.append (static_cast<const char*> (b.getData()) + at, (size_t) whole);
    put32le (moved, (int) moved.getSize() - whole + 4, size);
    return moved;
}

// A WAV with every kind of metadata chunk, one of them moved behind the audio and given
// a size: the reader meets it only after it has found the sound.
juce::MemoryBlock metadataLast (const char* name, juce::int64 size)
{
    const auto b = wav (44100.0, 1, 1000, 16, wavMetadata());
    return chunkLast (b, std::strcmp (name, "adtl") == 0 ? find (b, "adtl") - 8 : find (b, name), size);
}
} // namespace

//==============================================================================
TEST_F (SoundFormatsTest, HealthyFilesLoadExactlyAsTheFrameworkReadThem)
{
    const auto stereoOgg = oggVorbis (44100.0, 2, 30000);
    juce::MemoryBlock chained (stereoOgg);
    chained.append (stereoOgg.getData(), stereoOgg.getSize());

    juce::MemoryBlock noLengthFlac = withFlacLength (flac (44100.0, 2, 30000, 16), 0);

    // An Ogg-Vorbis stream in a WAV, as some writers wrap it.
    Bytes wrapped;
    wrapped.text ("RIFF").le32 (36 + (juce::int64) stereoOgg.getSize()).text ("WAVE");
    wrapped.text ("fmt ").le32 (16).le16 (0x6750).le16 (2).le32 (44100).le32 (0).le16 (0).le16 (0);
    wrapped.text ("data").le32 ((juce::int64) stereoOgg.getSize()).bytes (stereoOgg);

    // 32-bit integers, which the framework's writer never makes (it writes floats).
    Bytes ints;
    for (int i = 0; i < 3000; ++i)
        ints.le32 ((juce::int64) (tone (0, i) * 2.0e9f));
    const auto int32 = wavHeader (1, 1, 48000, 192000, 4, 32, 12000, ints.block());

    struct Case { const char* name; juce::MemoryBlock bytes; };
    const Case cases[] = {
        { "8-bit.wav",         wav (22050.0, 1, 3000, 8) },
        { "16-bit-meta.wav",   wav (44100.0, 2, 3000, 16, wavMetadata()) },
        { "24-bit.wav",        wav (48000.0, 1, 3000, 24) },
        { "float.wav",         wav (96000.0, 2, 3000, 32) },
        { "int32.wav",         int32 },
        { "six.wav",           wav (48000.0, 6, 3000, 16) },
        { "rf64.wav",          toRf64 (wav (44100.0, 2, 3000, 24)) },
        { "ogg-inside.wav",    wrapped.block() },
        { "8-bit.aiff",        aiff (22050.0, 1, 3000, 8) },
        { "16-bit-meta.aif",   aiff (44100.0, 2, 3000, 16, aiffMetadata()) },
        { "24-bit.aiff",       aiff (48000.0, 1, 3000, 24) },
        { "sowt.aiff",         aifc ("sowt", 3000) },
        { "fl32.aiff",         aifc ("fl32", 3000) },
        { "16-bit.flac",       flac (44100.0, 2, 30000, 16) },
        { "24-bit.flac",       flac (96000.0, 1, 30000, 24) },
        { "no-length.flac",    noLengthFlac },
        { "stereo.ogg",        stereoOgg },
        { "mono.ogg",          oggVorbis (22050.0, 1, 30000) },
        { "chained.ogg",       chained },
    };

    for (const auto& c : cases)
    {
        const auto f = file (c.name, c.bytes);
        const auto before = frameworkLoad (f);
        ASSERT_NE (before, nullptr) << c.name;

        const auto now = load (f);
        ASSERT_NE (now, nullptr) << c.name;
        EXPECT_EQ (now->sampleRate, before->sampleRate) << c.name;
        ASSERT_EQ (now->buffer.getNumChannels(), before->buffer.getNumChannels()) << c.name;
        ASSERT_EQ (now->buffer.getNumSamples(), before->buffer.getNumSamples()) << c.name;
        EXPECT_GE (now->buffer.getNumSamples(), 3000) << c.name;

        const auto planarNow = now->buffer.toPlanar(), planarBefore = before->buffer.toPlanar();
        for (int ch = 0; ch < now->buffer.getNumChannels(); ++ch)
            EXPECT_EQ (std::memcmp (planarNow.getReadPointer (ch), planarBefore.getReadPointer (ch),
                                    sizeof (float) * (size_t) now->buffer.getNumSamples()), 0)
                << c.name << " channel " << ch;
    }
}

TEST_F (SoundFormatsTest, XmlMetadataIsSteppedOverUnread)
{
    // The framework's WAV reader parses these two chunks with its XML parser: text that
    // is not UTF-8 makes it read past its string, and deep nesting runs it out of stack.
    // The product uses none of it; the sound is the same with or without them.
    const auto plain = wav (44100.0, 1, 3000, 16);
    const auto expected = load (file ("plain.wav", plain));
    ASSERT_NE (expected, nullptr);

    std::vector<std::pair<std::string, std::string>> texts {
        { "well formed", "<BWFXML><IXML_VERSION>1.61</IXML_VERSION></BWFXML>" },
    };
    for (const auto& c : testkit::malformedUtf8())
        texts.push_back ({ c.what, "<BWFXML><NOTE>" + c.bytes });
    for (const auto& [what, text] : testkit::deeplyNested ("BWFXML"))
        texts.push_back ({ what, text.toStdString() });

    const auto dataAt = find (plain, "data");
    ASSERT_GT (dataAt, 0);
    const juce::MemoryBlock audio (static_cast<const char*> (plain.getData()) + dataAt, plain.getSize() - (size_t) dataAt);

    for (const char* chunk : { "iXML", "axml" })
    {
        for (const auto& [what, text] : texts)
        {
            SCOPED_TRACE (std::string (chunk) + ": " + what);
            Bytes b;
            b.bytes (head (plain, (size_t) dataAt)).text (chunk).le32 ((juce::int64) text.size());
            b.bytes (juce::MemoryBlock (text.data(), text.size())).zeros ((int) (text.size() & 1)).bytes (audio);
            auto bytes = b.block();
            put32le (bytes, 4, (juce::int64) bytes.getSize() - 8);

            const auto sound = load (file ("with metadata.wav", bytes));
            ASSERT_NE (sound, nullptr);
            ASSERT_EQ (sound->buffer.getNumSamples(), expected->buffer.getNumSamples());
            EXPECT_EQ (std::memcmp (sound->buffer.toPlanar().getReadPointer (0), expected->buffer.toPlanar().getReadPointer (0),
                                    sizeof (float) * (size_t) sound->buffer.getNumSamples()), 0);
        }
    }
}

TEST_F (SoundFormatsTest, Mp3DecodesAsTheFrameworkDecodedItUpToRounding)
{
    struct Case { const char* name; int rate, channels, kbps; };
    for (const auto& c : { Case { "stereo.mp3", 44100, 2, 128 }, Case { "mono.mp3", 48000, 1, 96 } })
    {
        const auto f = file (c.name, mp3 (c.rate, c.channels, 44100, c.kbps));
        const auto before = frameworkLoad (f);
        const auto now = load (f);
        ASSERT_NE (before, nullptr) << c.name;
        ASSERT_NE (now, nullptr) << c.name;

        EXPECT_EQ (now->sampleRate, before->sampleRate) << c.name;
        ASSERT_EQ (now->buffer.getNumChannels(), before->buffer.getNumChannels()) << c.name;
        ASSERT_EQ (now->buffer.getNumSamples(), before->buffer.getNumSamples()) << c.name;

        // Same start (decoder delay kept), same frames; only the synthesis rounding differs.
        float largest = 0.0f;
        for (int ch = 0; ch < now->buffer.getNumChannels(); ++ch)
            for (int i = 0; i < now->buffer.getNumSamples(); ++i)
                largest = std::max (largest, std::abs (now->buffer.getSample (ch, i) - before->buffer.getSample (ch, i)));
        EXPECT_LT (largest, 1.0e-4f) << c.name;
        RecordProperty (c.name, juce::String (largest).toStdString());
    }
}

//==============================================================================
TEST_F (SoundFormatsTest, DamagedHeadersGiveNoSoundOrTheSoundThatIsThere)
{
    const auto healthy = wav (44100.0, 2, 1000, 16);
    const auto healthyAiff = aiff (44100.0, 2, 1000, 16);
    const auto stereoOgg = oggVorbis (44100.0, 2, 20000);

    juce::MemoryBlock bigGranule (stereoOgg);
    const int lastPage = lastOggPage (bigGranule);
    put32le (bigGranule, lastPage + 6, 0xffffffff);
    put32le (bigGranule, lastPage + 10, 0x0000ffff);
    fixOggChecksums (bigGranule, lastPage);

    const auto healthyMp3 = mp3 (44100, 2, 44100);
    juce::MemoryBlock bigInfo (healthyMp3);
    const int info = std::max (find (bigInfo, "Info"), find (bigInfo, "Xing"));
    put32be (bigInfo, info + 8, 0x7fffffff);

    // 0 frames: no sound. Decoders may end a little past a lying length (slack).
    struct Case { const char* name; juce::MemoryBlock bytes; int frames; int slack = 0; };
    const Case cases[] = {
        // WAV: sample formats the reader divides by, cannot copy, or loops on for ever.
        { "zero bits.wav",          wavHeader (1, 1, 44100, 88200, 2, 0, 200, noise (200, 1)),                    0 },
        { "2000 x 32 bits.wav",     wavHeader (1, 2000, 44100, 44100 * 8000, 8000, 32, 800000),                  0 },
        { "65535 x 16 bits.wav",    wavHeader (1, 65535, 44100, 44100 * 2, 2, 16, 800000),                       0 },
        { "mono 65535 bits.wav",    wavHeader (1, 1, 44100, 44100 * 8191, 8191, 65535, 819100),                  0 },
        { "INT_MIN over -1.wav",    wavHeader (1, 1, 0xffffffff, 0x80000000, 2, 65535, 200, noise (200, 2)),     0 },
        { "12 bits.wav",            wavHeader (1, 1, 44100, 88200, 2, 12, 200, noise (200, 3)),                   0 },
        { "16-bit float.wav",       wavHeader (3, 1, 44100, 88200, 2, 16, 200, noise (200, 4)),                   0 },
        // WAV: sizes beyond the file.
        { "4 GB at 768 kHz.wav",    wavHeader (1, 1, 768000, 1536000, 2, 16, 0xfffffff0, noise (406, 5)),         203 },
        { "truncated data.wav",     head (healthy, (size_t) find (healthy, "data") + 8 + 4 * 500 + 3),           500 },
        { "bext of 4 GB.wav",       metadataLast ("bext", 0xfffffff0),                                            0 },
        { "cue of 4 GB.wav",        metadataLast ("cue ", 0xfffffff0),                                            0 },
        { "labels past the end.wav", metadataLast ("adtl", 0x00ffffff),                                           0 },
        // AIFF: a frame of no bytes, a frame wider than the copy buffer, no sound data.
        { "38 bytes, 0 bits.aiff",  aiffHeader (1, 1000, 0, 44100.0, false),                                      0 },
        { "1441 x 32 bits.aiff",    aiffHeader (1441, 1000, 32, 44100.0, true, noise (512, 6)),                   0 },
        { "no SSND.aiff",           [&] { auto b = aiffHeader (2, 1000, 16, 44100.0, false); b.append (noise (4000, 7).getData(), 4000); return b; }(), 0 },
        { "12 bits.aiff",           aiffHeader (1, 100, 12, 44100.0, true, noise (200, 8)),                      0 },
        { "truncated SSND.aiff",    head (healthyAiff, (size_t) find (healthyAiff, "SSND") + 16 + 4 * 300 + 1),  300 },
        // Compressed: lengths that the data does not back.
        { "2^36 samples.flac",      withFlacLength (flac (44100.0, 2, 20000, 16), (juce::uint64 (1) << 36) - 1), 20000 },
        { "granule of hours.ogg",   bigGranule,                                                                   20000, 4096 },
    };

    const Watchdog watchdog ("damaged headers", 60);
    for (const auto& c : cases)
    {
        const auto sound = load (file (c.name, c.bytes));
        if (c.frames == 0)
        {
            EXPECT_EQ (sound, nullptr) << c.name;
            continue;
        }
        ASSERT_NE (sound, nullptr) << c.name;
        EXPECT_GE (sound->buffer.getNumSamples(), c.frames) << c.name;
        EXPECT_LE (sound->buffer.getNumSamples(), c.frames + c.slack) << c.name;
    }

    // An Info frame that claims billions of frames: the sound ends where its frames do.
    const auto healthySound = load (file ("healthy.mp3", healthyMp3));
    const auto claimed = load (file ("claims.mp3", bigInfo));
    ASSERT_NE (healthySound, nullptr);
    ASSERT_NE (claimed, nullptr);
    EXPECT_EQ (claimed->buffer.getNumSamples(), healthySound->buffer.getNumSamples());
}

// A stereo link followed by a mono one: the framework's reader copied a second channel
// that the mono link does not have.
TEST_F (SoundFormatsTest, ChainedLinksWithFewerChannelsRepeatTheirLast)
{
    juce::MemoryBlock bytes (oggVorbis (44100.0, 2, 20000));
    const auto mono = oggVorbis (44100.0, 1, 20000);
    bytes.append (mono.getData(), mono.getSize());

    const auto sound = load (file ("links.ogg", bytes));
    ASSERT_NE (sound, nullptr);
    ASSERT_EQ (sound->buffer.getNumChannels(), 2);
    ASSERT_EQ (sound->buffer.getNumSamples(), 40000);

    bool stereoDiffers = false;
    for (int i = 1000; i < 19000 && ! stereoDiffers; ++i)
        stereoDiffers = ! juce::exactlyEqual (sound->buffer.getSample (0, i), sound->buffer.getSample (1, i));
    EXPECT_TRUE (stereoDiffers);
    for (int i = 21000; i < 39000; ++i)
        ASSERT_EQ (sound->buffer.getSample (0, i), sound->buffer.getSample (1, i)) << i;
}

//==============================================================================
// Claims of gigabytes in files of kilobytes, loaded in a child process whose address
// space is capped a little above what it uses: an allocation of the claimed size fails
// there (the framework's metadata readers then write through a null block), so the child
// ends normally only if nothing was allocated by a header's word.
TEST_F (SoundFormatsTest, ClaimsOfGigabytesAllocateNothingOfTheirSize)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's shadow memory does not fit an address-space cap";
#else
    juce::MemoryBlock instOfGigabytes (aiff (44100.0, 1, 1000, 16, aiffMetadata()));
    put32be (instOfGigabytes, find (instOfGigabytes, "INST") + 4, 0xfffffff0);

    // The frames each must load (0: refused), all within the cap.
    struct Case { const char* name; juce::MemoryBlock bytes; int frames; };
    const Case cases[] = {
        { "768k.wav",  wavHeader (1, 2, 768000, 768000 * 4, 4, 16, 0xfffffff0, noise (4000, 9)), 1000 },
        { "bext.wav",  metadataLast ("bext", 0xfffffff0), 0 },
        { "smpl.wav",  metadataLast ("smpl", 0xfffffff0), 0 },
        { "cue.wav",   metadataLast ("cue ", 0xfffffff0), 0 },
        { "inst.aiff", instOfGigabytes, 0 },
        { "long.flac", withFlacLength (flac (44100.0, 2, 20000, 16), (juce::uint64 (1) << 36) - 1), 20000 },
    };

    std::vector<juce::File> files;
    for (const auto& c : cases)
        files.push_back (file (c.name, c.bytes));

    // The child: cap, load each, and end with the number that came out wrong.
    const auto loadCapped = [&]
    {
        long pages = 0;
        if (auto* statm = std::fopen ("/proc/self/statm", "r"))
        {
            if (std::fscanf (statm, "%ld", &pages) != 1)
                pages = 0;
            std::fclose (statm);
        }
        const auto cap = (rlim_t) pages * (rlim_t) ::sysconf (_SC_PAGESIZE) + (rlim_t (256) << 20);
        const rlimit limit { cap, cap };
        ::setrlimit (RLIMIT_AS, &limit);

        int wrong = 0;
        for (size_t i = 0; i < files.size(); ++i)
        {
            const auto sound = load (files[i]);
            if ((sound != nullptr ? sound->buffer.getNumSamples() : 0) != cases[i].frames)
                ++wrong;
        }
        return wrong;
    };

    EXPECT_EXIT (std::_Exit (loadCapped()), ::testing::ExitedWithCode (0), "");
#endif
}
