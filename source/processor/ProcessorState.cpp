#include "processor/OrvoVelunorProcessor.h"
#include "processor/ProductFiles.h"
#include "common/SafeInput.h"
#include "common/SafeXml.h"
#include "params/TravelPositions.h"

#include <cstring>
#include <locale>
#include <map>
#include <sstream>
#include <vector>

using namespace orvo::velunor;

namespace
{
    // "VC2!" read as a little-endian number: the framing every deliverable shares.
    constexpr juce::uint32 stateMagic = 0x21324356;
    const char* const stateVersion = "0.2.1";

    const juce::Identifier midiMapType ("MIDI_MAP");
    const juce::Identifier midiSettingsType ("MIDI_SETTINGS");
    const juce::Identifier vaivenType ("VAIVEN");
    const juce::Identifier threadsType ("THREADS");
    const juce::Identifier threadType ("THREAD");
    const juce::Identifier shoreType ("SHORE");
    const juce::Identifier paramType ("PARAM");
    const juce::Identifier padType ("PAD");

    /** A whole number from a property, held to lo..hi; `fallback` when it is missing or
        not a finite number. */
    int wholeIn (const juce::ValueTree& tree, const juce::Identifier& name, int fallback, int lo, int hi)
    {
        return orvo::wholeNumber (tree[name], juce::jlimit (lo, hi, fallback), lo, hi);
    }

    bool flagIn (const juce::ValueTree& tree, const juce::Identifier& name, bool fallback)
    {
        return orvo::flagValue (tree[name], fallback);
    }

    /** A plain value held to its entry's range; a value that is not a finite number
        has no place in the range and takes the default. */
    float cleanValue (double v, float lo, float hi, float fallback)
    {
        if (! std::isfinite (v))
            return fallback;
        return (float) juce::jlimit ((double) lo, (double) hi, v);
    }

    /** Six significant digits, as a default output stream writes them, whatever the
        host's locale: 0.35, 140, 9000, 0.123457, 1e-05. */
    juce::String shoreNumber (float v)
    {
        std::ostringstream out;
        out.imbue (std::locale::classic());
        out << (double) v;
        return juce::String (out.str());
    }

    juce::String shoreValuesText (const OrvoVelunorProcessor::Shore& shore)
    {
        const auto& specs = paramSpecs();
        juce::StringArray tokens;

        for (int i = 0; i < numParams; ++i)
        {
            if (! crossesShores (i))
                continue;
            tokens.add (specs[(size_t) i].id + "=" + shoreNumber (shore.values[(size_t) i]));
        }

        return tokens.joinIntoString (" ");
    }

    OrvoVelunorProcessor::Shore readShore (const juce::ValueTree& child)
    {
        const auto& specs = paramSpecs();
        OrvoVelunorProcessor::Shore shore;
        shore.name = child["name"].toString();
        shore.values = defaultValues();

        juce::StringArray tokens;
        tokens.addTokens (child["values"].toString(), " ", "");

        for (const auto& token : tokens)
        {
            const auto equals = token.indexOfChar ('=');
            const auto id = equals < 0 ? token : token.substring (0, equals);
            const auto number = equals < 0 ? juce::String() : token.substring (equals + 1);

            for (int i = 0; i < numParams; ++i)
            {
                const auto& spec = specs[(size_t) i];
                if (spec.id == id)
                    shore.values[(size_t) i] = cleanValue (number.getDoubleValue(), spec.min, spec.max, spec.defaultValue);
            }
        }

        return shore;
    }

    /** Keeps the children for which `keep` is true, in their order. In one pass: taking
        children out one by one moves all those after each, and a crafted state may hold
        hundreds of thousands. */
    template <typename Keep>
    void keepChildren (juce::ValueTree& tree, Keep&& keep)
    {
        std::vector<juce::ValueTree> kept;
        kept.reserve ((size_t) tree.getNumChildren());
        for (const auto& child : tree)
            if (keep (child))
                kept.push_back (child);

        if ((int) kept.size() == tree.getNumChildren())
            return;

        tree.removeAllChildren (nullptr);
        for (const auto& child : kept)
            tree.appendChild (child, nullptr);
    }

