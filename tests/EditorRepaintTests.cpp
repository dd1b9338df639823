// What the editor's timer asks to repaint: painting just those areas into a window's
// pixels, as a host's window does, shows what painting all of it shows; and an idle
// editor asks only for pixels of the thread view's opaque canvas, so that nothing behind
// it paints.

#include "EditorPartsKit.h"
#include "EditorTestKit.h"
#include "TestKit.h"
#include "editor/OrvoVelunorEditor.h"
#include "editor/Settings.h"
#include "params/ParamTable.h"
#include "views/ThreadView.h"

#include <array>
#include <cmath>
#include <functional>
#include <thread>

using namespace orvo::velunor;

namespace
{
/** A window's peer that shows nothing and keeps the areas the framework asks it to
    repaint, so that a test paints just those, as the window's own peer would. */
class RecordingPeer final : public juce::ComponentPeer
{
public:
    RecordingPeer (juce::Component& c, int flags) : juce::ComponentPeer (c, flags), bounds (c.getBounds()) {}

    using juce::ComponentPeer::globalToLocal;
    using juce::ComponentPeer::localToGlobal;

    void* getNativeHandle() const override { return nullptr; }
    void setVisible (bool) override {}
    void setTitle (const juce::String&) override {}
    void setBounds (const juce::Rectangle<int>& b, bool) override { bounds = b; }
    juce::Rectangle<int> getBounds() const override { return bounds; }
    juce::Point<float> localToGlobal (juce::Point<float> p) override { return p + bounds.getPosition().toFloat(); }
    juce::Point<float> globalToLocal (juce::Point<float> p) override { return p - bounds.getPosition().toFloat(); }
    void setMinimised (bool) override {}
    bool isMinimised() const override { return false; }
    bool isShowing() const override { return true; }
    void setFullScreen (bool) override {}
    bool isFullScreen() const override { return false; }
    void setIcon (const juce::Image&) override {}
    bool contains (juce::Point<int> p, bool) const override { return bounds.withZeroOrigin().contains (p); }
    OptionalBorderSize getFrameSizeIfPresent() const override { return {}; }
    juce::BorderSize<int> getFrameSize() const override { return {}; }
    bool setAlwaysOnTop (bool) override { return false; }
    void toFront (bool) override {}
    void toBehind (juce::ComponentPeer*) override {}
    bool isFocused() const override { return false; }
    void grabFocus() override {}
    void repaint (const juce::Rectangle<int>& area) override { asked.add (area.getIntersection (bounds.withZeroOrigin())); }
    void performAnyPendingRepaintsNow() override {}
    void setAlpha (float) override {}
    juce::StringArray getAvailableRenderingEngines() override { return { "Software Renderer" }; }
    void textInputRequired (juce::Point<int>, juce::TextInputTarget&) override {}

    juce::RectangleList<int> asked;

private:
    juce::Rectangle<int> bounds;
};

/** The editor in a window on the desktop whose peer records, with the window's pixels. */
struct Window final : juce::Component
{
    explicit Window (juce::Component& editor)
    {
        setSize (editor.getWidth(), editor.getHeight());
        addAndMakeVisible (editor);
        addToDesktop (0);
        setVisible (true);
        screen = juce::Image (juce::Image::RGB, getWidth(), getHeight(), true, juce::SoftwareImageType());
        paintAll();
    }

    ~Window() override { removeFromDesktop(); }

    juce::ComponentPeer* createNewPeer (int styleFlags, void*) override { return peer = new RecordingPeer (*this, styleFlags); }

    /** Paints what was asked for since the last paint into the window's pixels. */
    void paintAsked()
    {
        juce::LowLevelGraphicsSoftwareRenderer context (screen, {}, peer->asked);
        peer->handlePaint (context);
        peer->asked.clear();
    }

    /** The whole window painted now, apart from the pixels kept. */
    juce::Image paintedWhole()
    {
        juce::Image whole (juce::Image::RGB, getWidth(), getHeight(), true, juce::SoftwareImageType());
        juce::LowLevelGraphicsSoftwareRenderer context (whole, {}, juce::RectangleList<int> (getLocalBounds()));
        peer->handlePaint (context);
        return whole;
    }

