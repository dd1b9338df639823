/*
 * Turns key presses, menu choices and mouse moves on the pad into engine settings and axis values,
 * and shows the engine's state in return. Settings go through setPadProperty and axis moves
 * through writeAxis; the target parameters themselves are only read here, as moving them is the
 * engine's work. Handlers usually finish with refreshControls, while a timer compares the engine's
 * change count to catch changes made elsewhere. Menus and the name dialog answer later, through a
 * SafePointer, because the panel may be gone by then. The user's template file is read anew before
 * a save or a delete, and is left alone when that read fails.
 */
#include "pad/PadPanel.h"

#include "common/KeyFocus.h"
#include "pad/PadTemplates.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace orvo::pad
{

namespace
{
    // Some 30 refreshes a second. This paces only the drawing; the engine moves the targets on its
    // own timer.
    constexpr int tickMs = 33;
    constexpr int padMargin = 8;       // between the pad area and its inner square
    constexpr int nameLength = 40;     // parameter names as the keys and menus show them
    constexpr int menuNameLength = 60; // template names in the templates menu

    // A slot outside 0..3 gets the nearest name instead of reading past the array: 7 gives the
    // name of slot 3.
    const char* clampedName (const std::array<const char*, 4>& names, int slot)
    {
        return names[(size_t) juce::jlimit (0, 3, slot)];
    }

    /** A template name as a menu item shows it. Names come from a file that may have
        been edited by hand: line breaks and other control characters become blanks,
        an endless name is cut short, and a blank one still gets a visible item. */
    juce::String menuText (const juce::String& name)
    {
        // Replaced before the trim, so a name made only of tabs or line breaks ends up empty and
        // gets the placeholder below.
        juce::String shown;
        for (auto c : name)
            shown << (c < 0x20 || c == 0x7f ? juce::juce_wchar (' ') : c);

        shown = shown.trim();
        if (shown.isEmpty())
            return "(NO NAME)";

        // A name of 61 characters keeps its first 57 and gains three dots, so the result never
        // exceeds 60. It is shorter still when the cut leaves blanks at the end.
        if (shown.length() > menuNameLength)
            shown = shown.substring (0, menuNameLength - 3).trimEnd() + "...";

        return shown;
    }

    /** Only a template that has a name can be the one the pad carries. */
    bool carries (const juce::String& current, const juce::String& name)
    {
        // The pad's own name is empty once its set-up has been changed. Without the first test a
        // nameless template would then be ticked.
        return name.isNotEmpty() && name == current;
    }
}

//==============================================================================
Panel::Panel (Engine& engineIn, Style styleIn, MidiMenuRequest onMidiMenuIn, MessageSink onMessageIn)
    : engine (engineIn),
      style (std::move (styleIn)),
      onMidiMenu (std::move (onMidiMenuIn)),
      onMessage (std::move (onMessageIn))
{
    random.setSeedRandomly();

    for (int slot = 0; slot < 4; ++slot)
    {
        targetKeys[slot].onClick = [this, slot] { showTargetMenu (slot); };
        addAndMakeVisible (targetKeys[slot]);

        flipKeys[slot].onClick = [this, slot] { flipCorner (slot); };
        flipKeys[slot].setTooltip ("+ pulls this corner's control up as the dot comes near, - pulls it down");
        // Added hidden: the flip keys belong to corners mode, and refreshControls shows or hides
        // them with the mode.
        addChildComponent (flipKeys[slot]);
    }

    onKey.onClick = [this] { toggleOn(); };
    onKey.setTooltip ("The pad ON / OFF (OFF: moving it changes nothing; every setting stays)");
    modeKey.onClick = [this] { toggleMode(); };
    modeKey.setTooltip ("AXES: X, Y, Z and W each move one control.  CORNERS: W X Y Z are four corners; the dot blends them");
    holdKey.onClick = [this] { toggleHold(); };
    holdKey.setTooltip ("HOLD off: let go and the controls spring back.  On: they stay where you leave them");
    resetKey.onClick = [this] { resetPad(); };
    resetKey.setTooltip ("RESET: the dot back to the middle, Z and W to 0, DRIVE off (the targets stay; UNDO takes it back)");
    templatesKey.onClick = [this] { showTemplates(); };
    templatesKey.setTooltip ("TEMPLATES: ready-made pad setups, and yours (SAVE THIS PAD AS A TEMPLATE)");
    randomKey.onClick = [this] { rollTargets(); };
    randomKey.setTooltip ("RANDOM: four new targets for the pad (UNDO takes them back)");
    closeKey.onClick = [this] { requestClose(); };
    closeKey.setTooltip ("Close the pad (ESC). It keeps working: MIDI and the DAW still move it");
    driveKey.onClick = [this] { toggleDrive(); };
    driveKey.setTooltip ("DRIVE: the dot moves by itself in a shape, in time with the song. "
                         "Touch the pad: your hand takes over; let go and the drive carries on from there");
    shapeKey.onClick = [this]
    {
        showChoice (shapeKey, "DRIVE SHAPE", Engine::numShapes, engine.getShape(),
                    [] (int i) { return juce::String (shapeNames[(size_t) i]); },
                    [this] (int i) { chooseShape (i); });
    };
    shapeKey.setTooltip ("The shape the dot draws: CIRCLE, FIGURE 8, SWEEP, BOUNCE, SQUARE (corner to corner), DRIFT (wanders)");
    rateKey.onClick = [this]
    {
        showChoice (rateKey, "ONE TURN TAKES", Engine::numRates, engine.getRate(),
                    [] (int i) { return juce::String (rateNames[(size_t) i]); },
                    [this] (int i) { chooseRate (i); });
    };
    rateKey.setTooltip ("How long one turn of the shape takes, in time with the tempo: 1/4 note .. 8 bars");

    // The range first: setting it must not reach the handler and write a size.
    sizeSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    sizeSlider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    sizeSlider.setRange (Engine::minSize, Engine::maxSize, 0.0);
    sizeSlider.onValueChange = [this] { sizeChanged(); };
    sizeSlider.setTooltip ("DRIVE SIZE: how far the shape reaches from where the dot was");

    for (auto* key : { &onKey, &modeKey, &holdKey, &resetKey, &templatesKey, &closeKey, &driveKey, &shapeKey, &rateKey })
        addAndMakeVisible (*key);

    addChildComponent (randomKey);
    // The key exists in every panel but shows only where the engine allows random targets;
    // rollTargets checks the same flag again.
    randomKey.setVisible (engine.allowRandom);
    addAndMakeVisible (sizeSlider);

    // keyPressed needs the focus to receive ESC.
    setWantsKeyboardFocus (true);

    // Fills the keys once before the first tick, since the timer refreshes them only when the
    // engine's change count differs from the one last seen.
    refreshControls();
    startTimer (tickMs);
}

Panel::~Panel()
{
    stopTimer();

    // A name dialog has nothing left to save into.
    if (auto* dialog = nameDialog.getComponent())
        dialog->exitModalState (0);

    // Closed mid-touch, the release never comes: end the touch here so the host never
    // sees a gesture that began without ending.
    if (engine.touching)
        engine.endAllGestures();
}

//==============================================================================
void Panel::refreshControls()
{
    // Copies the engine's settings into every control. Nothing here may notify, or showing a
    // setting would write it back as if the user had made a change.
    const auto corners = engine.isCorners();
    const auto& labels = corners ? cornerLabels : axisLabels;

    for (int slot = 0; slot < 4; ++slot)
    {
        const juce::String label (labels[(size_t) slot]);
        // Shows the target of the mode in force. A slot without one has position -1, which
        // targetName turns into a dash.
        targetKeys[slot].setButtonText (label + "   " + targetName (engine.activeTarget (slot)));
        targetKeys[slot].setTooltip ("What " + label + " moves (click to choose; MIDI LEARN is in the same menu)");
        flipKeys[slot].setVisible (corners);
        flipKeys[slot].setButtonText (engine.cornerPullsDown (slot) ? "-" : "+");
    }

    const auto on = engine.isOn();
    onKey.setButtonText (on ? "ON" : "OFF");
    onKey.setToggleState (on, juce::dontSendNotification);
    modeKey.setButtonText (corners ? "CORNERS" : "AXES");
    holdKey.setToggleState (engine.isHold(), juce::dontSendNotification);

    const auto driving = engine.isDriving();
    driveKey.setButtonText (driving ? "DRIVE ON" : "DRIVE");
    driveKey.setToggleState (driving, juce::dontSendNotification);
    // The engine returns shape and rate as stored, so they are clamped before they index a name: a
    // stored shape of 9 shows the sixth name.
    shapeKey.setButtonText (shapeNames[(size_t) juce::jlimit (0, Engine::numShapes - 1, engine.getShape())]);
    rateKey.setButtonText (rateNames[(size_t) juce::jlimit (0, Engine::numRates - 1, engine.getRate())]);
    // Silent on purpose: a notification would run sizeChanged and put a size write into the undo
    // history.
    sizeSlider.setValue (engine.getSize(), juce::dontSendNotification);

    // The flip keys take part of each target row in corners mode, so the row widths depend on the
    // mode. The layout is redone only when the mode differs from the one last laid out.
    if (corners != shownCorners)
    {
        shownCorners = corners;
        resized();
    }

    face = takeFace();
    repaint();
}

Panel::Face Panel::takeFace() const
{
    // Gathers the axes, targets and settings into one value, so that a caller works from a single
    // moment's state.
    Face f;
    for (int axis = 0; axis < 4; ++axis)
        f.axes[(size_t) axis] = axisValue (axis);

    for (int slot = 0; slot < 4; ++slot)
    {
        f.targets[(size_t) slot] = engine.activeTarget (slot);
        f.pullsDown[(size_t) slot] = engine.cornerPullsDown (slot);
    }

    // The range test also rejects -1, so a slot without a target keeps the value a fresh Face
    // starts with.
    for (size_t axis = 0; axis < f.targetValues.size(); ++axis)
        if (const auto target = f.targets[axis]; juce::isPositiveAndBelow (target, (int) engine.params.size()))
            if (const auto* p = engine.params[(size_t) target])
                f.targetValues[axis] = p->getValue();

    f.templateName = engine.currentTemplateName();
    f.size = engine.getSize();
    f.shape = engine.getShape();
    f.driveCentre = engine.driveCentre;
    f.on = engine.isOn();
    f.corners = engine.isCorners();
    f.driving = engine.isDriving();
    f.touching = engine.touching;
    return f;
}

juce::String Panel::targetName (int position) const
{
    // Covers -1 for no target, a position past the end and a null entry in the list.
    if (! juce::isPositiveAndBelow (position, (int) engine.params.size()) || engine.params[(size_t) position] == nullptr)
        return "-";

    // The length passed to getName is only a request that a parameter may ignore, so substring
    // enforces it.
    return engine.params[(size_t) position]->getName (nameLength).substring (0, nameLength).toUpperCase();
}

void Panel::message (const juce::String& text) const
{
    if (onMessage)
        onMessage (text);
}

//==============================================================================
// Choices

juce::PopupMenu Panel::choiceMenu (const juce::String& title, int count, int current,
                                   const std::function<juce::String (int)>& nameOf)
{
    juce::PopupMenu menu;
    menu.addSectionHeader (title);

    // IDs start at 1 because a popup menu reports 0 when it is dismissed. A current value outside
    // the list, which a raw setting can be, ticks nothing.
    for (int i = 0; i < count; ++i)
        menu.addItem (i + 1, nameOf (i), true, i == current);

    return menu;
}

void Panel::showChoice (juce::Button& anchor, const juce::String& title, int count, int current,
                        const std::function<juce::String (int)>& nameOf, std::function<void (int)> choose)
{
    // Returns at once; the choice arrives later in the callback. The choose functions hold a plain
    // pointer to the panel, so they may run only after the SafePointer test.
    choiceMenu (title, count, current, nameOf)
        .showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&anchor),
                        [safe = SafePointer<Panel> (this), count, choose = std::move (choose)] (int result)
                        {
                            if (safe == nullptr)
                                return;
                            // Comes before the result is looked at, so it also happens when the
                            // menu was dismissed.
                            orvo::takeKeyFocusBack (*safe);
                            // Undoes the shift by one: item 3 is choice 2. A dismissed menu gives
                            // 0 and changes nothing.
                            if (result >= 1 && result <= count)
                                choose (result - 1);
                        });
}

