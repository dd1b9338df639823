/*
 * Turns a compact table of sound designs into a fixed list of complete presets, and words the
 * headings for their categories. The table holds just the values that differ from the defaults, so
 * a preset is put together in three layers: the full set of defaults, then the design's own
 * settings, then what its category demands. That order matters, because a later layer overwrites
 * an earlier one. The list is built at the first request and kept, unchanged, for the rest of the
 * run. Category names tie the parts together: they are plain strings compared letter for letter,
 * in the rules as well as in the headings.
 */
#include "params/FactoryPresets.h"

namespace orvo::velunor
{

// Makes a preset that is complete from the start: both texts are set and the whole value array is
// filled with the defaults, so a caller needs to write just the differences. A preset with no
// further writes is the plain default sound, which is how INIT is made. The name is decoded as
// UTF-8, so it may hold accented letters. The category goes through the plain const char*
// constructor, which JUCE means for ASCII text, so category names should keep to ASCII.
Preset::Preset (const char* nameUtf8, const char* categoryText)
    : name (juce::String::fromUTF8 (nameUtf8)), category (categoryText)
{
    // Held in a named variable so that begin() and end() below belong to one and the same object.
    // Calling defaultValues() twice inside the copy could hand it two iterators from two different
    // temporaries, if the function returns by value, and the copy would then run over unrelated
    // memory.
    const auto defaults = defaultValues();
    // The copy is by position: default number i lands in values[i]. The defaults must therefore
    // stand in the same order as the indices that the settings below use, or a design would change
    // one parameter and leave a wrong default in another. std::copy checks no size at the target,
    // so values needs room for at least as many entries as defaultValues() gives.
    std::copy (defaults.begin(), defaults.end(), values);
}

namespace
{
    // Choice indices, so that the designs below read as the panel does.
    namespace Grid      { constexpr float free = 0, n32 = 1, n16t = 2, n16 = 3, n8t = 4, n8 = 5, n4 = 6; }
    namespace Steps     { constexpr float free = 0, semi = 1, octave = 2, fifth = 3, minor = 4, penta = 5; }
    namespace Shape     { constexpr float soft = 0, drop = 1, swell = 2, glass = 3; }
    namespace EchoType  { constexpr float tape = 0, digital = 1, bucket = 2, reverse = 3; }
    namespace EchoTime  { constexpr float n16 = 0, n8t = 1, n8 = 2, d16 = 3, n4t = 4, n4 = 5, d8 = 6, n2 = 7; }
    namespace SpaceType { constexpr float hall = 0, room = 1, plate = 2, spring = 3, shimmer = 4, cloud = 5; }
    namespace Wave      { constexpr float sine = 0, triangle = 1, square = 2, saw = 3, ramp = 4, random = 5, drift = 6; }
    namespace Rate      { constexpr float n32 = 0, n16 = 1, n8t = 2, n8 = 3, n4t = 4, n4 = 5, n2 = 6,
                                        bar1 = 7, bars2 = 8, bars4 = 9, bars8 = 10, bars16 = 11; }
    namespace Target    { constexpr float position = 0, spray = 1, size = 2, density = 3, chaos = 4, scan = 5,
                                        pitch = 6, fine = 7, scatter = 8, reverse = 9, pan = 10, tone = 11,
                                        resonance = 12, drive = 13, bits = 14, feedback = 15, echoMix = 16,
                                        spaceSize = 17, spaceMix = 18; }
    // Switches live in the same float array as knobs and choices, so on and off are floats too, 1
    // and 0. Both names belong to the one declaration and share its type. They keep a setting such
    // as spaceOn, off readable in the table, and the category rules use them as well.
    constexpr float on = 1, off = 0;

    // One step away from the defaults: which entry of the value array to change, and what to put
    // there. It is an aggregate, so the table can write it as a bare pair in braces, with the
    // index first. Swapping the two fields would swap the meaning of every pair in the table.
    // Whole numbers such as 180 or -12 may stand for the float since they are constants that a
    // float holds exactly; a whole number known just at run time would be refused there as a
    // narrowing conversion.
    struct Setting
    {
        // The position in Preset::values, written in the table with the unqualified names that the
        // using directive for pid brings in. Take care with names that exist twice: plain position
        // or size is such an index, while Target::position (0) and Target::size (2) are values,
        // the choices an LFO can aim at. The index is used without a bounds check, so it must lie
        // inside the array.
        int index;
        // Stored exactly as written, in the parameter's own scale and not as a 0 to 1 fraction:
        // the table has tone at 12000, pitch at -19 and spray at 0.15 side by side. Nothing here
        // clamps or rounds, so a number outside a parameter's range would go into the preset as it
        // is. For a choice this is the index as a float, for instance 3 for Grid::n16.
        float value;
    };

    /** One preset: its name and the values it moves away from the defaults. */
    struct Design
    {
        // Points at a string literal, which lives as long as the program, so nothing has to be
        // copied or freed here. The Preset constructor reads it as UTF-8 and makes its own string
        // from it. It must come first in the struct, since the table fills the fields by position.
        const char* name;
        // An initializer_list owns no elements; it refers to an array that the braces create. That
        // works here because the table is a constant at namespace scope, so the arrays behind it
        // last as long as the table does. A Design filled from braces inside a function and then
        // returned would refer to an array that is already gone. The list may have any length, and
        // a parameter that it leaves out keeps its default: Broken Abacus gives no pitch, so the
        // default pitch stands.
        std::initializer_list<Setting> settings;
    };

    // A group of designs under one category name. The grouping saves repeating the name for each
    // design, and it settles the order of the finished list, since the builder walks the groups
    // from top to bottom. With INIT at position 0, the 11 designs of CLOUD take positions 1 to 11,
    // MIST starts at 12 and LIVE ends at 100. Adding, removing or moving a design therefore shifts
    // the position of all that follow it.
    struct Category
    {
        // More than a label: this text is copied into each preset of the group and is then the key
        // by which categoryRule() picks the shared values and categoryHeading() picks the wording.
        // Both compare it exactly, capitals included. Renaming a group here without renaming it
        // there raises no error; a renamed DARK, for example, would quietly lose its colorOn and
        // gain an S in its heading.
        const char* name;
        // Refers to an array that belongs to the table, just as the settings inside each design
        // do, so the builder can walk it by reference at any time without copying. An empty list
        // would be harmless to the loop: the group would simply add no presets.
        std::initializer_list<Design> designs;
    };

    using namespace pid;

