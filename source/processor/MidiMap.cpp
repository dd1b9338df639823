#include "processor/MidiMap.h"
#include "common/SafeXml.h"
#include "pad/PadEngine.h"
#include "processor/ProductFiles.h"

#include "params/ParamTable.h"

#include <cmath>

namespace orvo::velunor
{

namespace
{
    // The numbers of a LINK are outside input. Anything larger than the biggest MIDI
    // number there is (14 bits) is not a channel or a controller that was merely
    // written a little off, so it is refused rather than clamped.
    constexpr int largestAcceptedNumber = 16383;

    /** A whole number 0..largestAcceptedNumber, or -1 when the value is anything else
        (signs, fractions, text, overlong digit runs). */
    int readLinkNumber (const juce::var& value)
    {
        if (value.isString())
        {
            const auto text = value.toString().trim();
            if (text.isEmpty() || text.length() > 9 || ! text.containsOnly ("0123456789"))
                return -1;
            const int v = text.getIntValue();
            return v <= largestAcceptedNumber ? v : -1;
        }

        if (value.isInt() || value.isInt64() || value.isDouble())
        {
            const auto d = (double) value;
            if (! std::isfinite (d) || d < 0.0 || d > largestAcceptedNumber || std::floor (d) < d)
                return -1;
            return (int) d;
        }

        return -1;
    }

    const char* const actionNames[MidiMap::numActions] = { "RANDOM", "NEXT PRESET", "PREVIOUS PRESET",
                                                           "ESCARCHA", "TIDE" };

    /** The links file as a tree; not a valid one when there is no file, or one that is
        not XML of ours (damaged, nested past reason, far too large, a pipe). */
    juce::ValueTree readLinksFile (const juce::File& file)
    {
        // Parsed from its text, so the file can never make the parser open another one.
        if (const auto xml = parseXmlFile (file))
            return juce::ValueTree::fromXml (*xml);
        return {};
    }

