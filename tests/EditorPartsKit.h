#pragma once

// The product's editor as the editor tests reach into it: its own class, its canvas, its
// 33 ms timer, and the process-wide skin set for one test only.

#include "EditorTestKit.h"
#include "editor/OrvoVelunorEditor.h"
#include "look/Skins.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace editorkit
{

inline OrvoVelunorEditor& asEditor (juce::AudioProcessorEditor& editor) { return dynamic_cast<OrvoVelunorEditor&> (editor); }

inline juce::Timer& timerOf (juce::AudioProcessorEditor& editor) { return dynamic_cast<juce::Timer&> (editor); }

inline OrvoVelunorEditor::Content& canvasOf (juce::AudioProcessorEditor& editor)
{
    return *childOfType<OrvoVelunorEditor::Content> (editor);
}

/** Sets the skin for one test and puts the old one back. */
struct SkinScope
{
    explicit SkinScope (int skin) { orvo::velunor::currentSkin = skin; }
    ~SkinScope() { orvo::velunor::currentSkin = before; }
    const int before = orvo::velunor::currentSkin;
};

} // namespace editorkit