    // Program order: the categories in menu order, each preset in its place. What a
    // whole category shares (GLASS in GLITCH, the place keys in PLACE, COLOR in DARK,
    // the input in LIVE) is added by categoryRule() below, so no design can miss it.
    // No design touches ESCARCHA, LOW CUT, MIX LOCK, the VAIVÉN group, TEMPO, LFO 2's
    // depth, LFO 3, THREAD, the thread levels or WEAVE: those belong to the user.
    const Category categories[] = {
        { "CLOUD", {
            { "Dew On The Wire", { { position, 0.3f }, { spray, 0.15f }, { size, 180 }, { density, 18 }, { chaos, 0.4f },
                                   { spaceSize, 0.7f }, { spaceDecay, 5 }, { spaceMix, 0.3f } } },
            { "Morning Before Anyone", { { position, 0.55f }, { spray, 0.2f }, { size, 420 }, { density, 7 },
                                         { chaos, 0.25f }, { shape, Shape::swell }, { keysAttack, 400 },
                                         { keysRelease, 2500 }, { spaceType, SpaceType::hall }, { spaceSize, 0.8f },
                                         { spaceDecay, 7 }, { spaceMix, 0.35f }, { width, 1.3f }, { output, 6 } } },
            { "Silk Thread", { { position, 0.2f }, { scan, 0.15f }, { spray, 0.05f }, { size, 320 }, { density, 26 },
                               { chaos, 0.1f }, { pan, 0.3f }, { spaceDecay, 4.5f }, { spaceMix, 0.28f }, { lfo1On, on },
                               { lfo1Wave, Wave::sine }, { lfo1Rate, Rate::bars8 }, { lfo1Target, Target::position },
                               { lfo1Depth, 0.15f }, { output, -3.5f } } },
            { "Breath On The Window", { { position, 0.4f }, { spray, 0.3f }, { size, 650 }, { density, 9 }, { chaos, 0.5f },
                                        { shape, Shape::swell }, { keysAttack, 900 }, { keysRelease, 3000 },
                                        { colorOn, on }, { tone, 5200 }, { resonance, 0.1f }, { drive, 0.1f },
                                        { spaceSize, 0.5f }, { spaceDecay, 3 }, { spaceMix, 0.3f }, { lfo2On, on },
                                        { output, 2.5f } } },
            { "Held In The Light", { { position, 0.45f }, { spray, 0.08f }, { size, 900 }, { density, 14 },
                                     { chaos, 0.15f }, { scatter, 12 }, { keysRelease, 4000 },
                                     { spaceType, SpaceType::shimmer }, { spaceSize, 0.75f }, { spaceDecay, 8 },
                                     { spaceMix, 0.35f }, { output, -0.5f } } },
            { "Slow Pearl", { { position, 0.6f }, { scan, 0.05f }, { spray, 0.25f }, { size, 260 }, { density, 5 },
                              { chaos, 0.6f }, { echoOn, on }, { echoType, EchoType::tape }, { echoTime, EchoTime::n4 },
                              { echoFeedback, 0.35f }, { echoMix, 0.2f }, { spaceSize, 0.65f }, { spaceDecay, 6 },
                              { spaceMix, 0.3f }, { output, 2.5f } } },
            { "Thread Through The Hall", { { scan, 0.25f }, { spray, 0.18f }, { size, 220 }, { density, 16 },
                                           { spaceType, SpaceType::hall }, { spaceSize, 0.95f }, { spaceDecay, 9 },
                                           { spaceMix, 0.45f }, { width, 1.4f }, { output, -2 } } },
            { "Dawn Over The Fence", { { position, 0.7f }, { spray, 0.12f }, { size, 380 }, { density, 12 },
                                       { chaos, 0.3f }, { pitch, 7 }, { scatter, 5 }, { steps, Steps::fifth },
                                       { spaceType, SpaceType::plate }, { spaceDecay, 4 }, { spaceMix, 0.3f },
                                       { lfo1On, on }, { lfo1Wave, Wave::ramp }, { lfo1Rate, Rate::bars16 },
                                       { lfo1Target, Target::spray }, { lfo1Depth, 0.2f }, { output, 4.5f } } },
            { "Wet Grass", { { position, 0.5f }, { spray, 0.35f }, { size, 90 }, { density, 34 }, { chaos, 0.55f },
                             { shape, Shape::drop }, { pan, 0.8f }, { keysRelease, 1200 }, { spaceType, SpaceType::room },
                             { spaceSize, 0.45f }, { spaceDecay, 1.8f }, { output, 3.5f } } },
            { "Pearl Necklace Unstrung", { { spray, 0.5f }, { size, 120 }, { density, 8 }, { chaos, 0.75f },
                                           { scatter, 12 }, { steps, Steps::penta }, { shape, Shape::drop }, { pan, 0.9f },
                                           { echoOn, on }, { echoType, EchoType::digital }, { echoTime, EchoTime::d8 },
                                           { echoFeedback, 0.4f }, { echoMix, 0.25f }, { spaceDecay, 4.5f },
                                           { output, 3 } } },
            { "Spider Asleep", { { position, 0.25f }, { scan, 0.03f }, { spray, 0.1f }, { size, 1200 }, { density, 3 },
                                 { chaos, 0.2f }, { pitch, -12 }, { shape, Shape::swell }, { keysAttack, 1500 },
                                 { keysRelease, 6000 }, { spaceSize, 0.8f }, { spaceDecay, 10 }, { spaceMix, 0.4f },
                                 { output, 3.5f } } },
        } },

        { "MIST", {
            { "Fog Off The Fjord", { { position, 0.4f }, { spray, 0.6f }, { size, 800 }, { density, 20 }, { chaos, 0.5f },
                                     { keysAttack, 1200 }, { keysRelease, 5000 }, { colorOn, on }, { tone, 2200 },
                                     { resonance, 0.05f }, { drive, 0.1f }, { spaceSize, 0.9f }, { spaceDecay, 12 },
                                     { spaceMix, 0.5f }, { width, 1.6f }, { output, -3.5f } } },
            { "Stillness Of Snow", { { position, 0.5f }, { spray, 0.02f }, { size, 1500 }, { density, 6 }, { chaos, 0.05f },
                                     { pitch, 12 }, { shape, Shape::swell }, { keysAttack, 2000 }, { keysRelease, 7000 },
                                     { colorOn, on }, { tone, 6000 }, { spaceSize, 0.85f }, { spaceDecay, 14 },
                                     { spaceMix, 0.45f }, { output, 3 } } },
            { "A Long Way Down", { { spray, 0.4f }, { size, 700 }, { density, 15 }, { chaos, 0.3f }, { pitch, -19 },
                                   { scatter, 12 }, { spaceType, SpaceType::hall }, { spaceSize, 1 }, { spaceDecay, 16 },
                                   { spaceMix, 0.5f }, { lfo1On, on }, { lfo1Wave, Wave::saw }, { lfo1Rate, Rate::bars8 },
                                   { lfo1Target, Target::pitch }, { lfo1Depth, 0.2f }, { output, -1 } } },
            { "Haze Over Salt", { { spray, 0.7f }, { size, 550 }, { density, 24 }, { chaos, 0.65f }, { pan, 0.7f },
                                  { colorOn, on }, { tone, 3500 }, { drive, 0.25f }, { bits, 0.08f }, { spaceSize, 0.75f },
                                  { spaceDecay, 7 }, { spaceMix, 0.4f }, { lfo2On, on }, { lfo2Wave, Wave::sine },
                                  { lfo2Rate, Rate::bars4 }, { lfo2Target, Target::pan }, { output, -5 } } },
            { "Cold Breath", { { position, 0.3f }, { spray, 0.45f }, { size, 400 }, { density, 11 }, { chaos, 0.45f },
                               { pitch, 5 }, { fine, -15 }, { shape, Shape::swell }, { keysAttack, 700 },
                               { keysRelease, 2200 }, { colorOn, on }, { tone, 7500 }, { resonance, 0.35f },
                               { drive, 0.05f }, { spaceType, SpaceType::plate }, { spaceSize, 0.55f }, { spaceDecay, 5 },
                               { spaceMix, 0.35f }, { output, 1.5f } } },
            { "Grey Morning Organ", { { position, 0.5f }, { spray, 0.03f }, { size, 1000 }, { density, 30 },
                                      { chaos, 0.05f }, { scatter, 12 }, { keysAttack, 250 }, { keysRelease, 1800 },
                                      { colorOn, on }, { tone, 2800 }, { resonance, 0.2f }, { drive, 0.15f },
                                      { spaceType, SpaceType::hall }, { spaceSize, 0.7f }, { spaceDecay, 6 },
                                      { spaceMix, 0.35f }, { lfo1On, on }, { lfo1Wave, Wave::sine },
                                      { lfo1Rate, Rate::bar1 }, { lfo1Target, Target::fine }, { lfo1Depth, 0.08f },
                                      { output, -0.5f } } },
            { "The Light Moves Slowly", { { position, 0.1f }, { scan, 0.1f }, { spray, 0.25f }, { size, 600 },
                                          { density, 12 }, { keysAttack, 600 }, { keysRelease, 3500 }, { spaceSize, 0.8f },
                                          { spaceDecay, 9 }, { spaceMix, 0.4f }, { lfo1On, on },
                                          { lfo1Wave, Wave::triangle }, { lfo1Rate, Rate::bars16 },
                                          { lfo1Target, Target::position }, { lfo1Depth, 0.4f }, { output, -3.5f } } },
            { "Under The Ice Shelf", { { spray, 0.3f }, { size, 900 }, { density, 18 }, { chaos, 0.4f }, { pitch, -12 },
                                       { keysAttack, 800 }, { keysRelease, 5000 }, { colorOn, on }, { tone, 900 },
                                       { resonance, 0.3f }, { drive, 0.1f }, { spaceType, SpaceType::hall },
                                       { spaceSize, 0.95f }, { spaceDecay, 15 }, { spaceMix, 0.45f }, { width, 1.5f },
                                       { output, -1.5f } } },
            { "Water Remembers", { { position, 0.55f }, { spray, 0.2f }, { size, 480 }, { density, 8 }, { chaos, 0.5f },
                                   { reverse, 0.15f }, { keysRelease, 3000 }, { echoOn, on }, { echoType, EchoType::tape },
                                   { echoTime, EchoTime::n2 }, { echoFeedback, 0.6f }, { echoWow, 0.45f },
                                   { echoMix, 0.35f }, { spaceSize, 0.7f }, { spaceDecay, 8 }, { spaceMix, 0.35f },
                                   { output, 0.5f } } },
        } },

        { "RAIN", {
            { "Rain On Tin", { { position, 0.45f }, { spray, 0.8f }, { size, 25 }, { density, 70 }, { chaos, 0.85f },
                               { pitch, 5 }, { scatter, 7 }, { steps, Steps::semi }, { shape, Shape::drop }, { pan, 0.9f },
                               { spaceType, SpaceType::room }, { spaceSize, 0.3f }, { spaceDecay, 1 }, { spaceMix, 0.2f },
                               { output, 1.5f } } },
            { "First Drops", { { spray, 0.6f }, { size, 45 }, { density, 3 }, { chaos, 0.9f }, { shape, Shape::drop },
                               { pan, 0.85f }, { keysRelease, 1500 }, { spaceType, SpaceType::room }, { spaceSize, 0.5f },
                               { spaceDecay, 2 }, { spaceMix, 0.3f }, { output, 10.5f } } },
            { "Gutter Overflowing", { { position, 0.5f }, { spray, 0.5f }, { size, 70 }, { density, 100 }, { chaos, 0.7f },
                                      { pitch, -5 }, { shape, Shape::drop }, { pan, 0.7f },
                                      { spaceType, SpaceType::spring }, { spaceSize, 0.4f }, { spaceDecay, 1.5f },
                                      { output, 2 } } },
            { "Drizzle In The Pines", { { spray, 0.9f }, { size, 15 }, { density, 55 }, { chaos, 0.8f }, { pitch, 7 },
                                        { shape, Shape::drop }, { pan, 1 }, { colorOn, on }, { tone, 6500 },
                                        { resonance, 0.1f }, { drive, 0.05f }, { spaceType, SpaceType::hall },
                                        { spaceSize, 0.7f }, { spaceMix, 0.35f }, { output, 2.5f } } },
            { "Hail Of Seeds", { { position, 0.6f }, { spray, 0.7f }, { size, 12 }, { density, 45 }, { chaos, 0.95f },
                                 { scatter, 10 }, { steps, Steps::free }, { shape, Shape::glass }, { pan, 0.9f },
                                 { spaceType, SpaceType::room }, { spaceSize, 0.25f }, { spaceDecay, 0.8f },
                                 { spaceMix, 0.15f }, { output, -2.5f } } },
            { "Leaking Roof", { { spray, 0.1f }, { size, 60 }, { density, 2 }, { chaos, 0.35f }, { pitch, 3 },
                                { shape, Shape::drop }, { keysRelease, 1500 }, { echoOn, on },
                                { echoType, EchoType::digital }, { echoTime, EchoTime::n4 }, { echoFeedback, 0.5f },
                                { spaceType, SpaceType::room }, { spaceSize, 0.55f }, { spaceDecay, 1.8f },
                                { spaceMix, 0.3f }, { output, 8 } } },
            { "Puddles On Concrete", { { position, 0.4f }, { spray, 0.55f }, { size, 35 }, { density, 28 }, { chaos, 0.7f },
                                       { pitch, -3 }, { reverse, 0.2f }, { shape, Shape::drop }, { colorOn, on },
                                       { tone, 4500 }, { resonance, 0.25f }, { drive, 0.3f },
                                       { spaceType, SpaceType::spring }, { spaceSize, 0.5f }, { spaceDecay, 2.2f },
                                       { spaceMix, 0.3f } } },
            { "Storm Behind Glass", { { spray, 0.85f }, { size, 110 }, { density, 90 }, { chaos, 0.8f }, { pan, 0.8f },
                                      { colorOn, on }, { tone, 1500 }, { resonance, 0.2f }, { drive, 0.35f },
                                      { spaceType, SpaceType::hall }, { spaceSize, 0.9f }, { spaceDecay, 6 },
                                      { spaceMix, 0.4f }, { width, 1.6f }, { lfo1On, on }, { lfo1Wave, Wave::drift },
                                      { lfo1Rate, Rate::bars2 }, { lfo1Target, Target::density }, { lfo1Depth, 0.3f },
                                      { output, -6 } } },
            { "Drops Counting Seconds", { { position, 0.5f }, { spray, 0.02f }, { size, 50 }, { density, 1 }, { chaos, 0 },
                                          { shape, Shape::drop }, { keysRelease, 2000 }, { echoOn, on },
                                          { echoType, EchoType::digital }, { echoTime, EchoTime::n8 },
                                          { echoFeedback, 0.25f }, { echoMix, 0.2f }, { spaceType, SpaceType::room },
                                          { spaceSize, 0.4f }, { spaceDecay, 1.2f }, { spaceMix, 0.2f },
                                          { output, 10.5f } } },
        } },

        { "GLITCH", {
            { "Broken Abacus", { { position, 0.4f }, { spray, 0.3f }, { size, 40 }, { density, 24 }, { chaos, 0.4f },
                                 { grid, Grid::n16 }, { scatter, 12 }, { reverse, 0.3f }, { spaceOn, off },
                                 { output, -2 } } },
            { "Machine Counting Wrong", { { spray, 0.15f }, { size, 20 }, { density, 2 }, { chaos, 0.6f },
                                          { grid, Grid::n32 }, { scatter, 7 }, { steps, Steps::semi }, { colorOn, on },
                                          { drive, 0.3f }, { bits, 0.3f }, { echoOn, on }, { echoType, EchoType::digital },
                                          { echoTime, EchoTime::n16 }, { echoFeedback, 0.3f }, { echoMix, 0.2f },
                                          { spaceOn, off }, { output, -3 } } },
            { "Splinters", { { spray, 0.95f }, { size, 8 }, { density, 80 }, { chaos, 0.9f }, { scatter, 24 },
                             { steps, Steps::free }, { reverse, 0.5f }, { pan, 1 }, { spaceType, SpaceType::room },
                             { spaceSize, 0.2f }, { spaceDecay, 0.5f }, { spaceMix, 0.15f }, { output, -4.5f } } },
            { "Cracked Data", { { spray, 0.4f }, { size, 30 }, { density, 4 }, { chaos, 0.3f }, { grid, Grid::n8 },
                                { reverse, 0.25f }, { colorOn, on }, { tone, 12000 }, { drive, 0.4f }, { bits, 0.7f },
                                { spaceOn, off }, { output, -2.5f } } },
            { "Teeth Of The Clock", { { position, 0.6f }, { spray, 0 }, { size, 15 }, { density, 1 }, { chaos, 0.1f },
                                      { grid, Grid::n16 }, { pitch, 12 }, { echoOn, on }, { echoType, EchoType::digital },
                                      { echoFeedback, 0.4f }, { echoMix, 0.25f }, { spaceType, SpaceType::room },
                                      { spaceSize, 0.3f }, { spaceDecay, 0.8f }, { spaceMix, 0.15f }, { output, 4 } } },
            { "Tasted Static", { { spray, 1 }, { size, 5 }, { density, 120 }, { chaos, 1 }, { pan, 1 }, { colorOn, on },
                                 { tone, 7000 }, { resonance, 0.3f }, { drive, 0.6f }, { bits, 0.5f }, { spaceOn, off },
                                 { output, -10 } } },
            { "Skipping Needle", { { position, 0.2f }, { scan, 1 }, { spray, 0.05f }, { size, 60 }, { density, 3 },
                                   { chaos, 0.5f }, { grid, Grid::n8t }, { reverse, 0.4f }, { echoOn, on },
                                   { echoType, EchoType::tape }, { echoTime, EchoTime::n8t }, { echoFeedback, 0.35f },
                                   { echoWow, 0.6f }, { echoMix, 0.25f }, { spaceOn, off }, { output, 0.5f } } },
            { "Code In The Frost", { { spray, 0.2f }, { size, 25 }, { density, 2 }, { chaos, 0.35f }, { grid, Grid::n16t },
                                     { pitch, 19 }, { scatter, 12 }, { steps, Steps::penta }, { colorOn, on },
                                     { tone, 15000 }, { bits, 0.4f }, { spaceType, SpaceType::shimmer },
                                     { spaceSize, 0.5f }, { spaceDecay, 3 }, { output, -5 } } },
            { "Misfiring Relay", { { spray, 0.6f }, { size, 10 }, { density, 1 }, { chaos, 0.75f }, { grid, Grid::n16 },
                                   { pan, 0.9f }, { colorOn, on }, { tone, 5000 }, { resonance, 0.5f }, { drive, 0.7f },
                                   { spaceOn, off }, { lfo1On, on }, { lfo1Wave, Wave::random }, { lfo1Rate, Rate::n16 },
                                   { lfo1Target, Target::chaos }, { lfo1Depth, 0.4f } } },
            { "Glass Beads On Concrete", { { position, 0.5f }, { spray, 0.6f }, { size, 18 }, { density, 30 },
                                           { chaos, 0.8f }, { pitch, 12 }, { scatter, 12 }, { steps, Steps::penta },
                                           { reverse, 0.1f }, { pan, 0.85f }, { spaceType, SpaceType::room },
                                           { spaceSize, 0.35f }, { spaceDecay, 1 }, { spaceMix, 0.2f },
                                           { output, -3.5f } } },
            { "Little Electric Bites", { { spray, 0.25f }, { size, 12 }, { density, 3 }, { chaos, 0.55f },
                                         { grid, Grid::n8 }, { pitch, 7 }, { scatter, 5 }, { steps, Steps::semi },
                                         { colorOn, on }, { tone, 10000 }, { resonance, 0.4f }, { drive, 0.8f },
                                         { bits, 0.25f }, { echoOn, on }, { echoType, EchoType::digital },
                                         { echoTime, EchoTime::n8 }, { echoFeedback, 0.2f }, { echoMix, 0.15f },
                                         { spaceOn, off }, { output, -0.5f } } },
        } },

        { "CHOIR", {
            { "Choir Of Drops", { { spray, 0.2f }, { size, 700 }, { density, 22 }, { chaos, 0.3f }, { scatter, 12 },
                                  { shape, Shape::swell }, { keysAttack, 300 }, { keysRelease, 2500 },
                                  { spaceType, SpaceType::hall }, { spaceSize, 0.8f }, { spaceDecay, 7 },
                                  { spaceMix, 0.4f }, { width, 1.4f }, { output, 2 } } },
            { "Minor Glass Choir", { { spray, 0.15f }, { size, 500 }, { density, 26 }, { chaos, 0.25f }, { scatter, 12 },
                                     { steps, Steps::minor }, { shape, Shape::swell }, { keysAttack, 400 },
                                     { keysRelease, 3000 }, { spaceType, SpaceType::shimmer }, { spaceSize, 0.7f },
                                     { spaceDecay, 8 }, { spaceMix, 0.4f }, { output, 2 } } },
            { "Five Bells Of Dew", { { spray, 0.1f }, { size, 250 }, { density, 10 }, { chaos, 0.4f }, { pitch, 12 },
                                     { scatter, 12 }, { steps, Steps::penta }, { shape, Shape::drop },
                                     { keysRelease, 3000 }, { echoOn, on }, { echoType, EchoType::digital },
                                     { echoTime, EchoTime::n4 }, { echoFeedback, 0.3f }, { echoMix, 0.2f },
                                     { spaceType, SpaceType::plate }, { spaceDecay, 5 }, { spaceMix, 0.35f } } },
            { "Octaves Of Frost", { { spray, 0.05f }, { size, 900 }, { density, 16 }, { chaos, 0.2f }, { scatter, 24 },
                                    { shape, Shape::swell }, { keysAttack, 600 }, { keysRelease, 4000 },
                                    { spaceType, SpaceType::shimmer }, { spaceSize, 0.85f }, { spaceDecay, 10 },
                                    { spaceMix, 0.45f }, { output, 3.5f } } },
            { "Voices In The Thread", { { scan, 0.5f }, { spray, 0.1f }, { size, 350 }, { density, 30 }, { chaos, 0.15f },
                                        { fine, 8 }, { scatter, 7 }, { steps, Steps::fifth }, { pan, 0.6f },
                                        { keysAttack, 200 }, { keysRelease, 1800 }, { spaceType, SpaceType::hall },
                                        { spaceSize, 0.7f }, { spaceDecay, 5 }, { spaceMix, 0.35f }, { lfo1On, on },
                                        { lfo1Wave, Wave::sine }, { lfo1Rate, Rate::bar1 }, { lfo1Target, Target::fine },
                                        { lfo1Depth, 0.1f }, { output, -1 } } },
            { "Low Monks", { { spray, 0.1f }, { size, 1100 }, { density, 18 }, { chaos, 0.1f }, { pitch, -12 },
                             { scatter, 7 }, { steps, Steps::fifth }, { keysAttack, 500 }, { keysRelease, 3500 },
                             { colorOn, on }, { tone, 1800 }, { resonance, 0.25f }, { spaceType, SpaceType::hall },
                             { spaceSize, 0.9f }, { spaceDecay, 9 }, { spaceMix, 0.4f }, { output, -2.5f } } },
            { "Glass Harmonium", { { spray, 0.05f }, { size, 600 }, { density, 20 }, { chaos, 0.1f }, { pitch, 12 },
                                   { fine, -6 }, { scatter, 12 }, { steps, Steps::penta }, { shape, Shape::swell },
                                   { keysAttack, 700 }, { keysRelease, 2500 }, { colorOn, on }, { tone, 8000 },
                                   { resonance, 0.6f }, { spaceType, SpaceType::plate }, { spaceSize, 0.65f },
                                   { spaceDecay, 6 }, { spaceMix, 0.35f } } },
            { "A Hymn Without Words", { { spray, 0.2f }, { size, 1400 }, { density, 12 }, { chaos, 0.2f }, { scatter, 19 },
                                        { steps, Steps::fifth }, { shape, Shape::swell }, { keysAttack, 1200 },
                                        { keysRelease, 5000 }, { spaceSize, 0.9f }, { spaceDecay, 12 }, { spaceMix, 0.45f },
                                        { width, 1.5f }, { lfo2On, on }, { lfo2Wave, Wave::sine },
                                        { lfo2Rate, Rate::bars8 }, { output, 4.5f } } },
            { "Fifths In The Snow", { { spray, 0.3f }, { size, 450 }, { density, 14 }, { chaos, 0.45f }, { pitch, 7 },
                                      { scatter, 7 }, { steps, Steps::fifth }, { shape, Shape::swell }, { colorOn, on },
                                      { tone, 6000 }, { spaceType, SpaceType::shimmer }, { spaceDecay, 7 },
                                      { spaceMix, 0.4f } } },
        } },

        { "BACKWARD", {
            { "Rain Falling Up", { { scan, -0.5f }, { spray, 0.6f }, { size, 60 }, { density, 40 }, { chaos, 0.8f },
                                   { pitch, 5 }, { reverse, 1 }, { shape, Shape::drop }, { pan, 0.8f },
                                   { spaceType, SpaceType::room }, { spaceSize, 0.5f }, { spaceDecay, 2 },
                                   { spaceMix, 0.3f }, { output, 1.5f } } },
            { "Inhale", { { spray, 0.15f }, { size, 1500 }, { density, 6 }, { chaos, 0.25f }, { reverse, 1 },
                          { shape, Shape::swell }, { keysAttack, 1500 }, { keysRelease, 400 },
                          { spaceType, SpaceType::plate }, { spaceSize, 0.5f }, { spaceDecay, 3 }, { spaceMix, 0.3f },
                          { output, 2.5f } } },
            { "Mirror Thread", { { scan, -1 }, { spray, 0.1f }, { size, 300 }, { density, 20 }, { chaos, 0.2f },
                                 { reverse, 0.5f }, { pan, 0.9f }, { echoOn, on }, { echoType, EchoType::reverse },
                                 { echoTime, EchoTime::n4 }, { echoFeedback, 0.35f }, { echoMix, 0.25f },
                                 { spaceDecay, 4.5f }, { spaceMix, 0.3f }, { width, 1.5f }, { output, -3 } } },
            { "Time Unspooling", { { position, 0.9f }, { scan, -1 }, { spray, 0.05f }, { size, 400 }, { density, 18 },
                                   { chaos, 0.15f }, { reverse, 0.2f }, { spaceType, SpaceType::hall }, { spaceSize, 0.7f },
                                   { spaceDecay, 6 }, { spaceMix, 0.35f }, { lfo1On, on }, { lfo1Wave, Wave::saw },
                                   { lfo1Rate, Rate::bars8 }, { lfo1Target, Target::scan }, { lfo1Depth, 0.2f },
                                   { output, 1.5f } } },
            { "Backward Bells", { { size, 450 }, { density, 8 }, { chaos, 0.4f }, { pitch, 12 }, { scatter, 12 },
                                  { steps, Steps::penta }, { reverse, 1 }, { shape, Shape::drop }, { echoOn, on },
                                  { echoType, EchoType::reverse }, { echoTime, EchoTime::d8 }, { echoFeedback, 0.45f },
                                  { spaceType, SpaceType::plate }, { spaceDecay, 5 }, { spaceMix, 0.3f }, { output, 2 } } },
            { "The Tide Pulls Back", { { scan, -0.3f }, { spray, 0.35f }, { size, 800 }, { density, 14 }, { chaos, 0.4f },
                                       { reverse, 0.7f }, { spaceSize, 0.8f }, { spaceDecay, 9 }, { spaceMix, 0.4f },
                                       { lfo1On, on }, { lfo1Wave, Wave::sine }, { lfo1Rate, Rate::bars4 },
                                       { lfo1Target, Target::position }, { lfo1Depth, 0.35f }, { lfo2On, on },
                                       { lfo2Wave, Wave::sine }, { lfo2Rate, Rate::bars4 }, { lfo2Target, Target::density },
                                       { output, -3 } } },
            { "Sucked Through The Glass", { { spray, 0.5f }, { size, 220 }, { density, 30 }, { chaos, 0.3f },
                                            { reverse, 1 }, { shape, Shape::swell }, { colorOn, on }, { tone, 3000 },
                                            { resonance, 0.7f }, { drive, 0.3f }, { spaceType, SpaceType::spring },
                                            { spaceSize, 0.5f }, { spaceDecay, 2.5f }, { spaceMix, 0.3f }, { lfo1On, on },
                                            { lfo1Wave, Wave::ramp }, { lfo1Rate, Rate::bar1 },
                                            { lfo1Target, Target::tone }, { lfo1Depth, 0.35f }, { output, -2 } } },
            { "Unwritten Letter", { { scan, -0.15f }, { spray, 0.2f }, { size, 1000 }, { density, 5 }, { chaos, 0.3f },
                                    { pitch, -5 }, { reverse, 0.85f }, { keysRelease, 4000 }, { echoOn, on },
                                    { echoType, EchoType::tape }, { echoTime, EchoTime::n2 }, { echoFeedback, 0.5f },
                                    { echoWow, 0.5f }, { spaceType, SpaceType::hall }, { spaceSize, 0.75f },
                                    { spaceDecay, 8 }, { spaceMix, 0.35f }, { output, -1.5f } } },
        } },

        { "PLACE", {
            { "Beads On A String", { { spray, 0.02f }, { size, 160 }, { density, 10 }, { chaos, 0.2f },
                                     { shape, Shape::drop }, { keysAttack, 2 }, { keysRelease, 500 },
                                     { spaceType, SpaceType::room }, { spaceSize, 0.5f }, { spaceDecay, 1.5f },
                                     { spaceMix, 0.2f } } },
            { "Twenty Four Stones", { { spray, 0 }, { size, 90 }, { density, 6 }, { chaos, 0.1f }, { shape, Shape::drop },
                                      { pan, 0.3f }, { keysAttack, 1 }, { keysRelease, 300 },
                                      { spaceType, SpaceType::room }, { spaceSize, 0.35f }, { spaceDecay, 1 },
                                      { spaceMix, 0.15f }, { output, 5 } } },
            { "Pages Of The Thread", { { scan, 0.5f }, { spray, 0.04f }, { size, 450 }, { density, 12 }, { chaos, 0.25f },
                                       { keysAttack, 60 }, { keysRelease, 1200 }, { spaceType, SpaceType::plate },
                                       { spaceSize, 0.5f }, { spaceDecay, 2.5f }, { output, -2.5f } } },
            { "Rosary", { { spray, 0.01f }, { size, 220 }, { density, 4 }, { chaos, 0.05f }, { shape, Shape::drop },
                          { keysAttack, 5 }, { keysRelease, 1500 }, { echoOn, on }, { echoType, EchoType::tape },
                          { echoTime, EchoTime::n4 }, { echoFeedback, 0.3f }, { echoMix, 0.2f },
                          { spaceType, SpaceType::hall }, { spaceSize, 0.7f }, { spaceDecay, 5 }, { spaceMix, 0.35f },
                          { output, 2.5f } } },
            { "Hand Along The Fence", { { scan, 1 }, { spray, 0.05f }, { size, 120 }, { density, 20 }, { chaos, 0.3f },
                                        { shape, Shape::drop }, { pan, 0.7f }, { keysRelease, 700 },
                                        { spaceType, SpaceType::room }, { spaceSize, 0.45f }, { spaceDecay, 1.5f },
                                        { spaceMix, 0.2f }, { output, 3 } } },
            { "Keys Of Ice", { { spray, 0.02f }, { size, 70 }, { density, 14 }, { chaos, 0.15f }, { pitch, 12 },
                               { shape, Shape::glass }, { keysAttack, 1 }, { keysRelease, 1800 }, { colorOn, on },
                               { tone, 14000 }, { resonance, 0.3f }, { spaceType, SpaceType::shimmer }, { spaceDecay, 6 },
                               { spaceMix, 0.35f }, { output, -8 } } },
            { "Every Key A Moment", { { spray, 0.03f }, { size, 600 }, { density, 8 }, { chaos, 0.1f },
                                      { shape, Shape::swell }, { keysAttack, 250 }, { keysRelease, 2500 },
                                      { spaceSize, 0.7f }, { spaceDecay, 6 }, { spaceMix, 0.35f }, { output, 2 } } },
            { "Backwards Index", { { spray, 0.02f }, { size, 350 }, { density, 10 }, { chaos, 0.2f }, { reverse, 1 },
                                   { shape, Shape::drop }, { echoOn, on }, { echoType, EchoType::reverse },
                                   { echoTime, EchoTime::n4t }, { echoFeedback, 0.3f }, { echoMix, 0.25f },
                                   { spaceType, SpaceType::room }, { spaceSize, 0.5f }, { spaceDecay, 2 },
                                   { output, 1.5f } } },
        } },

        { "SWARM", {
            { "Swarm Of Glints", { { spray, 0.7f }, { size, 20 }, { density, 110 }, { chaos, 0.6f }, { pitch, 12 },
                                   { scatter, 12 }, { pan, 1 }, { spaceType, SpaceType::hall }, { spaceDecay, 4 },
                                   { spaceMix, 0.3f }, { output, -4.5f } } },
            { "Frost Crickets", { { spray, 0.4f }, { size, 10 }, { density, 60 }, { chaos, 0.3f }, { pitch, 24 },
                                  { scatter, 2 }, { steps, Steps::semi }, { pan, 0.9f }, { colorOn, on }, { tone, 12000 },
                                  { resonance, 0.5f }, { spaceType, SpaceType::room }, { spaceSize, 0.4f },
                                  { spaceDecay, 1.2f }, { spaceMix, 0.2f }, { lfo1On, on }, { lfo1Wave, Wave::square },
                                  { lfo1Rate, Rate::n16 }, { lfo1Target, Target::density }, { lfo1Depth, 0.5f },
                                  { output, -4 } } },
            { "A Thousand Threads", { { spray, 1 }, { size, 150 }, { density, 120 }, { chaos, 0.5f }, { fine, 25 },
                                      { pan, 1 }, { spaceSize, 0.8f }, { spaceDecay, 7 }, { spaceMix, 0.35f },
                                      { width, 1.8f }, { output, -5.5f } } },
            { "Static Lights", { { spray, 0.8f }, { size, 8 }, { density, 90 }, { chaos, 0.9f }, { pan, 0.8f },
                                 { colorOn, on }, { bits, 0.3f }, { spaceType, SpaceType::plate }, { spaceSize, 0.4f },
                                 { spaceDecay, 2 }, { output, -4 } } },
            { "Glitter In The Dark", { { spray, 0.85f }, { size, 30 }, { density, 75 }, { chaos, 0.7f }, { pitch, 12 },
                                       { scatter, 12 }, { steps, Steps::penta }, { pan, 1 }, { colorOn, on },
                                       { tone, 16000 }, { resonance, 0.2f }, { spaceType, SpaceType::shimmer },
                                       { spaceSize, 0.7f }, { spaceDecay, 7 }, { spaceMix, 0.35f }, { output, -6 } } },
            { "Bees In Winter", { { position, 0.3f }, { spray, 0.4f }, { size, 70 }, { density, 100 }, { chaos, 0.5f },
                                  { fine, 12 }, { scatter, 1 }, { steps, Steps::free }, { colorOn, on }, { tone, 3000 },
                                  { resonance, 0.4f }, { drive, 0.3f }, { spaceType, SpaceType::room }, { spaceSize, 0.5f },
                                  { spaceDecay, 1.5f }, { output, -3 }, { lfo1On, on }, { lfo1Rate, Rate::n2 },
                                  { lfo1Target, Target::tone }, { lfo1Depth, 0.3f } } },
            { "Snow Under Lamplight", { { spray, 0.6f }, { size, 60 }, { density, 50 }, { chaos, 0.6f }, { pitch, 12 },
                                        { fine, -10 }, { reverse, 0.3f }, { colorOn, on }, { tone, 7000 },
                                        { resonance, 0.1f }, { drive, 0.05f }, { spaceSize, 0.75f }, { spaceDecay, 8 },
                                        { spaceMix, 0.4f }, { output, -4.5f } } },
            { "Wires Singing", { { spray, 0.2f }, { size, 250 }, { density, 80 }, { chaos, 0.2f }, { fine, 18 },
                                 { scatter, 7 }, { steps, Steps::fifth }, { pan, 0.8f }, { colorOn, on }, { tone, 5000 },
                                 { resonance, 0.75f }, { spaceType, SpaceType::spring }, { spaceSize, 0.5f },
                                 { spaceDecay, 3 }, { spaceMix, 0.3f }, { lfo1On, on }, { lfo1Wave, Wave::sine },
                                 { lfo1Rate, Rate::n2 }, { lfo1Target, Target::resonance }, { lfo1Depth, 0.2f },
                                 { output, -7 } } },
        } },

        { "PULSE", {
            { "Drops In Sixteenths", { { spray, 0.1f }, { size, 80 }, { density, 1 }, { chaos, 0.15f }, { grid, Grid::n16 },
                                       { shape, Shape::drop }, { spaceType, SpaceType::room }, { spaceSize, 0.4f },
                                       { spaceDecay, 1.2f }, { spaceMix, 0.2f }, { output, 3.5f } } },
            { "Ratchets Of Rain", { { spray, 0.4f }, { size, 35 }, { density, 4 }, { chaos, 0.35f }, { grid, Grid::n8 },
                                    { shape, Shape::drop }, { pan, 0.8f }, { echoOn, on }, { echoType, EchoType::digital },
                                    { echoTime, EchoTime::n8 }, { echoFeedback, 0.25f }, { echoMix, 0.2f },
                                    { output, 7.5f } } },
            { "Triplet Dew", { { spray, 0.15f }, { size, 140 }, { density, 1 }, { chaos, 0.2f }, { grid, Grid::n8t },
                               { echoOn, on }, { echoType, EchoType::tape }, { echoTime, EchoTime::n4t },
                               { echoFeedback, 0.4f }, { echoMix, 0.25f }, { spaceSize, 0.65f }, { spaceMix, 0.3f },
                               { output, -1.5f } } },
            { "Pendulum Of Pearls", { { spray, 0.05f }, { size, 260 }, { density, 2 }, { chaos, 0 }, { grid, Grid::n4 },
                                      { shape, Shape::drop }, { pan, 0.2f }, { echoOn, on },
                                      { echoType, EchoType::digital }, { echoTime, EchoTime::n4 }, { echoFeedback, 0.3f },
                                      { echoMix, 0.2f }, { spaceType, SpaceType::plate }, { spaceDecay, 3 }, { lfo1On, on },
                                      { lfo1Wave, Wave::sine }, { lfo1Rate, Rate::bar1 }, { lfo1Target, Target::pan },
                                      { lfo1Depth, 0.45f }, { output, 3.5f } } },
            { "Machine Under Frost", { { spray, 0.08f }, { size, 45 }, { density, 2 }, { chaos, 0.25f },
                                       { grid, Grid::n16 }, { pitch, -5 }, { colorOn, on }, { tone, 4000 },
                                       { resonance, 0.3f }, { drive, 0.45f }, { bits, 0.15f },
                                       { spaceType, SpaceType::room }, { spaceSize, 0.3f }, { spaceDecay, 0.9f },
                                       { spaceMix, 0.2f }, { output, -3 } } },
            { "Water Clock", { { spray, 0.02f }, { size, 120 }, { density, 1 }, { chaos, 0.05f }, { grid, Grid::n4 },
                               { pitch, 5 }, { shape, Shape::drop }, { echoOn, on }, { echoType, EchoType::digital },
                               { echoTime, EchoTime::d16 }, { echoMix, 0.3f }, { spaceType, SpaceType::spring },
                               { spaceSize, 0.45f }, { spaceDecay, 2 }, { output, 6 } } },
            { "Loose Beads Falling", { { spray, 0.5f }, { size, 25 }, { density, 3 }, { chaos, 0.6f }, { grid, Grid::n16t },
                                       { scatter, 12 }, { steps, Steps::penta }, { shape, Shape::drop }, { pan, 0.9f },
                                       { spaceType, SpaceType::room }, { spaceSize, 0.45f }, { spaceDecay, 1.5f },
                                       { output, 7 } } },
            { "Slow Ratchet", { { spray, 0.1f }, { size, 50 }, { density, 6 }, { chaos, 0.2f }, { grid, Grid::n4 },
                                { pitch, -7 }, { shape, Shape::drop }, { colorOn, on }, { tone, 3500 }, { drive, 0.3f },
                                { echoOn, on }, { echoType, EchoType::bucket }, { echoTime, EchoTime::d8 },
                                { echoFeedback, 0.3f }, { echoMix, 0.2f }, { spaceType, SpaceType::room },
                                { spaceSize, 0.5f }, { spaceDecay, 1.5f }, { spaceMix, 0.2f }, { output, 4 } } },
        } },

        { "DARK", {
            { "Under The Floorboards", { { spray, 0.3f }, { size, 300 }, { density, 14 }, { chaos, 0.5f }, { pitch, -12 },
                                         { tone, 700 }, { resonance, 0.2f }, { drive, 0.3f },
                                         { spaceType, SpaceType::room }, { spaceSize, 0.4f }, { spaceDecay, 2 },
                                         { spaceMix, 0.3f }, { output, -2.5f } } },
            { "Coal Seam", { { spray, 0.2f }, { size, 500 }, { density, 20 }, { chaos, 0.35f }, { pitch, -19 },
                             { tone, 1200 }, { drive, 0.6f }, { bits, 0.1f }, { spaceType, SpaceType::hall },
                             { spaceDecay, 4 }, { spaceMix, 0.3f }, { output, -4.5f } } },
            { "Black Water Hymn", { { spray, 0.15f }, { size, 1200 }, { density, 12 }, { chaos, 0.2f }, { pitch, -12 },
                                    { scatter, 7 }, { steps, Steps::minor }, { shape, Shape::swell }, { keysAttack, 800 },
                                    { keysRelease, 4000 }, { tone, 1600 }, { resonance, 0.35f },
                                    { spaceType, SpaceType::hall }, { spaceSize, 0.9f }, { spaceDecay, 12 },
                                    { spaceMix, 0.45f }, { output, 2 } } },
            { "Cave Drip", { { spray, 0.2f }, { size, 40 }, { density, 2 }, { chaos, 0.6f }, { pitch, -5 },
                             { shape, Shape::drop }, { keysRelease, 1500 }, { tone, 2500 }, { resonance, 0.45f },
                             { drive, 0.1f }, { echoOn, on }, { echoType, EchoType::bucket }, { echoTime, EchoTime::n4 },
                             { echoFeedback, 0.5f }, { spaceType, SpaceType::hall }, { spaceSize, 1 }, { spaceDecay, 8 },
                             { spaceMix, 0.5f }, { output, 10 } } },
            { "Rust And Smoke", { { spray, 0.45f }, { size, 180 }, { density, 25 }, { chaos, 0.55f }, { reverse, 0.2f },
                                  { tone, 3000 }, { resonance, 0.25f }, { drive, 0.75f }, { bits, 0.35f }, { echoOn, on },
                                  { echoType, EchoType::bucket }, { echoFeedback, 0.4f }, { echoWow, 0.4f },
                                  { echoMix, 0.25f }, { spaceType, SpaceType::spring }, { spaceSize, 0.4f },
                                  { spaceDecay, 2 }, { output, -9.5f } } },
            { "Night Under Snow", { { spray, 0.25f }, { size, 900 }, { density, 9 }, { chaos, 0.3f }, { pitch, -7 },
                                    { shape, Shape::swell }, { keysAttack, 1000 }, { keysRelease, 5000 }, { tone, 1000 },
                                    { resonance, 0.1f }, { drive, 0.05f }, { spaceSize, 0.85f }, { spaceDecay, 12 },
                                    { spaceMix, 0.45f }, { output, 3.5f } } },
            { "Engine Room Below", { { spray, 0.1f }, { size, 60 }, { density, 40 }, { chaos, 0.2f }, { pitch, -24 },
                                     { tone, 900 }, { resonance, 0.3f }, { drive, 0.7f }, { spaceType, SpaceType::room },
                                     { spaceSize, 0.3f }, { spaceDecay, 1 }, { spaceMix, 0.2f }, { lfo1On, on },
                                     { lfo1Wave, Wave::square }, { lfo1Rate, Rate::n8 }, { lfo1Target, Target::size },
                                     { lfo1Depth, 0.2f }, { output, -5 } } },
            { "Lantern In The Mine", { { spray, 0.15f }, { size, 400 }, { density, 10 }, { chaos, 0.4f }, { pitch, -5 },
                                       { tone, 2000 }, { resonance, 0.5f }, { drive, 0.25f }, { echoOn, on },
                                       { echoType, EchoType::tape }, { echoTime, EchoTime::d8 }, { echoFeedback, 0.45f },
                                       { echoWow, 0.3f }, { echoMix, 0.25f }, { spaceType, SpaceType::hall },
                                       { spaceSize, 0.8f }, { spaceDecay, 6 }, { spaceMix, 0.35f }, { lfo1On, on },
                                       { lfo1Rate, Rate::bars4 }, { lfo1Target, Target::tone }, { lfo1Depth, 0.2f },
                                       { output, -4 } } },
            { "Deep Green", { { spray, 0.35f }, { size, 650 }, { density, 16 }, { chaos, 0.4f }, { pitch, -12 },
                              { scatter, 5 }, { steps, Steps::fifth }, { tone, 1400 }, { resonance, 0.3f },
                              { drive, 0.15f }, { spaceType, SpaceType::plate }, { spaceSize, 0.7f }, { spaceDecay, 7 },
                              { spaceMix, 0.4f }, { width, 1.4f }, { lfo2On, on }, { lfo2Wave, Wave::sine },
                              { lfo2Rate, Rate::bars8 }, { lfo2Target, Target::spray }, { output, -2 } } },
        } },

        { "LIVE", {
            { "Live Dew", { { position, 0.85f }, { spray, 0.1f }, { size, 160 }, { density, 16 }, { chaos, 0.4f },
                            { spaceSize, 0.7f }, { spaceDecay, 5 }, { spaceMix, 0.3f }, { mix, 0.6f } } },
            { "Your Voice In Frost", { { position, 0.7f }, { spray, 0.3f }, { size, 600 }, { density, 14 }, { chaos, 0.3f },
                                       { pitch, 12 }, { shape, Shape::swell }, { spaceType, SpaceType::shimmer },
                                       { spaceSize, 0.8f }, { spaceDecay, 9 }, { spaceMix, 0.4f }, { mix, 0.5f } } },
            { "Echo Of A Moment Ago", { { position, 0.3f }, { spray, 0.05f }, { size, 250 }, { density, 10 },
                                        { chaos, 0.2f }, { echoOn, on }, { echoType, EchoType::tape },
                                        { echoTime, EchoTime::n4 }, { echoFeedback, 0.55f }, { echoWow, 0.3f },
                                        { echoMix, 0.35f }, { spaceDecay, 4 }, { mix, 0.5f }, { output, -1.5f } } },
            { "Live Rain", { { position, 0.8f }, { spray, 0.6f }, { size, 30 }, { density, 60 }, { chaos, 0.85f },
                             { shape, Shape::drop }, { pan, 0.9f }, { spaceType, SpaceType::room }, { spaceSize, 0.4f },
                             { spaceDecay, 1.5f }, { mix, 0.55f }, { output, -1.5f } } },
            { "Drums Into Glass", { { position, 0.9f }, { spray, 0.2f }, { size, 80 }, { density, 30 }, { chaos, 0.5f },
                                    { pitch, 12 }, { scatter, 12 }, { shape, Shape::glass },
                                    { spaceType, SpaceType::plate }, { spaceSize, 0.5f }, { spaceDecay, 3 },
                                    { spaceMix, 0.35f }, { mix, 0.5f }, { output, -3 } } },
            { "Backward Listening", { { position, 0.6f }, { spray, 0.25f }, { size, 500 }, { density, 12 }, { chaos, 0.3f },
                                      { reverse, 1 }, { shape, Shape::swell }, { echoOn, on },
                                      { echoType, EchoType::reverse }, { echoTime, EchoTime::n4 }, { echoFeedback, 0.4f },
                                      { spaceDecay, 5 }, { spaceMix, 0.3f }, { mix, 0.6f } } },
            { "Guitar Becomes Fog", { { position, 0.75f }, { spray, 0.6f }, { size, 900 }, { density, 20 }, { chaos, 0.5f },
                                      { colorOn, on }, { tone, 3000 }, { resonance, 0.1f }, { drive, 0.1f },
                                      { spaceSize, 0.9f }, { spaceDecay, 11 }, { spaceMix, 0.5f }, { mix, 0.7f },
                                      { width, 1.5f }, { output, -2 } } },
            { "Live Choir", { { position, 0.8f }, { spray, 0.15f }, { size, 450 }, { density, 20 }, { chaos, 0.25f },
                              { scatter, 12 }, { shape, Shape::swell }, { spaceType, SpaceType::hall }, { spaceSize, 0.8f },
                              { spaceDecay, 7 }, { spaceMix, 0.4f }, { mix, 0.6f }, { output, -0.5f } } },
            { "Stutter What I Play", { { position, 0.95f }, { spray, 0 }, { size, 70 }, { density, 2 }, { chaos, 0.4f },
                                       { grid, Grid::n16 }, { shape, Shape::drop }, { spaceOn, off }, { mix, 0.7f },
                                       { output, 2 } } },
            { "Live Under Ice", { { position, 0.6f }, { spray, 0.4f }, { size, 700 }, { density, 14 }, { chaos, 0.4f },
                                  { pitch, -12 }, { colorOn, on }, { tone, 1100 }, { resonance, 0.25f },
                                  { spaceType, SpaceType::hall }, { spaceSize, 0.9f }, { spaceDecay, 10 },
                                  { spaceMix, 0.45f }, { mix, 0.65f }, { output, 1 } } },
        } },
    };

