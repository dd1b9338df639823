// The VAIVÉN strip's presses, drags and shore menus. Its painting is VaivenStripPainting.cpp.

#include "views/VaivenStrip.h"

#include "common/KeyFocus.h"
#include "common/NamesInLines.h"
#include "look/Roles.h"
#include "look/Skins.h"
#include "engine/ShoreBlend.h"
#include "params/FactoryPresets.h"
#include "processor/OrvoVelunorProcessor.h"
#include "processor/ProductFiles.h"
#include "processor/StepNames.h"
#include "views/HeardValues.h"
#include "views/VaivenGeometry.h"

namespace orvo::velunor::ui
{

namespace
{
    /** A text that opens with the module's name, as its switch carries it. */
    juce::String vaivenText (const char* rest) { return paramSpecs()[(size_t) pid::vaivenOn].name + rest; }

    juce::String shoreLetter (int shore) { return juce::String::charToString ((juce::juce_wchar) ('A' + shore)); }

    /** The square's corners X, Y, Z stand for shores B, C, D. */
    juce::String cornerLetter (int shore) { return shore == 1 ? "X" : (shore == 2 ? "Y" : "Z"); }

    // What a drag's undo step says after the module's name.
    const char* const puckStep = "  THE PUCK";
    const char* const ferryStep = "  THE FERRY";

    // Item ids of a shore menu.
    constexpr int knobsNowItem = 1;
    constexpr int emptyItem = 2;
    constexpr int firstFactoryItem = 100;
    constexpr int firstUserItem = 1000;
}

VaivenStrip::VaivenStrip (OrvoVelunorProcessor& p)
    : processor (p)
{
    setTooltip ("THE SHORES. A is always the knobs. Click B .. H to take a preset (or the knobs as they are now) as a "
                "shore. Drag along the line to send the ferry between them: the sound crosses, the knobs never move. "
                "Shores live in the song, not in presets");
    // Beside the pointer the tip would lie over the VAIVÉN key and the first shores.
    getProperties().set (role::tipBelow, true);

    // What a paint before the editor's first tick shows.
    decided = currentFace();
}

VaivenStrip::~VaivenStrip() = default;

juce::String VaivenStrip::getTooltip()
{
    return tooltipAt (getMouseXYRelative().toFloat());
}

juce::String VaivenStrip::tooltipAt (juce::Point<float> point)
{
    const auto width = (float) getWidth();
    const bool pad = padMode();
    const int shore = pad ? cornerRowAt (point, width) : (point.y < 32.0f ? shoreTabAt (point, width) : -1);

    if (shore > 0 && processor.shores[(size_t) shore].has_value())
        return (pad ? "CORNER " + cornerLetter (shore) + "  (SHORE " + shoreLetter (shore) + ")" : "SHORE " + shoreLetter (shore))
             + "  |  " + nameInLine (processor.shores[(size_t) shore]->name).toUpperCase();

    if (pad)
        return "THE SHORES ON A SQUARE. W is always the knobs. Click X, Y or Z in the list to take a preset (or the "
               "knobs as they are now) as that corner. Drag the puck across the square to cross between the four: the "
               "sound crosses, the knobs never move. Shores live in the song, not in presets";

    return SettableTooltipClient::getTooltip();
}

//==============================================================================
VaivenStrip::Face VaivenStrip::currentFace() const
{
    Face face;
    face.width = getWidth();
    face.height = getHeight();
    face.skin = currentSkin;

    const auto raw = [this] (int index) { return plainNow (processor, index); };
    face.values = { raw (pid::vaivenOn), raw (pid::vaivenPad), raw (pid::vaivenRoute), raw (pid::vaivenPos),
                    raw (pid::vaivenPadX), raw (pid::vaivenPadY), raw (pid::vaivenTide), raw (pid::vaivenTideShape),
                    processor.shownFerry.load (std::memory_order_relaxed), processor.shownPuckX.load (std::memory_order_relaxed),
                    processor.shownPuckY.load (std::memory_order_relaxed) };

    for (size_t i = 0; i < face.shores.size(); ++i)
        if (const auto& shore = processor.shores[i])
            face.shores[i] = shore->name;
    return face;
}

bool VaivenStrip::Face::sameAs (const Face& o) const
{
    return width == o.width && height == o.height && skin == o.skin && shores == o.shores
        && std::equal (values.begin(), values.end(), o.values.begin(), [] (float a, float b) { return juce::exactlyEqual (a, b); });
}

void VaivenStrip::refresh()
{
    auto face = currentFace();
    if (face.sameAs (decided))
        return;
    decided = std::move (face);
    repaint();
}

//==============================================================================
bool VaivenStrip::padMode() const
{
    return isOnNow (processor, pid::vaivenPad);
}

int VaivenStrip::routeLength() const
{
    return vaiven::routeLength (plainNow (processor, pid::vaivenRoute));
}

void VaivenStrip::say (const juce::String& text) const
{
    if (onMessage)
        onMessage (text);
}

//==============================================================================
void VaivenStrip::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
        return;

