"""Logs of a bounded size: a log that would grow past its bound is moved to "<name>.1" (the one
before that goes) and a new one begun, so a log and its predecessor are all that is kept."""

import os
import stat

from . import state_files

LOG_BOUND = 4 * 1024 * 1024
OLDER_SUFFIX = ".1"
# In the state folder: the engine's log, and its output, which the application appends there.
LOG_FILE = "app.log"
OUTPUT_FILE = "server.out"


def append(path, data):
    """Appends the bytes to the private file at `path`, first moving it aside when they would
    take it past the bound. Raises OSError when the write fails (a full disk, a size limit)."""
    fd = state_files.open_private(path, os.O_WRONLY | os.O_APPEND)
    try:
        if os.fstat(fd).st_size + len(data) > LOG_BOUND:
            os.close(fd)
            fd = None
            os.replace(path, str(path) + OLDER_SUFFIX)
            fd = state_files.open_private(path, os.O_WRONLY | os.O_APPEND)
        os.write(fd, data)
    finally:
        if fd is not None:
            os.close(fd)


def bound_output():
    """When standard error is a regular file (the application appends the engine's output to
    one) that has grown past the bound, it is moved aside and begun anew, and standard output
    follows it when it went to the same file. Answers whether it was moved; failures leave the
    output as it was."""
    try:
        info = os.fstat(2)
        if not stat.S_ISREG(info.st_mode) or info.st_size <= LOG_BOUND:
            return False
        # The name the file has now; it is only moved while that name is still this file.
        path = os.readlink("/proc/self/fd/2")
        named = os.lstat(path)
        if (named.st_dev, named.st_ino) != (info.st_dev, info.st_ino):
            return False
        os.replace(path, path + OLDER_SUFFIX)
        _begin_anew(path, info)
    except OSError:
        return False
    return True


def output_set_aside(path, aside):
    """When standard error is the file now at `aside` (set aside from `path`), a new file is
    begun at `path` and standard output follows it when it went to the same file. Failures
    leave the output as it was."""
    try:
        info = os.fstat(2)
        named = os.lstat(aside)
        if (named.st_dev, named.st_ino) == (info.st_dev, info.st_ino):
            _begin_anew(path, info)
    except OSError:
        pass


def _begin_anew(path, info):
    """Standard output and error, where they are the file `info`, go to a new private file at
    `path` from now on."""
    fresh = state_files.open_private(path, os.O_WRONLY | os.O_APPEND)
    try:
        for fd in (1, 2):
            try:
                same = os.fstat(fd)
            except OSError:
                continue
            if (same.st_dev, same.st_ino) == (info.st_dev, info.st_ino):
                os.dup2(fresh, fd)
    finally:
        os.close(fresh)