    /** What every preset of a category shares. */
    void categoryRule (const juce::String& category, Preset& preset)
    {
        // A short name for the array inside the preset, taken by reference so that the writes
        // below reach the preset itself. The category argument is the preset's own category string
        // when buildPresets() calls this, so the function must change values alone: altering
        // preset.category halfway would also change the text that the remaining tests compare.
        auto& v = preset.values;

        // The tests are separate ifs, but at most one of them can match, since a preset has a
        // single category. Most groups, such as CLOUD or SWARM, match none and keep exactly what
        // their designs say. In this group the shape becomes 3, the index of glass, whatever a
        // design had put there; none of the GLITCH designs sets a shape, so nothing is lost.
        if (category == "GLITCH")
            v[shape] = Shape::glass;

        // These two values belong together and are written after the design's own settings, so a
        // position given in a PLACE design would be overwritten with 0. That is why the designs of
        // this group leave position out and shape the sound with scan, spray and size instead.
        // Hand Along The Fence, for example, keeps its scan of 1 and its spray of 0.05 and still
        // starts from position 0.
        if (category == "PLACE")
        {
            // Each key is a place on the thread, counted from its start.
            v[position] = 0;
            // A choice index written as a bare number, because the groups of named choices above
            // have none for this parameter. If the order of its choices ever changes, this 1 has
            // to change with it; the compiler can't notice. It goes with the position of 0 above:
            // the keys count their places from there.
            v[keysMode] = 1;
        }

        // All the designs in this group set a tone, from 700 in Under The Floorboards to 3000 in
        // Rust And Smoke, but none of them writes colorOn. This line supplies the switch for them.
        // In the other groups a design that sets a tone turns colorOn on by itself, so a design
        // moved out of DARK needs that setting added, or it falls back on the default for the
        // switch.
        if (category == "DARK")
            v[colorOn] = on;

        // Unlike PLACE, this group leaves position to its designs, and they all use it: from 0.3
        // in Echo Of A Moment Ago to 0.95 in Stutter What I Play. The rule just sets where the
        // sound comes from and how it is played. For the latter preset the design gives grid 3,
        // shape 1 and spaceOn 0, and these lines add source 1, keysOn 0 and dryOn 1 without
        // touching the rest.
        if (category == "LIVE")
        {
            // The input is the thread; it plays without keys, and what MIX leaves of
            // the player stays audible under the dew.
            v[source] = 1;
            // With the keys off, the designs of this group have no use for the key envelope, and
            // none of them sets keysAttack or keysRelease; both stay at their defaults. A design
            // brought in from another group may carry such settings. They would be stored all the
            // same, since this line changes the switch and nothing else.
            v[keysOn] = off;
            // This works together with the mix that each LIVE design sets, between 0.5 and 0.7.
            // Those designs count on part of the player's own sound remaining, and the switch is
            // set here once so that they don't have to repeat it. The designs of the other groups
            // leave both mix and dryOn at their defaults.
            v[dryOn] = on;
        }
    }