    void paintAll()
    {
        peer->asked = getLocalBounds();
        paintAsked();
    }

    RecordingPeer* peer = nullptr;
    juce::Image screen;
};

/** Where two pictures differ by more than a level or two: an area painted alone may
    differ by one level in its last column, where the framework's renderer gathers the
    edges of shapes reaching further right. */
juce::Rectangle<int> differing (const juce::Image& a, const juce::Image& b)
{
    juce::Rectangle<int> found;
    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly), db (b, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < a.getHeight(); ++y)
    {
        if (editorkit::sameBytesInRow (da, db, y, 0, a.getWidth()))
            continue;
        for (int x = 0; x < a.getWidth(); ++x)
            if (! editorkit::near (da.getPixelColour (x, y), db.getPixelColour (x, y), 2))
                found = found.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : found.getUnion ({ x, y, 1, 1 });
    }
    return found;
}

/** The processor's editor in a recording window; `fn` gets the editor, its window and its
    thread view. One timer tick is as long as `step` seconds for the thread view. */
void inWindow (OrvoVelunorProcessor& processor, float scale,
               const std::function<void (OrvoVelunorEditor&, Window&, ui::ThreadView&, const std::function<void()>& tick)>& fn)
{
    auto* editor = dynamic_cast<OrvoVelunorEditor*> (processor.createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    const auto size = editorSizeAt (scale);
    editor->setSize (size.x, size.y);
    auto* view = editorkit::childOfType<ui::ThreadView> (*editor);
    ASSERT_NE (view, nullptr);

    // The tick as the timer makes it, 33 ms after the last whatever the test's own pace.
    const auto tick = [editor, view]
    {
        view->lastTick = juce::Time::getMillisecondCounter() - 33;
        dynamic_cast<juce::Timer&> (*editor).timerCallback();
    };

    {
        // Settled: the LFO scopes have filled their traces, which they scroll until then.
        Window window (*editor);
        for (int t = 0; t < 100; ++t)
        {
            tick();
            window.paintAsked();
        }
        window.paintAll();
        fn (*editor, window, *view, tick);
        window.removeChildComponent (editor);
        processor.editorBeingDeleted (editor);
        delete editor;
    }
}

void putOnThread (OrvoVelunorProcessor& processor, int slot, const juce::String& name)
{
    auto sound = testkit::makeSound (48000);
    sound->name = name;
    computeOverview (*sound);
    processor.engine.publishSound (slot, std::move (sound)).reset();
}

/** Runs `fn` at 1 and at 1.75 on a processor with sounds on its first three threads,
    its editor in a recording window. */
void withThreeSoundsAtBothScales (const juce::String& name,
                                  const std::function<void (OrvoVelunorProcessor&, Window&, const std::function<void()>& tick)>& fn)
{
    for (const float scale : { 1.0f, 1.75f })
    {
        SCOPED_TRACE (name + " at " + juce::String (scale));
        OrvoVelunorProcessor processor;
        for (int slot = 0; slot < 3; ++slot)
            putOnThread (processor, slot, "thread " + juce::String (slot + 1));

        inWindow (processor, scale, [&] (OrvoVelunorEditor&, Window& window, ui::ThreadView&, const std::function<void()>& tick)
        {
            fn (processor, window, tick);
        });
    }
}

/** Moves the play window in the engine's display block as the audio thread would. */
void showPlayWindow (OrvoVelunorProcessor& processor, float position, float sizeFraction)
{
    editorkit::writeDisplay (processor, [&] (GrainEngine::Display& d)
    {
        d.playPosition = position;
        d.sizeFraction = sizeFraction;
    });
}

/** Chooses an entry of a choice parameter by its text. */
void chooseByText (OrvoVelunorProcessor& processor, int index, const char* choice)
{
    auto& p = *processor.params[index];
    p.setValueNotifyingHost (p.convertTo0to1 ((float) paramSpecs()[(size_t) index].choices.indexOf (choice)));
}

/** Writes the engine's display block as the audio thread would: `count` drops, each on a
    thread of its own turn, moved on by `phase`. */
void showDrops (OrvoVelunorProcessor& processor, int count, float phase)
{
    editorkit::writeDisplay (processor, [&] (GrainEngine::Display& d)
    {
        d.grainCount = count;
        d.activeGrains = count;
        for (int i = 0; i < count; ++i)
        {
            auto& drop = d.grains[(size_t) i];
            drop.thread = i % GrainEngine::numSlots;
            drop.position = std::fmod (0.13f * (float) i + phase, 1.0f);
            drop.span = 0.01f + 0.005f * (float) (i % 3);
            drop.loudness = 0.3f + 0.5f * std::abs (std::sin (3.0f * phase + (float) i));
            drop.pitch = (float) (i % 5) * 3.0f - 6.0f;
            drop.reverse = i % 4 == 1;
        }
    });
}
} // namespace

