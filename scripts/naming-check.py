#!/usr/bin/env python3
"""Runs clang-tidy's naming check and its function size checks (the rules in .clang-tidy) over every
source of the tree and the headers they include, with the compile commands of a configured build.

Most of clang-tidy's time on one source goes to walking the declarations of the headers it reads
(the standard library, Qt, GoogleTest and our own layers below it), not to the source itself. So
the sources of one target, which share their compile flags, are checked together: a small file in
the build folder includes up to 32 of them, and the headers are parsed and walked once for the
group. A run costs about the same for 8 sources as for 24 (the headers are most of it), so large
groups save most: with groups of 32 instead of 8 the check needs about half the runs. The names
are the same ones a source alone reports, as each declaration is checked where it stands. Sources
that do not compile together (two files defining the same helper, say) are taken apart: the names
of the sources no error points into stand (each of them compiled without an error of its own), and
the sources the errors point into are checked again in a next round, those of one target together.
A group whose errors point into none of its sources is halved, down to the single source with its
own compile command.

The size checks (readability-function-size, readability-function-cognitive-complexity) hold for
the library, the program and the tools. Tests and benchmarks are left out: a test reads as a list of
cases, and GoogleTest's EXPECT macros each expand into branches that clang-tidy counts as the test's
own complexity.

Prints each name that breaks the scheme and each function over a size limit as
"path:line:col: message" (paths relative to the tree) and exits 1 if there is any, 2 if clang-tidy
could not read a source on its own.
"""
import argparse
import concurrent.futures
import json
import os
import re
import shlex
import subprocess
import sys
import threading

NAMING = "readability-identifier-naming"
SIZE_CHECKS = ("readability-function-size", "readability-function-cognitive-complexity")
# Sources and headers the size checks hold for, relative to the tree.
SIZED = re.compile(r"^(lib|app|tools|data)/")
ANSI = re.compile(r"\x1b\[[0-9;]*m")
# A diagnostic line of clang-tidy: "file:line:col: level: text [check]".
DIAG = re.compile(r"^(.*?):(\d+):(\d+): (warning|error|fatal error): (.*)$")
# The note that gives a function's size: "file:line:col: note: 216 lines including ... (threshold 100)".
SIZE_NOTE = re.compile(r"^.*?:\d+:\d+: note: (\d+ \w+ .*\(threshold \d+\))$")


def parse_args():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--source", required=True, help="the tree's root folder")
    ap.add_argument("--build", required=True, help="a configured build folder")
    ap.add_argument("--tidy", required=True, help="the clang-tidy program")
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 1)
    ap.add_argument("--group-size", type=int, default=32,
                    help="sources checked together; 1 checks each source alone")
    return ap.parse_args()


def flags_of(entry):
    """The compile command of an entry without its input, output and dependency file."""
    args = entry.get("arguments") or shlex.split(entry["command"])
    source = entry["file"]
    kept = []
    skip = False
    for arg in args:
        if skip:
            skip = False
            continue
        if arg in ("-o", "-MT", "-MF", "-MQ"):
            skip = True
            continue
        if arg in ("-c", "-MD", "-MMD", source):
            continue
        kept.append(arg)
    return kept


