// The key voices: notes, the sustain pedal, the all-off controllers and pitch bend.

#include "engine/GrainEngine.h"
#include "engine/MidiBytes.h"

#include <algorithm>

namespace orvo::velunor
{

namespace
{
    constexpr int controllerSustain = 64;
    constexpr int controllerAllSoundOff = 120;
    constexpr int controllerAllNotesOff = 123;
    constexpr float pitchBendRange = 2.0f;   // semitones either way
}

void GrainEngine::handleKeyMessage (const juce::uint8* data, int size) noexcept
{
    // Every message handled here carries two data bytes. A short message or a data byte
    // with its top bit set is damaged: acting on it would pick a wrong note or bend, so
    // it is ignored whole.
    if (data == nullptr || size < 3 || ! isDataByte (data[1]) || ! isDataByte (data[2]))
        return;

    const int type = data[0] & 0xF0;
    const int n = data[1];
    const int v = data[2];

    if (type == 0x90 && v > 0)
    {
        // A re-struck note takes its own voice back, even while it releases, so one note
        // off always ends it; otherwise a free voice; otherwise the oldest note-on.
        Voice* chosen = nullptr;
        for (auto& voice : voices)
        {
            if (voice.note == n && voice.stage != 0)
            {
                chosen = &voice;
                break;
            }
        }

        if (chosen == nullptr)
        {
            for (auto& voice : voices)
            {
                if (voice.stage == 0)
                {
                    chosen = &voice;
                    break;
                }
            }
        }

        if (chosen == nullptr)
        {
            chosen = &voices[0];
            for (auto& voice : voices)
                if (voice.order < chosen->order)
                    chosen = &voice;
        }

        // level and burstInterval stay: a re-struck or stolen voice attacks from where
        // it stands instead of clicking down to zero.
        chosen->note = n;
        chosen->velocity = std::clamp ((float) v / 127.0f, 0.05f, 1.0f);
        chosen->held = true;
        chosen->sustained = false;
        chosen->stage = 1;
        chosen->timer = 0.0;
        chosen->burstLeft = 0;
        chosen->order = ++noteCounter;
        return;
    }

    if (type == 0x80 || type == 0x90)
    {
        for (auto& voice : voices)
        {
            if (voice.note == n && voice.held)
            {
                voice.held = false;
                if (sustain)
                    voice.sustained = true;
                else
                    voice.stage = 3;
            }
        }
        return;
    }

    if (type == 0xB0)
    {
        if (n == controllerAllNotesOff || n == controllerAllSoundOff)
        {
            // Both let the voices ring out through their release rather than cut them.
            for (auto& voice : voices)
            {
                voice.held = false;
                voice.sustained = false;
                if (voice.stage != 0)
                    voice.stage = 3;
            }
            sustain = false;
        }
        else if (n == controllerSustain)
        {
            sustain = v >= 64;
            if (! sustain)
            {
                for (auto& voice : voices)
                {
                    if (voice.sustained)
                    {
                        voice.sustained = false;
                        voice.stage = 3;
                    }
                }
            }
        }
        return;
    }

    if (type == 0xE0)
        pitchBend = (float) ((v * 128 + n) - 8192) / 8192.0f * pitchBendRange;
}

} // namespace orvo::velunor