TEST (EditorRepaint, WhatATickAsksToRepaintShowsWhatAWholePaintShows)
{
    // Each change as a tick meets it; after the tick, the window painted only where it was
    // asked to must equal the window painted whole. A fault shows as a stale area: a drop
    // left behind, a name or caption in its old colour, a strip of the play window where
    // it was.
    struct Case
    {
        const char* name;
        std::function<void (OrvoVelunorProcessor&, int tick)> change;
    };
    const Case cases[] {
        { "a chord's drops moving, coming and going",
          [] (OrvoVelunorProcessor& p, int tick) { showDrops (p, 4 + tick % 5, 0.011f * (float) tick); } },
        { "a drop of the last thread sounding and falling silent",   // VAIVÉN's caption takes its colour
          [] (OrvoVelunorProcessor& p, int tick) { showDrops (p, tick % 2 == 0 ? 5 : 0, 0.2f); } },
        { "the play window moving with SCAN round the threads' end",
          [] (OrvoVelunorProcessor& p, int tick) { showPlayWindow (p, std::fmod (0.9f + 0.04f * (float) tick, 1.0f), 0.05f); } },
        { "SPRAY narrowing to nothing and widening to a whole thread while the window moves",
          [] (OrvoVelunorProcessor& p, int tick)
          {
              testkit::setPlain (*p.params[pid::spray], std::array<float, 6> { 0.3f, 0.0f, 1.0f, 0.004f, 0.6f, 0.97f }[(size_t) tick]);
              showPlayWindow (p, 0.2f + 0.05f * (float) tick, 0.02f * (float) (tick + 1));
          } },
        { "a song playing: SCAN, LFO 1 on POSITION, LFO 2 on SIZE and a chord",
          [] (OrvoVelunorProcessor& p, int tick)
          {
              static testkit::PlayingHead head;
              if (tick == 0)
              {
                  p.setPlayConfigDetails (2, 2, 48000.0, 512);
                  p.prepareToPlay (48000.0, 512);
                  p.setPlayHead (&head);
                  testkit::setPlain (*p.params[pid::scan], 0.15f);
                  for (const int lfo : { 0, 1 })
                      testkit::setPlain (*p.params[pid::lfoOn (lfo)], 1.0f);
                  chooseByText (p, pid::lfoWave (0), "SINE");
                  chooseByText (p, pid::lfoTarget (0), "POSITION");
                  chooseByText (p, pid::lfoRate (0), "1/4");
                  chooseByText (p, pid::lfoWave (1), "TRIANGLE");
                  chooseByText (p, pid::lfoTarget (1), "SIZE");
                  chooseByText (p, pid::lfoRate (1), "1/4");
              }

              // A tenth of a second of audio a tick, the chord held from the first.
              juce::AudioBuffer<float> audio (2, 512);
              juce::MidiBuffer midi;
              for (int block = 0; block < 10; ++block)
              {
                  midi.clear();
                  if (tick == 0 && block == 0)
                      for (const int key : { 57, 60, 64, 67 })
                          midi.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) 100), 0);
                  audio.clear();
                  p.processBlock (audio, midi);
                  head.ppq += 512.0 * head.bpm / 60.0 / 48000.0;
              }
              if (tick == 5)
                  p.setPlayHead (nullptr);
          } },
        { "the last thread filled, then emptied",
          [] (OrvoVelunorProcessor& p, int tick)
          {
              if (tick == 0)
                  putOnThread (p, 4, "rain");
              if (tick == 2)
                  p.engine.publishSound (4, nullptr).reset();
          } },
    };

    for (const auto& c : cases)
        withThreeSoundsAtBothScales (c.name, [&] (OrvoVelunorProcessor& processor, Window& window, const std::function<void()>& tick)
        {
            for (int t = 0; t < 6; ++t)
            {
                c.change (processor, t);
                tick();
                window.paintAsked();
                const auto stale = differing (window.screen, window.paintedWhole());
                EXPECT_TRUE (stale.isEmpty()) << "tick " << t << ": " << stale.toString();
            }
        });
}