void Panel::chooseShape (int shape)
{
    engine.setPadProperty ("shape", juce::jlimit (0, Engine::numShapes - 1, shape));
    engine.restartDrift();   // a DRIFT drive starts over from its centre
    refreshControls();
}

void Panel::chooseRate (int rate)
{
    engine.setPadProperty ("rate", juce::jlimit (0, Engine::numRates - 1, rate));
    refreshControls();
}

void Panel::sizeChanged()
{
    // No key's text depends on the size, so a new snapshot and a repaint do here in place of a
    // full refreshControls.
    const auto v = juce::jlimit (Engine::minSize, Engine::maxSize, (float) sizeSlider.getValue());
    engine.setPadProperty ("size", (double) v);
    face = takeFace();
    repaint();   // the drive path on the square follows the size
}

//==============================================================================
// Keys

void Panel::toggleDrive()
{
    engine.setDriving (! engine.isDriving());
    refreshControls();
}

void Panel::flipCorner (int slot)
{
    const auto down = engine.cornerPullsDown (slot);
    // Gestures are closed before the slot changes, so none that was opened under the old pull
    // direction runs on into the new one.
    engine.endGestures();
    engine.setPadProperty (slotId ("d", slot), ! down);
    // A template includes the pull directions, so after a flip the pad no longer carries its name
    // and the templates menu ticks nothing.
    engine.setPadProperty (templateId, juce::String());
    refreshControls();
}

