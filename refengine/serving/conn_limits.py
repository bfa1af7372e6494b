"""The limits every HTTP server of the engine puts on its connections: a deadline on every read
and a cap on the connections that hold a thread.

Anyone on the machine can connect to 127.0.0.1. A connection is "unchecked" until its request
proved it comes from our own client (the server decides what proves it and promotes it in its
slots): until then its request head must arrive within the short head deadline, and it shares a
small pool whose oldest member is closed to make room. A checked connection may idle and send for
longer, up to a cap of its own that unchecked connections can never fill."""

import io
import time
from http.server import BaseHTTPRequestHandler

from . import conn_slots

# Connections whose requests passed the server's checks, at most; a request that passes them
# beyond this is answered 503 "busy".
MAX_CONNECTIONS = 64
# Connections that have not yet passed those checks, at most; the oldest of them is closed to
# make room for a new one.
MAX_UNCHECKED = 64
# An idle kept-alive connection is closed, and a request must arrive whole, within this long.
CONN_TIMEOUT_SEC = 30.0
# An unchecked connection's request head must arrive within this long, counted from the accept
# or from the end of its previous answer.
HEAD_TIMEOUT_SEC = 3.0
READ_BUFFER = 64 * 1024


class DeadlineSocket(io.RawIOBase):
    """The connection's reading side: every read ends by the handler's deadline, so an idle or
    stalled client cannot hold a connection thread."""

    def __init__(self, handler):
        super().__init__()
        self._handler = handler

    def readable(self):
        return True

    def readinto(self, buffer):
        left = self._handler.deadline - time.monotonic()
        if left <= 0:
            raise TimeoutError("read deadline")
        self._handler.connection.settimeout(left)
        return self._handler.connection.recv_into(buffer)


class LimitedHandler(BaseHTTPRequestHandler):
    """A request handler whose reads keep the deadlines above. A subclass answers a request
    that did not arrive in time through `timed_out`."""

    def setup(self):
        super().setup()
        self.rfile.close()
        self.deadline = time.monotonic()
        self.rfile = io.BufferedReader(DeadlineSocket(self), READ_BUFFER)

    def checked(self):
        return self.server.slots.is_checked(self.connection)

    def handle_one_request(self):
        # Waiting for the next request of a kept-alive connection counts as idle time; a
        # connection that never passed the checks gets only the short head deadline for the
        # wait and its whole head together.
        self.deadline = time.monotonic() + (
            self.server.conn_timeout if self.checked() else self.server.head_timeout)
        try:
            super().handle_one_request()
        except OSError:
            self.close_connection = True

    def parse_request(self):
        # From the request line on, the whole request must arrive within the time-out.
        if self.checked():
            self.deadline = time.monotonic() + self.server.conn_timeout
        try:
            return super().parse_request()
        except TimeoutError:
            self.timed_out()
            return False

    def timed_out(self):
        self.close_connection = True


class LimitedServer:
    """For a ThreadingHTTPServer: every accepted connection takes a slot (see conn_slots) and
    gives it back when its thread ends."""

    daemon_threads = True
    # A stalled connection must never keep the server from stopping.
    block_on_close = False
    request_queue_size = 64

    def __init__(self, *args, **kwargs):
        super().__init__(*args, **kwargs)
        self.conn_timeout = CONN_TIMEOUT_SEC
        self.head_timeout = HEAD_TIMEOUT_SEC
        self.slots = conn_slots.Slots(MAX_CONNECTIONS, MAX_UNCHECKED)

    def process_request(self, request, client_address):
        self.slots.admit(request)
        try:
            super().process_request(request, client_address)
        except Exception:
            self.slots.release(request)
            self.shutdown_request(request)

    def process_request_thread(self, request, client_address):
        try:
            super().process_request_thread(request, client_address)
        finally:
            self.slots.release(request)

    def handle_error(self, request, client_address):
        pass  # a client that went away mid-request is not the server's problem