TEST (EditorRepaint, APaintShowsWhatItsTickDecidedHoweverLateItComes)
{
    // Between a tick and a paint of what it asked for, time passes and the processor moves
    // on: the heard values grow older than the 400 ms in which they count, the audio
    // thread hears other values, a host's automation flips switches on its own thread, a
    // sound lands on a thread. A paint shows what its tick decided, so the window painted
    // whole after all that equals the areas the tick asked for, painted at once; and so
    // it does again after the next tick, which meets the change.
    struct Case
    {
        const char* name;
        std::function<void (OrvoVelunorProcessor&)> beforeTheTick, betweenThePaints;
    };
    const auto heardNow = [] (OrvoVelunorProcessor& p) { p.heartbeat = juce::Time::getMillisecondCounter(); };
    const Case cases[] {
        { "the heard values of a song with LFO 2 on SIZE growing stale",
          [] (OrvoVelunorProcessor& p)
          {
              testkit::PlayingHead head;
              p.setPlayConfigDetails (2, 2, 48000.0, 512);
              p.prepareToPlay (48000.0, 512);
              p.setPlayHead (&head);
              testkit::setPlain (*p.params[pid::lfoOn (1)], 1.0f);
              chooseByText (p, pid::lfoWave (1), "TRIANGLE");
              chooseByText (p, pid::lfoTarget (1), "SIZE");
              chooseByText (p, pid::lfoRate (1), "1/4");
              juce::AudioBuffer<float> audio (2, 512);
              juce::MidiBuffer midi;
              midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
              for (int block = 0; block < 10; ++block)
              {
                  audio.clear();
                  p.processBlock (audio, midi);
                  midi.clear();
                  head.ppq += 512.0 * head.bpm / 60.0 / 48000.0;
              }
              p.setPlayHead (nullptr);

              // The SIZE the source line shows as heard is not the one set.
              EXPECT_GE (std::abs (p.heardValues[pid::size].load() - p.rawValues[pid::size]->load()), 2.0f);
          },
          // More than the 400 ms in which heard values count: a pause, not a measurement.
          [] (OrvoVelunorProcessor&) { juce::Thread::sleep (450); } },
        { "the audio thread hearing SPRAY, a thread's level and the crossing elsewhere",
          [heardNow] (OrvoVelunorProcessor& p)
          {
              testkit::setPlain (*p.params[pid::vaivenOn], 1.0f);
              p.shownFerry = 0.1f;
              heardNow (p);
          },
          [heardNow] (OrvoVelunorProcessor& p)
          {
              p.heardValues[pid::spray] = 0.6f;
              p.heardValues[pid::threadLevel (1)] = 0.2f;
              p.shownFerry = 0.8f;
              heardNow (p);
          } },
        { "a host's automation switching COLOR, KEYS, ECHO and LFO 3 on from its own thread",
          [] (OrvoVelunorProcessor&) {},
          [] (OrvoVelunorProcessor& p)
          {
              std::thread ([&p]
              {
                  for (const int index : { pid::colorOn, pid::keysOn, pid::echoOn, pid::lfoOn (2) })
                      p.params[index]->setValueNotifyingHost (1.0f);
              }).join();
          } },
        { "a sound landing on a thread and another's file going missing",
          [] (OrvoVelunorProcessor&) {},
          [] (OrvoVelunorProcessor& p)
          {
              putOnThread (p, 3, "rain");
              p.missingPaths[4] = "/gone/lost.wav";
          } },
    };

    for (const auto& c : cases)
        withThreeSoundsAtBothScales (c.name, [&] (OrvoVelunorProcessor& processor, Window& window, const std::function<void()>& tick)
        {
            c.beforeTheTick (processor);
            tick();
            window.paintAsked();

            c.betweenThePaints (processor);
            const auto stale = differing (window.screen, window.paintedWhole());
            EXPECT_TRUE (stale.isEmpty()) << stale.toString();

            tick();
            window.paintAsked();
            EXPECT_TRUE (differing (window.screen, window.paintedWhole()).isEmpty()) << "the tick after";
        });
}

