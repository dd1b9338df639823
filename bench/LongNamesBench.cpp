// Long names benchmark: what a song someone sends costs the message thread when its
// names are long. Per script and length, one row each:
//   - the window opened on a state in which the names are that long (the preset's label,
//     a stored shore's, a thread's missing file's, the pad template's: four of 100,000
//     letters fill most of the 4 MB a song may take): the editor made, shown, left open
//     `seconds`, and closed;
//   - a name pasted into a text field as the framework's dialogs make one (the pad's
//     naming dialog), shown a second, then ten letters typed after it, each shown.
// The message thread's CPU time over the whole row, and its multiple of the row with
// ten-letter names of the same script: the goal is set as that multiple.
//
//   xvfb-run -a OrvoVelunorBench 3 "long names"      (or "long names Hebrew": one script)
// Run it with an empty home folder (HOME=$(mktemp -d)) so that no stored setting counts.

#include "BenchLoop.h"
#include "NamesKit.h"
#include "editor/OrvoVelunorEditor.h"
#include "look/LookAndFeel.h"

#include <cstdio>
#include <map>
#include <memory>

using namespace orvo::velunor;

namespace
{
constexpr int lengths[] { 10, 20000, 100000 };

/** The editor opened on a song naming things `name` as a host opens it, shown for
    `seconds`, then closed. */
double openWindowOn (const juce::String& name, double seconds)
{
    OrvoVelunorProcessor processor;
    const auto state = nameskit::stateNaming (name, 1, 1);
    processor.setStateInformation (state.getData(), (int) state.getSize());
    if (processor.presetName != name)
        std::printf ("  !! the song with names of %d letters was refused\n", name.length());

    const double start = benchkit::threadCpuSeconds();
    {
        std::unique_ptr<juce::AudioProcessorEditor> window (processor.createEditorIfNeeded());
        window->setSize (1000, 864);
        window->addToDesktop (0);
        window->setVisible (true);
        benchkit::runMessageLoop ((int) (seconds * 1000.0));
        processor.editorBeingDeleted (window.get());
    }
    return benchkit::threadCpuSeconds() - start;
}

/** A name pasted into the pad's naming dialog's field, then ten letters typed after it. */
double pasteAndType (const juce::String& name)
{
    LookAndFeel look;
    juce::LookAndFeel::setDefaultLookAndFeel (&look);
    double cpu = 0.0;
    {
        juce::AlertWindow dialog ("SAVE THE PAD", "A name for this pad template", juce::MessageBoxIconType::NoIcon);
        dialog.addTextEditor ("name", "MY PAD");
        dialog.addToDesktop (0);
        dialog.setVisible (true);
        auto& field = *dialog.getTextEditor ("name");
        benchkit::runMessageLoop (300);

        const double start = benchkit::threadCpuSeconds();
        field.selectAll();
        field.insertTextAtCaret (name);   // as a paste puts the clipboard's text in
        benchkit::runMessageLoop (1000);
        for (int i = 0; i < 10; ++i)
        {
            field.keyPressed (juce::KeyPress (0, {}, (juce::juce_wchar) ('a' + i)));
            benchkit::runMessageLoop (100);
        }
        cpu = benchkit::threadCpuSeconds() - start;
    }
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    return cpu;
}
} // namespace

// Declared in the benchmark's main file; runs the scripts whose row names contain `only`.
void runLongNamesBench (double seconds, const juce::String& only)
{
    std::printf ("\nLong names: the message thread's CPU, and its multiple of ten-letter names in the same script\n");
    std::printf ("%-40s %12s %8s   %12s %8s\n", "names", "window", "x short", "field", "x short");

    for (const auto& script : nameskit::scripts())
    {
        if (only.isNotEmpty() && ! ("long names " + juce::String (script.name)).containsIgnoreCase (only))
            continue;

        // The faces that draw the script's letters are found once, by whichever row meets
        // a letter first: an unmeasured turn with every letter comes before the rows.
        const auto everyLetter = nameskit::nameIn (script, 2 * (int) script.count);
        openWindowOn (everyLetter, 0.5);
        pasteAndType (everyLetter);

        double shortWindow = 0.0, shortField = 0.0;
        for (const int letters : lengths)
        {
            const auto name = nameskit::nameIn (script, letters);
            const double window = openWindowOn (name, seconds);
            const double field = pasteAndType (name);
            if (letters == lengths[0])
            {
                shortWindow = window;
                shortField = field;
            }
            const auto row = juce::String (script.name) + ", " + juce::String (letters) + " letters";
            std::printf ("%-40s %10.3f s %7.2fx   %10.3f s %7.2fx\n", row.toRawUTF8(), window, window / shortWindow, field,
                         field / shortField);
            std::fflush (stdout);
        }
    }
}
