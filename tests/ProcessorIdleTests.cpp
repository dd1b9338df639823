// What keeps the processor awake for a host that lets silent plug-ins sleep, and the
// changes it counts so that such a host is asked to call it again.
#include "TestAccess.h"
#include "TestKit.h"
#include "processor/OrvoVelunorProcessor.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

using namespace orvo::velunor;

namespace
{
    // One block lasts 512 / 48000 s, about 10.7 ms, so the 200 and 300 block runs below cover
    // about 2.1 and 3.2 seconds.
    constexpr double playRate = 48000.0;
    constexpr int blockSize = 512;

    struct Rig
    {
        OrvoVelunorProcessor processor;
        testkit::PlayingHead head;
        juce::AudioBuffer<float> audio { 2, blockSize };

        Rig()
        {
            processor.setPlayConfigDetails (2, 2, playRate, blockSize);
            processor.prepareToPlay (playRate, blockSize);
            testkit::setPlain (*processor.params[pid::spaceOn], 0.0f);   // no tail to wait for
        }

        // Members are destroyed in reverse order, head before processor, so the pointer is cleared
        // while head still exists.
        ~Rig() { processor.setPlayHead (nullptr); }

        /** Silent blocks; says whether the processor is idle after them. */
        bool idleAfter (int blocks, juce::MidiBuffer first = {})
        {
            // Only block 0 carries the caller's MIDI. The idle state is read once, after the last
            // block, so an idle moment in between goes unseen.
            for (int b = 0; b < blocks; ++b)
            {
                // processBlock writes its output into this same buffer; without clearing, one
                // block's output would be the next block's input.
                audio.clear();
                juce::MidiBuffer none;
                processor.processBlock (audio, b == 0 ? first : none);
                // Moves the transport on by one block in quarter notes: at 120 BPM, 512 * 2 /
                // 48000 = 0.0213. It matters only to a case that attaches the head.
                head.ppq += blockSize * head.bpm / 60.0 / playRate;
            }
            return processor.isIdle();
        }
    };
}

TEST (ProcessorIdle, SoundOrAnythingThatMovesByItselfKeepsItAwake)
{
    struct Case
    {
        const char* name;
        std::function<void (Rig&)> start;
        juce::MidiBuffer first;
    };

    juce::MidiBuffer heldNote;
    // No note-off follows, so the note stays held through all the blocks.
    heldNote.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);

    const Case cases[] {
        { "a held note", [] (Rig&) {}, heldNote },
        { "a take waiting for the input", [] (Rig& r) { r.processor.startRecording (1, true); }, {} },
        { "an auditioned sound", [] (Rig& r) {
              // Ten seconds of sound outlast the 3.2 seconds processed, so the audition can't end
              // by itself before the check.
              r.processor.engine.handAudition (testkit::makeConstant (10 * (int) playRate, 0.1f, 0.1f)).reset();
          }, {} },
        { "the pad's drive", [] (Rig& r) {
              r.processor.padEngine->setDriving (true);
              // Called by hand, so that the case doesn't depend on a message loop firing the
              // timer.
              r.processor.padEngine->timerCallback();
          }, {} },
        { "VAIVÉN's tide", [] (Rig& r) {
              testkit::setPlain (*r.processor.params[pid::vaivenOn], 1.0f);
              testkit::setPlain (*r.processor.params[pid::vaivenTide], 1.0f);
          }, {} },
        { "an LFO in a playing host", [] (Rig& r) {
              r.processor.setPlayHead (&r.head);
              testkit::setPlain (*r.processor.params[pid::lfoOn (0)], 1.0f);
          }, {} },
        // A host may start its transport without calling a sleeping plug-in.
        { "an LFO in a stopped host", [] (Rig& r) {
              testkit::setPlain (*r.processor.params[pid::lfoOn (0)], 1.0f);
          }, {} },
        { "a SAMPLE stream without keys in a stopped host", [] (Rig& r) {
              testkit::setPlain (*r.processor.params[pid::keysOn], 0.0f);
          }, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A new rig per case, so that nothing one case started can keep the next one awake.
        auto rig = std::make_unique<Rig>();
        // The rig must be idle first; otherwise the check below would also pass for a processor
        // that never falls idle.
        ASSERT_TRUE (rig->idleAfter (200));   // a second of silence makes the defaults idle

        c.start (*rig);
        // Longer than the 200 blocks that sufficed above, so a source that only delayed sleep
        // would be found out.
        EXPECT_FALSE (rig->idleAfter (300, c.first));
    }
}