    /** Detaches every child of a type and returns the first of them: only that one is
        read, and none may stay behind to be saved again ahead of the fresh one. */
    juce::ValueTree takeOut (juce::ValueTree& tree, const juce::Identifier& type)
    {
        auto first = tree.getChildWithName (type);
        if (first.isValid())
            keepChildren (tree, [&type] (const juce::ValueTree& child) { return ! child.hasType (type); });
        return first;
    }

    /** The framework binds a parameter to the last node that names it; earlier nodes for
        the same parameter, and any second pad element, would only be saved again. */
    void keepOneNodePerParameter (juce::ValueTree& tree)
    {
        std::map<juce::String, int> lastNode;
        for (int i = 0; i < tree.getNumChildren(); ++i)
        {
            const auto child = tree.getChild (i);
            if (child.hasType (paramType) && child.hasProperty ("id"))
                lastNode[child["id"].toString()] = i;
        }

        const auto firstPad = tree.getChildWithName (padType);
        int index = 0;
        keepChildren (tree, [&] (const juce::ValueTree& child)
        {
            const int i = index++;
            if (child.hasType (padType))
                return child == firstPad;
            return ! (child.hasType (paramType) && child.hasProperty ("id")) || lastNode[child["id"].toString()] == i;
        });
    }

    /** Only parameter nodes hold parameter values. The framework binds a parameter to any
        child that carries its id (the pad's element, or one no version of ours wrote)
        and takes that child's value, not a number included, straight to the host; such
        a child keeps everything but the id. */
    void unbindOtherChildren (juce::ValueTree& tree, juce::AudioProcessorValueTreeState& state)
    {
        for (auto child : tree)
            if (! child.hasType (paramType) && child.hasProperty ("id") && state.getParameter (child["id"].toString()) != nullptr)
                child.removeProperty ("id", nullptr);
    }

    /** Every host parameter gets its node with a finite value in its range. A missing node
        or value means the default; the framework gives it, but writes no value into the
        node when the parameter holds it already: the next save would write none, and the
        parameter's next change would reach the tree past the undo manager. */
    void completeParameterNodes (juce::ValueTree& tree, const juce::Array<juce::AudioProcessorParameter*>& parameters)
    {
        std::map<juce::String, juce::ValueTree> nodes;
        for (const auto& child : tree)
            if (child.hasType (paramType))
                nodes[child["id"].toString()] = child;

        for (auto* parameter : parameters)
        {
            auto* p = dynamic_cast<juce::RangedAudioParameter*> (parameter);
            if (p == nullptr)
                continue;

            auto& node = nodes[p->paramID];
            if (! node.isValid())
            {
                node = juce::ValueTree (paramType);
                node.setProperty ("id", p->paramID, nullptr);
                tree.appendChild (node, nullptr);
            }

            // The framework would hand a value that is not a number straight to the audio.
            const auto& range = p->getNormalisableRange();
            const auto fallback = p->convertFrom0to1 (p->getDefaultValue());
            const auto stored = node.hasProperty ("value") ? (double) node["value"] : (double) fallback;
            node.setProperty ("value", cleanValue (stored, range.start, range.end, fallback), nullptr);
        }
    }
}

