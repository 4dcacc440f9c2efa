#!/usr/bin/env python3
"""Compiles every source of the tree for syntax alone (-fsyntax-only), without the precompiled
header, with the compile commands of a configured build.

The test build precompiles the standard library and Qt headers (cmake/StationPch.h) and puts them
in front of every source of the library and the program, so a source that uses a Qt class without
including its header still compiles there. Here each source stands on its own includes: the check
fails where it would fail in a build without the precompiled header (the Release build). Only the
front end runs (no code, no sanitizers' instrumentation), a fraction of what compiling the source
costs.

By default the sources the test build compiles with the precompiled header are checked (the
library, the program, the tools, the benchmarks): the same the Release build shows, without
building it. The test sources are compiled without the header by the test build itself; --all
checks them here too.

Generated files (moc output) must exist: run it after the build. Prints the errors of each source
that does not compile on its own and exits 1 if there is any.
"""
import argparse
import concurrent.futures
import json
import os
import re
import shlex
import subprocess
import sys

EVERY = ("lib", "app", "tools", "tests", "bench", "data/tools")
WITH_HEADER = ("lib", "app", "tools", "bench", "data/tools")


def parse_args():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--source", required=True, help="the tree's root folder")
    ap.add_argument("--build", required=True, help="a configured (and built) build folder")
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 1)
    ap.add_argument("--all", action="store_true", help="every source of the tree, the tests too")
    ap.add_argument("files", nargs="*", help="only these sources (default: every source of the tree)")
    return ap.parse_args()


def syntax_command(entry):
    """The entry's compile command without the precompiled header, output and dependency file."""
    args = entry.get("arguments") or shlex.split(entry["command"])
    kept = []
    i = 0
    while i < len(args):
        arg = args[i]
        # CMake passes the header to clang as "-Xclang -include-pch -Xclang X -Xclang -include
        # -Xclang Y"; both pairs go.
        if arg == "-Xclang" and i + 3 < len(args) and args[i + 1] in ("-include-pch", "-include") \
                and args[i + 2] == "-Xclang":
            i += 4
            continue
        if arg in ("-o", "-MT", "-MF", "-MQ"):
            i += 2
            continue
        if arg in ("-c", "-MD", "-MMD", "-Winvalid-pch"):
            i += 1
            continue
        # The launcher (ccache) stays out: a syntax-only run has nothing to cache.
        if i == 0 and os.path.basename(arg) == "ccache":
            i += 1
            continue
        if arg == "-include" and i + 1 < len(args) and "cmake_pch" in args[i + 1]:
            i += 2
            continue
        kept.append(arg)
        i += 1
    if kept and kept[-1] == entry["file"]:
        kept.pop()
    return kept + ["-fsyntax-only", entry["file"]]


def main():
    opts = parse_args()
    source = os.path.realpath(opts.source)
    with open(os.path.join(opts.build, "compile_commands.json")) as f:
        database = json.load(f)
    only = {os.path.realpath(f) for f in opts.files}
    folders = EVERY if opts.all or only else WITH_HEADER
    ours = re.compile("^" + re.escape(source) + "/(" + "|".join(re.escape(o) for o in folders) + ")/")
    seen = set()
    work = []
    for entry in database:
        path = os.path.realpath(os.path.join(entry["directory"], entry["file"]))
        # A source compiled into two targets is checked once; generated files are left out.
        if not ours.match(path) or path in seen or (only and path not in only):
            continue
        seen.add(path)
        work.append((path, entry["directory"], syntax_command(entry)))

    def run(item):
        path, directory, command = item
        proc = subprocess.run(command, cwd=directory, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        return path, proc.returncode, proc.stdout.decode("utf-8", "replace")

    failed = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, opts.jobs)) as pool:
        for path, code, output in pool.map(run, work):
            if code != 0:
                failed.append(path)
                errors = [l for l in output.splitlines() if "error:" in l]
                print("\n".join(errors[:10]) or output[-2000:])
    if failed:
        print("syntax check: these sources do not compile without the precompiled header "
              "(include what they use):", file=sys.stderr)
        for path in sorted(failed):
            print("  " + os.path.relpath(path, source), file=sys.stderr)
        return 1
    print(f"syntax check: clean ({len(work)} sources, each on its own includes)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
