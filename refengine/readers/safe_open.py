"""Opening the files the user handed over: regular files only, never the kernel's own trees.

A FIFO, a device or a socket is refused from its metadata before anything opens it (opening a
FIFO waits for a writer for good), and the open itself does not block, so a file swapped for a
FIFO in between cannot hang the engine either.
"""

import os
import stat


class ReadError(Exception):
    """A handed-over path that gives no text; `code` is the per-file error shown."""

    def __init__(self, code):
        super().__init__(code)
        self.code = code


# Trees of the running system: their files describe the machine, never the user's writing.
SYSTEM_ROOTS = ("/proc", "/sys", "/dev")


def under_system_root(path):
    try:
        real = os.path.realpath(path)
    except (OSError, ValueError):
        return True
    return any(real == root or real.startswith(root + "/") for root in SYSTEM_ROOTS)


def check_regular(path, follow=True):
    """The stat of a regular file at `path`, or ReadError("unreadable")."""
    if not isinstance(path, str) or "\x00" in path or under_system_root(path):
        raise ReadError("unreadable")
    try:
        info = os.stat(path) if follow else os.lstat(path)
    except (OSError, ValueError):
        raise ReadError("unreadable")
    if not stat.S_ISREG(info.st_mode):
        raise ReadError("unreadable")
    return info


def open_regular(path, follow=True):
    """A read-only descriptor of the regular file at `path`; the caller closes it."""
    check_regular(path, follow)
    flags = os.O_RDONLY | os.O_NONBLOCK | getattr(os, "O_CLOEXEC", 0)
    if not follow:
        flags |= os.O_NOFOLLOW
    try:
        fd = os.open(path, flags)
    except (OSError, ValueError):
        raise ReadError("unreadable")
    try:
        if not stat.S_ISREG(os.fstat(fd).st_mode):
            raise ReadError("unreadable")
    except BaseException:
        os.close(fd)
        raise
    return fd


def capped_chunks(read, cap):
    """The chunks `read(size)` gives until it gives nothing; ReadError "too_large" past `cap`
    bytes, whatever a header claimed the size to be."""
    total = 0
    while True:
        chunk = read(1 << 20)
        if not chunk:
            return
        total += len(chunk)
        if total > cap:
            raise ReadError("too_large")
        yield chunk


def read_bytes(path, cap, follow=True):
    """The whole file, or ReadError "too_large" when it holds more than `cap` bytes."""
    return read_with_status(path, cap, follow)[0]


def read_with_status(path, cap, follow=True):
    """(the whole file, the status of the file that was read): the status comes from the open
    file, so a file put in its place meanwhile does not answer for it."""
    fd = open_regular(path, follow)
    try:
        info = os.fstat(fd)
        if info.st_size > cap:
            raise ReadError("too_large")
        return b"".join(capped_chunks(lambda size: os.read(fd, size), cap)), info
    except OSError:
        raise ReadError("unreadable")
    finally:
        os.close(fd)


def open_stream(path, cap, follow=True):
    """A buffered binary reader of a regular file no larger than `cap`."""
    fd = open_regular(path, follow)
    try:
        if os.fstat(fd).st_size > cap:
            raise ReadError("too_large")
        return os.fdopen(fd, "rb", buffering=1 << 16)
    except BaseException:
        os.close(fd)
        raise
