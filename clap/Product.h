#pragma once

#include <clap/plugin.h>

#include <juce_audio_processors/juce_audio_processors.h>

namespace orvo::velunor::clap
{

/** What hosts learn of the product: its one descriptor, and the module each of its
    parameters belongs to. */
struct Product
{
    /** Reverse-domain identifier of the maker and the product. Projects hold it: it
        must never change. */
    static constexpr const char* pluginId = "com.marvesk.orvo-velunor";

    static const clap_plugin_descriptor_t& descriptor() noexcept;

    /** The module path a host groups a parameter under: the product's module of a table
        parameter, "WXYZ" for the pad's axes, nothing for the rest. */
    static juce::String moduleOf (juce::AudioProcessor& processor, const juce::String& parameterId);

    /** Restores a state block; false, with nothing changed, when the bytes are no state
        of the product's. */
    static bool restoreState (juce::AudioProcessor& processor, const juce::MemoryBlock& bytes);
};

} // namespace orvo::velunor::clap
