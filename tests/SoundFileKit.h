#pragma once

// Sound files made by the tests themselves, healthy and damaged: every format encoded in
// memory (WAV, AIFF, FLAC and Ogg-Vorbis by the framework's writers, MP3 by LAME), bytes
// assembled by hand for what no writer would produce, the framework's own way of loading
// a file (to compare with), and a watchdog for tests that would otherwise hang.

#include "engine/Sample.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <lame/lame.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace soundkit
{
using Fill = std::function<float (int channel, int index)>;

/** A tone per channel, different in every channel, exactly representable nowhere. */
inline float tone (int channel, int i)
{
    return 0.6f * std::sin (0.013f * (float) (i + 1) * (float) (channel + 1)) + 0.05f * std::sin (0.31f * (float) i);
}

/** The framework's writer of a format into memory; empty if it would not write. */
inline juce::MemoryBlock encode (juce::AudioFormat& format, double rate, int channels, int frames, int bits,
                                 const Fill& fill = tone, const juce::StringPairArray& metadata = {}, int quality = 0)
{
    juce::MemoryBlock bytes;
    auto* stream = new juce::MemoryOutputStream (bytes, false);
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format.createWriterFor (stream, rate, (unsigned int) channels, bits, metadata, quality));
    if (writer == nullptr)
    {
        delete stream;
        return {};
    }

    juce::AudioBuffer<float> audio (channels, frames);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < frames; ++i)
            audio.setSample (ch, i, fill (ch, i));
    writer->writeFromAudioSampleBuffer (audio, 0, frames);
    writer.reset();   // completes the header and flushes into the block
    return bytes;
}

inline juce::MemoryBlock wav (double rate, int channels, int frames, int bits, const juce::StringPairArray& metadata = {})
{
    juce::WavAudioFormat format;
    return encode (format, rate, channels, frames, bits, tone, metadata);
}

inline juce::MemoryBlock aiff (double rate, int channels, int frames, int bits, const juce::StringPairArray& metadata = {})
{
    juce::AiffAudioFormat format;
    return encode (format, rate, channels, frames, bits, tone, metadata);
}

inline juce::MemoryBlock flac (double rate, int channels, int frames, int bits)
{
    juce::FlacAudioFormat format;
    return encode (format, rate, channels, frames, bits);
}

inline juce::MemoryBlock oggVorbis (double rate, int channels, int frames)
{
    juce::OggVorbisAudioFormat format;
    return encode (format, rate, channels, frames, 16, tone, {}, 5);
}

/** An MP3 encoded by LAME at a constant bit rate, with its Info frame in front. */
inline juce::MemoryBlock mp3 (int rate, int channels, int frames, int kbps = 128)
{
    lame_global_flags* lame = lame_init();
    lame_set_in_samplerate (lame, rate);
    lame_set_out_samplerate (lame, rate);
    lame_set_num_channels (lame, channels);
    lame_set_mode (lame, channels == 1 ? MONO : JOINT_STEREO);
    lame_set_brate (lame, kbps);
    lame_set_quality (lame, 5);
    if (lame_init_params (lame) < 0)
    {
        lame_close (lame);
        return {};
    }

    std::vector<float> left ((size_t) frames), right ((size_t) frames);
    for (int i = 0; i < frames; ++i)
    {
        left[(size_t) i] = tone (0, i);
        right[(size_t) i] = tone (channels > 1 ? 1 : 0, i);
    }

    std::vector<unsigned char> out ((size_t) frames * 2 + 16384);
    int used = lame_encode_buffer_ieee_float (lame, left.data(), right.data(), frames, out.data(), (int) out.size());
    used += lame_encode_flush (lame, out.data() + used, (int) out.size() - used);

    // The Info frame holds the frame count; LAME writes a placeholder first.
    unsigned char tag[4096];
    const auto tagSize = lame_get_lametag_frame (lame, tag, sizeof (tag));
    if (tagSize > 0 && tagSize <= (size_t) used)
        std::memcpy (out.data(), tag, tagSize);
    lame_close (lame);

    return juce::MemoryBlock (out.data(), (size_t) std::max (used, 0));
}

/** Metadata of every kind that the framework's WAV writer puts into chunks of its own. */
inline juce::StringPairArray wavMetadata()
{
    auto m = juce::WavAudioFormat::createBWAVMetadata ("description", "originator", "reference",
                                                       juce::Time (2020, 1, 2, 3, 4), 1234, "history");
    m.set ("MidiUnityNote", "60");
    m.set ("NumSampleLoops", "1");
    m.set ("Loop0Start", "10");
    m.set ("Loop0End", "100");
    m.set ("NumCuePoints", "2");
    m.set ("Cue0Identifier", "1");
    m.set ("Cue0Offset", "5");
    m.set ("Cue1Identifier", "2");
    m.set ("Cue1Offset", "50");
    m.set ("NumCueLabels", "1");
    m.set ("CueLabel0Identifier", "1");
    m.set ("CueLabel0Text", "a label");
    m.set ("NumCueNotes", "1");
    m.set ("CueNote0Identifier", "2");
    m.set ("CueNote0Text", "a note");
    m.set (juce::WavAudioFormat::riffInfoArtist, "someone");
    m.set (juce::WavAudioFormat::acidBeats, "4");
    m.set (juce::WavAudioFormat::tracktionLoopInfo, "loop");
    return m;
}