void Panel::toggleOn()
{
    const auto on = engine.isOn();
    // Closed while the pad is still in its old state, so no gesture is left open across the
    // switch.
    engine.endGestures();
    engine.setPadProperty ("on", ! on);
    refreshControls();
}

void Panel::toggleMode()
{
    const auto corners = engine.isCorners();
    // The two modes can have different targets in the same slot, so gestures opened on the old
    // mode's targets are closed before the mode changes.
    engine.endGestures();
    engine.setPadProperty ("corners", ! corners);   // the template name stays: both modes keep their targets
    refreshControls();
}

void Panel::toggleHold()
{
    engine.setPadProperty ("hold", ! engine.isHold());
    refreshControls();
}

void Panel::resetPad()
{
    // The drive stops first: left running, it would go on writing X and Y and carry the dot away
    // from the middle again.
    engine.setDriving (false);
    engine.endGestures();

    // In axis order X, Y, Z, W.
    const float values[4] { 0.5f, 0.5f, 0.0f, 0.0f };
    for (int axis = 0; axis < 4; ++axis)
        writeAxis (axis, values[axis]);

    // Called again after the four writes, so a gesture opened since the first call does not stay
    // open.
    engine.endGestures();
    message ("PAD  |  RESET  |  THE DOT IN THE MIDDLE, Z / W AT 0, DRIVE OFF");
    refreshControls();
}

