// Paints the real editor, as it opens over a fresh processor, into a PNG file: the
// picture in the README. Run it through scripts/picture.sh, which gives it an empty
// home folder so that no stored skin or size changes the picture.
//
//   OrvoVelunorPicture <file.png>

#include "processor/OrvoVelunorProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf (stderr, "usage: OrvoVelunorPicture <file.png>\n");
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    const juce::File target (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));

    OrvoVelunorProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    dynamic_cast<juce::Timer&> (*editor).timerCallback();   // one tick: what a host shows at once
    const auto picture = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);

    // Written beside the old picture first, so a failed write leaves the old one whole.
    juce::TemporaryFile temporary (target);
    juce::PNGImageFormat png;
    bool written = false;
    if (auto stream = temporary.getFile().createOutputStream())
        written = png.writeImageToStream (picture, *stream);

    if (! written || ! temporary.overwriteTargetFileWithTemporary())
    {
        std::fprintf (stderr, "could not write %s\n", target.getFullPathName().toRawUTF8());
        return 1;
    }

    std::printf ("%s: %d x %d\n", target.getFullPathName().toRawUTF8(), picture.getWidth(), picture.getHeight());
    return 0;
}
