#pragma once

// Helpers that the tests and the benchmark share: made-up sounds, what a host tells the
// processor and what it is told back, the processor's editor opened and closed as a host
// does it, a bare processor to hang a parameter tree on, pad templates, state blocks and
// blocks that are none, a private temporary folder, WAV files written (and damaged on
// purpose), a thread with a small stack, XML nested deep enough to break a recursive
// parser on it, text that is not UTF-8, and named pipes.

#include "engine/Sample.h"
#include "pad/PadEngine.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testkit
{
using orvo::velunor::Sample;
using orvo::velunor::SamplePtr;

//==============================================================================
/** A sound whose channel c, sample i holds fill (c, i); still open for a test to name it. */
inline std::shared_ptr<Sample> makeSound (int length, int channels, const std::function<float (int, int)>& fill,
                                          double rate = 48000.0)
{
    auto s = std::make_shared<Sample>();
    s->buffer.setSize (channels, length);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < length; ++i)
            s->buffer.setSample (c, i, fill (c, i));
    s->sampleRate = rate;
    return s;
}

/** A silent sound at 48 kHz. */
inline std::shared_ptr<Sample> makeSound (int length, int channels = 2)
{
    return makeSound (length, channels, [] (int, int) { return 0.0f; });
}

inline std::shared_ptr<Sample> makeConstant (int length, float left, float right, double rate = 48000.0)
{
    return makeSound (length, 2, [=] (int c, int) { return c == 0 ? left : right; }, rate);
}

inline std::shared_ptr<Sample> makeSine (int length, double hz, int channels = 1)
{
    return makeSound (length, channels, [=] (int, int i) {
        return (float) std::sin (2.0 * juce::MathConstants<double>::pi * hz * i / 48000.0);
    });
}

//==============================================================================
/** A host transport that plays from the start of the song at 120 BPM in 4/4; the caller
    moves ppq on between blocks. */
struct PlayingHead : juce::AudioPlayHead
{
    double ppq = 0.0;
    double bpm = 120.0;

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (bpm);
        info.setPpqPosition (ppq);
        info.setIsPlaying (true);
        info.setTimeSignature (TimeSignature { 4, 4 });
        return info;
    }
};

/** A host play head that tells whatever the test puts in info (nothing, once it is reset). */
struct HostPlayHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override { return info; }

    juce::Optional<PositionInfo> info = PositionInfo();
};

/** What a host is told: the parameters that changed, the program changes (with the
    program each told of), and the change gestures still open per parameter index (a
    balanced processor ends at zero). */
struct HostWatch : juce::AudioProcessorListener
{
    std::set<int> changed;
    int programChanges = 0;
    std::vector<int> programsHeard;
    std::map<int, int> open;
    bool unbalanced = false;

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { changed.insert (index); }

    void audioProcessorChanged (juce::AudioProcessor* processor, const ChangeDetails& details) override
    {
        if (details.programChanged)
        {
            ++programChanges;
            programsHeard.push_back (processor->getCurrentProgram());
        }
    }

    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { ++open[index]; }

    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
    {
        if (--open[index] < 0)
            unbalanced = true;
    }

    int totalOpen() const
    {
        int n = 0;
        for (const auto& [index, count] : open)
            n += count;
        return n;
    }
};

/** Opens the processor's editor as a host does (createEditorIfNeeded), hands it to fn,
    then closes it as a host does: the processor hears editorBeingDeleted before the
    editor goes. */
inline void openEditor (juce::AudioProcessor& processor, const std::function<void (juce::AudioProcessorEditor&)>& fn)
{
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    if (editor == nullptr)
        return;

    fn (*editor);
    processor.editorBeingDeleted (editor.get());
}

//==============================================================================
/** A private folder for one test's files, gone with the object. Unique per object:
    ctest runs test processes side by side. */
struct TemporaryFolder
{
    explicit TemporaryFolder (const juce::String& prefix)
        : file (juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (prefix + juce::Uuid().toString()))
    {
        file.createDirectory();
    }

    ~TemporaryFolder()
    {
        // Not through the framework's listing: a test may leave names in it that are not
        // UTF-8, which that listing cannot hold.
        std::error_code error;
        std::filesystem::remove_all (file.getFullPathName().toStdString(), error);
    }

