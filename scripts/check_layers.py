#!/usr/bin/python3
"""Fails, naming file and line, when a file includes a project header of a higher layer or without its folder, or
when code above platform/ includes a system header that platform/ stands in for.

Each folder may include the headers of the folders listed for it (and its own); programs, tools, tests and
benchmarks sit on top and may include any project header.
"""
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# Folder -> the folders below it that it may use, in the layer order of the design.
LOWER = {
    "platform": [],
    "platform/desktop": ["platform"],
    "platform/desktop/qt": ["platform", "platform/desktop"],
    "platform/help": ["platform"],
    "platform/gui": ["platform"],
    "common": ["platform"],
    "catalog": ["platform", "common"],
    "source": ["platform", "common", "catalog"],
    "notifier": ["platform", "platform/desktop", "common", "catalog", "source"],
    "viewer": ["platform", "common", "catalog", "source"],
    "viewer/widgets": ["platform", "platform/help", "platform/gui", "common", "catalog", "source", "viewer"],
    "optiontool": ["platform", "common", "catalog", "source"],
}
TOP = ["tools", "tests", "bench"]
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
SYSTEM_INCLUDE = re.compile(r'^\s*#\s*include\s*<([^>]+)>')
# POSIX and Linux headers: only platform/ calls them, the rest calls platform/.
POSIX = re.compile(r'^(unistd|fcntl|dirent|pwd|grp|dlfcn|pthread|signal|poll|spawn|netdb|syslog|termios)\.h$'
                   r'|^(sys|arpa|netinet|linux)/')


def folder_of(path):
    """The deepest known folder holding path (relative to the root)."""
    best = None
    for folder in list(LOWER) + TOP:
        if path.startswith(folder + "/") and (best is None or len(folder) > len(best)):
            best = folder
    return best


def allowed(folder, header):
    if folder in TOP:
        return True
    target = os.path.dirname(header)
    return target == folder or target in LOWER[folder]


def main():
    faults = []
    for folder in list(LOWER) + TOP:
        top = os.path.join(ROOT, folder)
        for directory, _, files in os.walk(top):
            for name in sorted(files):
                if not name.endswith((".h", ".cpp")):
                    continue
                path = os.path.relpath(os.path.join(directory, name), ROOT)
                if folder_of(path) != folder:
                    continue
                with open(os.path.join(ROOT, path), encoding="utf-8") as text:
                    for number, line in enumerate(text, 1):
                        system = SYSTEM_INCLUDE.match(line)
                        if system and not folder.startswith("platform") and folder not in TOP:
                            if POSIX.match(system.group(1)):
                                faults.append(f"{path}:{number}: {folder}/ includes a system header of platform/: "
                                              f"{system.group(1)}")
                            continue
                        match = INCLUDE.match(line)
                        if not match:
                            continue
                        header = match.group(1)
                        if "/" not in header:
                            faults.append(f"{path}:{number}: include without its folder: {header}")
                        elif not allowed(folder, header):
                            faults.append(f"{path}:{number}: {folder}/ includes a higher layer: {header}")
    for fault in faults:
        print(fault)
    if faults:
        print(f"check_layers: {len(faults)} wrong include(s)", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
