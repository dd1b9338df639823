#pragma once

// The product's editor as the editor tests reach into it: its own class, its canvas, its
// 33 ms timer, and the process-wide skin set for one test only.

#include "EditorTestKit.h"
#include "TestKit.h"
#include "editor/OrvoVelunorEditor.h"
#include "look/Skins.h"
#include "views/MapGeometry.h"
#include "views/MapView.h"
#include "views/ThreadView.h"
#include "views/VaivenGeometry.h"
#include "views/VaivenStrip.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace editorkit
{

inline OrvoVelunorEditor& asEditor (juce::AudioProcessorEditor& editor) { return dynamic_cast<OrvoVelunorEditor&> (editor); }

inline juce::Timer& timerOf (juce::AudioProcessorEditor& editor) { return dynamic_cast<juce::Timer&> (editor); }

inline OrvoVelunorEditor::Content& canvasOf (juce::AudioProcessorEditor& editor)
{
    return *childOfType<OrvoVelunorEditor::Content> (editor);
}

/** Puts a short sound named `name` on thread `slot`, as a load would (an empty name draws
    no name under the thread's fader). */
inline void putNamedSound (OrvoVelunorProcessor& processor, int slot, const juce::String& name)
{
    auto sound = testkit::makeSound (4800);
    sound->name = name;
    processor.engine.publishSound (slot, std::move (sound)).reset();
}

/** A MAP view of its size on the canvas whose map holds one sound, the file
    "/sounds/<name>.wav" at `at` (map units), with the pointer on its dot: the view shows
    the name beside the dot. Made after the list is written, so that it copies it. */
inline std::unique_ptr<orvo::velunor::ui::MapView> mapShowingName (OrvoVelunorProcessor& processor, const juce::String& name,
                                                                   juce::Point<float> at)
{
    {
        const juce::ScopedLock lock (processor.map.listLock);
        processor.map.entries = { { "/sounds/" + name + ".wav", 0, 0, 1.0f, at.x, at.y } };
    }
    auto map = std::make_unique<orvo::velunor::ui::MapView> (processor);
    map->setSize (576, 262);
    map->timerCallback();
    map->mouseMove (mouseEventAt (*map, orvo::velunor::ui::mapToScreen (at, orvo::velunor::ui::mapArea (576, 262))));
    return map;
}

/** Writes the engine's display block as the audio thread publishes it: under the block's
    lock, so that the editor's timer copies one whole publication. */
inline void writeDisplay (OrvoVelunorProcessor& processor,
                          const std::function<void (orvo::velunor::GrainEngine::Display&)>& write)
{
    const juce::SpinLock::ScopedLockType lock (processor.engine.displayLock);
    write (processor.engine.display);
}

/** True when `child` of the canvas lies in front of every other child but the tip window,
    which stays on top of them all. */
inline bool inFrontOnTheCanvas (juce::Component& canvas, juce::Component& child)
{
    const int at = canvas.getIndexOfChildComponent (&child);
    if (at < 0)
        return false;
    for (int i = at + 1; i < canvas.getNumChildComponents(); ++i)
        if (dynamic_cast<juce::TooltipWindow*> (canvas.getChildComponent (i)) == nullptr)
            return false;
    return true;
}

/** One of the editor's menus by name, and a press that opens it as the user's would. */
using MenuOpener = std::pair<const char*, std::function<void()>>;

/** Every menu the editor's canvas opens: the top bar's (presets, MIDI, view), LOAD, a
    thread's, a control's MIDI learn, a module's and a shore's. */
inline std::vector<MenuOpener> canvasMenuOpeners (OrvoVelunorEditor& editor)
{
    auto& canvas = canvasOf (editor);
    juce::Component* presetKey = nullptr;
    for (auto* child : canvas.getChildren())
        if (child->getProperties()["style"] == juce::var ("preset"))
            presetKey = child;
    auto* knob = controlOf<juce::Slider> (editor, orvo::velunor::pid::density);
    auto* strip = childOfType<orvo::velunor::ui::VaivenStrip> (editor);
    EXPECT_TRUE (presetKey != nullptr && knob != nullptr && strip != nullptr);
    if (presetKey == nullptr || knob == nullptr || strip == nullptr)
        return {};

    return {
        { "preset", [&editor, presetKey] { click (*presetKey, editor); } },
        { "midi", [&editor, &canvas] { click (*childOfType<orvo::velunor::ui::IconKey> (canvas), editor); } },
        { "view", [&editor, &canvas] { click (*childOfType<orvo::velunor::ui::SkinButton> (canvas), editor); } },
        { "load", [&editor, &canvas] { click (*buttonWithText (canvas, "LOAD"), editor); } },
        { "thread", [&canvas] { childOfType<orvo::velunor::ui::ThreadView> (canvas)->onThreadMenu (0); } },
        { "learn", [&editor, knob] { editor.mouseDown (mouseEvent (*knob, juce::ModifierKeys::rightButtonModifier)); } },
        { "module", [&editor, &canvas] { editor.mouseDown (mouseEventAt (canvas, { 700.0f, 140.0f }, juce::ModifierKeys::rightButtonModifier)); } },
        { "shore", [strip] { strip->mouseDown (mouseEventAt (*strip, orvo::velunor::ui::shoreTabBounds (1, (float) strip->getWidth()).getCentre())); } },
    };
}

/** Sets the skin for one test and puts the old one back. */
struct SkinScope
{
    explicit SkinScope (int skin) { orvo::velunor::currentSkin = skin; }
    ~SkinScope() { orvo::velunor::currentSkin = before; }
    const int before = orvo::velunor::currentSkin;
};

/** The contrast of a text painted in `area` against its ground (the area's commonest
    colour): what the strongest tenth of its ink reaches, ink being every pixel that
    differs from the ground. A small letter's edges blend into the ground; the cores of
    its strokes are what is read. Ink differs from the ground by more than the ground's
    own shading does (a contrast over 1.1). Nothing when nothing is painted there. */
inline std::optional<float> inkContrast (const juce::Image& image, juce::Rectangle<int> area)
{
    area = area.getIntersection (image.getBounds());
    std::map<juce::uint32, int> counts;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            ++counts[image.getPixelAt (x, y).getARGB()];

    const auto commonest = std::max_element (counts.begin(), counts.end(),
                                             [] (const auto& a, const auto& b) { return a.second < b.second; });
    if (commonest == counts.end())
        return std::nullopt;

    const juce::Colour ground (commonest->first);
    std::vector<float> ink;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (const auto contrast = orvo::velunor::contrastRatio (image.getPixelAt (x, y), ground); contrast > 1.1f)
                ink.push_back (contrast);

    if (ink.empty())
        return std::nullopt;
    std::sort (ink.begin(), ink.end());
    return ink[ink.size() * 9 / 10];
}

} // namespace editorkit