TEST (ProcessorIdle, SkippedSilenceLeavesSpaceWhereProcessingItWould)
{
    // A fresh instance's SPACE SIZE glides from 0.5 to its knob for up to six seconds,
    // and may sleep through its last second; towards 0 its last steps stand still only
    // where processing flushes denormals. A host's thread may or may not do so.
    for (const float size : { 0.0f, 0.01f, 1.0f })
        for (const int blocks : { 30, 750 })
            for (const bool hostFlushes : { false, true })
            {
                SCOPED_TRACE (testing::Message() << "SIZE " << size << ", " << blocks << " blocks, host thread "
                                                 << (hostFlushes ? "flushing" : "not flushing"));
                // Both rigs get the same settings and the same length of silence; only the way the
                // last part passes differs.
                Rig processed, skipped;
                for (auto* rig : { &processed, &skipped })
                {
                    // Rig switches SPACE off, so it has to be switched on again here.
                    testkit::setPlain (*rig->processor.params[pid::spaceOn], 1.0f);
                    testkit::setPlain (*rig->processor.params[pid::spaceSize], size);
                }

                // Counts the blocks up to and including the one that makes the rig idle. The limit
                // of 1000 blocks, about 10.7 s, leaves room for the glide.
                int settled = 0;
                for (bool idle = false; ! idle && settled < 1000; ++settled)
                    idle = skipped.idleAfter (1);
                ASSERT_TRUE (skipped.processor.isIdle());
                // Covers the blocks the other rig has processed plus those it is about to skip, so
                // both end at the same moment.
                processed.idleAfter (settled + blocks);
                {
                    // The optional limits flushing to the skip itself: it ends with this scope and
                    // never touches the processed rig.
                    std::optional<juce::ScopedNoDenormals> flushing;
                    if (hostFlushes)
                        flushing.emplace();
                    // Given in samples: 750 blocks are 384000, or 8 s, past the longest glide; 30
                    // blocks are 0.32 s and may end within it.
                    skipped.processor.skipSilence ((juce::int64) blocks * blockSize, blockSize);
                }

                EXPECT_TRUE (TestAccess::sameSpaceState (processed.processor.engine, skipped.processor.engine));
            }
}

TEST (ProcessorIdle, EveryChangeFromOutsideIsCountedAndAnnounced)
{
    Rig rig;
    auto& p = rig.processor;
    int announced = 0;
    p.onChange = [&announced] { ++announced; };

    const std::pair<const char*, std::function<void()>> changes[] {
        { "a parameter", [&] { testkit::setPlain (*p.params[pid::output], -6.0f); } },
        { "a thread sound", [&] { p.setThread (2, testkit::makeConstant (1000, 0.2f, 0.2f)); } },
        { "the shores", [&] { p.setShores ({}); } },
        { "a take", [&] { p.startRecording (0, true); } },
        { "the audition", [&] { p.stopAudition(); } },
    };

    for (const auto& [name, change] : changes)
    {
        SCOPED_TRACE (name);
        // Both counts are taken anew before each change, and only growth is asked for, since one
        // change may count more than once.
        const auto before = p.changeCount();
        const int announcedBefore = announced;
        change();
        EXPECT_GT (p.changeCount(), before);
        EXPECT_GT (announced, announcedBefore);
    }

    // The callback refers to announced, which is destroyed before rig, so it is removed while both
    // are alive.
    p.onChange = nullptr;
}
