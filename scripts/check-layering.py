#!/usr/bin/env python3
"""Checks that every #include of src/, cli/ and updater/ runs the documented way.

Dependencies point one way (docs/development.md, "Layout and the direction of dependencies"):
a folder includes its own headers and those of the folders it is allowed below it, never one
above or beside it. The windows are a layer of their own above the core, src/gui/, one folder
per area. And no window includes another window's header: the windows reach each other only
through the window set (src/gui/app/Windows.cpp), which alone includes them all, and which
only the programs include.

    python3 scripts/check-layering.py [ROOT]

Prints one line `FILE:LINE: what is wrong` per fault and exits 1 when there is one, 0 when
there is none, 2 when ROOT is not a source tree.
"""

import os
import re
import sys

# The core's folders from the bottom up, as docs/development.md draws them: a folder may include
# every folder of a lower level, none of its own level or above.
LEVELS = [
    ["util"],
    ["platform"],
    ["lang"],
    ["tftp"],
    ["comm", "dali", "update"],
    ["image"],
    ["updater", "report"],
    ["fleet"],
    ["app"],
]
BELOW = {}
for level, folders in enumerate(LEVELS):
    lower = {f for below in LEVELS[:level] for f in below}
    for folder in folders:
        BELOW[folder] = set(lower)
CORE = set(BELOW)
# The shared window parts: the updater's window uses them too, so never app/ (nor updater/).
BELOW["gui/parts"] = {"util", "platform", "lang"}
# The windows, above the whole core: the shared parts and every core folder, never a window
# folder beside them.
WINDOW_FOLDERS = {"gui/app", "gui/comm", "gui/dali", "gui/update", "gui/updater"}
for folder in WINDOW_FOLDERS:
    BELOW[folder] = {"gui/parts"} | CORE
# The updater's window, like its program, never reaches the configurator.
BELOW["gui/updater"] = {"gui/parts"} | BELOW["updater"] | {"updater"}
# The programs.
BELOW["cli"] = CORE - {"app"}
BELOW["updater(program)"] = {"gui/updater", "gui/parts"} | BELOW["updater"] | {"updater"}
BELOW["main"] = CORE | WINDOW_FOLDERS | {"gui/parts"}

WINDOW_SET = "src/gui/app/Windows.cpp"
WINDOWS_LIST = "src/gui/app/Windows.h"
# Windows that are not in the configurator's window set.
OTHER_WINDOWS = {"UpdateWindow"}

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]')


def folder_of_file(rel):
    """The folder a source file belongs to, as the table names it."""
    parts = rel.split("/")
    if parts[0] == "src":
        if len(parts) == 2:
            return "main"
        if parts[1] == "gui" and len(parts) >= 4:
            return "gui/" + parts[2]
        return parts[1]
    if parts[0] == "updater":
        return "updater(program)"
    return parts[0]


def resolve(root, rel, delimiter, name):
    """The tree's file an include names, as the compiler finds it, or None for one outside the
    tree (the system's, the toolkit's, a generated header).

    A quoted name is looked for beside the including file first, then in src/ (the include
    path); a name in angle brackets only in src/. A quoted name with a folder stands for src/
    even when the file is not there yet."""
    if delimiter == '"':
        beside = os.path.normpath(os.path.join(os.path.dirname(rel), name)).replace(os.sep, "/")
        if not beside.startswith("../") and os.path.isfile(os.path.join(root, beside)):
            return beside
        if "/" not in name:
            return None
        return "src/" + os.path.normpath(name).replace(os.sep, "/")
    if os.path.isfile(os.path.join(root, "src", name)):
        return "src/" + os.path.normpath(name).replace(os.sep, "/")
    return None


def allowed(folder, target):
    return target == folder or target in BELOW.get(folder, set())


def window_classes(root):
    """The classes of the window set, from its one-line-per-window list."""
    path = os.path.join(root, WINDOWS_LIST)
    try:
        with open(path, encoding="utf-8") as f:
            text = f.read()
    except OSError:
        return set()
    return set(re.findall(r"^\s*WINDOW\((\w+),\s*\w+\)", text, re.M))


def window_of(rel, windows):
    """The window a file under src/gui/X/ is, or None."""
    parts = rel.split("/")
    if len(parts) != 4 or parts[0] != "src" or parts[1] != "gui":
        return None
    stem = os.path.splitext(parts[3])[0]
    return stem if stem in windows else None


def sources(root):
    for top in ("src", "cli", "updater"):
        for folder, dirs, files in os.walk(os.path.join(root, top)):
            dirs.sort()
            for name in sorted(files):
                if name.endswith((".h", ".cpp")):
                    path = os.path.join(folder, name)
                    yield os.path.relpath(path, root).replace(os.sep, "/"), path


def check(root):
    windows = window_classes(root) | OTHER_WINDOWS
    faults = []
    for rel, path in sources(root):
        folder = folder_of_file(rel)
        if folder not in BELOW:
            faults.append(f"{rel}:1: a folder the direction does not name: {folder}/")
            continue
        window = window_of(rel, windows)
        with open(path, encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                name = m.group(2)
                resolved = resolve(root, rel, m.group(1), name)
                if resolved is None:
                    continue
                target = folder_of_file(resolved)
                if not allowed(folder, target) and rel != WINDOW_SET:
                    faults.append(
                        f'{rel}:{number}: "{name}": {folder}/ may not include {target}/')
                    continue
                if resolved == WINDOWS_LIST and rel.startswith("src/gui/") and rel not in (
                        WINDOW_SET, WINDOWS_LIST):
                    # The window set includes every window: a window part that included it
                    # would close a circle.
                    faults.append(f'{rel}:{number}: "{name}": only the window set and the '
                                  f"programs include the window set")
                    continue
                included = window_of(resolved, windows)
                if window is not None and included is not None and included != window:
                    faults.append(f'{rel}:{number}: "{name}": the window {window} includes '
                                  f"the window {included}")
    return faults


def main(argv):
    root = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    if not os.path.isdir(os.path.join(root, "src")):
        print(f"{root}: no src folder", file=sys.stderr)
        return 2
    faults = check(root)
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