/** Markers with odd and even names, a comment and an instrument: the AIFF writer's chunks. */
inline juce::StringPairArray aiffMetadata()
{
    juce::StringPairArray m;
    m.set ("MidiUnityNote", "60");
    m.set ("NumCuePoints", "2");
    m.set ("NumCueLabels", "2");
    m.set ("Cue0Identifier", "1");
    m.set ("Cue0Offset", "5");
    m.set ("CueLabel0Identifier", "1");
    m.set ("CueLabel0Text", "odd");
    m.set ("Cue1Identifier", "2");
    m.set ("Cue1Offset", "50");
    m.set ("CueLabel1Identifier", "2");
    m.set ("CueLabel1Text", "even");
    m.set ("NumCueNotes", "1");
    m.set ("CueNote0TimeStamp", "0");
    m.set ("CueNote0Identifier", "1");
    m.set ("CueNote0Text", "a comment");
    return m;
}

//==============================================================================
/** Bytes assembled field by field, for headers no writer would make. */
struct Bytes
{
    juce::MemoryOutputStream out;

    Bytes& text (const char* s) { out.write (s, std::strlen (s)); return *this; }
    Bytes& le16 (int v) { out.writeShort ((short) v); return *this; }
    Bytes& le32 (juce::int64 v) { out.writeInt ((int) (juce::uint32) v); return *this; }
    Bytes& le64 (juce::int64 v) { out.writeInt64 (v); return *this; }
    Bytes& be16 (int v) { out.writeShortBigEndian ((short) v); return *this; }
    Bytes& be32 (juce::int64 v) { out.writeIntBigEndian ((int) (juce::uint32) v); return *this; }
    Bytes& zeros (int n) { for (int i = 0; i < n; ++i) out.writeByte (0); return *this; }
    Bytes& bytes (const juce::MemoryBlock& b) { out.write (b.getData(), b.getSize()); return *this; }

    /** An AIFF 80-bit float rate, as the framework's writer spells it. */
    Bytes& extended (double rate)
    {
        unsigned char ext[10] = {};
        int exponent = 16383 + 31;
        auto mantissa = (juce::uint32) rate;
        while ((mantissa & 0x80000000) == 0 && mantissa != 0)
        {
            mantissa <<= 1;
            --exponent;
        }
        ext[0] = (unsigned char) (exponent >> 8);
        ext[1] = (unsigned char) exponent;
        ext[2] = (unsigned char) (mantissa >> 24);
        ext[3] = (unsigned char) (mantissa >> 16);
        ext[4] = (unsigned char) (mantissa >> 8);
        ext[5] = (unsigned char) mantissa;
        out.write (ext, sizeof (ext));
        return *this;
    }

    juce::MemoryBlock block() const { return out.getMemoryBlock(); }
};

/** A canonical PCM WAV header (44 bytes) with whatever fields the test says, then `data`. */
inline juce::MemoryBlock wavHeader (int tag, int channels, juce::int64 rate, juce::int64 bytesPerSecond, int blockAlign,
                                    int bits, juce::int64 dataSize, const juce::MemoryBlock& data = {})
{
    Bytes b;
    b.text ("RIFF").le32 (36 + (juce::int64) data.getSize()).text ("WAVE");
    b.text ("fmt ").le32 (16).le16 (tag).le16 (channels).le32 (rate).le32 (bytesPerSecond).le16 (blockAlign).le16 (bits);
    b.text ("data").le32 (dataSize).bytes (data);
    return b.block();
}

/** An AIFF with a COMM chunk of the given fields and, when `ssnd` is set, an SSND chunk
    holding `data`. Without SSND and data, 38 bytes. */
inline juce::MemoryBlock aiffHeader (int channels, juce::int64 frames, int bits, double rate, bool ssnd,
                                     const juce::MemoryBlock& data = {})
{
    Bytes body;
    body.text ("AIFF");
    body.text ("COMM").be32 (18).be16 (channels).be32 (frames).be16 (bits).extended (rate);
    if (ssnd)
        body.text ("SSND").be32 (8 + (juce::int64) data.getSize()).be32 (0).be32 (0).bytes (data);

    const auto inner = body.block();
    Bytes b;
    b.text ("FORM").be32 ((juce::int64) inner.getSize()).bytes (inner);
    return b.block();
}

/** Bytes that are noise, deterministic per seed. */
inline juce::MemoryBlock noise (int size, juce::int64 seed)
{
    juce::MemoryBlock b ((size_t) size);
    juce::Random random (seed);
    random.fillBitsRandomly (b.getData(), b.getSize());
    return b;
}

inline juce::File write (const juce::File& file, const juce::MemoryBlock& bytes)
{
    file.getParentDirectory().createDirectory();
    if (bytes.isEmpty())
        file.replaceWithText ({});   // replaceWithData would delete an empty file
    else
        file.replaceWithData (bytes.getData(), bytes.getSize());
    return file;
}