//==============================================================================
juce::ValueTree OrvoVelunorProcessor::copyState()
{
    // A host's change and a learned controller's move reach the parameter at once and the
    // tree only when the message thread tells its listeners; a host may save on any thread,
    // right after its changes. What is not told yet is listed before the copy is made and
    // written into the copy from the parameters themselves.
    const auto untold = midiMap->moves.untold();

    // So is a program a host chose: it waits until the message thread has loaded it (at
    // the timer's next tick when chosen elsewhere) and set the label. Read before the copy,
    // a choice still waiting is written into the copy whether or not its load has begun
    // or ended by then.
    const int chosen = hostProgram.load();
    juce::String name = presetName;
    int program = currentProgram;

    auto tree = apvts.copyState();
    auto setValue = [&tree] (const juce::String& id, float value)
    {
        for (auto node : tree)
            if (node.hasType (paramType) && node["id"].toString() == id)
                node.setProperty ("value", value, nullptr);
    };

    for (auto* parameter : untold)
        setValue (parameter->paramID, ParameterMoves::plainValueOf (*parameter));

    if (chosen >= 0 && chosen != program)
    {
        const auto values = factoryPresetValues (chosen);
        for (int i = 0; i < numParams; ++i)
            if (wouldChange (i, values[(size_t) i]))
                setValue (params[i]->paramID, values[(size_t) i]);

        name = getProgramName (chosen);
        program = chosen;
    }

    tree.setProperty ("presetName", name, nullptr);
    tree.setProperty ("factory", program, nullptr);
    tree.setProperty ("version", stateVersion, nullptr);
    return tree;
}

void OrvoVelunorProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto tree = copyState();

    if (midiMap != nullptr)
        tree.appendChild (midiMap->toValueTree(), nullptr);

    juce::ValueTree settings (midiSettingsType);
    settings.setProperty ("channel", midiChannel.load(), nullptr);
    settings.setProperty ("programChange", midiProgramChange.load(), nullptr);
    settings.setProperty ("thru", midiThru.load(), nullptr);
    settings.setProperty ("outChannel", midiOutChannel.load(), nullptr);
    tree.appendChild (settings, nullptr);

    juce::ValueTree vaiven (vaivenType);
    for (int i = 1; i < (int) shores.size(); ++i)
    {
        // Shore A is the knobs themselves, already in the tree.
        if (! shores[(size_t) i].has_value())
            continue;

        juce::ValueTree shore (shoreType);
        shore.setProperty ("index", i, nullptr);
        shore.setProperty ("name", shores[(size_t) i]->name, nullptr);
        shore.setProperty ("values", shoreValuesText (*shores[(size_t) i]), nullptr);
        vaiven.appendChild (shore, nullptr);
    }
    tree.appendChild (vaiven, nullptr);

    juce::ValueTree threads (threadsType);
    for (int slot = 0; slot < GrainEngine::numSlots; ++slot)
    {
        const auto sound = engine.publishedSound (slot);

        juce::ValueTree thread (threadType);
        thread.setProperty ("slot", slot, nullptr);

        if (sound != nullptr && sound->path.isNotEmpty())
            thread.setProperty ("file", sound->path, nullptr);
        else if (sound != nullptr)
            thread.setProperty ("factory", true, nullptr);
        else if (missingPaths[slot].isNotEmpty())
            thread.setProperty ("file", missingPaths[slot], nullptr);

        threads.appendChild (thread, nullptr);
    }
    tree.appendChild (threads, nullptr);

    tree.setProperty ("mapFolder", map.getFolder().getFullPathName(), nullptr);

    const auto xml = tree.createXml();
    if (xml == nullptr)
        return;

    destData.reset();
    {
        juce::MemoryOutputStream out (destData, false);
        out.writeInt ((int) stateMagic);
        out.writeInt (0);
        xml->writeTo (out, {});
        out.writeByte (0);
    }

    const auto textLength = juce::ByteOrder::swapIfBigEndian ((juce::uint32) (destData.getSize() - 9));
    destData.copyFrom (&textLength, 4, sizeof (textLength));
}

void OrvoVelunorProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // The framework's wrappers have no way to pass a refusal on to the host.
    restoreState (data, sizeInBytes);
}

/** Leaves `state` as it is unless the block is a state: the framing with every byte of
    text its length declares (fewer, and the block was cut short on its way), text that
    parses as XML, and a root that holds something. The root may be of another type. */
