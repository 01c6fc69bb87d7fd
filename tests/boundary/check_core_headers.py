#!/usr/bin/env python3
"""Fails when a file of the core library reaches, directly or through another header, a Qt Gui,
Widgets or PrintSupport header or a header of the windows (app/, windows/, rental/ outside core/).

It reads the header lists the compiler itself recorded for every core object (ninja's deps log),
so an include in any spelling (<QWidget>, <QtWidgets/QWidget>, "../windows/x.h") is seen."""
import os
import subprocess
import sys

build, source = sys.argv[1], os.path.realpath(sys.argv[2])
core_folders = [os.path.join(source, "src", d) + os.sep for d in ("data", "common", os.path.join("rental", "core"))]
qt_gui_modules = ("/QtGui/", "/QtWidgets/", "/QtPrintSupport/", "/QtOpenGL", "/QtSvg")

out = subprocess.run(["ninja", "-C", build, "-t", "deps"], check=True, capture_output=True, text=True).stdout
objects, problems, current = 0, [], None
for line in out.splitlines():
    if line and not line[0].isspace():
        current = line.split(":", 1)[0] if "/cr_core.dir/" in line else None
        objects += current is not None
    elif current and line.strip():
        path = os.path.realpath(line.strip())
        if any(m in path for m in qt_gui_modules):
            problems.append(f"{current}: {path}")
        elif path.startswith(os.path.join(source, "src") + os.sep) and not any(path.startswith(f) for f in core_folders):
            problems.append(f"{current}: {path}")

if objects == 0:
    sys.exit("core_headers: no header lists recorded for the core (build with Ninja first)")
for p in problems:
    print("core reaches a GUI header:", p)
print(f"core_headers: {objects} core objects checked, {len(problems)} GUI headers reached")
sys.exit(1 if problems else 0)
