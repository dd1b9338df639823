#!/usr/bin/env bash
# Compiles every file of the product's batches (cmake/Batches.cmake) on its own, syntax
# only, with the exact command line of its batch: a file that builds only thanks to an
# include, a `using namespace` or a name of a file before it in its batch fails here.
# Arguments pick files by a part of their path, e.g. `bash scripts/alone.sh views/`.
# ORVO_JOBS sets the parallel jobs (all processors by default). Prints the compiler's
# words for every file that has any, and the CPU time it took.
set -euo pipefail
source "$(dirname "$0")/common.sh"
jobs="${ORVO_JOBS:-$(nproc)}"
# The typefaces' header is written at build time; the framework's headers at configure.
cmake --build "$build" --target OrvoVelunorFonts -j "$jobs" > /dev/null
# Debian's own interpreter, as scripts/setup.sh uses.
/usr/bin/python3 - "$build" "$jobs" "$@" <<'PY'
import concurrent.futures, json, os, re, resource, shlex, subprocess, sys, time

build, jobs, parts = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
unity = re.compile(r"/CMakeFiles/OrvoVelunor\.dir/Unity/unity_.*_cxx\.cxx$")
with open(os.path.join(build, "compile_commands.json")) as f:
    entries = [e for e in json.load(f) if unity.search(e["file"])]
if not entries:
    sys.exit("alone: no batches in " + build + "/compile_commands.json")

# One syntax-only compile per file of each batch: the batch's line without its output
# and dependency files, its own file in place of the batch's.
work = []
for e in entries:
    words = shlex.split(e["command"]) if "command" in e else list(e["arguments"])
    line, skip = [], False
    for w in words:
        if skip:
            skip = False
        elif w in ("-o", "-MF", "-MT", "-MQ"):
            skip = True
        elif w not in ("-c", "-MD", "-MMD", e["file"]):
            line.append(w)
    with open(e["file"]) as f:
        files = re.findall(r'^#include "(.+)"$', f.read(), re.M)
    work += [(line + ["-fsyntax-only", file], e["directory"], file)
             for file in files if not parts or any(p in file for p in parts)]

def compile_alone(item):
    line, directory, file = item
    done = subprocess.run(line, cwd=directory, capture_output=True, text=True)
    return file, done.returncode, done.stdout + done.stderr

start = time.monotonic()
failed = 0
with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
    for file, code, words in pool.map(compile_alone, work):
        failed += code != 0
        if code != 0 or words:
            print(("FAILS ALONE: " if code else "warns alone: ") + file + "\n" + words, flush=True)
cpu = resource.getrusage(resource.RUSAGE_CHILDREN)
print(f"alone: {len(work) - failed} of {len(work)} files compile on their own; "
      f"{cpu.ru_utime + cpu.ru_stime:.0f} CPU-s, {time.monotonic() - start:.0f} s")
sys.exit(1 if failed else 0)
PY