void OrvoVelunorProcessor::readStateTree (const void* data, int sizeInBytes, juce::ValueTree& state) const
{
    // 1. The framing: magic, a positive length, then text no longer than any state of
    // ours comes near. Anything else changes nothing.
    if (data == nullptr || sizeInBytes <= 8)
        return;

    const auto* bytes = static_cast<const char*> (data);
    if (juce::ByteOrder::littleEndianInt (bytes) != stateMagic)
        return;

    const auto declared = (juce::int32) juce::ByteOrder::littleEndianInt (bytes + 4);
    if (declared <= 0 || declared > sizeInBytes - 8)
        return;

    const auto textLength = ::strnlen (bytes + 8, (size_t) declared);
    if (textLength == 0 || textLength > (size_t) orvo::largestDocument)
        return;

    // Our states are UTF-8 (the XML writer escapes every character past ASCII): text
    // that is not is no state of ours.
    const auto text = orvo::strictUtf8 (bytes + 8, textLength);
    if (! text.has_value())
        return;

    const auto xml = orvo::parseXmlText (*text);
    if (xml == nullptr)
        return;

    auto tree = juce::ValueTree::fromXml (*xml);
    if (tree.getNumProperties() == 0 && tree.getNumChildren() == 0)
        return;

    state = tree;
}

bool OrvoVelunorProcessor::restoreState (const void* data, int sizeInBytes)
{
    // Everything is read and checked before anything changes.
    juce::ValueTree tree;
    readStateTree (data, sizeInBytes, tree);
    if (! tree.isValid())
        return false;

    // 2. What is not the parameter tree's never reaches it.
    const auto midiMapTree = takeOut (tree, midiMapType);
    const auto settings = takeOut (tree, midiSettingsType);
    const auto vaiven = takeOut (tree, vaivenType);
    const auto threads = takeOut (tree, threadsType);
    const auto singleThread = takeOut (tree, threadType);

    // 3. MIDI settings: from the state or back to their defaults.
    midiChannel = wholeIn (settings, "channel", 0, 0, 16);
    midiProgramChange = flagIn (settings, "programChange", true);
    midiThru = flagIn (settings, "thru", false);
    midiOutChannel = wholeIn (settings, "outChannel", 1, 1, 16);

    // 4. Threads.
    restoreThreads (threads, singleThread);

    // 5. The MAP folder, only a full path to a folder that exists.
    {
        const auto folder = tree["mapFolder"].toString();
        if (folder.isNotEmpty() && juce::File::isAbsolutePath (folder) && juce::File (folder).isDirectory())
            map.setFolder (juce::File (folder));
        tree.removeProperty ("mapFolder", nullptr);
    }

    // 6. The knobs and the label, only from a parameter tree of ours. A root of another
    //    type still brings everything around it; the knobs, the label, the undo history
    //    and RANDOM's snapshot stay.
    if (tree.hasType (apvts.state.getType()))
    {
        // A program a host chose before is gone with the knobs it would have set.
        hostProgram.store (-1);

        const Held label { tree.getProperty ("presetName", "INIT").toString(),
                           wholeIn (tree, "factory", 0, 0, juce::jmax (getNumPrograms() - 1, 0)) };

        cleanParameterTree (tree);
        apvts.replaceState (tree);
        matchHostValuesToTree();

        // Binding the new tree may record value writes; the restore is no step.
        flushParameterWrites();
        undoManager.clearUndoHistory();

        forgetPreRoll();

        // The host hears of the label's program once the knobs are in place.
        putLabel (label);
    }

    // 7. MIDI links, when the state carries any; they are kept in the links file too. A
    //    song saved before anything was learned leaves the links learned since, and the
    //    file every song and instance reads them from, as they are.
    if (midiMapTree.getNumChildren() > 0 && midiMap != nullptr)
        midiMap->fromValueTree (midiMapTree, true);

    // 8. Shores B..H exactly as the state has them; A is always the knobs.
    ShoreArray restored {};
    for (const auto& child : vaiven)
    {
        if (! child.hasType (shoreType))
            continue;

        const auto index = wholeIn (child, "index", 0, -1, (int) restored.size());
        if (index >= 1 && index < (int) restored.size())
            restored[(size_t) index] = readShore (child);
    }
    setShores (restored);
    return true;
}

