#!/usr/bin/env python3
"""Holds the tree's includes against its declared library graph.

Every folder with a CMakeLists.txt that calls torvale_library / torvale_interface is one library;
torvale_tests, torvale_bench and torvale_fuzz targets own the tests/, bench/ and fuzz/ folders beside it. A file
belongs to the library of the nearest folder above it that declares one. For every
`#include "a/b/c.h"` that names a file of another library, that library must be among the including
target's declared dependencies, directly or through theirs. The declared graph of libraries must
have no cycle.

  depcheck.py [ROOT]       check the tree at ROOT (default: the repository holding this script)

A library must name every library it includes in its own DEPS or PRIVATE_DEPS; a test, benchmark or
fuzz target may reach them through the libraries it names.

Exit status 0 when the tree holds, 1 with one line per fault on stderr otherwise, 2 on bad input.
"""

import os
import re
import sys

CALL_RE = re.compile(r"\b(torvale_library|torvale_interface|torvale_tests|torvale_bench|torvale_fuzz)\s*\(([^)]*)\)",
                     re.S)
INCLUDE_RE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)
KEYWORDS = {"SOURCES", "DEPS", "PRIVATE_DEPS", "SEEDS", "DICT"}
SOURCE_ENDINGS = (".h", ".hpp", ".inl", ".cpp", ".cc", ".c")
# Folders beside a library's sources that belong to its test, benchmark or fuzz targets.
SIDE_FOLDERS = ("tests", "bench", "fuzz")
SKIP_TOP = ("build", ".git", "demo")


class Target:
    def __init__(self, name, kind, folder, sources, deps, private_deps):
        self.name = name
        self.kind = kind
        self.folder = folder  # relative to the root, "/"-separated
        self.sources = sources
        self.deps = deps
        self.private_deps = private_deps

    @property
    def is_library(self):
        return self.kind in ("torvale_library", "torvale_interface")


def strip_comments(text):
    return "\n".join(line.split("#", 1)[0] for line in text.splitlines())


def parse_lists(root):
    """Reads every CMakeLists.txt below root; returns {name: Target}."""
    targets = {}
    for folder, dirs, files in os.walk(root):
        rel = os.path.relpath(folder, root).replace(os.sep, "/")
        if rel == ".":
            rel = ""
        dirs[:] = sorted(d for d in dirs if not (rel == "" and (d.startswith(SKIP_TOP) or d.startswith("."))))
        if "CMakeLists.txt" not in files or rel == "":
            continue
        with open(os.path.join(folder, "CMakeLists.txt"), encoding="utf-8") as f:
            text = strip_comments(f.read())
        for match in CALL_RE.finditer(text):
            kind, body = match.group(1), match.group(2).split()
            if not body:
                continue
            name, section = body[0], None
            # A fuzz target's seed writer is compiled with its DEPS like its sources; DICT names a data file.
            lists = {"SOURCES": [], "DEPS": [], "PRIVATE_DEPS": [], "SEEDS": [], "DICT": []}
            for word in body[1:]:
                if word in KEYWORDS:
                    section = word
                elif section:
                    lists[section].append(word)
            if name in targets:
                raise ValueError(f"{rel}/CMakeLists.txt: target {name} is declared twice")
            targets[name] = Target(name, kind, rel, lists["SOURCES"] + lists["SEEDS"], lists["DEPS"],
                                   lists["PRIVATE_DEPS"])
    return targets


def library_folders(targets):
    return {t.folder: t.name for t in targets.values() if t.is_library}


def owner_of(path, folders):
    """The library of the nearest folder above path that declares one, or None."""
    folder = os.path.dirname(path)
    while folder:
        if folder in folders:
            return folders[folder]
        folder = os.path.dirname(folder)
    return None


def file_target(path, lib, targets):
    """The target that compiles path: the library, or its test/bench/fuzz target for side folders."""
    folder = targets[lib].folder
    rest = path[len(folder) + 1:]
    side = rest.split("/", 1)[0] if "/" in rest else None
    if side not in SIDE_FOLDERS:
        return lib
    sides = [t for t in targets.values() if t.folder == folder and not t.is_library]
    for t in sides:
        if rest in t.sources:
            return t.name
    # A side file no target lists (a header shared by tests): the first target of that side folder.
    for t in sides:
        if any(s.startswith(side + "/") for s in t.sources):
            return t.name
    return None


def reachable(start, targets):
    """Libraries reachable from target start through declared dependencies (itself included)."""
    seen, stack = set(), [start]
    first = True
    while stack:
        name = stack.pop()
        if name in seen:
            continue
        seen.add(name)
        t = targets.get(name)
        if not t:
            continue
        deps = t.deps + (t.private_deps if first else [])
        first = False
        stack.extend(deps)
    return seen


def find_cycle(targets):
    """One cycle of the declared library graph as a list of names, or None."""
    state, path = {}, []

    def visit(name):
        state[name] = 1
        path.append(name)
        t = targets[name]
        for dep in t.deps + t.private_deps:
            if dep not in targets or not targets[dep].is_library:
                continue
            if state.get(dep) == 1:
                return path[path.index(dep):] + [dep]
            if dep not in state:
                cycle = visit(dep)
                if cycle:
                    return cycle
        path.pop()
        state[name] = 2
        return None

    for name in sorted(targets):
        if targets[name].is_library and name not in state:
            cycle = visit(name)
            if cycle:
                return cycle
    return None


def check(root):
    """Returns the list of faults found in the tree at root."""
    targets = parse_lists(root)
    folders = library_folders(targets)
    faults = []
    cycle = find_cycle(targets)
    if cycle:
        faults.append("library cycle: " + " -> ".join(cycle))
    reach_cache = {}
    for top in sorted(os.listdir(root)):
        if top.startswith(SKIP_TOP) or top.startswith(".") or not os.path.isdir(os.path.join(root, top)):
            continue
        for folder, dirs, files in os.walk(os.path.join(root, top)):
            dirs.sort()
            for fname in sorted(files):
                if not fname.endswith(SOURCE_ENDINGS):
                    continue
                path = os.path.relpath(os.path.join(folder, fname), root).replace(os.sep, "/")
                lib = owner_of(path, folders)
                if lib is None:
                    continue
                user = file_target(path, lib, targets)
                if user is None:
                    continue
                with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
                    text = f.read()
                for inc in INCLUDE_RE.findall(text):
                    if not os.path.isfile(os.path.join(root, inc)):
                        continue  # a sibling include or a generated file
                    used = owner_of(inc, folders)
                    if used is None or used == lib:
                        continue
                    if user not in reach_cache:
                        t = targets[user]
                        reach_cache[user] = (set([user] + t.deps + t.private_deps) if t.is_library
                                             else reachable(user, targets))
                    if used not in reach_cache[user]:
                        faults.append(f"{path}: includes \"{inc}\" of library {used}, "
                                      f"which {user} does not declare (add it to its DEPS)")
    return faults


def main(argv):
    root = argv[1] if len(argv) > 1 else os.path.normpath(os.path.join(os.path.dirname(__file__), "..", ".."))
    try:
        faults = check(root)
    except (OSError, ValueError) as e:
        print(f"depcheck: {e}", file=sys.stderr)
        return 2
    for fault in faults:
        print(f"depcheck: {fault}", file=sys.stderr)
    if faults:
        print(f"depcheck: {len(faults)} fault(s); includes must point down the declared library graph",
              file=sys.stderr)
        return 1
    print(f"depcheck: {len(library_folders(parse_lists(root)))} libraries, includes and graph hold")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
