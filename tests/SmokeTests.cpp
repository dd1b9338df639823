/*
 * Creates the plugin through JUCE's factory function and checks the name it reports.
 */
#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();
TEST (Smoke, ProcessorCreates) { std::unique_ptr<juce::AudioProcessor> p (createPluginFilter()); EXPECT_EQ (p->getName(), "ORVO VELUNOR"); }