/** Offset of a four-character chunk name at or after `from`, or -1. */
inline int find (const juce::MemoryBlock& b, const char* name, int from = 0)
{
    const auto* d = static_cast<const char*> (b.getData());
    for (int i = from; i + 4 <= (int) b.getSize(); ++i)
        if (std::memcmp (d + i, name, 4) == 0)
            return i;
    return -1;
}

inline void put32le (juce::MemoryBlock& b, int offset, juce::int64 v)
{
    const auto le = juce::ByteOrder::swapIfBigEndian ((juce::uint32) v);
    std::memcpy (static_cast<char*> (b.getData()) + offset, &le, 4);
}

inline void put32be (juce::MemoryBlock& b, int offset, juce::int64 v)
{
    const auto be = juce::ByteOrder::swapIfLittleEndian ((juce::uint32) v);
    std::memcpy (static_cast<char*> (b.getData()) + offset, &be, 4);
}

/** A RIFF WAV turned into RF64: the sizes move into a ds64 chunk and the 32-bit fields
    say "look there". */
inline juce::MemoryBlock toRf64 (const juce::MemoryBlock& riff)
{
    const int data = find (riff, "data");
    const int fmt = find (riff, "fmt ");
    const auto* bytes = static_cast<const char*> (riff.getData());
    const auto dataSize = (juce::int64) (juce::uint32) juce::ByteOrder::littleEndianInt (bytes + data + 4);

    Bytes b;
    b.text ("RF64").le32 (0xffffffff).text ("WAVE");
    b.text ("ds64").le32 (28).le64 ((juce::int64) riff.getSize() + 28).le64 (dataSize).le64 (0).le32 (0);
    b.bytes (juce::MemoryBlock (bytes + fmt, (size_t) (data - fmt)));
    b.text ("data").le32 (0xffffffff);
    b.bytes (juce::MemoryBlock (bytes + data + 8, riff.getSize() - (size_t) data - 8));
    return b.block();
}

/** Recomputes the checksum of every whole Ogg page from `from` on, so that a change to a
    page's contents reaches the decoder instead of being dropped as a damaged page. */
inline void fixOggChecksums (juce::MemoryBlock& b, int from = 0)
{
    auto* all = static_cast<unsigned char*> (b.getData());
    for (int page = find (b, "OggS", from); page >= 0; page = find (b, "OggS", page + 1))
    {
        auto* d = all + page;
        if (page + 27 > (int) b.getSize() || page + 27 + d[26] > (int) b.getSize())
            return;

        int size = 27 + d[26];
        for (int i = 0; i < d[26]; ++i)
            size += d[27 + i];
        if (page + size > (int) b.getSize())
            return;

        std::memset (d + 22, 0, 4);
        juce::uint32 crc = 0;
        for (int i = 0; i < size; ++i)
        {
            crc ^= (juce::uint32) d[i] << 24;
            for (int bit = 0; bit < 8; ++bit)
                crc = (crc & 0x80000000u) != 0 ? (crc << 1) ^ 0x04c11db7u : crc << 1;
        }
        for (int i = 0; i < 4; ++i)
            d[22 + i] = (unsigned char) (crc >> (8 * i));
    }
}

/** The bytes up to `size`. */
inline juce::MemoryBlock head (const juce::MemoryBlock& b, size_t size)
{
    return juce::MemoryBlock (b.getData(), std::min (size, b.getSize()));
}

//==============================================================================
/** The way sounds were loaded before this product checked its files: the framework's
    reader found by the framework's manager, asked for the whole first two minutes in one
    read. Only for healthy files. */
inline std::unique_ptr<orvo::velunor::Sample> frameworkLoad (const juce::File& file)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr)
        return {};

    const int length = (int) std::min (reader->lengthInSamples, (juce::int64) (reader->sampleRate * 120.0));
    const int channels = reader->numChannels >= 2 ? 2 : 1;
    auto sample = std::make_unique<orvo::velunor::Sample>();
    juce::AudioBuffer<float> planar (channels, length);
    reader->read (planar.getArrayOfWritePointers(), channels, 0, length);
    sample->buffer = orvo::velunor::SoundFrames (planar);
    sample->sampleRate = reader->sampleRate;
    return sample;
}

//==============================================================================
/** Ends the test program with a message when the test has not finished in time: a hang
    would otherwise hold the whole run until the runner's own time-out. */
class Watchdog
{
public:
    Watchdog (const char* what, int seconds)
        : thread ([this, what, seconds]
                  {
                      std::unique_lock<std::mutex> lock (mutex);
                      if (! done.wait_for (lock, std::chrono::seconds (seconds), [this] { return finished; }))
                      {
                          std::fprintf (stderr, "HUNG: %s did not finish within %d s\n", what, seconds);
                          std::fflush (stderr);
                          std::_Exit (3);
                      }
                  })
    {
    }

    ~Watchdog()
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            finished = true;
        }
        done.notify_all();
        thread.join();
    }

private:
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    std::thread thread;
};

} // namespace soundkit