TEST (EditorRepaint, TheIdleEditorAsksOnlyForPixelsOfTheThreadViewsCanvas)
{
    // Idle, nothing moves but the dew: ten seconds of ticks, in which specks sink through
    // the bottom of the frame and come back at the top, ask to repaint only pixels the
    // thread view's opaque canvas covers, so that neither the view's frame nor the editor
    // behind it paints. What was asked for still shows what a whole paint shows.
    OrvoVelunorProcessor processor;
    inWindow (processor, 1.0f, [&] (OrvoVelunorEditor&, Window& window, ui::ThreadView& view, const std::function<void()>& tick)
    {
        auto* canvas = view.getChildComponent (0);
        ASSERT_NE (canvas, nullptr);
        ASSERT_TRUE (canvas->isOpaque());
        const auto canvasInWindow = window.getLocalArea (canvas, canvas->getLocalBounds());

        int asked = 0;
        for (int t = 0; t < 300; ++t)
        {
            tick();
            for (const auto& area : window.peer->asked)
            {
                ++asked;
                EXPECT_TRUE (canvasInWindow.contains (area)) << "tick " << t << ": " << area.toString();
            }
            window.paintAsked();
        }
        EXPECT_GT (asked, 0);   // the dew did drift
        EXPECT_TRUE (differing (window.screen, window.paintedWhole()).isEmpty());
    });
}

TEST (EditorRepaint, EachPlaceOfTheCanvasRepaintsAllThatIsPaintedThere)
{
    // Each change the timer or the message line meets repaints its place of the canvas:
    // the title frosting over, the frost round ESCARCHA, the hint, VAIVÉN changing face
    // with PAD, the message line. After each step, the window painted only where it was
    // asked to must equal the window painted whole; a repaint rectangle short of what is
    // painted there leaves a stale strip.
    struct Case
    {
        const char* name;
        std::function<void (OrvoVelunorProcessor&, OrvoVelunorEditor&, int step)> change;
    };
    const auto setFade = [] (OrvoVelunorProcessor& p, float fade)
    {
        editorkit::writeDisplay (p, [fade] (GrainEngine::Display& d) { d.freezeFade = fade; });
    };
    const Case cases[] {
        { "ESCARCHA frosting over and thawing",
          [&] (OrvoVelunorProcessor& p, OrvoVelunorEditor&, int step) { setFade (p, step < 3 ? 0.4f * (float) step : 0.0f); } },
        { "MIX turned to nothing and back, which puts up a hint and takes it down",
          [] (OrvoVelunorProcessor& p, OrvoVelunorEditor&, int step) { p.params[pid::mix]->setValueNotifyingHost (step % 2 == 0 ? 0.0f : 1.0f); } },
        { "PAD switched on and off",
          [] (OrvoVelunorProcessor& p, OrvoVelunorEditor&, int step) { testkit::setPlain (*p.params[pid::vaivenPad], (float) (step % 2 == 0)); } },
        { "a message shown, replaced and cleared",
          [] (OrvoVelunorProcessor&, OrvoVelunorEditor& editor, int step)
          {
              const char* texts[] { "A SHORT LINE", "A MUCH LONGER LINE THAT FILLS MOST OF THE MESSAGE STRIP FROM END TO END", "" };
              editor.showMessage (texts[step % 3]);
          } },
    };

    for (const float scale : { 1.0f, 1.75f })
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.name) + " at " + juce::String (scale));
            OrvoVelunorProcessor processor;
            inWindow (processor, scale, [&] (OrvoVelunorEditor& editor, Window& window, ui::ThreadView&, const std::function<void()>& tick)
            {
                for (int step = 0; step < 6; ++step)
                {
                    c.change (processor, editor, step);
                    tick();
                    window.paintAsked();
                    const auto stale = differing (window.screen, window.paintedWhole());
                    EXPECT_TRUE (stale.isEmpty()) << "step " << step << ": " << stale.toString();
                }
            });
        }
}