void Panel::rollTargets()
{
    // A product without random targets hides the key, but the rule is kept here too and does not
    // depend on the key's visibility.
    if (! engine.allowRandom)
    {
        refreshControls();
        return;
    }

    // Only smooth parameters: a stepped one (a five-way selector, say) makes a poor axis.
    std::vector<int> candidates;
    // The limit excludes 16 steps and admits 17. The list holds positions in params, which stay
    // valid because that vector is const.
    for (size_t p = 0; p < engine.params.size(); ++p)
        if (engine.params[p] != nullptr && engine.params[p]->getNumSteps() > 16)
            candidates.push_back ((int) p);

    // With fewer than four candidates the targets and the template name stay as they are, since
    // four different ones could not be dealt.
    if (candidates.size() >= 4)
    {
        // A full shuffle from the end: with 10 candidates j runs from 9 down to 1 and the first
        // swap picks any of 0..9, itself included. Taking the first four afterwards gives four
        // different targets.
        for (auto j = (int) candidates.size() - 1; j > 0; --j)
            std::swap (candidates[(size_t) j], candidates[(size_t) random.nextInt (j + 1)]);

        engine.endGestures();

        const auto corners = engine.isCorners();
        juce::StringArray names;

        for (int slot = 0; slot < 4; ++slot)
        {
            const auto position = candidates[(size_t) slot];
            // Only the slots of the current mode are rewritten; the other mode keeps its targets.
            // Corners get a random pull direction as well.
            engine.setPadProperty (slotId (corners ? "c" : "t", slot), engine.params[(size_t) position]->paramID);
            if (corners)
                engine.setPadProperty (slotId ("d", slot), random.nextBool());
            names.add (targetName (position));
        }

        // The dealt targets match no named template, so the pad gives up the name it carried.
        engine.setPadProperty (templateId, juce::String());
        message ("PAD  |  RANDOM  |  " + names.joinIntoString (" / "));
    }

    refreshControls();
}

void Panel::requestClose()
{
    // Posted, so the host can destroy the panel without pulling it from under the key
    // or the key press that asked; a panel gone by then asks nothing.
    juce::MessageManager::callAsync ([safe = SafePointer<Panel> (this)]
    {
        if (safe == nullptr || ! safe->onClose)
            return;

        const auto close = safe->onClose;   // the host may destroy the panel, and its onClose with it
        close();
    });
}

//==============================================================================
// Target menu

juce::PopupMenu Panel::targetMenu (int slot) const
{
    // Builds the menu only; targetMenuResult interprets its item IDs, so the two must agree on the
    // numbering.
    const auto corners = engine.isCorners();
    const auto active = engine.activeTarget (slot);

    static constexpr std::array<const char*, 4> axisHints {
        " (left / right)", " (down / up)", " (scroll, Alt-drag)", " (Shift+scroll, Shift-drag)"
    };

    juce::PopupMenu menu;
    const juce::String axis (clampedName (axisLabels, slot));

    if (corners)
    {
        menu.addSectionHeader ("CORNER " + juce::String (clampedName (cornerLabels, slot)));
    }
    else
    {
        menu.addSectionHeader (axis + clampedName (axisHints, slot));
        // Offered in axes mode only, where the slot is itself the axis that a MIDI controller can
        // be tied to.
        menu.addItem (midiLearnItem, "MIDI LEARN " + axis + "  -  right-click the pad for all four");
    }

    menu.addItem (nothingItem, "NOTHING", true, active < 0);
    menu.addSeparator();

    // One sub-menu per module in first-seen order; a flat list when nothing has one.
    juce::StringArray modules;
    std::vector<std::vector<int>> members;
    // A parameter's item ID is its position plus one, so the list stops where the next ID would
    // collide with the MIDI LEARN item. The last position listed is midiLearnItem - 2.
    const auto count = std::min ((int) engine.params.size(), midiLearnItem - 1);

    for (int p = 0; p < count; ++p)
    {
        const auto module = engine.moduleName ? engine.moduleName (p) : juce::String();
        auto index = modules.indexOf (module);
        if (index < 0)
        {
            // The index is taken before the name is added, and both lists grow together, so
            // modules[i] always names the group in members[i].
            index = modules.size();
            modules.add (module);
            members.emplace_back();
        }

        members[(size_t) index].push_back (p);
    }

    const auto addItems = [this, active] (juce::PopupMenu& into, const std::vector<int>& positions)
    {
        // The ID comes from the position in params, not from the place in a sub-menu, so the
        // result identifies the parameter without knowing its module.
        for (const auto p : positions)
            into.addItem (p + 1, targetName (p), true, p == active);
    };

    // One group with an empty name means that no listed parameter has a module, and a lone OTHER
    // sub-menu would only add a step.
    if (modules.size() == 1 && modules[0].isEmpty())
    {
        addItems (menu, members.front());
        return menu;
    }

    for (int m = 0; m < modules.size(); ++m)
    {
        juce::PopupMenu sub;
        addItems (sub, members[(size_t) m]);
        // Reached when at least one module has a name; parameters without one are gathered under
        // OTHER.
        menu.addSubMenu (modules[m].isEmpty() ? juce::String ("OTHER") : modules[m], sub);
    }

    return menu;
}

