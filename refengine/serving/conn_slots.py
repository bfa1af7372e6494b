"""Which connections may hold a connection thread.

A connection whose request has not yet shown the right Host, no Origin and the key is
"unchecked": anyone on the machine can open one, so such connections have a short head deadline
and a pool of their own, and when that pool is full the oldest is closed to make room. Only a
connection that passed those checks counts against the cap of checked connections, which keyless
clients therefore can never fill."""

import collections
import socket
import threading


class Slots:
    def __init__(self, checked_cap, unchecked_cap):
        self._checked_cap = checked_cap
        self._unchecked_cap = unchecked_cap
        self._lock = threading.Lock()
        self._unchecked = collections.OrderedDict()  # oldest first
        self._checked = set()

    def admit(self, conn):
        """A new connection takes an unchecked slot; the oldest unchecked connection is closed
        when none is free."""
        with self._lock:
            evicted = None
            if len(self._unchecked) >= self._unchecked_cap:
                evicted, _ = self._unchecked.popitem(last=False)
            self._unchecked[conn] = None
        if evicted is not None:
            _cut(evicted)

    def promote(self, conn):
        """"checked", "busy" (every checked slot is taken) or "closed" (it was closed to make
        room before it passed its checks)."""
        with self._lock:
            if conn in self._checked:
                return "checked"
            if conn not in self._unchecked:
                return "closed"
            if len(self._checked) >= self._checked_cap:
                return "busy"
            del self._unchecked[conn]
            self._checked.add(conn)
            return "checked"

    def is_checked(self, conn):
        with self._lock:
            return conn in self._checked

    def release(self, conn):
        with self._lock:
            self._unchecked.pop(conn, None)
            self._checked.discard(conn)

    def counts(self):
        with self._lock:
            return len(self._checked), len(self._unchecked)


def _cut(conn):
    # Only shut down here: the connection's own thread sees its read end and closes the socket,
    # so its descriptor is never closed under a thread still using it.
    try:
        conn.shutdown(socket.SHUT_RDWR)
    except OSError:
        pass