    const auto point = e.position;
    const auto width = (float) getWidth();

    if (padMode())
    {
        if (grabsPuck (point, (float) getHeight()))
        {
            draggingPuck = true;
            openDragStep (puckStep);
            processor.params[pid::vaivenPadX]->beginChangeGesture();
            processor.params[pid::vaivenPadY]->beginChangeGesture();
            movePuck (point);
            return;
        }

        pressShore (cornerRowAt (point, width), "CORNER W  |  ALWAYS THE KNOBS  |  TURN A KNOB AND W CHANGES");
        return;
    }

    if (point.y < 32.0f)
    {
        pressShore (shoreTabAt (point, width), "SHORE A  |  ALWAYS THE KNOBS  |  TURN A KNOB AND SHORE A CHANGES");
        return;
    }

    draggingFerry = true;
    openDragStep (ferryStep);
    processor.params[pid::vaivenPos]->beginChangeGesture();
    moveFerry (point.x);
}

void VaivenStrip::pressShore (int shore, const char* aboutTheKnobs)
{
    // Shore A has no menu: it is always the knobs.
    if (shore == 0)
        say (aboutTheKnobs);
    else if (shore > 0)
        showShoreMenu (shore);
}

void VaivenStrip::mouseDrag (const juce::MouseEvent& e)
{
    if (draggingPuck)
        movePuck (e.position);
    else if (draggingFerry)
        moveFerry (e.position.x);
}

void VaivenStrip::mouseUp (const juce::MouseEvent&)
{
    const bool vaivenOn = isOnNow (processor, pid::vaivenOn);

    if (draggingPuck)
    {
        draggingPuck = false;
        processor.params[pid::vaivenPadX]->endChangeGesture();
        processor.params[pid::vaivenPadY]->endChangeGesture();
        nameDragStep (puckStep);
        if (! vaivenOn)
            say (vaivenText (" IS OFF  |  TURN IT ON TO HEAR THE PAD"));
    }
    else if (draggingFerry)
    {
        draggingFerry = false;
        processor.params[pid::vaivenPos]->endChangeGesture();
        nameDragStep (ferryStep);
        if (! vaivenOn)
            say (vaivenText (" IS OFF  |  TURN IT ON TO HEAR THE CROSSING"));
    }
}

void VaivenStrip::write (int index, float value)
{
    // PAD X, PAD Y and VAIVÉN POSITION all run 0..1, so the value is its own normalised form.
    processor.params[index]->setValueNotifyingHost (value);
}

void VaivenStrip::movePuck (juce::Point<float> point)
{
    const auto position = padPositionAt (point, (float) getHeight());
    write (pid::vaivenPadX, position.x);
    write (pid::vaivenPadY, position.y);
    repaint();
}

void VaivenStrip::moveFerry (float x)
{
    write (pid::vaivenPos, ferryPositionAt (x, (float) getWidth(), routeLength()));
    repaint();
}

void VaivenStrip::openDragStep (const char* what)
{
    // Writes the tree has not recorded yet belong to the step before this one.
    processor.flushParameterWrites();
    processor.undoManager.beginNewTransaction (stepName (vaivenText (what)));
}

void VaivenStrip::nameDragStep (const char* what)
{
    // The editor hears every press after this strip and may open an unnamed step of its
    // own then, which the drag's writes join. That step is named here, before the
    // editor's release handler looks at it; a step that already shows a name (this
    // strip's own, or anyone else's) keeps it.
    processor.flushParameterWrites();
    auto& history = processor.undoManager;
    const auto shown = history.getCurrentTransactionName()
                           .upToFirstOccurrenceOf (juce::String::charToString (stepSeparator), false, false);

    if (history.getNumActionsInCurrentTransaction() > 0 && shown.isEmpty())
        history.setCurrentTransactionName (stepName (vaivenText (what)));
}