    TemporaryFolder (const TemporaryFolder&) = delete;
    TemporaryFolder& operator= (const TemporaryFolder&) = delete;

    const juce::File file;
};

/** Writes a WAV file (its folder made first) whose channel c, frame i holds fill (c, i),
    a block at a time so that a long file never sits in memory whole. 32-bit float keeps
    written values exact and lets non-finite ones through; 16 bits keep long files
    small. A file that could not be written whole is deleted. */
inline juce::File writeWav (const juce::File& file, double rate, int channels, int frames,
                            const std::function<float (int, int)>& fill, int bits = 32)
{
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    auto stream = file.createOutputStream();
    if (stream == nullptr)
        return file;

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), rate, (unsigned int) channels, bits, {}, 0));
    if (writer == nullptr)
        return file;
    stream.release();   // the writer owns it now

    constexpr int block = 8192;
    juce::AudioBuffer<float> audio (channels, std::min (block, std::max (frames, 1)));
    bool written = true;
    for (int start = 0; start < frames && written; start += block)
    {
        const int n = std::min (block, frames - start);
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < n; ++i)
                audio.setSample (ch, i, fill (ch, start + i));
        written = writer->writeFromAudioSampleBuffer (audio, 0, n);
    }

    writer.reset();   // completes the header
    if (! written)
        file.deleteFile();
    return file;
}

/** Overwrites the 32-bit little-endian field `offset` bytes after the start of a chunk;
    false when the file has no such chunk or could not be rewritten. */
[[nodiscard]] inline bool patchChunkField (const juce::File& file, const char* chunk, int offset, juce::uint32 value)
{
    juce::MemoryBlock bytes;
    if (! file.loadFileAsData (bytes))
        return false;

    auto* data = static_cast<char*> (bytes.getData());
    for (size_t i = 12; i + (size_t) offset + 4 <= bytes.getSize(); ++i)
    {
        if (std::memcmp (data + i, chunk, 4) == 0)
        {
            const juce::uint32 le = juce::ByteOrder::swapIfBigEndian (value);
            std::memcpy (data + i + (size_t) offset, &le, 4);
            return file.replaceWithData (bytes.getData(), bytes.getSize());
        }
    }
    return false;
}

//==============================================================================
/** The least a parameter tree needs: a processor that does nothing. */
struct BareProcessor : juce::AudioProcessor
{
    BareProcessor() : juce::AudioProcessor (BusesProperties()) {}
    const juce::String getName() const override { return "BARE"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
};

//==============================================================================
/** A pad template in axes mode: the targets of X, Y, Z and W. */
inline orvo::pad::PadTemplate axes (const char* name, const char* x, const char* y, const char* z, const char* w)
{
    orvo::pad::PadTemplate t;
    t.name = name;
    t.axisTargets = { x, y, z, w };
    return t;
}

/** A pad template in corners mode: the targets of corners W, X, Y, Z and which pull down. */
inline orvo::pad::PadTemplate corners (const char* name, std::array<juce::String, 4> targets, std::array<bool, 4> down)
{
    orvo::pad::PadTemplate t;
    t.name = name;
    t.corners = true;
    t.cornerTargets = targets;
    t.pullsDown = down;
    return t;
}

//==============================================================================
/** A parameter moved to a plain value as a host moves it: no gesture, no undo step. */
inline void setPlain (juce::RangedAudioParameter& p, float plain) { p.setValueNotifyingHost (p.convertTo0to1 (plain)); }

inline float plainOf (const juce::RangedAudioParameter& p) { return p.convertFrom0to1 (p.getValue()); }

//==============================================================================
/** A state block around any bytes, framed as the product writes one: "VC2!", their
    length, the bytes and a closing zero. */
inline juce::MemoryBlock stateBlockOfBytes (const std::string& text)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    out.writeInt (0x21324356);
    out.writeInt ((int) text.size());
    out.write (text.data(), text.size());
    out.writeByte (0);
    out.flush();
    return block;
}

/** A state block around any XML text, framed as the product writes one. */
inline juce::MemoryBlock stateBlockOf (const juce::String& xmlText)
{
    return stateBlockOfBytes (xmlText.toStdString());
}