void Panel::showTargetMenu (int slot)
{
    // The slot travels with the callback, because the menu's result says only which item was
    // chosen.
    targetMenu (slot).showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&targetKeys[slot]),
                                     [safe = SafePointer<Panel> (this), slot] (int result)
                                     {
                                         if (safe == nullptr)
                                             return;
                                         orvo::takeKeyFocusBack (*safe);
                                         safe->targetMenuResult (slot, result);
                                     });
}

void Panel::targetMenuResult (int slot, int result)
{
    // Done before the slot indexes the labels and keys below.
    slot = juce::jlimit (0, 3, slot);

    // Handled before the range test, which would reject this ID or take it for a parameter. It
    // opens the MIDI menu for one axis and leaves the pad's settings alone.
    if (result == midiLearnItem)
    {
        if (onMidiMenu)
            onMidiMenu ({ slot }, "PAD " + juce::String (axisLabels[(size_t) slot]), &targetKeys[slot]);
        return;
    }

    // The range first: an id this menu never had may lie anywhere an int does.
    if (result != nothingItem && ! (result >= 1 && result <= (int) engine.params.size()))
        return;   // dismissed, or an item this menu never had

    // Item 5 is position 4 in params; NOTHING becomes -1.
    const auto position = result == nothingItem ? -1 : result - 1;

    engine.endGestures();
    // Targets are stored by parameter ID, not by position. NOTHING, like a null entry, becomes the
    // empty ID that stands for no target.
    const auto id = position >= 0 && engine.params[(size_t) position] != nullptr ? engine.params[(size_t) position]->paramID
                                                                                  : juce::String();
    engine.setPadProperty (slotId (engine.isCorners() ? "c" : "t", slot), id);
    engine.setPadProperty (templateId, juce::String());   // the pad no longer matches a named template
    refreshControls();
}

//==============================================================================
// Templates

juce::PopupMenu Panel::templatesMenu (const std::vector<PadTemplate>& yours) const
{
    const auto current = engine.currentTemplateName();
    juce::PopupMenu menu;
    menu.addSectionHeader ("PAD TEMPLATES");

    // Item IDs come in bands: factory templates from 1, the user's from firstUserItem, deletions
    // from firstDeleteItem, then saveItem. The cap keeps the factory templates from running into
    // the user's band.
    const auto factoryCount = std::min ((int) engine.factoryTemplates.size(), firstUserItem - 1);
    for (int k = 0; k < factoryCount; ++k)
    {
        const auto& t = engine.factoryTemplates[(size_t) k];
        menu.addItem (k + 1, menuText (t.name) + (t.corners ? "   (CORNERS)" : ""), true, carries (current, t.name));
    }

    if (! yours.empty())
    {
        menu.addSectionHeader ("YOURS");

        juce::PopupMenu deleteMenu;
        // Limits the list so that the IDs of both the entries and their deletions stay within
        // their bands; templates beyond it remain in the file but are not listed.
        const auto userCount = std::min ((int) yours.size(), maxUserListed);

        for (int j = 0; j < userCount; ++j)
        {
            const auto& name = yours[(size_t) j].name;
            menu.addItem (firstUserItem + j, menuText (name), true, carries (current, name));
            // Uses the same j as the entry above, so one list serves to look up both the template
            // to apply and the one to delete.
            deleteMenu.addItem (firstDeleteItem + j, menuText (name));
        }

        menu.addSubMenu ("DELETE ONE OF YOURS", deleteMenu);
    }

    menu.addSeparator();
    menu.addItem (saveItem, "SAVE THIS PAD AS A TEMPLATE...");
    return menu;
}

void Panel::showTemplates()
{
    // The list that built the menu moves into the callback, so a chosen position refers to the
    // names the user saw even if the file changes while the menu is open. The menu is built before
    // the move, as the object expression of a call is evaluated ahead of its arguments.
    auto yours = readUserTemplates (engine.userTemplatesFile).templates;
    templatesMenu (yours).showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&templatesKey),
                                         [safe = SafePointer<Panel> (this), yours = std::move (yours)] (int result)
                                         {
                                             if (safe == nullptr)
                                                 return;
                                             orvo::takeKeyFocusBack (*safe);
                                             safe->templatesMenuResult (result, yours);
                                         });
}

