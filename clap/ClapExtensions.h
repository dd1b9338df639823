#pragma once

// The CLAP extensions and flags this plug-in uses that the packaged copy of the CLAP
// headers (version 1.1.1) does not declare. They follow the public CLAP ABI field for field:
// C calling convention, every function taking the plug-in or host pointer first. A
// layout test pins their sizes and offsets, so a slip here cannot pass silently.

#include <clap/plugin.h>
#include <clap/string-sizes.h>

#ifdef __cplusplus
extern "C" {
#endif

//==============================================================================
// Parameter info flags of CLAP 1.2.
enum {
   // The steps of a stepped parameter are named choices, every one with a text: hosts
   // list them by name. Only together with CLAP_PARAM_IS_STEPPED.
   CLAP_PARAM_IS_ENUM = 1 << 16,
};

//==============================================================================
// Tail: how long the plug-in keeps sounding after its input stops.
static CLAP_CONSTEXPR const char CLAP_EXT_TAIL[] = "clap.tail";

typedef struct clap_plugin_tail {
   // Tail length in frames; INT32_MAX or more means an endless tail.
   // [main-thread, audio-thread]
   uint32_t(CLAP_ABI *get)(const clap_plugin_t *plugin);
} clap_plugin_tail_t;

typedef struct clap_host_tail {
   // [audio-thread]
   void(CLAP_ABI *changed)(const clap_host_t *host);
} clap_host_tail_t;

//==============================================================================
// Render mode: real time or offline (bouncing).
static CLAP_CONSTEXPR const char CLAP_EXT_RENDER[] = "clap.render";

enum {
   CLAP_RENDER_REALTIME = 0,
   CLAP_RENDER_OFFLINE = 1,
};
typedef int32_t clap_plugin_render_mode;

typedef struct clap_plugin_render {
   // [main-thread]
   bool(CLAP_ABI *has_hard_realtime_requirement)(const clap_plugin_t *plugin);
   // [main-thread]
   bool(CLAP_ABI *set)(const clap_plugin_t *plugin, clap_plugin_render_mode mode);
} clap_plugin_render_t;

//==============================================================================
// Note names.
static CLAP_CONSTEXPR const char CLAP_EXT_NOTE_NAME[] = "clap.note-name";

typedef struct clap_note_name {
   char    name[CLAP_NAME_SIZE];
   int16_t port;    // -1 for every port
   int16_t key;     // -1 for every key
   int16_t channel; // -1 for every channel
} clap_note_name_t;

typedef struct clap_plugin_note_name {
   // [main-thread]
   uint32_t(CLAP_ABI *count)(const clap_plugin_t *plugin);
   // [main-thread]
   bool(CLAP_ABI *get)(const clap_plugin_t *plugin, uint32_t index, clap_note_name_t *note_name);
} clap_plugin_note_name_t;

typedef struct clap_host_note_name {
   // [main-thread]
   void(CLAP_ABI *changed)(const clap_host_t *host);
} clap_host_note_name_t;

//==============================================================================
// Track info: the name and colour of the track the plug-in sits on. Hosts of the
// draft period answer only the older identifier.
static CLAP_CONSTEXPR const char CLAP_EXT_TRACK_INFO[] = "clap.track-info/1";
static CLAP_CONSTEXPR const char CLAP_EXT_TRACK_INFO_COMPAT[] = "clap.track-info.draft/1";

enum {
   CLAP_TRACK_INFO_HAS_TRACK_NAME = 1 << 0,
   CLAP_TRACK_INFO_HAS_TRACK_COLOR = 1 << 1,
   CLAP_TRACK_INFO_HAS_AUDIO_CHANNEL = 1 << 2,
   CLAP_TRACK_INFO_IS_FOR_RETURN_TRACK = 1 << 3,
   CLAP_TRACK_INFO_IS_FOR_BUS = 1 << 4,
   CLAP_TRACK_INFO_IS_FOR_MASTER = 1 << 5,
};

typedef struct clap_color {
   uint8_t alpha;
   uint8_t red;
   uint8_t green;
   uint8_t blue;
} clap_color_t;

typedef struct clap_track_info {
   uint64_t     flags;
   char         name[CLAP_NAME_SIZE];
   clap_color_t color;
   int32_t      audio_channel_count;
   const char  *audio_port_type;
} clap_track_info_t;

typedef struct clap_plugin_track_info {
   // [main-thread]
   void(CLAP_ABI *changed)(const clap_plugin_t *plugin);
} clap_plugin_track_info_t;

typedef struct clap_host_track_info {
   // [main-thread]
   bool(CLAP_ABI *get)(const clap_host_t *host, clap_track_info_t *info);
} clap_host_track_info_t;

//==============================================================================
// File descriptors that the host watches in its own event loop.
static CLAP_CONSTEXPR const char CLAP_EXT_POSIX_FD_SUPPORT[] = "clap.posix-fd-support";

enum {
   CLAP_POSIX_FD_READ = 1 << 0,
   CLAP_POSIX_FD_WRITE = 1 << 1,
   CLAP_POSIX_FD_ERROR = 1 << 2,
};
typedef uint32_t clap_posix_fd_flags_t;

typedef struct clap_plugin_posix_fd_support {
   // [main-thread]
   void(CLAP_ABI *on_fd)(const clap_plugin_t *plugin, int fd, clap_posix_fd_flags_t flags);
} clap_plugin_posix_fd_support_t;

typedef struct clap_host_posix_fd_support {
   // [main-thread]
   bool(CLAP_ABI *register_fd)(const clap_host_t *host, int fd, clap_posix_fd_flags_t flags);
   // [main-thread]
   bool(CLAP_ABI *modify_fd)(const clap_host_t *host, int fd, clap_posix_fd_flags_t flags);
   // [main-thread]
   bool(CLAP_ABI *unregister_fd)(const clap_host_t *host, int fd);
} clap_host_posix_fd_support_t;

//==============================================================================
// The host's log.
static CLAP_CONSTEXPR const char CLAP_EXT_LOG[] = "clap.log";

enum {
   CLAP_LOG_DEBUG = 0,
   CLAP_LOG_INFO = 1,
   CLAP_LOG_WARNING = 2,
   CLAP_LOG_ERROR = 3,
   CLAP_LOG_FATAL = 4,
   CLAP_LOG_HOST_MISBEHAVING = 5,
   CLAP_LOG_PLUGIN_MISBEHAVING = 6,
};
typedef int32_t clap_log_severity;

typedef struct clap_host_log {
   // [thread-safe]
   void(CLAP_ABI *log)(const clap_host_t *host, clap_log_severity severity, const char *msg);
} clap_host_log_t;

#ifdef __cplusplus
}
#endif
