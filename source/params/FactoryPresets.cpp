#include "params/FactoryPresets.h"

namespace orvo::velunor
{

Preset::Preset (const char* nameUtf8, const char* categoryText)
    : name (juce::String::fromUTF8 (nameUtf8)), category (categoryText)
{
    const auto defaults = defaultValues();
    std::copy (defaults.begin(), defaults.end(), values);
}

namespace
{
    struct Category
    {
        const char* name;
        std::initializer_list<const char*> presets;
    };

    // Program order: the categories in menu order, each preset in its place.
    const Category categories[] = {
        { "CLOUD", { "Dew On The Wire", "Morning Before Anyone", "Silk Thread", "Breath On The Window",
                     "Held In The Light", "Slow Pearl", "Thread Through The Hall", "Dawn Over The Fence",
                     "Wet Grass", "Pearl Necklace Unstrung", "Spider Asleep" } },
        { "MIST", { "Fog Off The Fjord", "Stillness Of Snow", "A Long Way Down", "Haze Over Salt",
                    "Cold Breath", "Grey Morning Organ", "The Light Moves Slowly", "Under The Ice Shelf",
                    "Water Remembers" } },
        { "RAIN", { "Rain On Tin", "First Drops", "Gutter Overflowing", "Drizzle In The Pines",
                    "Hail Of Seeds", "Leaking Roof", "Puddles On Concrete", "Storm Behind Glass",
                    "Drops Counting Seconds" } },
        { "GLITCH", { "Broken Abacus", "Machine Counting Wrong", "Splinters", "Cracked Data",
                      "Teeth Of The Clock", "Tasted Static", "Skipping Needle", "Code In The Frost",
                      "Misfiring Relay", "Glass Beads On Concrete", "Little Electric Bites" } },
        { "CHOIR", { "Choir Of Drops", "Minor Glass Choir", "Five Bells Of Dew", "Octaves Of Frost",
                     "Voices In The Thread", "Low Monks", "Glass Harmonium", "A Hymn Without Words",
                     "Fifths In The Snow" } },
        { "BACKWARD", { "Rain Falling Up", "Inhale", "Mirror Thread", "Time Unspooling", "Backward Bells",
                        "The Tide Pulls Back", "Sucked Through The Glass", "Unwritten Letter" } },
        { "PLACE", { "Beads On A String", "Twenty Four Stones", "Pages Of The Thread", "Rosary",
                     "Hand Along The Fence", "Keys Of Ice", "Every Key A Moment", "Backwards Index" } },
        { "SWARM", { "Swarm Of Glints", "Frost Crickets", "A Thousand Threads", "Static Lights",
                     "Glitter In The Dark", "Bees In Winter", "Snow Under Lamplight", "Wires Singing" } },
        { "PULSE", { "Drops In Sixteenths", "Ratchets Of Rain", "Triplet Dew", "Pendulum Of Pearls",
                     "Machine Under Frost", "Water Clock", "Loose Beads Falling", "Slow Ratchet" } },
        { "DARK", { "Under The Floorboards", "Coal Seam", "Black Water Hymn", "Cave Drip", "Rust And Smoke",
                    "Night Under Snow", "Engine Room Below", "Lantern In The Mine", "Deep Green" } },
        { "LIVE", { "Live Dew", "Your Voice In Frost", "Echo Of A Moment Ago", "Live Rain", "Drums Into Glass",
                    "Backward Listening", "Guitar Becomes Fog", "Live Choir", "Stutter What I Play",
                    "Live Under Ice" } },
    };

    std::vector<Preset> buildPresets()
    {
        std::vector<Preset> list;
        list.reserve (101);
        list.emplace_back ("INIT", "INIT");

        for (const auto& category : categories)
            for (auto* name : category.presets)
                list.emplace_back (name, category.name);

        return list;
    }
}

const std::vector<Preset>& factoryPresets()
{
    static const std::vector<Preset> presets = buildPresets();
    return presets;
}

} // namespace orvo::velunor