    /** A links file that does not read as links is still the user's (hand-edited, or
        from somewhere else): moved aside under a name of its own, never written over. */
    void keepUnreadableFileAside (const juce::File& file)
    {
        if (! file.existsAsFile() || file.getSize() == 0 || readLinksFile (file).hasType ("MIDI_MAP"))
            return;

        file.moveFileTo (file.getSiblingFile ("MIDI Map (unreadable).xml").getNonexistentSibling());
    }
}

//==============================================================================
MidiMap::MidiMap (std::vector<juce::RangedAudioParameter*> targetParameters, juce::String productName)
    : targets (std::move (targetParameters)),
      folderName (std::move (productName))
{
    for (auto& slot : slots)
        slot.store (0);
    lastValues.fill (0);
}

juce::File MidiMap::getFile() const
{
    return makerFolder().getChildFile (folderName).getChildFile ("MIDI Map.xml");
}

void MidiMap::load()
{
    fromValueTree (readLinksFile (getFile()), false);
}

std::vector<MidiMap::Link> MidiMap::getLinks() const
{
    std::vector<Link> links;
    for (int i = 0; i < numSlots; ++i)
    {
        const int target = slots[(size_t) i].load() - 1;
        if (target >= 0)
            links.push_back ({ i / numControllers + 1, i % numControllers, target });
    }
    return links;
}

juce::ValueTree MidiMap::toValueTree() const
{
    juce::ValueTree tree ("MIDI_MAP");

    for (const auto& link : getLinks())
    {
        juce::ValueTree child ("LINK");
        child.setProperty ("channel", link.channel, nullptr);
        child.setProperty ("cc", link.cc, nullptr);

        if (link.target < actionBase)
        {
            // A slot naming nothing known is still written, with its channel and
            // controller only, and skipped when read back.
            if (link.target < (int) targets.size() && targets[(size_t) link.target] != nullptr)
                child.setProperty ("param", targets[(size_t) link.target]->getParameterID(), nullptr);
        }
        else
        {
            child.setProperty ("action", link.target - actionBase, nullptr);
        }

        tree.appendChild (child, nullptr);
    }

    return tree;
}

void MidiMap::fromValueTree (const juce::ValueTree& tree, bool saveAfter)
{
    if (! tree.isValid() || ! tree.hasType ("MIDI_MAP"))
        return;

    for (auto& slot : slots)
        slot.store (0);

    for (const auto& child : tree)
    {
        const int channel = child.hasProperty ("channel") ? readLinkNumber (child["channel"]) : 1;
        const int cc = child.hasProperty ("cc") ? readLinkNumber (child["cc"]) : 0;
        if (channel < 0 || cc < 0)
            continue;

        int target = -1;
        if (child.hasProperty ("action"))
        {
            const int action = readLinkNumber (child["action"]);
            if (action >= 0 && action < numActions)
                target = actionBase + action;
        }
        else
        {
            const auto id = child["param"].toString();
            for (size_t i = 0; i < targets.size(); ++i)
            {
                if (targets[i] != nullptr && targets[i]->getParameterID() == id)
                {
                    target = (int) i;
                    break;
                }
            }
        }

        if (target < 0)
            continue;

        const int slot = slotIndex (juce::jlimit (1, numChannels, channel) - 1, juce::jlimit (0, numControllers - 1, cc));
        slots[(size_t) slot].store (target + 1);
    }

    if (saveAfter)
        save();
}

void MidiMap::save()
{
    const auto file = getFile();
    if (! file.getParentDirectory().createDirectory())
        return;

    keepUnreadableFileAside (file);
    if (const auto xml = toValueTree().createXml())
        xml->writeTo (file);
}

void MidiMap::forget (int target)
{
    for (auto& slot : slots)
        if (slot.load() == target + 1)
            slot.store (0);
    save();
}

void MidiMap::clear()
{
    for (auto& slot : slots)
        slot.store (0);
    save();
}

juce::String MidiMap::targetName (int target)
{
    if (target >= 0 && target < numParams)
        return paramSpecs()[(size_t) target].name.toUpperCase();

    if (target >= numParams && target < numParams + 4)
        return juce::String ("WXYZ ") + orvo::pad::Engine::axisLetters[target - numParams];

    if (target >= actionBase && target < actionBase + numActions)
        return actionNames[target - actionBase];

    return {};
}

//==============================================================================
bool MidiMap::handleController (int channelIndex, int controller, int value) noexcept
{
    if (! juce::isPositiveAndBelow (channelIndex, numChannels)
        || ! juce::isPositiveAndBelow (controller, numControllers)
        || ! juce::isPositiveAndBelow (value, 128))
        return false;

    const int slot = slotIndex (channelIndex, controller);
    const int previous = lastValues[(size_t) slot];
    lastValues[(size_t) slot] = (std::uint8_t) value;

    const int learning = learnTarget.load();
    if (learning >= 0)
    {
        // Only something the map can name is ever linked; anything else armed just ends
        // the learn.
        const bool known = learning < (int) targets.size()
                        || (learning >= actionBase && learning < actionBase + numActions);
        if (known)
        {
            // One controller per target: the new link replaces every older one.
            for (auto& s : slots)
                if (s.load (std::memory_order_relaxed) == learning + 1)
                    s.store (0);

            slots[(size_t) slot].store (learning + 1);
            lastLearned.store (slot + 1);
        }
        learnTarget.store (-1);
        return false;
    }

    const int target = slots[(size_t) slot].load (std::memory_order_relaxed) - 1;
    if (target < 0)
        return false;

    const bool risingPress = value >= 64 && previous < 64;

    if (target >= actionBase)
    {
        if (risingPress && target < actionBase + numActions)
            pendingAction.store (target - actionBase);
        return false;
    }

    if (target >= (int) targets.size())
        return false;

    auto* parameter = targets[(size_t) target];
    if (parameter == nullptr)
        return false;

    // A knob follows the controller; a switch or a two-way choice would flicker on a
    // sweep, so it flips once per press instead.
    if (parameter->isBoolean() || parameter->getNumSteps() == 2)
    {
        if (! risingPress)
            return false;
        moves.move (target, parameter->getValue() >= 0.5f ? 0.0f : 1.0f);
    }
    else
    {
        moves.move (target, (float) value / 127.0f);
    }
    return true;
}

void MidiMap::handleProgramChange (int program) noexcept
{
    if (juce::isPositiveAndBelow (program, 128))
        pendingProgram.store (program);
}

} // namespace orvo::velunor
