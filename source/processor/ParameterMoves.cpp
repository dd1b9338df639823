#include "processor/ParameterMoves.h"

#include <utility>

namespace orvo::velunor
{

namespace
{
    thread_local int tellingIndex = -1;   // the processor index whose move is being told

    std::vector<int> indexesOf (const std::vector<juce::RangedAudioParameter*>& parameters)
    {
        std::vector<int> indexes;
        for (size_t i = 0; i < parameters.size(); ++i)
        {
            const int index = parameters[i] != nullptr ? parameters[i]->getParameterIndex() : -1;
            if (index < 0)
                continue;
            if ((size_t) index >= indexes.size())
                indexes.resize ((size_t) index + 1, -1);
            indexes[(size_t) index] = (int) i;
        }
        return indexes;
    }
}

ParameterMoves::ParameterMoves (std::vector<juce::RangedAudioParameter*> parametersIn)
    : parameters (std::move (parametersIn)),
      indexOfParameter (indexesOf (parameters)),
      moved (std::make_unique<std::atomic<std::uint32_t>[]> (parameters.size())),
      told (std::make_unique<std::atomic<std::uint32_t>[]> (parameters.size()))
{
}

void ParameterMoves::move (int index, float normalised) noexcept
{
    set (index, normalised, true);
}

bool ParameterMoves::moveFromHost (int parameterIndex, float normalised) noexcept
{
    if (! juce::isPositiveAndBelow (parameterIndex, (int) indexOfParameter.size()))
        return false;

    const int index = indexOfParameter[(size_t) parameterIndex];
    if (index < 0)
        return false;

    set (index, normalised, false);
    return true;
}

void ParameterMoves::set (int index, float normalised, bool tellOnMove) noexcept
{
    if (! juce::isPositiveAndBelow (index, (int) parameters.size()) || parameters[(size_t) index] == nullptr)
        return;

    auto& parameter = *parameters[(size_t) index];
    parameter.setValue (normalised);

    // Released after the value: whoever sees the count sees the value.
    moved[(size_t) index].fetch_add (1, std::memory_order_release);

    if (tellOnMove && onMove)
        onMove (parameter.getParameterIndex(), normalised);

    doorbell.ring();
}

float ParameterMoves::heard (int index, float treeValue) const noexcept
{
    if (! juce::isPositiveAndBelow (index, (int) parameters.size()) || parameters[(size_t) index] == nullptr)
        return treeValue;

    // Acquired: once the listeners have been told, the tree's copy holds what they heard.
    if (moved[(size_t) index].load (std::memory_order_relaxed) == told[(size_t) index].load (std::memory_order_acquire))
        return treeValue;

    return plainValueOf (*parameters[(size_t) index]);
}

std::vector<juce::RangedAudioParameter*> ParameterMoves::untold() const
{
    std::vector<juce::RangedAudioParameter*> list;
    for (size_t i = 0; i < parameters.size(); ++i)
    {
        // Acquired: a move told by now had its listeners (the tree's among them) hear of
        // it before the count was stored.
        if (parameters[i] != nullptr
            && moved[i].load (std::memory_order_acquire) != told[i].load (std::memory_order_acquire))
            list.push_back (parameters[i]);
    }
    return list;
}

float ParameterMoves::plainValueOf (const juce::RangedAudioParameter& parameter) noexcept
{
    // The conversion the tree's listener makes of the value it hears.
    return parameter.convertFrom0to1 (parameter.getValue());
}

void ParameterMoves::tellListeners()
{
    for (size_t i = 0; i < parameters.size(); ++i)
    {
        const auto count = moved[i].load (std::memory_order_acquire);
        if (count == told[i].load (std::memory_order_relaxed) || parameters[i] == nullptr)
            continue;

        // The value as it is now: a later move is told again, with its own count.
        auto& parameter = *parameters[i];
        {
            const juce::ScopedValueSetter<int> telling (tellingIndex, parameter.getParameterIndex());
            parameter.sendValueChangedMessageToListeners (parameter.getValue());
        }
        told[i].store (count, std::memory_order_release);
    }
}

bool ParameterMoves::isTelling (int parameterIndex) noexcept
{
    return parameterIndex >= 0 && tellingIndex == parameterIndex;
}

} // namespace orvo::velunor
