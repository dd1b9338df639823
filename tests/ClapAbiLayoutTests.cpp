// The CLAP extensions that our own header declares must match the public ABI byte for
// byte, or a host and the plug-in would read each other's fields wrongly without any
// sign. Sizes and offsets as on x86-64.
#include "ClapExtensions.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

namespace
{
    // One row serves sizes, offsets and constant values alike. The flags and enumerators fit
    // because a constant that is not negative converts to size_t inside braces without counting as
    // narrowing.
    struct Layout
    {
        const char* what;
        std::size_t actual;
        std::size_t expected;
    };

    // Kept apart from Layout because identifiers are text and need a comparison by characters.
    struct Id
    {
        const char* actual;
        const char* expected;
    };
}

TEST (ClapAbiLayout, ExtensionStructsMatchThePublicAbi)
{
    // Most of the plugin and host structs below are tables of function pointers, so their sizes
    // follow from the pointer size: two functions in render make 16 bytes, with the second one at
    // 8.
    static_assert (sizeof (void*) == 8, "the pinned layout is the 64-bit one");

    // Offsets are pinned beside sizes because two swapped fields of equal width would leave the
    // size as it was. In the note name, 256 bytes of text are followed by three 16-bit fields at
    // 256, 258 and 260, which ends at 262 without padding. In the track info, the name starts at 8
    // and runs for 256 bytes, so the colour is at 264, the channel count at 268 and the pointer to
    // the port type at 272, 280 in all.
    const Layout table[] {
        { "tail: plugin size", sizeof (clap_plugin_tail_t), 8 },
        { "tail: host size", sizeof (clap_host_tail_t), 8 },

        { "render: plugin size", sizeof (clap_plugin_render_t), 16 },
        { "render: set", offsetof (clap_plugin_render_t, set), 8 },
        { "render: mode size", sizeof (clap_plugin_render_mode), 4 },

        { "note name: size", sizeof (clap_note_name_t), 262 },
        { "note name: port", offsetof (clap_note_name_t, port), 256 },
        { "note name: key", offsetof (clap_note_name_t, key), 258 },
        { "note name: channel", offsetof (clap_note_name_t, channel), 260 },
        { "note name: plugin size", sizeof (clap_plugin_note_name_t), 16 },
        { "note name: get", offsetof (clap_plugin_note_name_t, get), 8 },
        { "note name: host size", sizeof (clap_host_note_name_t), 8 },

        { "colour: size", sizeof (clap_color_t), 4 },
        { "colour: red", offsetof (clap_color_t, red), 1 },
        { "colour: green", offsetof (clap_color_t, green), 2 },
        { "colour: blue", offsetof (clap_color_t, blue), 3 },
        { "track info: size", sizeof (clap_track_info_t), 280 },
        { "track info: name", offsetof (clap_track_info_t, name), 8 },
        { "track info: colour", offsetof (clap_track_info_t, color), 264 },
        { "track info: channels", offsetof (clap_track_info_t, audio_channel_count), 268 },
        { "track info: port type", offsetof (clap_track_info_t, audio_port_type), 272 },
        { "track info: plugin size", sizeof (clap_plugin_track_info_t), 8 },
        { "track info: host size", sizeof (clap_host_track_info_t), 8 },

        { "fd: plugin size", sizeof (clap_plugin_posix_fd_support_t), 8 },
        { "fd: host size", sizeof (clap_host_posix_fd_support_t), 24 },
        { "fd: modify", offsetof (clap_host_posix_fd_support_t, modify_fd), 8 },
        { "fd: unregister", offsetof (clap_host_posix_fd_support_t, unregister_fd), 16 },
        { "fd: flags size", sizeof (clap_posix_fd_flags_t), 4 },

        { "log: host size", sizeof (clap_host_log_t), 8 },
        { "log: severity size", sizeof (clap_log_severity), 4 },

        { "fd flag read", CLAP_POSIX_FD_READ, 1 },
        { "fd flag write", CLAP_POSIX_FD_WRITE, 2 },
        { "fd flag error", CLAP_POSIX_FD_ERROR, 4 },
        { "render realtime", CLAP_RENDER_REALTIME, 0 },
        { "render offline", CLAP_RENDER_OFFLINE, 1 },
        { "track has name", CLAP_TRACK_INFO_HAS_TRACK_NAME, 1 },
        { "track has colour", CLAP_TRACK_INFO_HAS_TRACK_COLOR, 2 },
        { "track has channel", CLAP_TRACK_INFO_HAS_AUDIO_CHANNEL, 4 },
        { "track is return", CLAP_TRACK_INFO_IS_FOR_RETURN_TRACK, 8 },
        { "track is bus", CLAP_TRACK_INFO_IS_FOR_BUS, 16 },
        { "track is master", CLAP_TRACK_INFO_IS_FOR_MASTER, 32 },
        { "log warning", CLAP_LOG_WARNING, 2 },
        { "log plugin misbehaving", CLAP_LOG_PLUGIN_MISBEHAVING, 6 },
    };

    // Expectations rather than assertions, so one run names every row that differs instead of
    // stopping at the first.
    for (const auto& row : table)
        EXPECT_EQ (row.actual, row.expected) << row.what;

    // Host and plug-in find an extension by this string, so a wrong letter would not fail to
    // compile; the extension would just not be found. Track info has two entries, the current
    // identifier and the earlier draft one.
    const Id ids[] {
        { CLAP_EXT_TAIL, "clap.tail" },
        { CLAP_EXT_RENDER, "clap.render" },
        { CLAP_EXT_NOTE_NAME, "clap.note-name" },
        { CLAP_EXT_TRACK_INFO, "clap.track-info/1" },
        { CLAP_EXT_TRACK_INFO_COMPAT, "clap.track-info.draft/1" },
        { CLAP_EXT_POSIX_FD_SUPPORT, "clap.posix-fd-support" },
        { CLAP_EXT_LOG, "clap.log" },
    };

    // Compares the characters. EXPECT_EQ would compare the two pointers, which may differ for
    // equal text.
    for (const auto& id : ids)
        EXPECT_STREQ (id.actual, id.expected);
}
