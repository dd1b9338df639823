/*
 * Gives a CLAP host the fixed description of the plug-in, and answers its questions on parameter
 * modules and saved state by way of the product's own processor class, reached through a cast that
 * can fail.
 */
#include "Product.h"

#include "processor/OrvoVelunorProcessor.h"

namespace orvo::velunor::clap
{

const clap_plugin_descriptor_t& Product::descriptor() noexcept
{
    // Static because the descriptor below keeps only a pointer to this list; the closing nullptr
    // marks its end.
    static const char* features[] { CLAP_PLUGIN_FEATURE_INSTRUMENT, CLAP_PLUGIN_FEATURE_SAMPLER,
                                    CLAP_PLUGIN_FEATURE_GRANULAR, CLAP_PLUGIN_FEATURE_AUDIO_EFFECT,
                                    CLAP_PLUGIN_FEATURE_STEREO, nullptr };

    // Name, maker, version and description are the ones the VST3 carries.
    static const clap_plugin_descriptor_t d {
        CLAP_VERSION_INIT,
        pluginId,
        JucePlugin_Name,
        JucePlugin_Manufacturer,
        "",
        "",
        "",
        JucePlugin_VersionString,
        JucePlugin_Desc,
        features
    };

    return d;
}

juce::String Product::moduleOf (juce::AudioProcessor& processor, const juce::String& parameterId)
{
    const auto& specs = paramSpecs();
    // The position in the table, not the ID, picks the module. The call is qualified because this
    // member's name hides the free function.
    for (int i = 0; i < numParams; ++i)
        if (specs[(size_t) i].id == parameterId)
            return orvo::velunor::moduleOf (i);

    if (auto* product = dynamic_cast<OrvoVelunorProcessor*> (&processor); product != nullptr && product->padEngine != nullptr)
        for (auto* axis : product->padEngine->axisParams)
            if (axis != nullptr && axis->getParameterID() == parameterId)
                return "WXYZ";

    return {};
}

bool Product::restoreState (juce::AudioProcessor& processor, const juce::MemoryBlock& bytes)
{
    // A processor of another type gives a null pointer here, and so false with the bytes unread.
    auto* product = dynamic_cast<OrvoVelunorProcessor*> (&processor);
    return product != nullptr && product->restoreState (bytes.getData(), (int) bytes.getSize());
}

} // namespace orvo::velunor::clap
