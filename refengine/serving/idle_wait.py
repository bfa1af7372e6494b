"""Waiting without waking: the serving loop sleeps until a connection or a stop comes, and the
parent's exit is noticed through a process file descriptor rather than by looking every so
often. An idle engine then costs no CPU at all."""

import os
import select
import selectors
import signal
import threading

# Where the system has no process file descriptors, the parent is looked at this often.
PARENT_CHECK_SEC = 0.5


class WakeableServe:
    """For a socketserver: `serve_forever` blocks until a connection comes, and `shutdown`
    wakes it through a pipe, instead of the loop waking every poll interval to look for a
    stop. As with the standard loop, `shutdown` must be called while the loop runs on
    another thread."""

    def __init__(self, *args, **kwargs):
        # Made first: a bind that fails closes the server from inside the base constructor.
        self._wake_read, self._wake_write = os.pipe2(os.O_NONBLOCK | os.O_CLOEXEC)
        self._stop_asked = False
        self._stopped = threading.Event()
        super().__init__(*args, **kwargs)

    def serve_forever(self, poll_interval=None):
        del poll_interval  # nothing is looked at on a timer
        self._stopped.clear()
        try:
            with selectors.DefaultSelector() as selector:
                selector.register(self, selectors.EVENT_READ)
                selector.register(self._wake_read, selectors.EVENT_READ)
                while not self._stop_asked:
                    ready = selector.select()
                    if self._stop_asked:
                        break
                    if any(key.fileobj is self for key, _ in ready):
                        self._handle_request_noblock()
                    self.service_actions()
        finally:
            self._stop_asked = False
            self._stopped.set()

    def shutdown(self):
        # After `server_close` the loop has ended and the pipe is gone: nothing to wake.
        if self._wake_write is not None:
            self._stop_asked = True
            try:
                os.write(self._wake_write, b"\0")
            except BlockingIOError:
                pass  # the pipe already holds a wake-up
        self._stopped.wait()

    def server_close(self):
        super().server_close()
        fds, self._wake_read, self._wake_write = (self._wake_read, self._wake_write), None, None
        for fd in fds:
            if fd is not None:
                os.close(fd)


def watch_parent(pid, alive, gone):
    """Calls `gone()` on a thread of its own once the process `pid` ended; `alive()` says
    whether it still runs. With a process descriptor the thread sleeps until the exit (a zombie
    counts as ended: the descriptor is readable once the process exits, reaped or not)."""
    try:
        fd = os.pidfd_open(pid)
    except (AttributeError, OSError):
        fd = None
    # The process may have ended, or its number been taken by another, before the descriptor.
    if fd is not None and not alive():
        os.close(fd)
        gone()
        return

    def by_descriptor():
        try:
            while not select.select([fd], [], [])[0]:
                pass
        finally:
            os.close(fd)
        gone()

    def by_looking():
        stop = threading.Event()
        while alive():
            stop.wait(PARENT_CHECK_SEC)
        gone()

    threading.Thread(target=by_descriptor if fd is not None else by_looking, daemon=True).start()


class StopSignals:
    """The main thread's sleep until the event `stop` is set or one of `signums` comes.

    The kernel hands a signal to whichever thread of the process it likes, and Python runs the
    handler on the main thread alone: a main thread asleep on a lock is not woken when a
    serving thread took the signal, and a handler that sets an event can find that event's
    lock held by the very thread it interrupted. So the handlers do nothing; the interpreter
    writes each signal's number into a wake-up pipe, whichever thread took it, and the main
    thread sleeps on that pipe, which the event wakes too. The signals are caught from the
    start, so one that comes before `wait` is kept for it."""

    def __init__(self, stop, signums):
        self._stop = stop
        self._signums = frozenset(signums)
        self._read, write = os.pipe2(os.O_NONBLOCK | os.O_CLOEXEC)
        signal.set_wakeup_fd(write, warn_on_full_buffer=False)
        for signum in self._signums:
            signal.signal(signum, _noted)

        def on_stop():
            stop.wait()
            try:
                os.write(write, b"\0")
            except BlockingIOError:
                pass  # the pipe is full of wake-ups already

        threading.Thread(target=on_stop, daemon=True).start()

    def wait(self):
        while True:
            select.select([self._read], [], [])
            try:
                data = os.read(self._read, 256)
            except BlockingIOError:
                continue
            if self._signums.intersection(data) or self._stop.is_set():
                return


def _noted(signum, frame):
    del signum, frame  # the wake-up pipe carries it
