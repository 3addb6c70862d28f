#!/usr/bin/env python3
"""scripts/check-layering.py on small trees: one include each, against the direction or along it.

    python3 tests/scripts/LayeringCheckTest.py SOURCE_ROOT
"""

import os
import subprocess
import sys
import tempfile

WINDOWS_H = """#define TESSARON_WINDOWS(WINDOW) \\
    WINDOW(TFTessaroneFirmWare, FTessaroneFirmWare) \\
    WINDOW(TFAbout, FAbout) \\
    WINDOW(TFBoot, FBoot)
"""

# (file, include, the fault's words or None when the include is fine)
CASES = [
    ("src/gui/update/TFBoot.cpp", "gui/app/TFTessaroneFirmWare.h",
     "gui/update/ may not include gui/app/"),
    ("src/gui/comm/TFParGen.cpp", "gui/dali/GridModel.h", "gui/comm/ may not include gui/dali/"),
    ("src/gui/app/TFTessaroneFirmWare.cpp", "gui/app/TFAbout.h",
     "the window TFTessaroneFirmWare includes the window TFAbout"),
    ("src/gui/app/TFAbout.h", "gui/app/TFTessaroneFirmWare.h",
     "the window TFAbout includes the window TFTessaroneFirmWare"),
    ("src/gui/parts/Text.h", "app/AppState.h", "gui/parts/ may not include app/"),
    ("src/gui/parts/Text.h", "gui/dali/GridModel.h", "gui/parts/ may not include gui/dali/"),
    ("src/util/Convert.cpp", "platform/AtomicFile.h", "util/ may not include platform/"),
    ("src/comm/ParGenDocument.cpp", "dali/DaliDocuments.h", "comm/ may not include dali/"),
    ("src/image/ImageBuilder.cpp", "app/AppState.h", "image/ may not include app/"),
    ("src/dali/DaliChecks.cpp", "gui/dali/GridModel.h", "dali/ may not include gui/dali/"),
    ("src/app/AppState.cpp", "gui/parts/Messages.h", "app/ may not include gui/parts/"),
    ("cli/main.cpp", "app/AppState.h", "cli/ may not include app/"),
    ("cli/main.cpp", "gui/parts/Messages.h", "cli/ may not include gui/parts/"),
    ("updater/main.cpp", "app/AppState.h", "updater(program)/ may not include app/"),
    ("src/gui/updater/UpdateWindow.cpp", "app/AppState.h", "gui/updater/ may not include app/"),
    ("src/newthing/Thing.cpp", "util/Convert.h", "a folder the direction does not name"),
    ("src/gui/Loose.cpp", "util/Convert.h", "a folder the direction does not name: gui/"),
    # the tree's headers in angle brackets are found in src/ as the compiler finds them
    ("src/tftp/TftpPacket.cpp", "<image/DaliTables.h>", "tftp/ may not include image/"),
    # a bare name is the file beside the including one
    ("src/gui/app/TFAbout.cpp", "TFTessaroneFirmWare.h",
     "the window TFAbout includes the window TFTessaroneFirmWare"),
    ("src/dali/DaliChecks.cpp", "../app/AppState.h", "dali/ may not include app/"),
    ("src/gui/dali/GridView.cpp", "../app/Windows.h", "gui/dali/ may not include gui/app/"),
    ("src/gui/app/TFTessaroneFirmWare.cpp", "gui/app/Windows.h",
     "only the window set and the programs include the window set"),
    ("src/gui/app/VersionCheckJob.cpp", "Windows.h",
     "only the window set and the programs include the window set"),
    # along the direction
    ("src/gui/app/Windows.cpp", "gui/update/TFBoot.h", None),
    ("src/gui/app/TFAbout.cpp", "gui/app/TFAbout.h", None),
    ("src/gui/dali/TFDALI_Access.cpp", "gui/dali/GridModel.h", None),
    ("src/gui/dali/TFDALI_Access.cpp", "dali/RowClipboard.h", None),
    ("src/gui/update/TFBoot.cpp", "app/AppState.h", None),
    ("src/gui/update/TFBoot.cpp", "gui/parts/Dialog.h", None),
    ("src/gui/parts/Messages.cpp", "lang/StringTable.h", None),
    ("src/platform/AtomicFile.cpp", "util/FileError.h", None),
    ("src/image/ImageBuilder.cpp", "comm/ParGenDocument.h", None),
    ("cli/main.cpp", "platform/AtomicFile.h", None),
    ("cli/main.cpp", "Commands.h", None),
    ("cli/FetchCommand.cpp", "updater/UpdateRun.h", None),
    ("updater/main.cpp", "update/UpdateJob.h", None),
    ("updater/main.cpp", "gui/updater/UpdateWindow.h", None),
    ("updater/main.cpp", "gui/parts/Application.h", None),
    ("src/main.cpp", "gui/app/Windows.h", None),
    ("src/tftp/TftpPacket.cpp", "<util/Convert.h>", None),
    ("src/gui/app/TFAbout.cpp", "TFAbout.h", None),
]


def included_file(path, include):
    """Where the compiler finds the included header: beside the file for a quoted name that has
    no folder or goes up, else in src/."""
    if include.startswith("<"):
        return os.path.join("src", include.strip("<> "))
    if "/" not in include or include.startswith("../"):
        return os.path.normpath(os.path.join(os.path.dirname(path), include))
    return os.path.join("src", include)


def run_case(script, path, include):
    with tempfile.TemporaryDirectory() as root:
        windows = os.path.join(root, "src", "gui", "app", "Windows.h")
        os.makedirs(os.path.dirname(windows))
        with open(windows, "w", encoding="utf-8") as f:
            f.write(WINDOWS_H)
        # The included header is there, as it must be for the file to compile.
        header = os.path.join(root, included_file(path, include))
        os.makedirs(os.path.dirname(header), exist_ok=True)
        open(header, "a", encoding="utf-8").close()
        target = os.path.join(root, path)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        written = include if include.startswith("<") else f'"{include}"'
        with open(target, "a", encoding="utf-8") as f:
            f.write(f"#pragma once\n\n#include <string>\n#include {written}\n")
        return subprocess.run([sys.executable, script, root], capture_output=True, text=True)


def main():
    source = sys.argv[1]
    script = os.path.join(source, "scripts", "check-layering.py")
    failures = 0
    for path, include, fault in CASES:
        run = run_case(script, path, include)
        expected = 1 if fault else 0
        if run.returncode != expected or (fault and f"{path}:" not in run.stdout) or (
                fault and fault not in run.stdout) or (not fault and run.stdout):
            failures += 1
            print(f"FAIL {path} including {include}: exit {run.returncode}, expected {expected}"
                  f" with {fault!r}\n{run.stdout}{run.stderr}")
    missing = subprocess.run([sys.executable, script, os.path.join(source, "no-such-tree")],
                             capture_output=True, text=True)
    if missing.returncode != 2:
        failures += 1
        print(f"FAIL a missing tree: exit {missing.returncode}, expected 2")
    print(f"{len(CASES) + 1 - failures} of {len(CASES) + 1} cases passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