class Checker:
    def __init__(self, opts):
        self.opts = opts
        self.source = os.path.realpath(opts.source)
        self.build = os.path.abspath(opts.build)
        self.work = os.path.join(self.build, "naming-check")
        os.makedirs(self.work, exist_ok=True)
        # Headers are named through the build's include roots or by their place in the tree; the
        # sources of a group are reached by their place in the tree. Generated files (moc output)
        # live in the build folder and are left out.
        tree = re.escape(self.source)
        self.header_filter = (r"/include-roots/[^/]+/.*\.h$|/(lib|app|tools|tests|bench|data/tools)/.*\.h$|"
                              rf"^{tree}/(lib|app|tools|tests|bench|data/tools)/.*\.cpp$")
        self.lock = threading.Lock()
        self.names = set()
        self.unreadable = []
        self.runs = 0
        self.splits = 0
        self.units = 0
        self.group_commands = {}

    def sources(self):
        with open(os.path.join(self.build, "compile_commands.json")) as f:
            database = json.load(f)
        ours = re.compile("^" + re.escape(self.source) + "/(lib|app|tools|tests|bench|data/tools)/")
        seen = set()
        groups = {}
        for entry in database:
            path = os.path.realpath(os.path.join(entry["directory"], entry["file"]))
            # A source compiled into two targets is checked once.
            if not ours.match(path) or path in seen:
                continue
            seen.add(path)
            flags = flags_of(entry)
            key = (entry["directory"], tuple(flags))
            groups.setdefault(key, []).append(path)
        return groups, len(seen)

    def tidy(self, path, database, sized):
        command = [self.opts.tidy, "--quiet", "--config-file=" + os.path.join(self.source, ".clang-tidy"),
                   "--header-filter=" + self.header_filter, "-p", database, path]
        if not sized:
            command.insert(2, "--checks=" + ",".join("-" + c for c in SIZE_CHECKS))
        proc = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        with self.lock:
            self.runs += 1
        return ANSI.sub("", proc.stdout.decode("utf-8", "replace"))

    def sized(self, path):
        """Whether the size checks hold for a source of the tree."""
        return bool(SIZED.match(os.path.relpath(path, self.source)))

    def read(self, output):
        """The diagnostics of one clang-tidy run (names and sizes), and whether it failed to compile."""
        names = set()
        broken = "Error while processing" in output
        size = None
        for line in output.splitlines():
            m = DIAG.match(line)
            if not m:
                # A function over the line limit gets its figure from the note that follows.
                note = SIZE_NOTE.match(line)
                if note and size:
                    names.add(size + " (" + note.group(1) + ")")
                    size = None
                continue
            if size:
                names.add(size)
            size = None
            path = os.path.realpath(m.group(1))
            if path.startswith(self.source + "/"):
                path = path[len(self.source) + 1:]
            text = f"{path}:{m.group(2)}:{m.group(3)}: {m.group(4)}: {m.group(5)}"
            if NAMING in m.group(5):
                names.add(text)
            elif any(check in m.group(5) for check in SIZE_CHECKS):
                if not SIZED.match(path):
                    continue
                if SIZE_CHECKS[0] in m.group(5):
                    size = text
                else:
                    names.add(text)
            elif m.group(4) != "warning":
                broken = True
        if size:
            names.add(size)
        return names, broken

    def alone(self, path):
        output = self.tidy(path, self.build, self.sized(path))
        names, broken = self.read(output)
        with self.lock:
            self.names |= names
            if broken:
                self.unreadable.append((path, output))

    def group(self, key, paths):
        """Checks one group. Returns what to check again: nothing when the group compiled, else
        its two halves (a list) or the sources its errors point into with what they name (a dict)."""
        if len(paths) == 1:
            self.alone(paths[0])
            return []
        directory, flags = key
        with self.lock:
            self.units += 1
            name = "group-%d.cpp" % self.units
        unit = os.path.join(self.work, name)
        with open(unit, "w") as f:
            f.write("// Sources checked together by scripts/naming-check.py.\n")
            for path in paths:
                f.write('#include "%s"\n' % path)
        # Each unit gets a database of its own: clang-tidy reads it once per run.
        database = os.path.join(self.work, name + ".d")
        os.makedirs(database, exist_ok=True)
        # Warnings are the build's business; a warning that only shows because sources were put
        # together must not stop the check. Every error is wanted: each names a source that does
        # not go with the others.
        args = [a for a in flags if a != "-Werror"] + ["-Wno-everything", "-ferror-limit=0", "-c", unit]
        with open(os.path.join(database, "compile_commands.json"), "w") as f:
            json.dump([{"directory": directory, "file": unit, "arguments": args}], f)
        output = self.tidy(unit, database, any(self.sized(path) for path in paths))
        names, broken = self.read(output)
        if not broken:
            with self.lock:
                self.names |= names
            return []
        with self.lock:
            self.splits += 1
        taken = self.erring(paths, output)
        if not taken:
            # No error stands in a source of the group: its halves are checked apart.
            half = len(paths) // 2
            return [paths[:half], paths[half:]]
        # The other sources compiled without an error of their own: their names stand. Those of
        # the sources taken out come from the next round.
        again = tuple(os.path.relpath(path, self.source) + ":" for path in taken)
        with self.lock:
            self.names |= {n for n in names if not n.startswith(again)}
        return taken

    def erring(self, paths, output):
        """The sources of a group that an error of its run points into (most often a test helper
        defined again under the same name: the error stands in the later source), each with what
        its errors name (the quoted part of the message, "redefinition of 'MakeTable'")."""
        erring = {}
        for line in output.splitlines():
            m = DIAG.match(line)
            if m and m.group(4) != "warning" and NAMING not in m.group(5) and \
                    not any(check in m.group(5) for check in SIZE_CHECKS):
                quoted = re.search(r"'([^']+)'", m.group(5))
                erring.setdefault(os.path.realpath(m.group(1)), set()).add(
                    quoted.group(1) if quoted else m.group(5))
        taken = {path: erring[path] for path in paths if path in erring}
        return taken if len(taken) < len(paths) else {}

    def run(self):
        groups, count = self.sources()
        size = max(1, self.opts.group_size)

        def chunked(key, paths):
            # Even chunks: a target of 9 sources becomes 5 + 4, not 8 + 1.
            chunks = max(1, -(-len(paths) // size))
            step = -(-len(paths) // chunks)
            return [(key, paths[i:i + step]) for i in range(0, len(paths), step)]

        def apart(key, taken):
            # Sources whose errors name the same thing (each defines the helper) go to different
            # groups; the rest fill the groups up to their size.
            packed = []
            for path, named in sorted(taken.items()):
                for group in packed:
                    if len(group[0]) < size and not group[1] & named:
                        group[0].append(path)
                        group[1].update(named)
                        break
                else:
                    packed.append(([path], set(named)))
            return [(key, paths) for paths, _ in packed]

        work = [chunk for key, paths in groups.items() for chunk in chunked(key, paths)]
        first = len(work)
        # In rounds: the sources a round takes out of their groups are checked in the next one,
        # those of one target together again.
        with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, self.opts.jobs)) as pool:
            while work:
                # Biggest first so that the last runs are short ones.
                work.sort(key=lambda w: -len(w[1]))
                futures = [(key, pool.submit(self.group, key, paths)) for key, paths in work]
                again = {}
                work = []
                for key, future in futures:
                    parts = future.result()
                    if isinstance(parts, dict):
                        again.setdefault(key, {}).update(parts)
                    else:
                        work.extend((key, part) for part in parts)
                for key, taken in again.items():
                    work.extend(apart(key, taken))
        return count, first


def main():
    opts = parse_args()
    checker = Checker(opts)
    count, units = checker.run()
    for line in sorted(checker.names):
        print(line)
    if checker.names:
        print("naming check: the names above break the scheme in .clang-tidy, or the functions above"
              " are over its size limits", file=sys.stderr)
        return 1
    if checker.unreadable:
        for path, output in sorted(checker.unreadable):
            errors = [l for l in output.splitlines() if "error: " in l or "Error while processing" in l]
            print("\n".join(errors[:20]))
        print("naming check: clang-tidy could not read the sources above", file=sys.stderr)
        return 2
    print(f"naming check: clean ({count} sources in {units} groups, {checker.runs} clang-tidy runs)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
