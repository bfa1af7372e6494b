#!/usr/bin/env python3
"""Keeps src/ layered: a folder includes only folders below it (or itself), the folder graph
has no cycle, only src/platform reaches X11, XTest, D-Bus and the system's own interfaces, and
the layers under the views use no widget.

usage: check_layers.py SRC_DIR [QT_WIDGETS_INCLUDE_DIR]
"""
import os
import re
import sys

# Lowest first. Folders of one rank are peers and do not include each other.
RANKS = {
    "core": 1,
    "platform": 2,
    "engine": 3,
    "account": 4, "files": 4, "training": 4,
    "model": 5, "widgets": 5,
    "window": 6, "onboarding": 6, "aiconnect": 6,
    "desktop": 7,
    "selfcheck": 8,
    "app": 9,
}

SYSTEM_ONLY_IN_PLATFORM = re.compile(
    r"^(X11/|xcb/|QDBus|QtDBus(/|$)|dbus/|linux/|unistd\.h$|fcntl\.h$|sys/|signal\.h$|csignal$|"
    r"errno\.h$|cerrno$|poll\.h$|pwd\.h$|dirent\.h$|dlfcn\.h$|termios\.h$|spawn\.h$)")
WIDGET_FREE = {"platform", "engine", "account", "files", "training", "model"}

# The self-check runs keep a folder each over one shared folder, which includes no run.
SELFCHECK_SHARED = "shared"

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def widget_headers(qt_widgets_dir):
    names = set()
    if qt_widgets_dir:
        for directory in qt_widgets_dir.split(";"):
            if os.path.isdir(directory) and os.path.basename(directory.rstrip("/")) == "QtWidgets":
                names.update(os.listdir(directory))
    return names


def sources(src):
    for root, _, files in os.walk(src):
        for name in sorted(files):
            if name.endswith((".h", ".cpp")):
                path = os.path.join(root, name)
                yield path, os.path.relpath(path, src).split(os.sep)


def check(src, qt_widgets_dir=None):
    problems = []
    edges = {}
    widgets = widget_headers(qt_widgets_dir)
    for path, parts in sources(src):
        if len(parts) < 2:
            continue  # files at the top of src/ (the precompiled header's source)
        folder = parts[0]
        if folder not in RANKS:
            problems.append(f"{path}: folder '{folder}' has no layer; add it to {__file__}")
            continue
        if folder == "selfcheck" and len(parts) < 3:
            problems.append(f"{path}: a self-check file belongs in its run's folder or in selfcheck/{SELFCHECK_SHARED}")
        with open(path, encoding="utf-8", errors="replace") as handle:
            for number, text in enumerate(handle, 1):
                match = INCLUDE.match(text)
                if not match:
                    continue
                kind, header = match.groups()
                where = f"{path}:{number}"
                if kind == '"':
                    target = header.split("/", 1)[0]
                    if "/" not in header or target not in RANKS:
                        problems.append(f"{where}: include \"{header}\" names no folder of src/")
                        continue
                    if folder == "selfcheck" and target == folder and len(parts) > 2 \
                            and parts[1] == SELFCHECK_SHARED and header.split("/")[1] != SELFCHECK_SHARED:
                        problems.append(f"{where}: selfcheck/{SELFCHECK_SHARED} may not include a run (\"{header}\")")
                    if target != folder:
                        edges.setdefault(folder, set()).add(target)
                        if RANKS[target] >= RANKS[folder]:
                            problems.append(f"{where}: {folder} may not include {target} (\"{header}\")")
                    continue
                if folder != "platform" and SYSTEM_ONLY_IN_PLATFORM.match(header):
                    problems.append(f"{where}: <{header}> belongs behind an interface in src/platform")
                base = header.split("/")[-1]
                widget = header == "QtWidgets" or header.startswith("QtWidgets/") or base in widgets
                if folder in WIDGET_FREE and widget:
                    problems.append(f"{where}: {folder} shows no widget (<{header}>)")
    cycle = find_cycle(edges)
    if cycle:
        problems.append("folder include cycle: " + " -> ".join(cycle))
    return problems


def find_cycle(edges):
    """One cycle of the folder graph as a list of folders (first == last), or None."""
    done = set()

    def visit(node, trail):
        for nxt in sorted(edges.get(node, ())):
            if nxt in trail:
                return trail[trail.index(nxt):] + [nxt]
            if nxt not in done:
                found = visit(nxt, trail + [nxt])
                if found:
                    return found
        done.add(node)
        return None

    for start in sorted(edges):
        if start not in done:
            found = visit(start, [start])
            if found:
                return found
    return None


def main(argv):
    if len(argv) < 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    problems = check(argv[1], argv[2] if len(argv) > 2 else None)
    for problem in problems:
        print(problem, file=sys.stderr)
    if problems:
        print(f"layers: {len(problems)} problem(s)", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