void Panel::templatesMenuResult (int result, const std::vector<PadTemplate>& yours)
{
    // Applies undoably, and announces the name as the engine holds it after the change.
    const auto apply = [this] (const PadTemplate& t)
    {
        engine.applyTemplate (t, true);
        message ("PAD  |  " + engine.currentTemplateName());
    };

    // Each band's range first: an id this menu never had may lie anywhere an int does.
    if (result >= 1 && result < firstUserItem && result - 1 < (int) engine.factoryTemplates.size())
        apply (engine.factoryTemplates[(size_t) (result - 1)]);
    else if (result >= firstUserItem && result < firstDeleteItem && result - firstUserItem < (int) yours.size())
        apply (yours[(size_t) (result - firstUserItem)]);
    else if (result >= firstDeleteItem && result < saveItem && result - firstDeleteItem < (int) yours.size())
        deleteTemplate (yours[(size_t) (result - firstDeleteItem)].name);
    else if (result == saveItem)
        askTemplateName();
    else
        return;   // dismissed, or an item this menu never had

    refreshControls();
}

std::optional<std::vector<PadTemplate>> Panel::userTemplatesWithout (const juce::String& name,
                                                                    const juce::String& failure) const
{
    // Read again right before every change: another instance may have changed the file.
    const auto& file = engine.userTemplatesFile;
    // Shared by delete and save. An empty optional means the file could not be read and nothing
    // may be written; an empty vector is a valid result, for instance when the only template is
    // being deleted.
    auto list = readUserTemplates (file);

    if (! list.readable)
    {
        // Writing what was (not) read would throw the user's templates away.
        message ("PAD  |  " + file.getFileName().toUpperCase() + " CANNOT BE READ  |  " + failure);
        return {};
    }

    auto& templates = list.templates;
    // The match is exact, case included, and removes every entry with that name. For a save this
    // makes the new template replace its namesake.
    templates.erase (std::remove_if (templates.begin(), templates.end(),
                                     [&name] (const PadTemplate& t) { return t.name == name; }),
                     templates.end());
    // The name refers to a member of the local list, which a plain return would copy; the move
    // hands the vector over.
    return std::move (templates);
}

bool Panel::storeUserTemplates (const std::vector<PadTemplate>& templates, const juce::String& failure) const
{
    // The caller's text says what did not happen, so the same write failure reads NOTHING SAVED or
    // NOTHING DELETED.
    const auto& file = engine.userTemplatesFile;
    if (writeUserTemplates (file, templates))
        return true;

    message ("PAD  |  " + file.getFileName().toUpperCase() + " COULD NOT BE WRITTEN  |  " + failure);
    return false;
}

// Changes the file only: the pad keeps its targets and settings, even when it was set up from the
// deleted template.
void Panel::deleteTemplate (const juce::String& name)
{
    // The name decides, not the position: an entry that another instance has moved
    // meanwhile is still found, with every namesake.
    if (const auto rest = userTemplatesWithout (name, "NOTHING DELETED"))
        if (storeUserTemplates (*rest, "NOTHING DELETED"))
            message ("PAD  |  TEMPLATE DELETED");
}

void Panel::askTemplateName()
{
    // One dialog at a time: a second request brings the open one forward. The pointer reads null
    // once a dialog has been destroyed.
    if (auto* open = nameDialog.getComponent())
    {
        open->toFront (true);
        return;
    }

    // Created with new and never deleted here: the last argument of enterModalState makes JUCE
    // delete the window when it is dismissed.
    auto* dialog = new juce::AlertWindow ("SAVE THE PAD", "A name for this pad template",
                                          juce::MessageBoxIconType::NoIcon, this);
    dialog->addTextEditor ("name", "MY PAD");
    dialog->addButton ("SAVE", 1, juce::KeyPress (juce::KeyPress::returnKey));
    dialog->addButton ("CANCEL", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    nameDialog = dialog;

    // Asynchronous: the callback finds out for itself whether the panel is still there.
    dialog->enterModalState (true,
                             juce::ModalCallbackFunction::create (
                                 [safe = SafePointer<Panel> (this), typed = SafePointer<juce::AlertWindow> (dialog)] (int result)
                                 {
                                     // The typed name is read from the window itself, so the
                                     // window must still exist as well as the panel. CANCEL also
                                     // arrives here, with result 0.
                                     if (safe != nullptr && typed != nullptr)
                                         safe->saveTemplateAs (result, typed->getTextEditorContents ("name"));
                                 }),
                             true);
}

void Panel::saveTemplateAs (int result, const juce::String& typedName)
{
    // Normalised before any comparison, so " my pad " becomes MY PAD and replaces an earlier
    // template of that name.
    const auto name = typedName.trim().toUpperCase();
    // Only the SAVE button gives 1. A blank name is refused because the pad could never be shown
    // as carrying it.
    if (result != 1 || name.isEmpty())
        return;

    // Also drops an older template with this name, so the new one appended below takes over its
    // name at the end of the list.
    auto templates = userTemplatesWithout (name, "NOTHING SAVED");
    if (! templates)
        return;

    PadTemplate t;
    t.name = name;
    t.corners = engine.isCorners();
    // The targets of both modes are saved, whichever is in force, so the template still works
    // after a mode switch. The IDs come straight from the tree, so one that matches no parameter
    // is kept as it is; a missing property gives an empty ID.
    const auto pad = engine.padState();

    for (int slot = 0; slot < 4; ++slot)
    {
        t.axisTargets[(size_t) slot] = pad.getProperty (slotId ("t", slot)).toString();
        t.cornerTargets[(size_t) slot] = pad.getProperty (slotId ("c", slot)).toString();
        t.pullsDown[(size_t) slot] = engine.cornerPullsDown (slot);
    }

    templates->push_back (t);
    if (! storeUserTemplates (*templates, "NOTHING SAVED"))
        return;

    // Set only after the file has been written, so the pad never takes the name of a template that
    // failed to save.
    engine.setPadProperty (templateId, name);
    message ("PAD  |  SAVED AS " + name);
    refreshControls();
}

//==============================================================================
// Gestures

float Panel::axisValue (int axis) const noexcept
{
    // An axis the tree lacks and a value that is not finite both read as 0, so callers can compute
    // with the result unchecked.
    const auto* p = engine.axisParams[axis];
    const auto v = p != nullptr ? p->getValue() : 0.0f;
    return std::isfinite (v) ? juce::jlimit (0.0f, 1.0f, v) : 0.0f;
}

void Panel::writeAxis (int axis, float value)
{
    // Sets only the axis parameter. The engine listens to it and derives the target moves, so
    // nothing here touches a target. A missing axis is skipped.
    if (auto* p = engine.axisParams[axis])
        p->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, value));
}