/** Blocks that are no state of the product's, each made from a real one (`ours`, as
    saved), named by what is wrong with it. A reader that takes any of them for a state
    would change what the user had. */
inline std::vector<std::pair<const char*, juce::MemoryBlock>> blocksThatAreNoState (const juce::MemoryBlock& ours)
{
    const auto* bytes = static_cast<const char*> (ours.getData());
    const auto text = juce::String::fromUTF8 (bytes + 8, (int) ours.getSize() - 9);

    juce::MemoryBlock noise (4000);
    juce::Random random (1187);
    random.fillBitsRandomly (noise.getData(), noise.getSize());

    auto noiseBehindTheHeader = noise;
    noiseBehindTheHeader.copyFrom (bytes, 0, 4);
    const auto length = juce::ByteOrder::swapIfBigEndian ((juce::uint32) noise.getSize() - 9);
    noiseBehindTheHeader.copyFrom (&length, 4, 4);

    auto wrongMagic = ours;
    wrongMagic.copyFrom ("VC3!", 0, 4);

    // The whole text, its closing zero and all, but a length that promises more.
    auto longerThanTheBlock = ours;
    const auto promised = juce::ByteOrder::swapIfBigEndian ((juce::uint32) ours.getSize());
    longerThanTheBlock.copyFrom (&promised, 4, 4);

    return {
        { "random bytes", noise },
        { "random bytes behind the header", noiseBehindTheHeader },
        { "cut in half", juce::MemoryBlock (bytes, ours.getSize() / 2) },
        { "without its last two bytes", juce::MemoryBlock (bytes, ours.getSize() - 2) },
        { "a wrong magic", wrongMagic },
        { "a length longer than the block", longerThanTheBlock },
        { "an empty tree", stateBlockOf (text.substring (0, text.indexOf ("<ORVO_VELUNOR")) + "<ORVO_VELUNOR/>") },
        { "an empty tree of another type", stateBlockOf ("<SOMEONE_ELSE/>") },
    };
}

/** A real state (`ours`, as saved) with its root renamed to another type: everything it
    holds is still there. */
inline juce::MemoryBlock stateUnderAnotherRoot (const juce::MemoryBlock& ours)
{
    const auto* bytes = static_cast<const char*> (ours.getData());
    auto foreign = juce::ValueTree ("SOMEONE_ELSE");
    if (const auto xml = juce::parseXML (juce::String::fromUTF8 (bytes + 8, (int) ours.getSize() - 9)))
        foreign.copyPropertiesAndChildrenFrom (juce::ValueTree::fromXml (*xml), nullptr);
    return stateBlockOf (foreign.toXmlString());
}

//==============================================================================
/** Polls a condition that a worker thread (or the steps fn itself takes) makes true;
    false when it never did within the time. */
inline bool eventually (const std::function<bool()>& done, int timeoutMs = 60000)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
    while (! done())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    return true;
}

//==============================================================================
/** Runs work on a thread with a small stack, as some hosts call into a plug-in, so that
    a recursion that the input drives deep crashes here instead of passing on the main
    thread's roomy stack. */
inline void onSmallStack (const std::function<void()>& work, size_t stackBytes = 256 * 1024)
{
    struct Runner final : juce::Thread
    {
        Runner (const std::function<void()>& w, size_t bytes) : juce::Thread ("small stack", bytes), work (w) {}
        void run() override { work(); }
        const std::function<void()>& work;
    };

    Runner runner (work, stackBytes);
    runner.startThread();
    runner.waitForThreadToExit (-1);
}

/** XML texts around a root element that nest 40,000 elements deep in ways a quick scan
    of the text for tags misses, but a recursive parser follows. */
inline std::vector<std::pair<const char*, juce::String>> deeplyNested (const juce::String& root)
{
    const auto deep = juce::String::repeatedString ("<c>", 40000);
    const auto closes = juce::String::repeatedString ("</x>", 40000);
    const auto open = "<" + root + ">";
    return {
        { "plainly", open + deep },
        { "after a quote that follows no equals sign", open + "<a b=x'>" + deep },
        { "after close tags inside a processing instruction", open + "<?p " + closes + " ?>" + deep },
        { "after a quote inside a comment inside a tag", open + "<a <!-- ' -->>" + deep },
        { "after close tags inside a comment", open + "<!-- " + closes + " -->" + deep },
        { "after close tags inside CDATA", open + "<![CDATA[" + closes + "]]>" + deep },
        { "inside an entity name", open + "&" + deep + ";" },
        { "closed again", open + deep + juce::String::repeatedString ("</c>", 40000) + "</" + root + ">" },
    };
}

