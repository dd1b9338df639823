#pragma once

// Helpers for the editor tests: finding controls by MIDI target, pressing them the way
// the framework does, and reading pixels of a painted component.

#include "TestKit.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <vector>

namespace editorkit
{

/** Every component under `root` (itself included) that carries a "midiTarget". */
inline std::multimap<int, juce::Component*> targetsUnder (juce::Component& root)
{
    std::multimap<int, juce::Component*> found;
    const std::function<void (juce::Component&)> walk = [&] (juce::Component& c)
    {
        if (const auto* target = c.getProperties().getVarPointer ("midiTarget"))
            found.emplace ((int) *target, &c);
        for (auto* child : c.getChildren())
            walk (*child);
    };
    walk (root);
    return found;
}

/** The control of a target, when it is of that class. */
template <typename Control>
Control* controlOf (juce::Component& root, int target)
{
    const auto found = targetsUnder (root);
    const auto it = found.find (target);
    return it != found.end() ? dynamic_cast<Control*> (it->second) : nullptr;
}

template <typename Found>
Found* childOfType (juce::Component& root)
{
    if (auto* c = dynamic_cast<Found*> (&root))
        return c;
    for (auto* child : root.getChildren())
        if (auto* c = childOfType<Found> (*child))
            return c;
    return nullptr;
}

/** Opens the processor's editor as a host does and hands it to fn as its own class. */
template <typename Editor>
void withEditor (juce::AudioProcessor& processor, const std::function<void (Editor&)>& fn)
{
    testkit::openEditor (processor, [&] (juce::AudioProcessorEditor& editor) { fn (dynamic_cast<Editor&> (editor)); });
}

/** The first button under `root` (itself included) that shows `text`. */
inline juce::Button* buttonWithText (juce::Component& root, const juce::String& text)
{
    if (auto* button = dynamic_cast<juce::Button*> (&root); button != nullptr && button->getButtonText() == text)
        return button;
    for (auto* child : root.getChildren())
        if (auto* found = buttonWithText (*child, text))
            return found;
    return nullptr;
}

/** A mouse event on `component` at its centre. */
inline juce::MouseEvent mouseEvent (juce::Component& component, juce::ModifierKeys mods, int clicks = 1)
{
    const auto centre = component.getLocalBounds().getCentre().toFloat();
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), centre, mods,
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                             &component, &component, now, centre, now, clicks, false);
}

/** A mouse event on `component` at a point of its own (a press, or a drag there). */
inline juce::MouseEvent mouseEventAt (juce::Component& component, juce::Point<float> at,
                                      juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier, int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, mods,
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                             &component, &component, now, at, now, clicks, false);
}

/** A left click on a control as the framework delivers it: the control's own handler
    first, then the editor, which listens to every nested child. */
inline void click (juce::Component& control, juce::Component& editor)
{
    const auto down = mouseEvent (control, juce::ModifierKeys::leftButtonModifier);
    control.mouseDown (down);
    editor.mouseDown (down);
    control.mouseUp (down);
    editor.mouseUp (down);
}

/** One row of a menu as it would open: submenus follow their own row, one level deeper. */
struct MenuRow
{
    int id = 0;
    juce::String text;
    bool enabled = true, ticked = false, header = false, separator = false, subMenu = false;
    int depth = 0;
};

/** Every row of a menu in order, its submenus walked depth first, without showing it. */
inline std::vector<MenuRow> menuRows (const juce::PopupMenu& menu, int depth = 0)
{
    std::vector<MenuRow> rows;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        rows.push_back ({ item.itemID, item.text, item.isEnabled, item.isTicked, item.isSectionHeader, item.isSeparator,
                          item.subMenu != nullptr, depth });
        if (item.subMenu != nullptr)
            for (auto& row : menuRows (*item.subMenu, depth + 1))
                rows.push_back (std::move (row));
    }
    return rows;
}

/** A component painted on its own, on a transparent image of its size. */
inline juce::Image paintedImage (juce::Component& component)
{
    juce::Image image (juce::Image::ARGB, std::max (1, component.getWidth()), std::max (1, component.getHeight()), true);
    juce::Graphics g (image);
    component.paintEntireComponent (g, true);
    return image;
}

/** True when row y of two pictures, from x for `width` pixels, holds the same bytes in
    both: a comparison looks pixel by pixel only where this is false (the tests are built
    without optimisation, and whole windows are compared many times over). */
inline bool sameBytesInRow (const juce::Image::BitmapData& a, const juce::Image::BitmapData& b, int y, int x, int width)
{
    return a.pixelFormat == b.pixelFormat && a.pixelStride == b.pixelStride
        && std::memcmp (a.getPixelPointer (x, y), b.getPixelPointer (x, y), (size_t) (width * a.pixelStride)) == 0;
}

/** `area` (in a drawing's own units) drawn at a scale on black, in pixels of its own image. */
inline juce::Image paintedArea (float scale, juce::Rectangle<int> area, const std::function<void (juce::Graphics&)>& draw)
{
    const auto part = (area.toFloat() * scale).getSmallestIntegerContainer();
    juce::Image image (juce::Image::ARGB, std::max (1, part.getWidth()), std::max (1, part.getHeight()), true);
    juce::Graphics g (image);
    g.fillAll (juce::Colours::black);
    g.setOrigin (-part.getPosition());
    g.addTransform (juce::AffineTransform::scale (scale));
    draw (g);
    return image;
}

/** A part of a component's painting (in its own units), at a scale. */
inline juce::Image paintedPart (juce::Component& component, float scale, juce::Rectangle<int> area)
{
    return paintedArea (scale, area, [&] (juce::Graphics& g) { component.paintEntireComponent (g, true); });
}

/** True when two pictures are the same size and alike in every pixel. */
inline bool samePixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;
    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly), db (b, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < a.getHeight(); ++y)
    {
        if (sameBytesInRow (da, db, y, 0, a.getWidth()))
            continue;
        for (int x = 0; x < a.getWidth(); ++x)
            if (da.getPixelColour (x, y) != db.getPixelColour (x, y))
                return false;
    }
    return true;
}

/** True when two colours agree within `tolerance` on every channel, alpha included. */
inline bool near (juce::Colour a, juce::Colour b, int tolerance = 3)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
        && std::abs (a.getBlue() - b.getBlue()) <= tolerance && std::abs (a.getAlpha() - b.getAlpha()) <= tolerance;
}

} // namespace editorkit
