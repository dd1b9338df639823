/*
 * Keeps the tooltip wording as literals and hands it out through two lookups, one by position in
 * the parameter table and one by HelpKey. The parameter array is read directly by index, so its
 * order has to match the parameter table exactly. It holds null where the LFO blocks and the
 * thread levels sit; their texts are put together on demand, with the LFO or thread number worked
 * out from the index. The lookups share no mutable state and build a new string on each call, so
 * they can be called in any order.
 */
#include "editor/HelpTexts.h"

#include "params/ParamTable.h"

namespace orvo::velunor
{

namespace
{
    // Texts with non-ASCII letters must reach JUCE as UTF-8. "VAIVÉN" is spelled with its
    // accent everywhere but in the WXYZ key's text.
    juce::String utf8 (const char* text) { return juce::String (juce::CharPointer_UTF8 (text)); }

    // By table index; the LFO blocks and the thread levels are composed below.
    const char* const parameterTexts[numParams] = {
        /* 0 SOURCE */ "SOURCE: SAMPLE = the sound you loaded (LOAD, or drop a file on the thread). LIVE = what comes in, "
                       "the last eight seconds: the thread still being spun",
        /* 1 POSITION */ "POSITION: where on the thread the dew forms (the light). Drag along the thread to move it",
        /* 2 SCAN */ "SCAN: the light travels along the thread (1 = as it was recorded, below 0 backwards, 0 = it stays)",
        /* 3 SPRAY */ "SPRAY: the wind. Each drop forms a little way from the light, as far as this (the haze round the beam)",
        /* 4 SIZE */ "SIZE: how long each drop is (5 ms: a click, 2 s: a long breath). On the thread: hold ALT and "
                     "drag up or down, or turn the wheel",
        /* 5 DENSITY */ "DENSITY: how many drops a second (0.5 .. 120). On a GRID: how many fall in each step (ratchets). "
                        "Drag up in the sky",
        /* 6 CHAOS */ "CHAOS: FREE: from even drops to rain. On a GRID: how often a step lets go",
        /* 7 GRID */ "GRID: FREE = the drops come when they like. 1/32 .. 1/4 = they land in time with the song (DENSITY "
                     "makes ratchets, CHAOS skips steps)",
        /* 8 ESCARCHA */ "ESCARCHA: the frost. The thread stops (LIVE stops listening, SCAN stops) and the dew keeps forming "
                         "on that one moment. Press again (or Esc, or double-click the thread) to thaw. No preset turns it "
                         "on or off",
        /* 9 PITCH */ "PITCH: every drop up or down (-24 .. +24 semitones). Drag under the thread",
        /* 10 FINE */ "FINE: a hair of pitch (-100 .. +100 cents)",
        /* 11 SCATTER */ "SCATTER: each drop a different pitch, up to this far either way, snapped to STEPS",
        /* 12 STEPS */ "STEPS: where SCATTER lands: FREE, SEMI (semitones), OCTAVE, FIFTH (roots and fifths), MINOR, PENTA "
                       "(five notes)",
        /* 13 REVERSE */ "REVERSE: how many drops run backwards (0 = none, 100 % = all)",
        /* 14 SHAPE */ "SHAPE: how a drop swells and falls. SOFT (round), DROP (lands at once, runs off), SWELL (gathers, "
                       "then falls), GLASS (hard edges: the glitch)",
        /* 15 PAN */ "PAN: how far apart the drops sit, left and right (0 = all in the middle)",
        /* 16 KEYS */ "KEYS: on = every note you play is its own stream of dew (OFF keeps every setting). Nothing sounds "
                      "without a note. OFF = the dew forms on its own (a SAMPLE rests while a DAW's song is stopped; LIVE "
                      "always listens)",
        /* 17 KEYS MODE */ "KEYS MODE: PITCH = the note is the drops' pitch (C3 as it is). PLACE = the note is where on the "
                           "thread (C3 at POSITION, each key 1/24 further)",
        /* 18 ATTACK */ "ATTACK: how slowly a note's dew gathers (1 ms .. 4 s)",
        /* 19 RELEASE */ "RELEASE: how long it lingers when you let go (10 ms .. 8 s)",
        /* 20 COLOR */ "COLOR: on / off (OFF keeps every setting). The light through the drops: a low pass (the sun), "
                       "DRIVE, BITS",
        /* 21 TONE */ "TONE: the sun. Low = only the dark of the dew, high = all of its glint. Drag the sun in the drawing",
        /* 22 RESONANCE */ "RESONANCE: how the tone rings at its edge",
        /* 23 DRIVE */ "DRIVE: the drops pushed warm and hard",
        /* 24 BITS */ "BITS: fewer samples, fewer steps: the dew in coarse digital grit",
        /* 25 ECHO */ "ECHO: on / off (OFF keeps every setting). The suite's echo, in time with the song",
        /* 26 ECHO TYPE */ "ECHO TYPE: TAPE (warm, wandering), DIGITAL (clean), BUCKET (dark, grainy), REVERSE (repeats that "
                           "run backwards)",
        /* 27 ECHO TIME */ "ECHO TIME: in time with the song (1/16 .. 1/2)",
        /* 28 FEEDBACK */ "FEEDBACK: how many times it comes back",
        /* 29 WOW */ "WOW: the tape's wander",
        /* 30 ECHO MIX */ "ECHO MIX: how loud the repeats are",
        /* 31 SPACE */ "SPACE: on / off (OFF keeps every setting). The suite's space around the dew",
        /* 32 SPACE TYPE */ "SPACE TYPE: HALL, ROOM, PLATE, SPRING, SHIMMER (an octave up in the tail), CLOUD (diffuse, soft)",
        /* 33 SPACE SIZE */ "SPACE SIZE: how big the room is",
        /* 34 DECAY */ "DECAY: how long the tail lasts (0.2 .. 20 s)",
        /* 35 SPACE MIX */ "SPACE MIX: how much of the space is heard",
        /* 36 MIX */ "MIX: the dew against the dry. 100 % = only the dew (DRY on adds back what MIX leaves of the input)",
        /* 37 DRY */ "DRY: on / off. ON = what MIX leaves of the input is heard under the dew. OFF = only the dew",
        /* 38 LOW CUT */ "LOW CUT: the dew's lowest end taken away (the dry is untouched)",
        /* 39 WIDTH */ "WIDTH: the dew from mono (0) to extra wide (200 %)",
        /* 40 VOLUME */ "VOLUME: the master level, everything that leaves VELUNOR (-24 .. +12 dB; double-click: 0 dB)",
        /* 41 MIX LOCK */ "MIX LOCK: on = loading a preset leaves THE MIXER as it is (MIX, DRY, LOW CUT, WIDTH, OUT), so "
                          "your levels stay put while you browse. OFF = each preset brings its own mixer",
        /* 42 VAIVÉN */ "VAIV\xc3\x89N: ON = the sound crosses between SHORES (A is the knobs now, B .. H are presets you "
                        "took). THE MIXER and the LFOs never cross: they stay on your knobs (the LFOs keep moving on top). "
                        "Every knob's lit ring shows what is heard. OFF = the knobs alone; the shores stay",
        /* 43 ferry */ "VAIV\xc3\x89N: where the ferry goes, from shore A to the last shore of the route. It gets there in "
                       "CROSSING time",
        /* 44 ROUTE */ "ROUTE: how many shores the ferry visits, in order (A, B, C ...)",
        /* 45 TIDE */ "TIDE: the ferry crosses on its own, locked to the song (so every bounce is the same)",
        /* 46 TIDE RATE */ "TIDE RATE: how long one tide takes",
        /* 47 TIDE SHAPE */ "TIDE SHAPE: SINE = always crossing, out and back. RAMP = out, then a cut back to A. STEP = a "
                            "cut to each shore. HOLD = waits at each shore, then crosses",
        /* 48 CROSSING */ "CROSSING: how long one shore-to-shore trip takes when you send the ferry. CUT = at once",
        /* 49 PAD */ "PAD: the shores on a square instead of a line. Corners W (the knobs), X (B), Y (C), Z (D): drag the "
                     "puck and the sound blends between all four. TIDE carries the puck: SINE a circle, RAMP a figure 8, "
                     "STEP each corner, HOLD around the corners",
        /* 50 PAD X */ "PAD X: the puck toward X (and Z). MIDI-learn it to play the pad from your controller",
        /* 51 PAD Y */ "PAD Y: the puck toward Y (and Z). MIDI-learn it to play the pad from your controller",
        /* 52 TEMPO */ "TEMPO: the app's own clock, for GRID, ECHO and the LFOs (in a DAW, VELUNOR follows the song)",
        nullptr, nullptr, nullptr, nullptr, nullptr,    // 53..67: the three LFOs
        nullptr, nullptr, nullptr, nullptr, nullptr,
        nullptr, nullptr, nullptr, nullptr, nullptr,
        /* 68 THREAD */ "THREAD: which of the five threads the dew forms on (1 .. 5). Between two, the drops are shared "
                        "between them: it blends, it never jumps. An empty thread is skipped. Drag up and down on the "
                        "drawing too",
        nullptr, nullptr, nullptr, nullptr, nullptr,    // 69..73: the thread levels
        /* 74 WEAVE */ "WEAVE: 0 = the dew forms on THREAD alone (or shared with its neighbour). Up = it spreads over every "
                       "thread whose fader is up; 100 % = all of them at once, mixed by the faders",
    };