juce::Rectangle<float> Panel::innerSquare() const noexcept
{
    // A pad area under 16 pixels wide or high gives a side of 0, not a negative one; moveDotTo
    // tests for that empty square before it divides.
    return { (float) (padArea.getX() + padMargin), (float) (padArea.getY() + padMargin),
             (float) std::max (padArea.getWidth() - 2 * padMargin, 0),
             (float) std::max (padArea.getHeight() - 2 * padMargin, 0) };
}

juce::Point<float> Panel::toPoint (float x, float y) const noexcept
{
    const auto inner = innerSquare();
    // Screen y grows downwards while the Y axis grows upwards, hence the subtraction from the
    // bottom. In a square of 200 pixels at (8, 8), the values 0.25 and 0.75 land at (58, 58).
    return { inner.getX() + x * inner.getWidth(), inner.getBottom() - y * inner.getHeight() };
}

void Panel::moveDotTo (juce::Point<float> position)
{
    const auto inner = innerSquare();
    if (inner.isEmpty())
        return;   // no square to map onto

    // The inverse of toPoint. A pointer outside the square gives values beyond 0..1, which
    // writeAxis clamps, so a drag past the edge holds the dot on the edge.
    writeAxis (0, (position.x - inner.getX()) / inner.getWidth());
    writeAxis (1, (inner.getBottom() - position.y) / inner.getHeight());
}

void Panel::mouseDown (const juce::MouseEvent& e)
{
    if (! padArea.contains (e.getPosition()))
        return;

    // Tested before the ON switch, so the MIDI menu opens even while the pad is off.
    if (e.mods.isPopupMenu())
    {
        if (onMidiMenu)
            onMidiMenu ({ 0, 1, 2, 3 }, "THE PAD", this);
        return;
    }

    if (! engine.isOn())
    {
        message ("PAD IS OFF  |  PRESS ON");
        return;
    }

    // Comes before the first axis write, so the jump of a click already belongs to the touch.
    engine.beginTouch();

    const auto axes = ! engine.isCorners();
    // Alt selects Z and wins when Shift is held as well; Shift alone selects W. Corners mode
    // ignores both keys, and -1 means the drag moves the dot.
    dragAxis = axes && e.mods.isAltDown() ? 2 : axes && e.mods.isShiftDown() ? 3 : -1;

    if (dragAxis >= 0)
    {
        // A Z or W drag is relative: start value and height are remembered, so the press itself
        // does not change the axis.
        dragStartValue = axisValue (dragAxis);
        dragStartY = e.getPosition().y;
    }
    else
    {
        moveDotTo (e.position);   // a click jumps the dot to the pointer
    }
}

void Panel::mouseDrag (const juce::MouseEvent& e)
{
    // False when the press began no touch (outside the pad, the popup menu, the pad off) and when
    // the touch has been ended meanwhile.
    if (! engine.touching)
        return;

    if (dragAxis < 0)
    {
        moveDotTo (e.position);
        return;
    }

    // Up by the pad's height takes the axis across its whole range.
    const auto height = padArea.getHeight() < 2 ? 1.0f : (float) padArea.getHeight();
    // Measured from the press, not from the last event. With a height of 200, a start value of 0.3
    // and a move 40 pixels up, the axis gets 40 / 200 + 0.3 = 0.5. Movement past either end has to
    // be retraced before the value changes again.
    writeAxis (dragAxis, (float) (dragStartY - e.getPosition().y) / height + dragStartValue);
}

