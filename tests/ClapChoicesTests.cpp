// The built "ORVO VELUNOR.clap" as a host lists its choices: every choice parameter
// is declared an enumeration whose steps carry the choice names, and nothing else is.
#include "ClapTestHost.h"
#include "processor/OrvoVelunorProcessor.h"

#include <gtest/gtest.h>

using namespace claptest;

TEST (ClapChoices, ChoicesAreListsOfTheirNamesAndNumbersAreNot)
{
    Module module;
    ASSERT_NE (module.factory, nullptr) << ::dlerror();
    Host host;
    Plugin plugin (module, host);
    ASSERT_TRUE (plugin.initialised);
    const auto& params = *plugin.ext<clap_plugin_params_t> (CLAP_EXT_PARAMS);

    OrvoVelunorProcessor processor;
    const auto& expected = processor.getParameters();
    ASSERT_EQ (plugin.paramCount(), (std::uint32_t) expected.size());

    std::set<std::string> lists;
    for (int i = 0; i < expected.size(); ++i)
    {
        const auto info = plugin.info ((std::uint32_t) i);
        SCOPED_TRACE (info.name);
        const auto* choice = dynamic_cast<juce::AudioParameterChoice*> (expected[i]);

        ASSERT_EQ ((info.flags & CLAP_PARAM_IS_ENUM) != 0, choice != nullptr);
        if (choice == nullptr)
            continue;

        lists.insert (info.name);
        EXPECT_NE (info.flags & CLAP_PARAM_IS_STEPPED, 0u);
        ASSERT_EQ (info.min_value, 0.0);
        ASSERT_EQ (info.max_value, (double) (choice->choices.size() - 1));

        // Every step by its name, and every name back to its step.
        for (int step = 0; step < choice->choices.size(); ++step)
        {
            char text[256] {};
            ASSERT_TRUE (params.value_to_text (plugin.plugin, info.id, step, text, sizeof (text)));
            EXPECT_EQ (juce::String::fromUTF8 (text), choice->choices[step]);

            double back = -1.0;
            ASSERT_TRUE (params.text_to_value (plugin.plugin, info.id, text, &back));
            EXPECT_EQ (back, (double) step);
        }
    }

    // Lists by name, and a switch, a time and the pad's axes as what they are.
    for (const auto* name : { "SOURCE", "GRID", "STEPS", "SHAPE", "KEYS MODE", "ECHO TYPE", "ECHO TIME", "SPACE TYPE",
                              "ROUTE", "TIDE RATE", "TIDE SHAPE", "CROSSING", "LFO 1 WAVE", "LFO 2 RATE", "LFO 3 TARGET" })
        EXPECT_EQ (lists.count (name), 1u) << name;
    for (const auto* name : { "ESCARCHA", "KEYS", "SIZE", "DECAY", "THREAD", "WXYZ X" })
        EXPECT_EQ (lists.count (name), 0u) << name;
    EXPECT_EQ (lists.size(), 21u);
}
