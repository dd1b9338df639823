// Paints the real editor into a PNG file: the picture in the README. A fresh processor
// plays a chord on its built-in sound for a second first, so the picture shows dew on the
// thread as a host would. Run it through scripts/picture.sh, which gives it an empty home
// folder so that no stored skin or size changes the picture.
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
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;
    processor.setPlayConfigDetails (2, 2, sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);

    juce::AudioBuffer<float> audio (2, blockSize);
    juce::MidiBuffer midi;
    for (const int key : { 57, 60, 64 })
        midi.addEvent (juce::MidiMessage::noteOn (1, key, 0.8f), 0);
    for (int block = 0; block < (int) sampleRate / blockSize; ++block)
    {
        audio.clear();
        processor.processBlock (audio, midi);
        midi.clear();
    }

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