    // Makes the complete list in program order: INIT first, then the designs group by group as the
    // table has them. Each design passes through the same three stages, first the defaults from
    // the constructor, then its own settings, then the rule of its category. The function keeps no
    // state and gives an equal list on each call, but it allocates the list and all its strings
    // anew, so factoryPresets() calls it once and keeps the result.
    std::vector<Preset> buildPresets()
    {
        // Grows strictly from the front, so a preset's position in the list is its place in
        // program order. Nothing sorts the list or drops duplicates afterwards: two designs with
        // the same name would both appear, one behind the other in table order.
        std::vector<Preset> list;
        // The sum of INIT and the 100 designs in the table: 11 CLOUD, 9 MIST, 9 RAIN, 11 GLITCH, 9
        // CHOIR, 8 BACKWARD, 8 PLACE, 8 SWARM, 8 PULSE, 9 DARK and 10 LIVE. It merely spares the
        // vector from moving its presets while it grows. With one more design the list would still
        // be right, at the price of one reallocation, so the number is a hint and not a limit.
        list.reserve (101);
        // Built in place from the two texts, name and category, with no settings and no category
        // rule, so it holds the defaults exactly. It has to go in before the loops to get position
        // 0. INIT is also its own category, which is why categoryHeading() knows that word
        // although the table has no such group.
        list.emplace_back ("INIT", "INIT");

        // Goes by reference, as copying a group would gain nothing: its lists point into the table
        // anyway. The groups come in the order in which they are written, and the presets of one
        // group end up next to each other, so code that shows the list by category can start a new
        // section wherever the category changes.
        for (const auto& category : categories)
        {
            // Takes the designs of one group in their written order. The category's name is needed
            // inside this loop for each preset, since a Design knows its own name but not the
            // group it stands in.
            for (const auto& design : category.designs)
            {
                // A new object for each design, filled with all the defaults by its constructor.
                // This keeps the designs apart: were one preset reused for the whole loop, the
                // settings of one design would leak into the next. Slow Pearl turns echoOn on, for
                // example, and Thread Through The Hall right after it says nothing about the echo
                // and must get the default.
                Preset preset (design.name, category.name);
                // Applies the settings from left to right, so if a design named the same parameter
                // twice, the last value would win. For Broken Abacus this writes, among others,
                // grid 3, scatter 12, spaceOn 0 and output -2 over the defaults. Parameters that
                // the design doesn't name aren't touched. An empty settings list would leave the
                // preset equal to INIT in its values, apart from what the category rule adds.
                for (const auto& setting : design.settings)
                    preset.values[setting.index] = setting.value;
                // Has to come after the settings, so that what a category shares wins over a
                // design that says otherwise. Run before the loop, it could be undone by a single
                // stray setting. For Broken Abacus it now puts shape at 3. The category is read
                // back from the preset itself, so the rule goes by the same text that the finished
                // preset carries.
                categoryRule (preset.category, preset);
                // The preset is complete at this point and isn't used again in this round, so it
                // can be moved instead of copied. Moving has to be the last step: after it the
                // local object no longer holds dependable texts, and a rule or setting applied to
                // it then would not reach the one in the list.
                list.push_back (std::move (preset));
            }
        }

        // Returning the local by name lets the compiler build it straight in the caller's
        // variable, or else move it, so the presets aren't copied one by one. Wrapping it in
        // std::move would rule out the first of these.
        return list;
    }
}

// The one way to the list from outside. It hands out a constant reference to a single shared list,
// so all callers see the same presets at the same positions, with INIT at 0. To alter a preset, a
// caller has to copy it first. Because the list never changes after it is built, references to its
// presets stay valid until the program shuts down, and several threads may read it at once.
const std::vector<Preset>& factoryPresets()
{
    // A static inside a function is made when control first gets here, and the language makes sure
    // that this happens once even if two threads arrive together: the second waits for the first.
    // The first call therefore pays for all the strings and the list, and it can block; later
    // calls just check that the list exists. Code that must not wait or allocate, such as an audio
    // callback, should have the first call made elsewhere beforehand.
    static const std::vector<Preset> presets = buildPresets();
    // Gives out the stored object itself. The reference return type matters: returning the vector
    // by value would copy 101 presets on each call, and a reference into such a temporary copy
    // would not outlive the caller's statement.
    return presets;
}

// Gives the heading for a group of presets from the category's name. A short list of exceptions is
// tried first and returned unchanged; anything else gets an English plural ending. The text is
// neither looked up in the table nor checked against it, so a new category gets a heading without
// further work, as long as its plural follows the rule. Comparisons heed capitals, so the name
// should be passed as the presets store it.
juce::String categoryHeading (const juce::String& category)
{
    // Words that name a quality or a way (DARK, LIVE, BACKWARD) have no plural; the
    // others add "ES" after a hissing end, "S" otherwise.
    for (const char* asItIs : { "INIT", "DARK", "LIVE", "BACKWARD" })
        if (category == asItIs)
            return category;
    // GLITCH ends in CH and becomes GLITCHES, while PLACE and PULSE end in E and take a plain S,
    // as do CLOUD and CHOIR: CLOUDS, CHOIRS. The outer brackets are needed, because + binds more
    // tightly than || and the question mark; without them the ending would not be chosen first and
    // then added. The endings are tested in capitals, so a name in small letters would always get
    // the plain S. An empty category would come out as a lone S.
    return category + (category.endsWith ("CH") || category.endsWith ("SH") || category.endsWith ("S")
                           || category.endsWith ("X") ? "ES" : "S");
}

} // namespace orvo::velunor
