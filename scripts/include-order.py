#!/usr/bin/env python3
"""Checks (or, with --fix, applies) the include order of .clang-format over the tree's sources,
touching nothing but the include lines.

clang-format sorts includes only as part of formatting a file, and the tree is not formatted
wholesale. So clang-format is run on the include lines alone (--lines), and of its output only the
order of the include blocks is taken: each include line keeps its own text (a trailing comment
stays as written), the blank lines between groups are clang-format's, everything else in the file
stays byte for byte. Running it again changes nothing.

The own header of a source is the header of its unit: the quoted header whose name, without
folder, is the longest leading part of the source's name followed by nothing or by a capital or
a digit (VAZideRu.h for VAZideRuLayout.cpp, Variant.h for VariantTest.cpp, never Format.h for
NumberFormat.cpp). clang-format's own rule (IncludeIsMainRegex) cannot anchor a name at its
start, so the script names the unit to clang-format itself and matches it exactly.

Prints each file whose includes are out of order with the order expected, and exits 1 if there is
any; with --fix rewrites those files instead. Exits 2 when clang-format fails or its output does
not hold the same includes.
"""
import argparse
import concurrent.futures
import os
import re
import subprocess
import sys
import tempfile

FOLDERS = ("lib", "app", "tools", "tests", "bench", "data", "cmake")
EXTENSIONS = (".cpp", ".h")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"][^>"]+[>"])')
MAIN_REGEX = re.compile(r"^(\s*IncludeIsMainRegex:).*$", re.M)


def parse_args():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--source", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."),
                    help="the tree's root folder (holds .clang-format)")
    ap.add_argument("--clang-format", default=None, help="the clang-format program")
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 1)
    ap.add_argument("--fix", action="store_true", help="rewrite the files out of order")
    ap.add_argument("files", nargs="*", help="files to check (default: every source of the tree)")
    return ap.parse_args()


def find_clang_format(given):
    if given:
        return given
    for name in ("clang-format-14", "clang-format"):
        for folder in os.environ.get("PATH", "").split(os.pathsep):
            path = os.path.join(folder, name)
            if os.access(path, os.X_OK):
                return path
    sys.exit("include-order: clang-format not found (scripts/install-deps.sh installs it)")


def tree_files(root):
    found = []
    for folder in FOLDERS:
        for dirpath, dirnames, filenames in os.walk(os.path.join(root, folder)):
            dirnames[:] = sorted(d for d in dirnames if not d.startswith("."))
            found += [os.path.join(dirpath, f) for f in sorted(filenames) if f.endswith(EXTENSIONS)]
    return found


def blocks(lines):
    """Include blocks as clang-format sees them with IncludeBlocks: Regroup: runs of include and
    blank lines, from their first include line to their last one. Returns (first, last) indices."""
    result = []
    start = last = None
    for i, line in enumerate(lines):
        if INCLUDE.match(line):
            if start is None:
                start = i
            last = i
        elif line.strip() == "":
            continue
        elif start is not None:
            result.append((start, last))
            start = None
    if start is not None:
        result.append((start, last))
    return result


def target(line):
    return INCLUDE.match(line).group(1)


def own_header(path, lines, first_block):
    """The stem of the source's own header among the quoted includes of its first block, or None."""
    if not path.endswith(".cpp") or first_block is None:
        return None
    stem = os.path.splitext(os.path.basename(path))[0]
    best = None
    for line in lines[first_block[0]:first_block[1] + 1]:
        if not INCLUDE.match(line):
            continue
        name = target(line)
        if not (name.startswith('"') and name.endswith('.h"')):
            continue
        header = os.path.splitext(os.path.basename(name[1:-1]))[0]
        rest = stem[len(header):]
        if stem.startswith(header) and (rest == "" or rest[0].isupper() or rest[0].isdigit()):
            if best is None or len(header) > len(best):
                best = header
    return best