//==============================================================================
void VaivenStrip::showShoreMenu (int shore)
{
    const auto files = userPresetFiles();

    // Anchored at the shore's tab in both faces, so the menu opens in the same place, and
    // at the strip's scale: a menu's scale comes from its target component.
    const auto tab = shoreTabBounds (shore, (float) getWidth()).toNearestInt();
    const auto options = juce::PopupMenu::Options().withTargetComponent (this).withTargetScreenArea (localAreaToGlobal (tab));

    shoreMenu (shore, files).showMenuAsync (options,
                                            [safe = juce::Component::SafePointer<VaivenStrip> (this), shore, files] (int result)
    {
        if (safe == nullptr)
            return;
        orvo::takeKeyFocusBack (*safe);
        safe->shoreMenuResult (shore, result, files);
    });
}

juce::PopupMenu VaivenStrip::shoreMenu (int shore, const juce::Array<juce::File>& presetFiles) const
{
    juce::PopupMenu menu;
    const auto letter = shoreLetter (shore);

    menu.addSectionHeader (padMode() ? "CORNER " + cornerLetter (shore) + "  (SHORE " + letter + ")" : "SHORE " + letter);
    menu.addItem (knobsNowItem, "THE KNOBS NOW  (" + nameInLine (processor.presetName.toUpperCase()) + ")");

    // One submenu per category, in the factory list's order.
    juce::PopupMenu factory, category;
    juce::String current;
    const auto& presets = factoryPresets();
    for (size_t i = 0; i < presets.size(); ++i)
    {
        if (presets[i].category != current)
        {
            if (current.isNotEmpty())
                factory.addSubMenu (categoryHeading (current), category);
            category = {};
            current = presets[i].category;
        }
        category.addItem (firstFactoryItem + (int) i, presets[i].name);
    }
    if (current.isNotEmpty())
        factory.addSubMenu (categoryHeading (current), category);
    menu.addSubMenu ("A FACTORY PRESET", factory);

    if (! presetFiles.isEmpty())
    {
        juce::PopupMenu mine;
        for (int j = 0; j < presetFiles.size(); ++j)
            mine.addItem (firstUserItem + j, presetFiles[j].getFileNameWithoutExtension());
        menu.addSubMenu ("MY PRESETS", mine);
    }

    menu.addSeparator();
    menu.addItem (emptyItem, "EMPTY", processor.shores[(size_t) shore].has_value());
    return menu;
}

void VaivenStrip::shoreMenuResult (int shore, int result, const juce::Array<juce::File>& presetFiles)
{
    // Shore A is the knobs themselves and is never stored.
    if (result == 0 || shore < 1 || shore >= (int) processor.shores.size())
        return;

    const auto letter = shoreLetter (shore);
    const auto& presets = factoryPresets();
    auto shores = processor.shores;
    auto& entry = shores[(size_t) shore];
    juce::String step;

    const auto take = [&] (const juce::String& name, const float* values, const juce::String& stepText)
    {
        OrvoVelunorProcessor::Shore taken;
        taken.name = name;
        std::copy (values, values + numParams, taken.values.begin());
        entry = taken;
        step = stepText;
    };

    if (result == emptyItem)
    {
        if (entry.has_value())
        {
            entry.reset();
            step = "SHORE " + letter + "  EMPTY";
        }
    }
    else if (result == knobsNowItem)
    {
        const auto knobs = processor.parameterSnapshot();
        take (processor.presetName, knobs.data(), "SHORE " + letter + "  " + nameInLine (processor.presetName) + " (THE KNOBS)");
    }
    else if (result >= firstUserItem)
    {
        // A file that no longer reads as a preset leaves the shore as it was.
        const int j = result - firstUserItem;
        if (j < presetFiles.size())
            if (const auto values = processor.readPresetFile (presetFiles[j]))
            {
                const auto name = presetFiles[j].getFileNameWithoutExtension();
                take (name, values->data(), "SHORE " + letter + "  " + nameInLine (name));
            }
    }
    else if (result >= firstFactoryItem && result - firstFactoryItem < (int) presets.size())
    {
        const auto& preset = presets[(size_t) (result - firstFactoryItem)];
        take (preset.name, preset.values, "SHORE " + letter + "  " + nameInLine (preset.name));
    }

    // The processor cleans what it stores, as it does every shore from a file or a host.
    if (step.isNotEmpty())
        processor.changeShores (shores, step);

    const auto& now = processor.shores[(size_t) shore];
    say ("SHORE " + letter + "  |  " + (now.has_value() ? nameInLine (now->name.toUpperCase()) : juce::String ("EMPTY"))
         + "  |  UNDO TAKES IT BACK");
    repaint();
}

} // namespace orvo::velunor::ui