    // The five controls of one LFO, in table order; the key's text carries the number.
    const char* const lfoTexts[pid::lfoStride] = {
        ": on / off (OFF keeps every setting). It moves its TARGET up and down, locked to the song, on top of the knob "
        "(and of VAIV\xc3\x89N): the knob's lit ring shows where it is",
        "WAVE: SINE, TRIANGLE, SQUARE, SAW (falls), RAMP (climbs); RANDOM: a new height every cycle, held; DRIFT: random "
        "heights, wandered between. The random waves roll the same dice every time the song comes round",
        "RATE: how long one cycle takes, in time with the song (1/32 .. 16 BARS, T = triplet). With RANDOM: how often it "
        "picks a new height",
        "TARGET: the knob this LFO moves. Two LFOs on one knob add up. A module's knob moves only while that module is ON",
        "DEPTH: how far it moves the knob, either way (100 % = the whole knob, top to bottom). Below 0 it moves the other "
        "way round",
    };
}

// Goes from the special cases to the general one: first the range check, then the two index ranges
// whose array entries are null, and last the plain array read. A parameter inserted in the middle
// of the table shifts every later entry, so its text has to go in at the same position. A text
// missing at the end still compiles and leaves a null there.
juce::String parameterHelp (int index)
{
    // Accepts 0 up to numParams - 1. It has to come before the array read at the end, because -1
    // or numParams would read outside parameterTexts.
    if (! juce::isPositiveAndBelow (index, numParams))
        return {};

    // Both ends are inclusive, so the DEPTH of the third LFO still belongs here. The arithmetic
    // below relies on the three blocks lying side by side, each lfoStride long and in the same
    // order.
    if (index >= pid::lfo1On && index <= pid::lfo3Depth)
    {
        // The quotient picks the LFO and the remainder the control within it. With the first LFO
        // starting at 53 and a stride of 5, index 60 is 7 places in: 7 / 5 = 1 is the second LFO
        // and 7 % 5 = 2 is its RATE.
        const int lfo = (index - pid::lfo1On) / pid::lfoStride;
        const int part = (index - pid::lfo1On) % pid::lfoStride;
        // The remainder is always below lfoStride, which is also the size of lfoTexts, so this
        // read stays inside the array.
        const auto text = utf8 (lfoTexts[part]);
        // Entry 0 starts with a colon because the name and number are put in front of it here:
        // index 58 gives part 0 of the second block and opens with "LFO 2: on / off". The other
        // four parts are complete as they stand and come back without a number.
        return part == 0 ? "LFO " + juce::String (lfo + 1) + text : text;
    }

    // These entries are null in the array too, so the range has to be caught before the final
    // read. The number shown counts from 1: with the first level at 69, index 71 gives 71 - 69 + 1
    // = 3, so the text opens with "THREAD 3 LEVEL". The wording itself is plain ASCII and needs no
    // utf8().
    if (index >= pid::thread1Level && index <= pid::thread5Level)
        return "THREAD " + juce::String (index - pid::thread1Level + 1)
             + " LEVEL: how loud this thread's dew is (80 % = as it is). With WEAVE up, every thread with its fader up "
               "is heard at once";

    // The VAIVÉN texts carry the accented letter as two escaped UTF-8 bytes, which the plain const
    // char* constructor of juce::String does not accept. A hex escape swallows every hex digit
    // that follows it; the N after the accent is not one, but a letter from A to F there would
    // have to start a new literal.
    return utf8 (parameterTexts[index]);
}

// Covers the controls that have no entry in the parameter table. The case returns a literal
// directly, so changing a tooltip means changing only its text here.
juce::String helpText (HelpKey key)
{
    // The literals below are turned into juce::String by its const char* constructor, which
    // expects plain ASCII. That is why the wxyz text writes VAIVEN without its accent; a text with
    // accented letters would have to be passed through utf8() first.
    switch (key)
    {
        case HelpKey::previousPreset: return "The previous preset (one undo step)";
        case HelpKey::nextPreset:     return "The next preset (one undo step)";
        case HelpKey::preset:
            // The preset names are written out by hand, so a renamed or added preset has to be
            // changed here as well. What is said about ESCARCHA repeats the promise in that
            // parameter's own text, and the two should stay in step.
            return "PRESETS: click for the list: CLOUD, MIST, RAIN, GLITCH, CHOIR, BACKWARD, PLACE, SWARM, PULSE, DARK, "
                   "LIVE. A preset is one undo step (UNDO brings back what you had), never freezes or thaws ESCARCHA and "
                   "never changes the sound you loaded";
        case HelpKey::save:
            return "SAVE these settings as one of MY PRESETS (Music / Marvesk / ORVO VELUNOR / Presets)";
        case HelpKey::midi:
            // The sentence about PROGRAM CHANGE holds while that setting is on; the menu built by
            // midiLinksMenu lets the user switch it off.
            return "MIDI: what your controller is linked to. Right-click any knob, switch or fader > MIDI LEARN; PROGRAM "
                   "CHANGE picks a preset";
        case HelpKey::skin:
            // The skin names and the 70 to 175 % range repeat what the view menu offers, where the
            // scales run from 0.7 to 1.75. A new skin or another smallest or largest scale has to
            // be carried over to this text.
            return "SKIN (NOCHE / ORVO) and SIZE (70 to 175 %). You can also drag the bottom-right corner.";
        case HelpKey::random:
            return "RANDOM: pick what changes (THREAD, DROPS, KEYS, COLOR, ECHO, SPACE, MIXER, LFO) and how much, then "
                   "ROLL. ORIGINAL takes you back";
        // The undo and redo texts spell out their shortcuts, so a changed key has to be changed
        // here too.
        case HelpKey::undo:           return "UNDO (cmd-Z)";
        case HelpKey::redo:           return "REDO (cmd-shift-Z)";
        case HelpKey::history:
            return "HISTORY: every change, newest at the top; click one to go back to it";
        case HelpKey::reset:
            return "RESET: choose what goes back to the start, part by part. Everything else stays; UNDO takes it back";
        case HelpKey::wxyz:
            // VELUNOR has two pads, and the last sentence keeps them apart: this one moves
            // controls, while the PAD of the parameter table blends between shores.
            return "WXYZ: the ORVO PAD. X, Y, Z and W each move a control of VELUNOR (or four corners blend), with "
                   "TEMPLATES, HOLD, DRIVE and MIDI LEARN. Not VAIVEN's PAD: that one crosses between shores";
        case HelpKey::thanks:         return "THANK YOU: the people behind this";
        case HelpKey::threadsTab:
            return "THREADS: the five threads and the dew on them (the knobs under the drawing)";
        case HelpKey::mapTab:
            return "MAP: a folder of your sounds laid out by how they sound. Drag across it to hear them; double-click "
                   "one to put it on a thread; REC records what you hear into a thread";
        case HelpKey::load:
            // The formats and the two-minute limit are literal text, not values read from the
            // loader, so they do not follow a change made there.
            return "LOAD: a sound file onto one of the five threads (WAV, AIFF, FLAC, MP3 ...; up to two minutes), RECORD "
                   "the input onto one, or the MAP. Or drop files on a thread, or click a thread's name. One undo step";
        case HelpKey::keep:
            // The work is done by OrvoVelunorEditor::keepVaiven, which applies the heard blend
            // under one step name. While VAIVÉN is off it shows a message and changes nothing.
            return "KEEP: the blend you hear becomes the knobs (one undo step); the ferry rests at A";
    }
    // Reached only by a value that matches no case, since every case returns. Without a default
    // label, compilers that check switches over enums can point out a HelpKey that was added
    // without a text.
    return {};
}

} // namespace orvo::velunor