//==============================================================================
void OrvoVelunorProcessor::restoreThreads (const juce::ValueTree& threads, const juce::ValueTree& singleThread)
{
    const juce::String factoryMark ("factory");
    juce::String entries[GrainEngine::numSlots];

    if (threads.isValid())
    {
        for (const auto& child : threads)
        {
            const auto slot = wholeIn (child, "slot", -1, -1, GrainEngine::numSlots);
            if (! juce::isPositiveAndBelow (slot, GrainEngine::numSlots))
                continue;

            if (child.hasProperty ("file"))
                entries[slot] = child["file"].toString();
            else if (flagIn (child, "factory", false))
                entries[slot] = factoryMark;
        }
    }
    else
    {
        // A state from before there were five threads.
        const auto file = singleThread["file"].toString();
        entries[0] = file.isNotEmpty() ? file : factoryMark;
    }

    for (int slot = 0; slot < GrainEngine::numSlots; ++slot)
    {
        missingPaths[slot] = {};
        const auto& entry = entries[slot];

        if (entry == factoryMark)
        {
            const auto current = engine.publishedSound (slot);

            // The built-in sound is the same every time: keep the one already there.
            setThread (slot, current != nullptr && current->path.isEmpty() ? current : makeFactoryThread());
            continue;
        }

        if (entry.isEmpty())
        {
            setThread (slot, nullptr);
            continue;
        }

        // A relative path would depend on the host's working folder: it is remembered,
        // not followed.
        auto sound = juce::File::isAbsolutePath (entry) ? loadSample (juce::File (entry), basicFormats()) : SamplePtr();
        if (sound == nullptr)
            missingPaths[slot] = entry;
        setThread (slot, std::move (sound));
    }
}

void OrvoVelunorProcessor::cleanParameterTree (juce::ValueTree& tree)
{
    keepOneNodePerParameter (tree);
    unbindOtherChildren (tree, apvts);
    completeParameterNodes (tree, getParameters());
}

void OrvoVelunorProcessor::matchHostValuesToTree()
{
    // Every parameter is put where the state has it, as a host reads it. The tree leaves
    // a parameter alone when its plain value is about the same, so a host that had set a
    // switch to, say, 0.18 (off) would go on reading 0.18 after a restore to off; and it
    // moves a continuous one to the naive position of the saved value, which may be heard
    // (and read) a float step away from what was saved. The tree's values hold what each
    // parameter was heard at when the state was saved: a continuous parameter heard at
    // exactly that stays as it is (a fresh instance's defaults read as they did), any
    // other takes the one position every instance gives that value.
    for (auto* p : getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
        auto* heard = ranged != nullptr ? apvts.getRawParameterValue (ranged->paramID) : nullptr;
        const auto node = ranged != nullptr ? apvts.state.getChildWithProperty ("id", ranged->paramID) : juce::ValueTree();
        if (heard == nullptr || ! node.isValid())
            continue;

        const auto saved = (float) node["value"];
        const auto& range = ranged->getNormalisableRange();

        if (ranged->isDiscrete())
        {
            const auto restored = travel::positionOf (range, saved);
            if (! juce::exactlyEqual (ranged->getValue(), restored))
                ranged->setValueNotifyingHost (restored);
        }
        else if (! juce::exactlyEqual (heard->load(), saved))
        {
            ranged->setValueNotifyingHost (travel::positionHearing (range, saved, travel::positionOf (range, saved)));
        }
    }
}
