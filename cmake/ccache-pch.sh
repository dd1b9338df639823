#!/bin/sh
# ccache-pch.sh <ccache> <compiler> <arguments...>: the compiler launcher of a target
# with a precompiled header. ccache caches a compile that makes or reads one only when
# allowed to skip looking inside it for defines and time macros, and to take a header
# written moments before. Every other compile of the target (the framework's file that
# records the compilation time among them) is cached as strictly as elsewhere.
case " $* " in
  *" -include "*cmake_pch.hxx*|*" c++-header "*)
    CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
    export CCACHE_SLOPPINESS ;;
esac
ccache="$1"
shift
exec "$ccache" "$@"
