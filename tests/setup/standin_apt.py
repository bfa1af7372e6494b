"""Stand-ins for dpkg-query, apt-cache, apt-get, sudo and id, the tool named first
(standin_apt.py TOOL ARGS...): a Debian-based system's package tools over an archive and a set
of installed packages kept in the JSON file STANDIN_STATE. Each call is logged there, and
nothing real is installed.

The state: "absent" (names the archive does not know), "virtual" (names it knows, with nothing
to install), "broken" (names whose installation fails), "installed" (names installed, or true
for every name the archive offers), "uid", "sudo" ("yes" or "refuses") and "calls"."""

import json
import os
import sys


def load():
    with open(os.environ["STANDIN_STATE"], encoding="utf-8") as file:
        return json.load(file)


def save(state):
    with open(os.environ["STANDIN_STATE"], "w", encoding="utf-8") as file:
        json.dump(state, file)


def offered(state, name):
    return name not in state["absent"] and name not in state["virtual"]


def installed(state, name):
    if state["installed"] is True:
        return offered(state, name)
    return name in state["installed"]


def dpkg_query(state, args):
    """-W -f=FORMAT NAMES...: FORMAT for each installed name, ${Package} and ${Status} filled in."""
    form = next(arg[len("-f="):] for arg in args if arg.startswith("-f="))
    status = 0
    for name in [arg for arg in args if not arg.startswith("-")]:
        if installed(state, name):
            print(form.replace("${Package}", name).replace("${Status}", "install ok installed")
                  .replace("\\n", "\n"), end="")
        else:
            print("dpkg-query: no packages found matching %s" % name, file=sys.stderr)
            status = 1
    return status


def apt_cache(state, args):
    if args[0] != "policy":
        return 100
    # As apt-cache does: a block for each name it knows, a note for each other.
    for name in args[1:]:
        if name in state["absent"]:
            print("N: Unable to locate package %s" % name, file=sys.stderr)
            continue
        version = "(none)" if name in state["virtual"] else "1.0-1"
        print("%s:\n  Installed: (none)\n  Candidate: %s\n  Version table:" % (name, version))
    return 0


def apt_get(state, args):
    if args[0] == "update":
        return 0
    names = [arg for arg in args[1:] if not arg.startswith("-")]
    # As apt-get does: one name it cannot install, and none is installed.
    for name in names:
        if name in state["absent"]:
            print("E: Unable to locate package %s" % name, file=sys.stderr)
            return 100
        if name in state["virtual"]:
            print("E: Package '%s' has no installation candidate" % name, file=sys.stderr)
            return 100
        if name in state["broken"]:
            print("E: Sub-process /usr/bin/dpkg returned an error code (1)", file=sys.stderr)
            return 100
    if state["installed"] is not True:
        state["installed"] += names
    return 0


def main():
    tool, args = sys.argv[1], sys.argv[2:]
    state = load()
    state["calls"].append([tool] + args)
    if tool == "id":
        print(state["uid"] if args == ["-u"] else "someone")
        status = 0
    elif tool == "sudo":
        if state["sudo"] != "yes":
            print("someone is not in the sudoers file.", file=sys.stderr)
            save(state)
            return 1
        save(state)
        os.execvp(args[0], args)
    else:
        status = {"dpkg-query": dpkg_query, "apt-cache": apt_cache, "apt-get": apt_get}[tool](state, args)
    save(state)
    return status


if __name__ == "__main__":
    sys.exit(main())
