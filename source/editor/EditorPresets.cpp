// The preset keys: stepping through the factory presets, the preset menu and saving a
// user preset.

#include "common/KeyFocus.h"
#include "common/NamesInLines.h"
#include "common/SafeInput.h"
#include "editor/OrvoVelunorEditor.h"
#include "look/MenuColumns.h"
#include "processor/ProductFiles.h"

#include "params/FactoryPresets.h"

using namespace orvo::velunor;

namespace
{
    /** A file name for a preset label. The label can come from a restored host state,
        so it may hold anything: separators, "..", control characters, a leading dot, and
        be of any length, of which a file name takes the first 128 characters (read no
        further than twice that). */
    juce::String presetFileNameFor (const juce::String& label)
    {
        juce::String name;
        int taken = 0;
        for (auto c = label.getCharPointer(); ! c.isEmpty() && taken < 256;)
            if (const auto letter = c.getAndAdvance(); letter >= 32 && letter != 127)
            {
                name += letter;
                ++taken;
            }

        name = juce::File::createLegalFileName (name).trim();

        // A name of dots alone is no file name, and a leading dot hides the file.
        while (name.startsWithChar ('.') || name.startsWithChar (' '))
            name = name.substring (1);
        name = name.trimEnd();

        return name.isEmpty() ? juce::String ("PRESET") : name;
    }
}

//==============================================================================
juce::PopupMenu OrvoVelunorEditor::presetMenu (const juce::Array<juce::File>& userPresets) const
{
    juce::PopupMenu menu;
    juce::String category;
    const auto& presets = factoryPresets();

    for (size_t i = 0; i < presets.size(); ++i)
    {
        const auto& preset = presets[i];
        if (preset.category != category)
        {
            category = preset.category;
            menu.addSectionHeader (categoryHeading (category));
        }

        const bool current = (int) i == processor.currentProgram && processor.presetName == preset.name;
        menu.addItem ((int) i + 1, preset.name, true, current);
    }

    if (! userPresets.isEmpty())
    {
        juce::PopupMenu mine;
        for (int j = 0; j < userPresets.size(); ++j)
            mine.addItem (1000 + j, userPresets[j].getFileNameWithoutExtension());
        menu.addSubMenu ("MY PRESETS", mine);
    }

    // Taller than the screen, the list takes columns of whole categories.
    breakIntoColumns (menu, juce::LookAndFeel::getDefaultLookAndFeel(), menuSizeAt (presetKey));
    return menu;
}

void OrvoVelunorEditor::presetMenuResult (int result, const juce::Array<juce::File>& userPresets)
{
    if (result >= 1 && result <= (int) factoryPresets().size())
    {
        processor.loadFactoryPreset (result - 1);
        processor.tellHostProgramChanged();
        followControls();
        showMessage ("PRESET  |  " + orvo::nameInLine (processor.presetName) + "  |  UNDO BRINGS BACK WHAT YOU HAD");
    }
    else if (result >= 1000 && result - 1000 < userPresets.size())
    {
        const auto file = userPresets[result - 1000];

        // An unreadable or foreign file changes nothing and says nothing.
        if (! processor.loadUserPreset (file))
            return;

        processor.tellHostProgramChanged();
        followControls();
        showMessage ("PRESET  |  " + orvo::nameInLine (file.getFileNameWithoutExtension()));
    }
}

void OrvoVelunorEditor::showPresetMenu()
{
    const auto files = userPresetFiles();
    presetMenu (files).showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&presetKey),
                                      [safe = SafePointer<OrvoVelunorEditor> (this), files] (int result)
                                      {
                                          if (safe == nullptr)
                                              return;
                                          orvo::takeKeyFocusBack (*safe);
                                          safe->presetMenuResult (result, files);
                                      });
}

void OrvoVelunorEditor::stepPreset (int step)
{
    const int count = (int) factoryPresets().size();
    const int current = juce::jlimit (0, count - 1, processor.currentProgram);

    processor.loadFactoryPreset ((step % count + count + current) % count);
    processor.tellHostProgramChanged();
    followControls();
    showMessage ("PRESET  |  " + orvo::nameInLine (processor.presetName) + "  |  UNDO BRINGS BACK WHAT YOU HAD");
}

//==============================================================================
void OrvoVelunorEditor::savePreset()
{
    const auto folder = presetsFolder();
    folder.createDirectory();   // a failure shows when the file is written

    const ChooserRequest request { "Save these settings", folder.getChildFile (presetFileNameFor (processor.presetName) + presetExtension),
                                   juce::String ("*") + presetExtension, juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles };

    openChooser (request, [safe = SafePointer<OrvoVelunorEditor> (this)] (const juce::Array<juce::File>& chosen)
    {
        if (safe != nullptr && ! chosen.isEmpty())
            safe->saveChosenPreset (chosen.getFirst());
    });
}

void OrvoVelunorEditor::saveChosenPreset (const juce::File& chosen)
{
    if (chosen == juce::File())
        return;

    // The chooser hands over the file system's bytes: a name that is not UTF-8 could not
    // become the preset's name (nor be found again by the preset menu).
    if (! orvo::strictUtf8 (chosen.getFullPathName()).has_value())
    {
        const auto shown = juce::File (orvo::repairedUtf8 (chosen.getFullPathName())).getFileNameWithoutExtension();
        showMessage ("NOT SAVED  |  " + orvo::nameInLine (shown) + "  |  ITS PATH IS NOT UTF-8");
        return;
    }

    const auto file = chosen.withFileExtension (presetExtension);
    const auto name = file.getFileNameWithoutExtension();
    const auto previousName = processor.presetName;

    // The file carries its own name as the preset's; so does the label from now on.
    processor.presetName = name;
    const auto tree = processor.copyState();
    const auto xml = tree.isValid() ? tree.createXml() : nullptr;

    // Written to a temporary file beside it and moved into place: a failed write leaves
    // whatever file was there whole.
    if (xml != nullptr && file.getParentDirectory().createDirectory().wasOk() && xml->writeTo (file))
    {
        followControls();
        showMessage ("SAVED  |  " + orvo::nameInLine (name) + "  |  MY PRESETS");
        return;
    }

    // Nothing was saved under the new name, so the label does not take it.
    processor.presetName = previousName;
    if (xml != nullptr)
        showMessage ("NOT SAVED  |  " + orvo::nameInLine (name) + "  |  THE FILE COULD NOT BE WRITTEN");
}