void Panel::mouseUp (const juce::MouseEvent&)
{
    dragAxis = -1;

    // A release after a press that began no touch must not end one.
    if (engine.touching)
        engine.endTouch();
}

void Panel::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // Corners are blended from X and Y alone, so in that mode the wheel has no axis to move.
    if (! padArea.contains (e.getPosition()) || engine.isCorners())
        return;

    const auto axis = e.mods.isShiftDown() ? 3 : 2;
    // Some systems turn Shift+scroll into a sideways scroll, so the larger of the two movements
    // counts. A step of 0.1 then moves the axis by 0.05.
    const auto step = std::abs (wheel.deltaY) > std::abs (wheel.deltaX) ? wheel.deltaY : wheel.deltaX;
    writeAxis (axis, axisValue (axis) + 0.5f * step);
}

bool Panel::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    // Only a plain ESC closes the pad. Returning false for anything else, or when nobody handles
    // closing, leaves the key to other components.
    if (key.getKeyCode() != juce::KeyPress::escapeKey || mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown()
        || ! onClose)
        return false;

    requestClose();
    return true;
}

//==============================================================================
void Panel::timerCallback()
{
    face = takeFace();
    const auto x = face.axes[0];
    const auto y = face.axes[1];

    // A point is recorded only when the dot has moved, so under a resting dot the trail ages and
    // no new points join it.
    if (! juce::exactlyEqual (x, lastTrailPoint.x) || ! juce::exactlyEqual (y, lastTrailPoint.y))
    {
        lastTrailPoint = { x, y };
        // The trail is a ring: the head wraps around at trailLength and the oldest point is
        // overwritten.
        trail[(size_t) trailHead] = { x, y, 0.0f };
        trailHead = (trailHead + 1) % trailLength;
    }

    // Ages rise to 1 in 25 ticks, about 0.8 seconds. The point just added is aged in the same
    // tick, so it starts at 0.04.
    for (auto& point : trail)
        point.age = std::min (point.age + 0.04f, 1.0f);

    if (engine.changeCount != lastChangeCount)
    {
        // Noted before the refresh, so each change is handled once. The return skips the partial
        // repaint below, because refreshControls repaints the whole panel.
        lastChangeCount = engine.changeCount;
        refreshControls();
        return;
    }

    // With unchanged settings only the pad and a 4 pixel rim are redrawn, which spares the keys
    // around it 30 repaints a second.
    const auto dirty = padArea.expanded (4).getIntersection (getLocalBounds());
    if (! dirty.isEmpty())
        repaint (dirty);
}

void Panel::resized()
{
    // Strips take what they ask for while there is room: a narrow panel shrinks the pad
    // first, then the right column, then the left one.
    auto area = getLocalBounds().reduced (12);

    closeKey.setBounds (area.removeFromTop (24).removeFromRight (64).reduced (0, 1));
    area.removeFromTop (6);

    auto left = area.removeFromLeft (196);
    auto right = area.removeFromRight (128);
    area.removeFromLeft (10);
    area.removeFromRight (10);
    // The pad gets what the columns leave: a panel of 700 by 400 has 676 by 346 below the top
    // strip, and 676 - 196 - 128 - 20 leaves a pad 332 wide.
    padArea = area;

    const auto corners = engine.isCorners();
    for (int slot = 0; slot < 4; ++slot)
    {
        auto row = left.removeFromTop (28).reduced (0, 2);
        // In axes mode the target key takes the whole row, which is why refreshControls lays the
        // panel out again when the mode changes.
        if (corners)
            flipKeys[slot].setBounds (row.removeFromRight (28).withTrimmedLeft (3));
        targetKeys[slot].setBounds (row);
    }

    left.removeFromTop (8);
    auto switches = left.removeFromTop (26);
    const auto quarter = switches.getWidth() / 4;
    onKey.setBounds (switches.removeFromLeft (quarter).reduced (1, 2));
    modeKey.setBounds (switches.removeFromLeft (quarter).reduced (1, 2));
    holdKey.setBounds (switches.removeFromLeft (quarter).reduced (1, 2));
    // Takes the remainder, so pixels lost in the division go to this key: a strip 190 wide splits
    // into 47, 47, 47 and 49.
    resetKey.setBounds (switches.reduced (1, 2));

    auto lower = left.removeFromTop (26);
    if (engine.allowRandom)
    {
        templatesKey.setBounds (lower.removeFromLeft (lower.getWidth() / 2).reduced (1, 2));
        randomKey.setBounds (lower.reduced (1, 2));
    }
    else
    {
        templatesKey.setBounds (lower.reduced (1, 2));
    }

    driveKey.setBounds (right.removeFromTop (30));
    right.removeFromTop (6);
    shapeKey.setBounds (right.removeFromTop (24));
    right.removeFromTop (4);
    rateKey.setBounds (right.removeFromTop (24));
    right.removeFromTop (22);
    sizeSlider.setBounds (right.removeFromTop (22));
}

} // namespace orvo::pad
