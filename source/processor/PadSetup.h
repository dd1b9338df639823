#pragma once

// What the pad engine is told about this product: which parameters it may drive, their
// module names, the twelve factory templates and where the user's templates live.

#include "pad/PadEngine.h"

#include <memory>
#include <vector>

namespace orvo::velunor
{

/** The table entries the pad may drive, ascending. */
std::vector<int> padDrivableIndices();

/** The module name of a position in that list; empty for none or out of range. */
juce::String padModuleName (const std::vector<int>& drivable, int position);

std::vector<orvo::pad::PadTemplate> padFactoryTemplates();

/** "Pad Templates.xml" in the product's folder. */
juce::File padTemplatesFile();

/** The pad engine over the tree, driving the drivable entries of `tableParams`. */
std::unique_ptr<orvo::pad::Engine> makePadEngine (juce::AudioProcessorValueTreeState& apvts,
                                                  juce::RangedAudioParameter* const* tableParams);

} // namespace orvo::velunor
