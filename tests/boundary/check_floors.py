#!/usr/bin/env python3
"""Fails when a file under src/ includes a header of a floor above its own.

The floors, each using only those below it: common, data, windows, rental, app. The rental core
(rental/core/) uses common, data and itself, never a window, and only rental and app use it.
An include is read as written ("data/session.h", or relative to the including file) and named
by the folder it lands in; system and Qt headers (<...>) are no floor. Tests, bench/ and tools/
sit on top of every floor and are not checked."""
import os
import re
import sys

source = os.path.realpath(sys.argv[1])
src = os.path.join(source, "src")

# What each floor may include: itself and the floors below. The rental core is rental's own
# floor without the windows.
MAY_INCLUDE = {
    "common": {"common"},
    "data": {"common", "data"},
    "windows": {"common", "data", "windows"},
    "rental/core": {"common", "data", "rental/core"},
    "rental": {"common", "data", "windows", "rental/core", "rental"},
    "app": {"common", "data", "windows", "rental/core", "rental", "app"},
}

# Known arrows up, each by file and included header, until they are moved.
KNOWN_EXCEPTIONS = set()

include = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.MULTILINE)


def floor_of(relative):
    """The floor a path under src/ belongs to, or None."""
    for name in sorted(MAY_INCLUDE, key=len, reverse=True):
        if relative == name or relative.startswith(name + "/"):
            return name
    return None


files, problems = 0, []
for folder, _, names in os.walk(src):
    for name in sorted(names):
        if not name.endswith((".cpp", ".h")):
            continue
        path = os.path.join(folder, name)
        relative = os.path.relpath(path, src).replace(os.sep, "/")
        own = floor_of(relative)
        if own is None:
            problems.append(f"{relative}: lies in no floor")
            continue
        files += 1
        with open(path, encoding="utf-8") as f:
            text = f.read()
        for header in include.findall(text):
            beside = os.path.normpath(os.path.join(folder, header))
            target = beside if os.path.exists(beside) else os.path.normpath(os.path.join(src, header))
            target_relative = os.path.relpath(target, src).replace(os.sep, "/")
            if target_relative.startswith(".."):
                continue
            used = floor_of(target_relative)
            if used is None or used in MAY_INCLUDE[own] or (relative, target_relative) in KNOWN_EXCEPTIONS:
                continue
            problems.append(f"{relative} ({own}) includes {target_relative} ({used})")

for p in problems:
    print("include runs up the floors:", p)
print(f"floors: {files} files checked, {len(problems)} includes run up")
sys.exit(1 if problems or files == 0 else 0)