class Checker:
    def __init__(self, opts):
        self.opts = opts
        self.root = os.path.realpath(opts.source)
        self.tool = find_clang_format(opts.clang_format)
        with open(os.path.join(self.root, ".clang-format"), encoding="utf-8") as f:
            style = f.read()
        # The own header is found by the script and named to clang-format as the source's name.
        style, count = MAIN_REGEX.subn(r"\1 '$'", style)
        if count != 1:
            sys.exit("include-order: .clang-format must set IncludeIsMainRegex once")
        self.work = tempfile.TemporaryDirectory(prefix="include-order-")
        self.style = os.path.join(self.work.name, ".clang-format")
        with open(self.style, "w", encoding="utf-8") as f:
            f.write(style)

    def expected(self, path):
        """The file's text with its includes in order, or raises RuntimeError."""
        with open(path, encoding="utf-8", newline="") as f:
            text = f.read()
        lines = text.split("\n")
        found = blocks(lines)
        if not found:
            return text
        main = own_header(path, lines, found[0])
        folder, base = os.path.split(path)
        assumed = os.path.join(folder, main + os.path.splitext(base)[1]) if main else path
        command = [self.tool, "--style=file:" + self.style, "--assume-filename=" + assumed]
        command += ["--lines=%d:%d" % (i + 1, i + 1) for first, last in found for i in range(first, last + 1)
                    if INCLUDE.match(lines[i])]
        proc = subprocess.run(command, input=text.encode("utf-8"), stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        if proc.returncode != 0:
            raise RuntimeError(proc.stderr.decode("utf-8", "replace").strip())
        formatted = proc.stdout.decode("utf-8").split("\n")
        sorted_blocks = blocks(formatted)
        if len(sorted_blocks) != len(found):
            raise RuntimeError("clang-format changed the include blocks (%d before, %d after)"
                               % (len(found), len(sorted_blocks)))
        first_name = target(formatted[sorted_blocks[0][0]])[1:-1]
        if main and os.path.splitext(os.path.basename(first_name))[0] != main:
            # clang-format matches the name anywhere in the source's name: Set.h would pass for
            # DataSet.cpp if it came first.
            raise RuntimeError("clang-format did not put the own header %s.h first" % main)
        result = []
        previous = 0
        for (first, last), (sfirst, slast) in zip(found, sorted_blocks):
            originals = {}
            for line in lines[first:last + 1]:
                if INCLUDE.match(line):
                    originals.setdefault(target(line), []).append(line)
            block = []
            used = set()
            for line in formatted[sfirst:slast + 1]:
                if not INCLUDE.match(line):
                    block.append("")
                    continue
                if not originals.get(target(line)):
                    raise RuntimeError("clang-format's include %s is not in the block at line %d"
                                       % (target(line), first + 1))
                block.append(originals[target(line)].pop(0))
                used.add(target(line))
            # A repeated include that clang-format merged into one is dropped with it.
            missing = [name for name in originals if name not in used]
            if missing:
                raise RuntimeError("clang-format dropped %s from the block at line %d"
                                   % (", ".join(missing), first + 1))
            result += lines[previous:first] + block
            previous = last + 1
        result += lines[previous:]
        return "\n".join(result)

    def one(self, path):
        """(path, problem text or None, error text or None)."""
        try:
            wanted = self.expected(path)
        except (RuntimeError, UnicodeDecodeError) as e:
            return path, None, str(e)
        with open(path, encoding="utf-8", newline="") as f:
            current = f.read()
        if wanted == current:
            return path, None, None
        if self.opts.fix:
            with open(path, "w", encoding="utf-8", newline="") as f:
                f.write(wanted)
            return path, "reordered", None
        lines = wanted.split("\n")
        order = [lines[i] if lines[i] else "" for first, last in blocks(lines) for i in range(first, last + 1)]
        return path, "includes out of order; expected:\n    " + "\n    ".join(order), None

    def run(self):
        paths = [os.path.abspath(p) for p in self.opts.files] or tree_files(self.root)
        problems = errors = 0
        with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, self.opts.jobs)) as pool:
            for path, problem, error in pool.map(self.one, paths):
                shown = os.path.relpath(path, self.root)
                if error:
                    errors += 1
                    print("%s: error: %s" % (shown, error))
                elif problem:
                    problems += 1
                    print("%s: %s" % (shown, problem))
        if errors:
            return 2
        if problems and not self.opts.fix:
            print("%d file(s) with includes out of order; bash scripts/check-includes.sh --fix reorders them"
                  % problems)
            return 1
        return 0


def main():
    return Checker(parse_args()).run()


if __name__ == "__main__":
    sys.exit(main())