/** Byte sequences that are not UTF-8, each inside some text, with that text as it reads
    once every malformed sequence is U+FFFD: one for the longest start of a well-formed
    sequence, else one per byte. */
struct MalformedUtf8
{
    const char* what;
    std::string bytes;
    std::string repaired;
};

inline const std::vector<MalformedUtf8>& malformedUtf8()
{
    #define ORVO_FFFD "\xef\xbf\xbd"
    static const std::vector<MalformedUtf8> cases {
        { "a lone continuation byte",           "a\x80z",                  "a" ORVO_FFFD "z" },
        { "continuation bytes in a row",        "\xbf\x80\xbf",            ORVO_FFFD ORVO_FFFD ORVO_FFFD },
        { "two bytes cut at the end",           "end\xc3",                 "end" ORVO_FFFD },
        { "three bytes cut at the end",         "end\xe2\x82",             "end" ORVO_FFFD },
        { "four bytes cut at the end",          "end\xf0\x9f\x8c",         "end" ORVO_FFFD },
        { "a cut sequence before text",         "\xe2\x82z",               ORVO_FFFD "z" },
        { "Latin-1",                            "caf\xe9 voil\xe0",         "caf" ORVO_FFFD " voil" ORVO_FFFD },
        { "an overlong slash",                  "\xc0\xaf",                ORVO_FFFD ORVO_FFFD },
        { "an overlong zero",                   "a\xc0\x80z",              "a" ORVO_FFFD ORVO_FFFD "z" },
        { "an overlong form in three bytes",    "\xe0\x80\xaf",            ORVO_FFFD ORVO_FFFD ORVO_FFFD },
        { "an overlong form in four bytes",     "\xf0\x80\x80\xaf",        ORVO_FFFD ORVO_FFFD ORVO_FFFD ORVO_FFFD },
        { "0xF5",                               "\xf5\x80\x80\x80",        ORVO_FFFD ORVO_FFFD ORVO_FFFD ORVO_FFFD },
        { "0xFE and 0xFF",                      "\xfe\xff",                ORVO_FFFD ORVO_FFFD },
        { "past U+10FFFF",                      "\xf4\x90\x80\x80",        ORVO_FFFD ORVO_FFFD ORVO_FFFD ORVO_FFFD },
        { "a surrogate",                        "\xed\xa0\x80",            ORVO_FFFD ORVO_FFFD ORVO_FFFD },
        { "a surrogate pair, each half alone",  "\xed\xa0\xbd\xed\xb8\x80", ORVO_FFFD ORVO_FFFD ORVO_FFFD ORVO_FFFD ORVO_FFFD ORVO_FFFD },
        { "a NUL inside, malformed after it",   std::string ("ok\0\xff", 4), "ok" },
    };
    #undef ORVO_FFFD
    return cases;
}

/** A named pipe at file, in place of whatever was there: opening it to read waits for
    a writer. */
[[nodiscard]] inline bool makePipe (const juce::File& file)
{
    file.deleteFile();
    file.getParentDirectory().createDirectory();
    return ::mkfifo (file.getFullPathName().toRawUTF8(), 0600) == 0;
}

/** True when work ends without waiting for a writer: within a minute, far past the
    moment it takes. A reader still waiting on the pipe then is let go (writers come and
    go until work ends), so that the test fails and ends. */
inline bool endsWithoutWaitingOn (const juce::File& pipe, const std::function<void()>& work)
{
    std::atomic<bool> done { false };
    std::thread worker ([&] { work(); done = true; });
    const bool inTime = eventually ([&] { return done.load(); });

    while (! done)
    {
        const int fd = ::open (pipe.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            ::close (fd);
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }

    worker.join();
    return inTime;
}

} // namespace testkit
